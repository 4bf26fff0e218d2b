// CliOptions: the command line of sequora-cli, read into naming options, paths and modes.
#include "cli/CliOptions.h"

#include <string_view>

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

}  // namespace sequora
