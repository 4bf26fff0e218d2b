// CliOptions: the command line of sequora-cli, read into naming options, paths and modes.
#include "cli/CliOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "base/Utf16.h"
#endif

namespace sequora {
namespace {

enum class TKind { Flag, Value };

struct TOptionSpec {
  std::string_view Name;
  TKind Kind;
};

constexpr TOptionSpec kOptions[] = {
    {"--start", TKind::Value},   {"--count", TKind::Value},      {"--pad", TKind::Value},
    {"--of", TKind::Value},      {"--sep", TKind::Value},        {"--base", TKind::Value},
    {"--spaces", TKind::Value},  {"--files-from", TKind::Value}, {"--lower-ext", TKind::Flag},
    {"--keep-ext", TKind::Flag}, {"--json", TKind::Flag},        {"--null", TKind::Flag},
    {"--apply", TKind::Flag},    {"--help", TKind::Flag},        {"--version", TKind::Flag},
    {"--settings", TKind::Flag}, {"--order", TKind::Value},      {"--no-journal", TKind::Flag},
    {"--undo", TKind::Flag},     {"--history", TKind::Flag},
};

const TOptionSpec* FindOption(std::string_view name) {
  for (const auto& option : kOptions) {
    if (option.Name == name) return &option;
  }
  return nullptr;
}

// Applies one recognised option; returns a usage error or empty.
std::string ApplyOption(TCliOptions& o, std::string_view name, const std::string& value) {
  if (name == "--start") o.Naming.StartAt = value;
  else if (name == "--count") o.CountText = value;
  else if (name == "--pad") o.Naming.ZeroPad = value;
  else if (name == "--of") o.Naming.OfText = value;
  else if (name == "--sep") o.Naming.Separator = value;
  else if (name == "--base") o.Naming.BaseName = value;
  else if (name == "--files-from") o.FilesFrom.push_back(value);
  else if (name == "--lower-ext") o.Naming.LowerCaseExt = true;
  else if (name == "--keep-ext") o.Naming.LowerCaseExt = false;
  else if (name == "--json") o.Json = true;
  else if (name == "--null") o.NullSeparated = true;
  else if (name == "--apply") o.Apply = true;
  else if (name == "--help") o.Help = true;
  else if (name == "--version") o.Version = true;
  else if (name == "--settings") o.Settings = true;
  else if (name == "--no-journal") o.Journal = false;
  else if (name == "--undo") o.Undo = true;
  else if (name == "--history") o.History = true;
  else if (name == "--order") {
    if (value == "safe") o.SafeOrder = true;
    else if (value == "list") o.SafeOrder = false;
    else return "--order takes list or safe, not '" + value + "'";
  } else if (name == "--spaces") {
    if (value == "keep") o.Naming.Spaces = TSpacesState::Checked;
    else if (value == "remove") o.Naming.Spaces = TSpacesState::Unchecked;
    else if (value == "underscore") o.Naming.Spaces = TSpacesState::Grayed;
    else return "--spaces takes keep, remove or underscore, not '" + value + "'";
  }
  return {};
}

}  // namespace

TCliParse ParseCliArgs(const std::vector<std::string>& args, const TNamingOptions& naming) {
  TCliParse result;
  result.Options.Naming = naming;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "-" alone names standard input nowhere else, so it is an ordinary path here.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      result.Options.Paths.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name = std::string_view(arg).substr(0, equals);
    const TOptionSpec* known = FindOption(name);
    if (known == nullptr) {
      result.Error = "unknown option '" + std::string(name) + "' (see --help)";
      return result;
    }
    std::string value;
    if (known->Kind == TKind::Flag) {
      if (equals != std::string::npos) {
        result.Error = "option '" + std::string(name) + "' takes no value";
        return result;
      }
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      result.Error = "option '" + std::string(name) + "' needs a value";
      return result;
    }
    result.Error = ApplyOption(result.Options, name, value);
    if (!result.Error.empty()) return result;
  }
  const TCliOptions& o = result.Options;
  if (o.Undo && o.History) {
    result.Error = "--undo and --history go alone";
  } else if (o.Undo && (o.Paths.size() > 1 || !o.FilesFrom.empty() || o.Apply)) {
    result.Error = "--undo takes one run at most (see --history), and no paths";
  } else if (o.History && (!o.Paths.empty() || !o.FilesFrom.empty() || o.Apply)) {
    result.Error = "--history takes no paths";
  }
  return result;
}

namespace {

// Hands every complete entry of `bytes` to `add`; returns where the unfinished last one starts.
std::size_t SplitEntries(std::string_view bytes, char separator, bool nullSeparated,
                         const std::function<void(std::string_view)>& add) {
  std::size_t start = 0;
  while (true) {
    const std::size_t end = bytes.find(separator, start);
    if (end == std::string_view::npos) return start;
    std::size_t stop = end;
#ifdef _WIN32
    if (!nullSeparated && stop > start && bytes[stop - 1] == '\r') --stop;
#else
    (void)nullSeparated;
#endif
    if (stop > start) add(bytes.substr(start, stop - start));
    start = end + 1;
  }
}

}  // namespace

bool ReadPathList(const std::string& name, bool nullSeparated,
                  const std::function<void(std::string_view)>& add, std::string& error) {
  using TFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
  std::FILE* stream = nullptr;
  TFile owned(nullptr, &std::fclose);
  if (name == "-") {
    stream = stdin;
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
#endif
  } else {
#ifdef _WIN32
    owned.reset(_wfopen(Widen(name).c_str(), L"rb"));
#else
    owned.reset(std::fopen(name.c_str(), "rb"));
#endif
    if (!owned) {
      error = "cannot read '" + name + "': " + std::strerror(errno);
      return false;
    }
    stream = owned.get();
  }
  // Read in blocks: a list of a million paths is never held whole. A path cut by the end of a
  // block waits at the buffer's start for the rest of it.
  const char separator = nullSeparated ? '\0' : '\n';
  std::string buffer;
  std::size_t kept = 0;
  constexpr std::size_t kBlock = 1 << 16;
  while (true) {
    buffer.resize(kept + kBlock);
    const std::size_t got = std::fread(buffer.data() + kept, 1, kBlock, stream);
    if (got == 0) break;
    const std::string_view filled(buffer.data(), kept + got);
    const std::size_t rest = SplitEntries(filled, separator, nullSeparated, add);
    kept = filled.size() - rest;
    std::memmove(buffer.data(), buffer.data() + rest, kept);
  }
  if (std::ferror(stream)) {
    error = "cannot read '" + name + "': " + std::strerror(errno);
    return false;
  }
  std::string_view last(buffer.data(), kept);
#ifdef _WIN32
  if (!nullSeparated && !last.empty() && last.back() == '\r') last.remove_suffix(1);
#endif
  if (!last.empty()) add(last);
  return true;
}

std::string UsageText() {
  return "Usage: sequora-cli [OPTIONS] PATH... | --undo [RUN] | --history\n"
         "Shows the numbered new name of every file and folder given, in list order;\n"
         "with --apply, renames them inside their folders, never replacing anything.\n"
         "\n"
         "Naming (texts as the window's fields hold them):\n"
         "  --start TEXT        Start at (default \"1\")\n"
         "  --count TEXT        Count (default: the number of rows)\n"
         "  --pad TEXT          Zero pad (default \"0\": as wide as the last number)\n"
         "  --of TEXT           Of Text (default \" of \")\n"
         "  --sep TEXT          Seperator Text (default \" - \")\n"
         "  --base TEXT         Base name (default \"Unknown\"; \"\" keeps each old name)\n"
         "  --lower-ext         lower-case extensions (default)\n"
         "  --keep-ext          keep extensions as they are\n"
         "  --spaces MODE       keep, remove or underscore (default underscore)\n"
         "  --settings          start from the values the window keeps (Windows), not the\n"
         "                      defaults above; the options given still win\n"
         "\n"
         "Input and output:\n"
         "  --files-from FILE   more paths, one a line (\"-\" = standard input)\n"
         "  --null              --files-from paths are separated by NUL bytes\n"
         "  --json              one JSON object on standard output\n"
         "  --apply             rename; exit 1 when any row failed (the plan shown first\n"
         "                      names only problems of the new names; the outcomes give\n"
         "                      every other reason); nothing is renamed when the plan\n"
         "                      cannot be written\n"
         "  --order MODE        list (default): rename in list order; safe: in an order\n"
         "                      that frees every name before it is taken, so a set can be\n"
         "                      renumbered in place (cycles go through a temporary name)\n"
         "\n"
         "Runs:\n"
         "  --no-journal        keep no record of this --apply (by default each run is\n"
         "                      recorded before its first rename, so it can be undone)\n"
         "  --undo [RUN]        take back the latest run, or the one named: every file that\n"
         "                      is still the file the run renamed goes back to its old name\n"
         "  --history           the recorded runs, oldest first\n"
         "\n"
         "  --help              this text\n"
         "  --version           the version\n"
         "Options take \"--opt VALUE\" or \"--opt=VALUE\"; \"--\" ends the options.\n"
         "In the table, control characters show as '?', C1 controls and bidirectional\n"
         "overrides as <U+XXXX> and bytes that are not UTF-8 as <0xXX>; --json keeps them.\n"
         "Runs are recorded in $XDG_STATE_HOME/sequora/runs (~/.local/state/sequora/runs),\n"
         "on Windows in %LOCALAPPDATA%\\Sequora\\runs; the last 100 are kept.\n"
         "Exit: 0 done, 1 a rename failed or output could not be written, 2 usage error.\n";
}

}  // namespace sequora
