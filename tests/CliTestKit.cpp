// CliTestKit: sequora-cli started as a child process, and its table and JSON read back.
#include "CliTestKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>

namespace sequora::test {
namespace {

// The child sees a fixed locale and time zone, whatever the machine's.
class CliEnvironment : public ::testing::Environment {
 public:
  // The final argument 1 makes setenv replace a value that is already set.
  void SetUp() override {
#ifndef _WIN32
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("TZ", "UTC", 1);
#endif
  }
};
// Registered during static initialization, before RUN_ALL_TESTS can start; googletest takes
// ownership of the object, so nothing here may delete it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CliEnvironment);

}  // namespace

TChildResult RunCli(const std::vector<std::string>& args, const std::string& input) {
  TChildRun run;
  run.Args = args;
  run.Input = input;
  return RunCliWith(std::move(run));
}

TChildResult RunCliWith(TChildRun run) {
  run.Program = SEQUORA_CLI_PATH;
  return RunChild(run);
}

// A malformed document yields an empty vector along with the failure, so check the size before
// indexing.
std::vector<TJson> JsonRows(const std::string& out, bool withOutcome) {
  EXPECT_TRUE(IsValidUtf8(out)) << out;
  const std::optional<TJson> document = ReadJsonDocument(out);
  if (!document) {
    ADD_FAILURE() << "not one JSON value: " << out;
    return {};
  }
  // The exact key comparison rejects extra members too, and it runs before "rows" is looked up.
  if (document->Kind != TJson::TKind::Object || document->Keys() != std::vector<std::string>{"rows"} ||
      (*document)["rows"].Kind != TJson::TKind::Array) {
    ADD_FAILURE() << "not {\"rows\":[...]}: " << out;
    return {};
  }
  std::vector<std::string> keys{"index", "old", "new", "folder", "size", "time", "attributes",
                                "problem"};
  if (withOutcome) {
    keys.push_back("result");
    keys.push_back("error");
  }
  const std::vector<TJson>& rows = (*document)["rows"].Items;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Key order counts here; a mismatch is recorded, but the rows are still returned.
    EXPECT_EQ(rows[i].Keys(), keys) << "row " << i;
    EXPECT_EQ(rows[i]["index"].Number, static_cast<double>(i));
  }
  return rows;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  // A final line end adds no empty line, while blank lines inside stay: "a\n\nb\n" gives "a", "",
  // "b".
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    // Without another tab the length is huge and substr stops at the end; "a\t" gives "a" and "",
    // and an empty line gives one empty field.
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace sequora::test
