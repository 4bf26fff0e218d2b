// CliTestKit: sequora-cli started as a child process, and its table and JSON read back.
#include "CliTestKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>

#include "support/TempDir.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace sequora::test {
namespace {

fs::path gStateFolder;

// The child sees a fixed locale and time zone, whatever the machine's, and keeps its runs'
// records in a folder of the tests' own, never in the user's.
class CliEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    state_.emplace();
    gStateFolder = state_->Path();
    SetStateFolder(gStateFolder);
#ifndef _WIN32
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("TZ", "UTC", 1);
#endif
  }
  void TearDown() override { state_.reset(); }

 private:
  std::optional<TempDir> state_;
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CliEnvironment);

}  // namespace

const fs::path& DefaultStateFolder() { return gStateFolder; }

void SetStateFolder(const fs::path& folder) {
#ifdef _WIN32
  SetEnvironmentVariableW(L"LOCALAPPDATA", folder.wstring().c_str());
#else
  ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
#endif
}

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

std::vector<TJson> JsonRows(const std::string& out, bool withOutcome) {
  EXPECT_TRUE(IsValidUtf8(out)) << out;
  const std::optional<TJson> document = ReadJsonDocument(out);
  if (!document) {
    ADD_FAILURE() << "not one JSON value: " << out;
    return {};
  }
  // The format's version and what the object is, then the order of the rows (its key, whether
  // it is turned round, whether each folder is numbered on its own, the order of the renames),
  // the rows and their counts; a run then says which run it was (null when not recorded) and
  // the signal that stopped it (null for none).
  const std::vector<std::string> plan{"format",     "kind",  "sort", "reverse",
                                      "per_folder", "order", "rows", "counts"};
  std::vector<std::string> ran = plan;
  ran.insert(ran.end(), {"run", "stopped"});
  const std::vector<std::string> topKeys = document->Keys();
  const bool isRun = withOutcome;
  if (document->Kind != TJson::TKind::Object || topKeys != (isRun ? ran : plan) ||
      (*document)["format"].Number != 1 || (*document)["kind"].Text != (isRun ? "run" : "plan") ||
      (*document)["sort"].Kind != TJson::TKind::String ||
      (*document)["reverse"].Kind != TJson::TKind::Bool ||
      (*document)["per_folder"].Kind != TJson::TKind::Bool ||
      (*document)["rows"].Kind != TJson::TKind::Array ||
      (*document)["counts"].Kind != TJson::TKind::Object) {
    ADD_FAILURE() << "not {\"format\":1,\"kind\":K,\"sort\":KEY,...,\"rows\":[...],"
                     "\"counts\":{...}}: "
                  << out;
    return {};
  }
  // A plan sorted by date taken says when each row was taken, after its time.
  std::vector<std::string> keys{"index", "old", "new", "folder", "size", "time"};
  if ((*document)["sort"].Text == "taken") keys.push_back("taken");
  for (const char* key : {"attributes", "problem", "unchanged"}) keys.push_back(key);
  if (withOutcome) {
    keys.push_back("result");
    keys.push_back("error");
  }
  const std::vector<TJson>& rows = (*document)["rows"].Items;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A name that is not UTF-8 is given as its bytes too, right after it ("old_bytes").
    std::vector<std::string> rowKeys = rows[i].Keys();
    std::erase_if(rowKeys, [](const std::string& key) { return key.ends_with("_bytes"); });
    EXPECT_EQ(rowKeys, keys) << "row " << i;
    EXPECT_EQ(rows[i]["index"].Number, static_cast<double>(i));
  }
  return rows;
}

std::string TableCell(std::string_view text) {
  std::string cell;
  for (const char c : text) cell += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return cell;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace sequora::test
