// CliTestKit: sequora-cli started as a child process, and its table and JSON read back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/Child.h"
#include "support/Json.h"
#include "support/Paths.h"

namespace sequora::test {

// Where the children keep their runs' records (the tests start them in a folder of their own).
void SetStateFolder(const fs::path& folder);
// The folder the tests start them in.
const fs::path& DefaultStateFolder();

// Runs sequora-cli with these arguments and standard input, its output captured.
TChildResult RunCli(const std::vector<std::string>& args, const std::string& input = "");
// Runs sequora-cli with its standard output as `run` says (Program is filled in here).
TChildResult RunCliWith(TChildRun run);

// The rows of the program's JSON, after checking that standard output is exactly one valid
// object {"format":1,"kind":"plan"|"run",...,"rows":[...],"counts":{...}} whose rows carry the
// expected members in order ("taken" when sorted by it, "result" and "error" after a run).
std::vector<TJson> JsonRows(const std::string& out, bool withOutcome);

// A cell of the tab-separated table as the program writes `text` (printable, with Windows'
// backslashes perhaps): each backslash doubled.
std::string TableCell(std::string_view text);

// The text's lines without their line ends, and a table line's tab-separated fields.
std::vector<std::string> Lines(const std::string& text);
std::vector<std::string> Fields(const std::string& line);

// Names each instance of a table of cases by its case's Label, so that ctest's line says which
// case it is (each case struct has a PrintTo that prints the same label).
struct TByLabel {
  template <typename TInfo>
  std::string operator()(const TInfo& info) const {
    return info.param.Label;
  }
};

}  // namespace sequora::test
