// CliOptions: the command line of sequora-cli, read into naming options, paths and modes.
#include "cli/CliOptions.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "cli/Exit.h"

namespace sequora {
namespace {

// Turns the argument list into one TCliOptions or throws TUsageError with the text to show.
// ParseCliArgs walks the arguments once: kOptions tells whether a word is known and whether it
// takes a value, ApplyOption stores its effect, and its canonical name goes into Given.
// Combinations are judged only after the walk, in CheckTogether, so the order of options on the
// command line does not matter to those checks. They read Given beside the stored fields, because
// a field keeps only the last setting and cannot tell which options were typed. An unknown option
// goes through NearestOption for a suggestion.
enum class TKind { Flag, Value };

// One accepted spelling. An empty Canonical means that Name is itself the canonical name.
struct TOptionSpec {
  std::string_view Name;
  // Decides whether the parser takes a value, possibly the whole next argument, or refuses one.
  TKind Kind;
  // The name --help gives it, when this is another spelling (a short one, an old one that
  // scripts still use).
  std::string_view Canonical = {};
};

// A new option needs an entry here and a branch in ApplyOption under its canonical name; with the
// entry alone it would be accepted and do nothing. The order matters only to NearestOption, where
// the earlier of two equally close names wins.
constexpr TOptionSpec kOptions[] = {
    {"--start", TKind::Value},
    {"--count", TKind::Value},
    {"--pad", TKind::Value},
    {"--of", TKind::Value},
    {"--sep", TKind::Value},
    {"--base", TKind::Value},
    {"--spaces", TKind::Value},
    {"--files-from", TKind::Value},
    {"--lower-ext", TKind::Flag},
    {"--keep-ext", TKind::Flag},
    {"--json", TKind::Flag},
    {"--print0", TKind::Flag},
    {"--quiet", TKind::Flag},
    {"-q", TKind::Flag, "--quiet"},
    {"--null", TKind::Flag},
    {"--apply", TKind::Flag},
    {"--help", TKind::Flag},
    {"--version", TKind::Flag},
    {"--settings", TKind::Flag},
    {"--order", TKind::Value},
    {"--no-record", TKind::Flag},
    // The record was called the journal once.
    {"--no-journal", TKind::Flag, "--no-record"},
    {"--undo", TKind::Flag},
    {"--history", TKind::Flag},
    {"--sort", TKind::Value},
    {"--skip-problems", TKind::Flag},
    {"--all-or-nothing", TKind::Flag},
    {"--check", TKind::Flag},
    {"--reverse", TKind::Flag},
    {"--per-folder", TKind::Flag},
    {"--renumber", TKind::Flag},
    {"--number-at", TKind::Value},
    {"--no-wait", TKind::Flag},
};

// What an undo and a listing take: an undo acts on a run as its record says, so the naming,
// order and input options mean nothing to it.
constexpr std::string_view kUndoOptions[] = {"--undo",   "--apply", "--check",  "--json",
                                             "--print0", "--quiet", "--no-wait"};
// Canonical names only, since CheckOnly compares them with Given, which holds no other spelling.
constexpr std::string_view kHistoryOptions[] = {"--history", "--json"};

// The keys --sort can find; one left out here could not be chosen, even if SortWord has a word for
// it.
constexpr TSortKey kSortKeys[] = {TSortKey::Name, TSortKey::Natural, TSortKey::Given,
                                  TSortKey::Time, TSortKey::Size,    TSortKey::Taken};

// The widest zero padding the composer makes; a wider one gives no longer names.
constexpr std::int64_t kMaxPad = 255;
// 2147483647, the top of a signed 32-bit number.
constexpr std::int64_t kMaxNumber = std::numeric_limits<std::int32_t>::max();

// Matches the whole name, case included, so "--app" is not taken for "--apply". The result points
// into the static table, or is null for an unknown name.
const TOptionSpec* FindOption(std::string_view name) {
  for (const auto& option : kOptions) {
    if (option.Name == name) return &option;
  }
  return nullptr;
}

// How many single-character edits (insert, delete, change, swap of neighbours) turn a into b.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the cost of turning the first i characters of a into the first j of b; the extra
  // row and column stand for the empty prefixes.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  // Reaching an empty text takes one deletion per character, and starting from one takes one
  // insertion per character.
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      // The cheapest of deleting from a, inserting from b, and keeping or changing the last
      // character. "--aply" to "--apply" costs 1, the inserted p.
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // A swap of neighbours counts as one edit instead of two changes, so "--appyl" is 1 away
      // from "--apply". It looks two characters back, hence the bounds on i and j.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// A whole decimal number from `least` to `most`, as the field's text; anything else (a sign
// where none fits, letters, "1e3", hexadecimal, a value the field cannot hold) is refused with
// the range it takes.
std::string NumberText(std::string_view name, const std::string& value, std::int64_t least,
                       std::int64_t most) {
  // Declared to return a string, though it always throws, so that each check can end with `return
  // refuse()`.
  const auto refuse = [&]() -> std::string {
    throw TUsageError(std::string(name) + " takes a whole number from " + std::to_string(least) +
                      " to " + std::to_string(most) + ", not '" + value + "'");
  };
  // Twelve digits at most keep the sum below far inside 64 bits, so it cannot overflow before the
  // range is checked. The limit counts leading zeros too.
  if (value.empty() || value.size() > 12) return refuse();
  std::int64_t number = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return refuse();
    number = number * 10 + (c - '0');
  }
  if (number < least || number > most) return refuse();
  // Written anew from the number, so leading zeros go: "007" is stored as "7".
  return std::to_string(number);
}

// Expects a canonical name that kOptions knows; a flag comes with an empty value. Repeated options
// overwrite, so the last one wins: "--lower-ext --keep-ext" leaves LowerCaseExt false. A bad value
// throws from here, before the options are checked together.
void ApplyOption(TCliOptions& o, std::string_view name, const std::string& value) {
  if (name == "--start") {
    o.Naming.StartAt = NumberText(name, value, 0, kMaxNumber);
    o.StartGiven = true;
  } else if (name == "--count") {
    o.CountText = NumberText(name, value, 0, kMaxNumber);
  } else if (name == "--pad") {
    o.Naming.ZeroPad = NumberText(name, value, 0, kMaxPad);
  } else if (name == "--of") {
    o.Naming.OfText = value;
  } else if (name == "--sep") {
    o.Naming.Separator = value;
  } else if (name == "--base") {
    o.Naming.BaseName = value;
  } else if (name == "--files-from") {
    // The exception to the last one winning: each --files-from adds a source, in the order given.
    o.FilesFrom.push_back(value);
  } else if (name == "--lower-ext") {
    o.Naming.LowerCaseExt = true;
  } else if (name == "--keep-ext") {
    o.Naming.LowerCaseExt = false;
  } else if (name == "--json") {
    o.Form = TOutputForm::Json;
  } else if (name == "--print0") {
    o.Form = TOutputForm::Paths;
  } else if (name == "--quiet") {
    o.Form = TOutputForm::Quiet;
  } else if (name == "--skip-problems") {
    o.SkipProblems = true;
  } else if (name == "--null") {
    o.NullSeparated = true;
  } else if (name == "--apply") {
    o.Apply = true;
  } else if (name == "--all-or-nothing") {
    // What --apply does now unless told otherwise; kept for the scripts that ask for it.
  } else if (name == "--check") {
    o.Check = true;
  } else if (name == "--help") {
    o.Help = true;
  } else if (name == "--version") {
    o.Version = true;
  } else if (name == "--settings") {
    o.Settings = true;
  } else if (name == "--no-record") {
    o.Record = false;
  } else if (name == "--no-wait") {
    o.Wait = false;
  } else if (name == "--undo") {
    o.Undo = true;
  } else if (name == "--history") {
    o.History = true;
  } else if (name == "--sort") {
    // Compares with the words of SortWord, so the words read and the words it returns cannot drift
    // apart. The list in the error text below is written by hand and must follow a new key.
    const auto* key = std::find_if(std::begin(kSortKeys), std::end(kSortKeys),
                                   [&](TSortKey k) { return value == SortWord(k); });
    if (key == std::end(kSortKeys))
      throw TUsageError("--sort takes name, natural, given, time, size or taken, not '" + value +
                        "'");
    o.Sort = *key;
  } else if (name == "--reverse") {
    o.Reverse = true;
  } else if (name == "--per-folder") {
    o.PerFolder = true;
  } else if (name == "--renumber") {
    o.Naming.Renumber = true;
  } else if (name == "--number-at") {
    if (value == "front") o.Naming.NumberAt = TNumberPlace::Front;
    else if (value == "end") o.Naming.NumberAt = TNumberPlace::End;
    else throw TUsageError("--number-at takes front or end, not '" + value + "'");
  } else if (name == "--order") {
    if (value == "safe") o.SafeOrder = true;
    else if (value == "list") o.SafeOrder = false;
    else throw TUsageError("--order takes list or safe, not '" + value + "'");
  } else if (name == "--spaces") {
    if (value == "keep") o.Naming.Spaces = TSpacesState::Checked;
    else if (value == "remove") o.Naming.Spaces = TSpacesState::Unchecked;
    else if (value == "underscore") o.Naming.Spaces = TSpacesState::Grayed;
    else throw TUsageError("--spaces takes keep, remove or underscore, not '" + value + "'");
  }
}

// Takes the canonical name: after "-q", asking for "--quiet" is true and asking for "-q" is false.
bool WasGiven(const TCliOptions& o, std::string_view name) {
  return std::find(o.Given.begin(), o.Given.end(), name) != o.Given.end();
}

// Throws for the first given option outside `allowed`. The message names its canonical form, so
// "--history -q" is told about --quiet.
template <std::size_t N>
void CheckOnly(const TCliOptions& o, const std::string_view (&allowed)[N], std::string_view mode,
               std::string_view why) {
  for (const std::string_view given : o.Given) {
    if (std::find(std::begin(allowed), std::end(allowed), given) == std::end(allowed)) {
      throw TUsageError(std::string(given) + " means nothing with " + std::string(mode) + ", " +
                        std::string(why) + " (see --help)");
    }
  }
}

// The options given must make sense together: each is refused where it would be ignored, so
// that nothing a user asked for is dropped in silence.
void CheckTogether(const TCliOptions& o) {
  // Counted from Given because Form holds only the last choice. A form repeated counts once, so
  // "-q --quiet" passes while "--json --print0" makes 2 and is refused.
  std::size_t forms = 0;
  for (const std::string_view form : {"--json", "--print0", "--quiet"}) {
    forms += WasGiven(o, form) ? 1 : 0;
  }
  if (forms > 1) {
    throw TUsageError("--json, --print0 and --quiet each say what standard output gets: give one");
  }
  if (o.Undo && o.History) throw TUsageError("--undo and --history go alone");
  if (o.Check && o.Apply) {
    throw TUsageError(
        "--check shows the plan only; --apply renames nothing when a row has a problem");
  }
  // Undo and history have their own short lists of options and return early, so the rules further
  // down concern renaming runs only.
  if (o.Undo) {
    CheckOnly(o, kUndoOptions, "--undo", "which puts files back as the run's record says");
    if (o.Paths.size() > 1) throw TUsageError("--undo takes one run at most (see --history)");
    if (!o.Wait && !o.Apply) {
      throw TUsageError("--no-wait goes with --undo --apply (--undo alone renames nothing)");
    }
    return;
  }
  if (o.History) {
    CheckOnly(o, kHistoryOptions, "--history", "which lists the recorded runs");
    if (!o.Paths.empty()) throw TUsageError("--history takes no paths");
    return;
  }
  if (o.SkipProblems && WasGiven(o, "--all-or-nothing")) {
    throw TUsageError(
        "--skip-problems renames the rows that have no problem; --all-or-nothing renames "
        "nothing when a row has one: give one");
  }
  // The rest refuses options that need --apply, so a run that applies is done here.
  if (o.Apply) return;
  for (const std::string_view withApply : {"--skip-problems", "--all-or-nothing"}) {
    if (WasGiven(o, withApply)) {
      throw TUsageError(std::string(withApply) +
                        " goes with --apply (--check tells whether a plan has a problem)");
    }
  }
  if (!o.Wait) throw TUsageError("--no-wait goes with --apply or --undo --apply");
}

}  // namespace

// The inverse of what --sort reads. Taken leaves the switch to reach the final return, which gives
// every path a value.
const char* SortWord(TSortKey key) {
  switch (key) {
    case TSortKey::Name: return "name";
    case TSortKey::Natural: return "natural";
    case TSortKey::Given: return "given";
    case TSortKey::Time: return "time";
    case TSortKey::Size: return "size";
    case TSortKey::Taken: break;
  }
  return "taken";
}

// Returns a canonical name to suggest, or an empty string when nothing is close. The caller only
// puts it in the error text; a near miss is never carried out.
std::string NearestOption(std::string_view unknown) {
  // A shortened name ("--app") that starts exactly one option.
  const TOptionSpec* started = nullptr;
  std::size_t starts = 0;
  for (const auto& option : kOptions) {
    if (!option.Canonical.empty()) continue;  // the names --help gives are the ones suggested
    // Four characters are the two dashes and two letters, so "--un" can find --undo. "--se" starts
    // both --sep and --settings, so it is left to the edit distance, which picks --sep at 1.
    if (unknown.size() >= 4 && option.Name.substr(0, unknown.size()) == unknown) {
      started = &option;
      ++starts;
    }
  }
  if (starts == 1) return std::string(started->Name);
  // Else a slip of two edits at most ("--aply", "--appyl", "-apply").
  std::string_view best;
  // One more than the largest distance accepted, so `best` stays empty unless some name is within
  // two edits.
  std::size_t bestDistance = 3;
  for (const auto& option : kOptions) {
    if (!option.Canonical.empty()) continue;
    const std::size_t distance = EditDistance(unknown, option.Name);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = option.Name;
    }
  }
  return std::string(best);
}

// Starts from the caller's naming options, so those not mentioned on the command line keep the
// values passed in.
TCliOptions ParseCliArgs(const std::vector<std::string>& args, const TNamingOptions& naming) {
  TCliOptions o;
  o.Naming = naming;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "-" alone names standard input nowhere else, so it is an ordinary path here.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      // Also reached by an empty argument and, after "--", by names that begin with a dash.
      o.Paths.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "-h") {
      o.Help = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    // Without '=' `equals` is npos and the name is the whole argument.
    const std::string_view name = std::string_view(arg).substr(0, equals);
    const TOptionSpec* known = FindOption(name);
    if (known == nullptr) {
      const std::string nearest = NearestOption(name);
      std::string message = "unknown option '" + std::string(name) + "'";
      if (!nearest.empty()) message += "; did you mean " + nearest + "?";
      throw TUsageError(message + " (see --help)");
    }
    std::string value;
    if (known->Kind == TKind::Flag) {
      if (equals != std::string::npos)
        throw TUsageError("option '" + std::string(name) + "' takes no value");
    } else if (equals != std::string::npos) {
      // Only the first '=' divides: "--sep=a=b" gives "a=b", and "--sep=" gives an empty value,
      // which counts as given.
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like, so "--sep -" works and "--base --apply"
      // makes "--apply" the base name. Moving i on keeps it from being read again as an option or
      // path.
      value = args[++i];
    } else {
      throw TUsageError("option '" + std::string(name) + "' needs a value");
    }
    // From here on only the canonical name is used; the error texts above quote the spelling that
    // was typed.
    const std::string_view canonical = known->Canonical.empty() ? known->Name : known->Canonical;
    o.Given.push_back(canonical);
    ApplyOption(o, canonical, value);
  }
  // Help and the version are shown whatever else was given.
  if (!o.Help && !o.Version) CheckTogether(o);
  return o;
}

}  // namespace sequora
