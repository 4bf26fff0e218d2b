// CliOptions: the command line of sequora-cli, read into naming options, paths and modes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/NamingOptions.h"

namespace sequora {

struct TCliOptions {
  TNamingOptions Naming;                 // Count is ignored here: see CountText
  std::optional<std::string> CountText;  // --count: replaces the Count text after the adds
  std::vector<std::string> Paths;        // the PATH arguments, in order
  std::vector<std::string> FilesFrom;    // --files-from arguments, in order ("-" = standard input)
  bool NullSeparated = false;            // --null
  bool Json = false;
  bool Apply = false;
  bool Help = false;
  bool Version = false;
  bool Settings = false;   // --settings: the window's stored naming values under the options
  bool SafeOrder = false;  // --order safe: free every name before it is taken
  bool Journal = true;     // --no-journal turns the run's record off
  bool Undo = false;       // --undo [RUN]: Paths holds the run, when one is named
  bool History = false;    // --history
};

struct TCliParse {
  TCliOptions Options;
  std::string Error;  // a usage error's message (without the program's name); empty when fine
};

// Reads the arguments after the program's name (UTF-8). Accepts "--opt VALUE" and "--opt=VALUE";
// "--" ends the options. The naming options start from `naming` (the first-run values unless
// given) and the options given change them. A usage error leaves Error set.
TCliParse ParseCliArgs(const std::vector<std::string>& args, const TNamingOptions& naming = {});

}  // namespace sequora
