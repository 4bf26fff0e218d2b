// CliOptions: the command line of sequora-cli, read into naming options, paths and modes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/list/FileList.h"
#include "core/names/NamingOptions.h"

namespace sequora {

// What standard output gets: the plan's (or the run's, the undo's, the history's) table (lined up
// on a terminal, tab-separated elsewhere), one JSON object, the new full paths NUL-terminated,
// or nothing but the counts.
enum class TOutputForm { Table, Json, Paths, Quiet };

struct TCliOptions {
  TNamingOptions Naming;                  // Count is ignored here: see CountText
  std::optional<std::string> CountText;   // --count: replaces the Count text after the adds
  bool StartGiven = false;                // --start was given (its value is checked at the plan)
  std::vector<std::string> Paths;         // the PATH arguments, in order
  std::vector<std::string> FilesFrom;     // --files-from arguments, in order ("-" = standard input)
  bool NullSeparated = false;             // --null
  TSortKey Sort = TSortKey::Name;         // --sort
  bool Reverse = false;                   // --reverse: the key's order turned round
  bool PerFolder = false;                 // --per-folder: each folder numbered on its own
  TOutputForm Form = TOutputForm::Table;  // --json, --print0, -q
  bool Apply = false;
  // --skip-problems: with --apply, rename the rows that have no problem even when others have
  // one (without it a plan with a problem renames nothing).
  bool SkipProblems = false;
  bool Check = false;  // --check: exit 1 when a row of the plan has a problem
  bool Help = false;
  bool Version = false;
  bool Settings = false;  // --settings: the window's stored naming values under the options
  // --order: safe (the default) frees every name before it is taken; list renames in the
  // rows' order, as the window does.
  bool SafeOrder = true;
  bool Record = true;    // --no-record (or its old spelling --no-journal) turns the record off
  bool Wait = true;      // --no-wait: refuse while another run or undo of ours is under way
  bool Undo = false;     // --undo [RUN]: Paths holds the run, when one is named
  bool History = false;  // --history
  std::vector<std::string_view> Given;  // the options given, as --help names them, in order

  bool Json() const { return Form == TOutputForm::Json; }
};

// Reads the arguments after the program's name (UTF-8). Accepts "--opt VALUE" and "--opt=VALUE";
// "--" ends the options; "-h" is --help. The naming options start from `naming` (the first-run
// values unless given) and the options given change them; numbers are whole decimal numbers
// within what their field can hold. Throws TUsageError for what cannot be read, naming the
// option and what it accepts (and, for an unknown option close to a known one, that one).
TCliOptions ParseCliArgs(const std::vector<std::string>& args, const TNamingOptions& naming = {});

// The word --sort takes for a key ("name", "natural", "given", "time", "size", "taken").
const char* SortWord(TSortKey key);

// The known option nearest to `unknown` (a typing slip or a shortened name), or empty.
std::string NearestOption(std::string_view unknown);

}  // namespace sequora
