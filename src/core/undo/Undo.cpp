// Undo: takes a run back from its record alone, told as its steps: check the recorded names,
// find the folders, find every file, plan the moves, record the undo's head, carry out the
// steps, record the outcomes.
#include "core/undo/Undo.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "components/kcConst.h"
#include "core/records/RunRecords.h"
#include "platform/CallPool.h"
#include "core/run/FolderListing.h"
#include "core/run/SafeOrder.h"
#include "core/run/StepRunner.h"
#include "core/undo/UndoFolders.h"
#include "platform/FileNames.h"
#include "platform/StateFiles.h"

namespace sequora {

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;

// What a look at one name found of a row's file.
// ChangedFile is the file, written to since; UnsureFile may be that or another file where the
// rule cannot tell (the same inode, another length or last write).
enum class TFound : std::uint8_t { Nothing, TheFile, ChangedFile, UnsureFile, OtherFile };

}  // namespace

std::string TUndoOutcome::ErrorText() const {
  if (Result != TRenameResult::Failed) return {};
  return FailureText(Error, StrandedAt);
}

TUndoOutcomes::TUndoOutcomes(std::shared_ptr<const TRecordedRun> run)
    : run_(std::move(run)),
      results_(run_->Rows.size(), TRenameResult::Unchanged),
      errors_(run_->Rows.size()) {}

TUndoOutcome TUndoOutcomes::operator[](std::size_t k) const {
  const TRecordedRow& row = run_->Rows[k];
  TUndoOutcome outcome;
  outcome.Index = row.Index;
  outcome.Result = results_[k];
  outcome.Error = errors_[k];
  if (!row.Damaged) {
    if (row.Folder < run_->Folders.size()) outcome.Folder = run_->Folders[row.Folder].Path;
    outcome.OldName = run_->OldName(row);
    outcome.NewName = run_->NewName(row);
  }
  if (const auto stranded = stranded_.find(k); stranded != stranded_.end()) {
    outcome.StrandedAt = stranded->second;
  }
  return outcome;
}

// One undo of a recorded run: its plan (CheckRecordedNames, LocateFiles, PlanMoves) and its
// carrying out (the rest), and what the step runner needs of its rows (by their ordinals in the
// record). A row keeps little beyond the record itself: its outcome, which of its names it goes
// back from, whether it is settled.
class TUndo {
 public:
  TUndo(std::shared_ptr<const TRecordedRun> run, TUndoOptions options);

  // Every name the record gives must be a single valid name (an undo's temporary names too),
  // and every folder known by its identity: a row that breaks either, or whose line cannot be
  // read, is reported and left.
  void CheckRecordedNames();
  // Where every file is now: under its new name or a temporary one (it goes back), under its
  // old one (nothing to do), or nowhere the run put it (left alone, with the reason).
  void LocateFiles();
  // The moves back in an order that frees every old name before it is taken; rows in folders
  // the run renamed go before the rows that rename those folders back.
  void PlanMoves();
  // The undo's part of the record, on the disk before its first rename.
  // What the plan found: the outcomes as they would be, every row that moves as Renamed, but
  // one whose old name a file that stays holds now (OldNameTaken), as the undo will find it.
  TUndoOutcomes Preview();
  std::size_t Damaged() const { return report_.Damaged; }
  std::size_t Missing() const {
    return began_ && run_.DeclaredRows > run_.Rows.size() ? run_.DeclaredRows - run_.Rows.size()
                                                          : 0;
  }
  void WriteUndoHead();
  void CarryOutSteps();
  // How many calls go at once (found once, from the options or the folders' file systems).
  std::size_t CallsInFlight();
  void RecordOutcomes();
  TUndoReport Take();

  // What the step runner asks of the rows.
  const platform::TPinnedFolder& Folder(std::uint32_t k) {
    return *folders_.Folder(run_.Rows[k].Folder).Pin;
  }
  platform::TExpectedFile File(std::uint32_t k) { return Expected(k); }
  bool Lost(std::uint32_t, std::string_view) const { return false; }
  std::string_view Home(std::uint32_t k) const { return From(k); }
  bool Failed(std::uint32_t k) const { return outcomes().Result(k) == TRenameResult::Failed; }
  void Fail(std::uint32_t k, const platform::TSysError* error, TRowError fallback);
  void Arrived(std::uint32_t k) { outcomes().SetResult(k, TRenameResult::Renamed); }
  void Strand(std::uint32_t k, std::string_view name) { outcomes().Strand(k, name); }
  void Settled(std::uint32_t k);
  void Progress(std::size_t step, std::size_t steps) const;
  void Prefetch(std::size_t) const {}
  bool StopAsked() const { return options_.Stop && options_.Stop(); }

 private:
  // Which of its names a row goes back from.
  enum class TFrom : std::uint8_t { None, NewName, RunTemporary, Other };

  // The moves back when no row waits for another (the common case): every row goes back in
  // record order, with no plan to make.
  class TMovesInOrder {
   public:
    TMovesInOrder(const TUndo& undo, const std::vector<std::uint32_t>& rows)
        : undo_(undo), rows_(rows) {}
    std::size_t size() const { return rows_.size(); }
    TRenameStep operator[](std::size_t k) const {
      const std::uint32_t row = rows_[k];
      return {row, undo_.From(row), undo_.run_.OldName(undo_.run_.Rows[row]),
              TRenameStep::TKind::Final};
    }

   private:
    const TUndo& undo_;
    const std::vector<std::uint32_t>& rows_;
  };

  TUndoOutcomes& outcomes() { return report_.Outcomes; }
  const TUndoOutcomes& outcomes() const { return report_.Outcomes; }
  void Leave(std::size_t k, TRowErrorKind kind) {
    outcomes().Set(k, TRenameResult::Failed, KindError(kind));
  }
  platform::TExpectedFile Expected(std::size_t k) {
    const TRecordedRow& row = run_.Rows[k];
    return folders_.Expected(row.Folder, row);
  }
  std::string_view From(std::size_t k) const;
  void SetFrom(std::size_t k, TFrom from, std::string_view other = {});
  bool Moves(std::size_t k) const {
    return from_[k] != TFrom::None && outcomes().Result(k) != TRenameResult::Failed;
  }
  TFound Look(std::size_t k, std::string_view name, std::uint32_t* names = nullptr);
  // Where renames are kept in flight, every row's new name is looked at first, several at a
  // time; Look takes each such look once.
  void LookAheadInFlight();
  // Calls `look` for each of `rows`, several at a time where renames are kept in flight (the
  // rows in slices, one per thread; each call touches only its row), else one after another.
  void LookInFlight(const std::vector<std::size_t>& rows,
                    const std::function<void(std::size_t k)>& look);
  // Rows that stay where they are because the undo was stopped first.
  template <typename TSteps>
  void LeaveUntried(const TSteps& steps, const std::vector<std::size_t>& left);
  void Locate(std::size_t k, std::vector<std::size_t>& ambiguous);
  void ResolveAmbiguous(const std::vector<std::size_t>& ambiguous);
  // Whether row k's run died on a file system that numbers files by name (sshfs, FUSE) while it
  // may have been renaming by link and unlink: such a file system counts no links, so a file
  // under its new name may be under its old name as well, and only the bytes tell.
  bool MayHoldLeftLink(std::size_t k) const {
    const platform::TIdentityRule rule = run_.Folders[run_.Rows[k].Folder].Rule;
    return !run_.Ended &&
           (rule == platform::TIdentityRule::SizeTime || rule == platform::TIdentityRule::Size);
  }
  // Whether row k's file, found under its old name and under `extra` too (with `names` names
  // by the old one), has `extra` only because a rename by link and unlink stopped between the
  // two: it has one name more than it had, or (where links are not counted) `extra` holds the
  // very bytes of the old name.
  bool LeftByLink(std::size_t k, std::string_view extra, std::uint32_t names);
  // Whether two names of row k's folder are one entry there (by case, where it ignores case).
  bool SameEntry(std::size_t k, std::string_view name, std::string_view other) {
    if (platform::SameFileName(name, other)) return true;
    return Folder(static_cast<std::uint32_t>(k)).Traits().IgnoresCase &&
           platform::DifferOnlyInCase(name, other);
  }
  // Rows that are names of one file (hard links) in one folder, two or more of them: the file
  // does not tell which row a name of it is, so what each row's own look found is checked for
  // the rows together, and settled by their names where it would not give every old name back.
  std::vector<std::vector<std::size_t>> LinkedRows() const;
  bool LinkedMovesRestore(const std::vector<std::size_t>& rows);
  void LocateLinked(const std::vector<std::size_t>& rows);
  // Whether `name` is, by its letters alone, another entry than `other` on any file system
  // (no case folding, short-name alias or trimmed end could make them one).
  static bool SurelyAnotherEntry(std::string_view name, std::string_view other);

  std::shared_ptr<const TRecordedRun> owner_;
  const TRecordedRun& run_;
  TUndoOptions options_;
  TUndoFolders folders_;
  TUndoReport report_;
  std::vector<TFrom> from_;  // by ordinal: the name a row goes back from
  std::unordered_map<std::size_t, std::string_view> fromOther_;  // an undo's temporary name
  std::vector<std::size_t> extraNames_;           // rows whose file got a name too many (a link)
  std::unordered_set<std::size_t> extraByBytes_;  // of those, the ones told by their bytes
  // Rows whose new name may hold a placeholder a killed run left (removed only if it does).
  std::vector<std::size_t> placeholders_;
  std::vector<bool> settled_;
  struct TLookedAhead {
    std::optional<platform::TNameIdentity> Found;
    bool Ready = false;
  };
  std::vector<TLookedAhead> lookedAhead_;  // by ordinal, where looked at ahead
  std::size_t callsInFlight_ = 0;          // 0 until found
  // The moves: rows in record order when none waits for another, else the planner's steps.
  std::vector<std::uint32_t> inOrder_;
  TStepPlan plan_;
  bool planned_ = false;
  std::size_t moves_ = 0;
  // Whether the run began renaming: as its record says, or as the files show for a record that
  // ends inside its head.
  bool began_ = true;
  std::optional<TUndoWriter> writer_;
};

TUndo::TUndo(std::shared_ptr<const TRecordedRun> run, TUndoOptions options)
    : owner_(std::move(run)),
      run_(*owner_),
      options_(std::move(options)),
      folders_(run_),
      began_(run_.RenamingBegan) {
  const std::size_t n = run_.Rows.size();
  report_.Outcomes = TUndoOutcomes(owner_);
  from_.assign(n, TFrom::None);
  settled_.assign(n, false);
}

std::string_view TUndo::From(std::size_t k) const {
  const TRecordedRow& row = run_.Rows[k];
  switch (from_[k]) {
    case TFrom::None: break;
    case TFrom::NewName: return run_.NewName(row);
    case TFrom::RunTemporary: return run_.Temporary(row);
    case TFrom::Other: return fromOther_.at(k);
  }
  return {};
}

void TUndo::SetFrom(std::size_t k, TFrom from, std::string_view other) {
  from_[k] = from;
  if (from == TFrom::Other) fromOther_[k] = other;
}

void TUndo::CheckRecordedNames() {
  for (std::size_t k = 0; k < run_.Rows.size(); ++k) {
    const TRecordedRow& row = run_.Rows[k];
    if (row.Damaged) {
      Leave(k, TRowErrorKind::RecordDamaged);
      ++report_.Damaged;
      continue;
    }
    const std::string_view temporary = run_.Temporary(row);
    const bool valid = IsValidNewName(run_.OldName(row)) && IsValidNewName(run_.NewName(row)) &&
                       (temporary.empty() || IsValidNewName(temporary)) && row.File.Known() &&
                       row.Folder < run_.Folders.size() &&
                       run_.Folders[row.Folder].Identity.Known();
    if (!valid) Leave(k, TRowErrorKind::RecordedNameInvalid);
  }
  // The names an undo that died parked rows under are the record's word too.
  for (const TUndoTemporary& temporary : run_.UndoTemporaries) {
    if (!IsValidNewName(temporary.Name) && !run_.Rows[temporary.Ordinal].Damaged) {
      Leave(temporary.Ordinal, TRowErrorKind::RecordedNameInvalid);
    }
  }
}

void TUndo::LookInFlight(const std::vector<std::size_t>& rows,
                         const std::function<void(std::size_t k)>& look) {
  const std::size_t inFlight = CallsInFlight();
  if (inFlight <= 1) {
    for (const std::size_t k : rows) look(k);
    return;
  }
  // Each row's folder is found (once) on this thread, and read on the others.
  for (const std::size_t k : rows) Folder(static_cast<std::uint32_t>(k));
  platform::TCallPool pool(inFlight);
  pool.InSlices(rows.size(), [&](std::size_t i) { look(rows[i]); });
}

void TUndo::LookAheadInFlight() {
  if (CallsInFlight() <= 1) return;
  lookedAhead_.resize(run_.Rows.size());
  std::vector<std::size_t> rows;
  for (std::size_t k = 0; k < run_.Rows.size(); ++k) {
    if (outcomes().Result(k) != TRenameResult::Failed) rows.push_back(k);
  }
  LookInFlight(rows, [&](std::size_t k) {
    lookedAhead_[k].Found =
        Folder(static_cast<std::uint32_t>(k)).Identify(run_.NewName(run_.Rows[k]));
    lookedAhead_[k].Ready = true;
  });
}

TFound TUndo::Look(std::size_t k, std::string_view name, std::uint32_t* names) {
  if (name.empty()) return TFound::Nothing;
  std::optional<platform::TNameIdentity> found;
  if (k < lookedAhead_.size() && lookedAhead_[k].Ready &&
      name.data() == run_.NewName(run_.Rows[k]).data()) {
    found = std::move(lookedAhead_[k].Found);  // looked at once, as Locate does
    lookedAhead_[k].Ready = false;
  } else {
    found = Folder(static_cast<std::uint32_t>(k)).Identify(name);
  }
  if (!found) return TFound::Nothing;
  const platform::TFileMatch match = platform::MatchFile(Expected(k), *found);
  if (match == platform::TFileMatch::Other) return TFound::OtherFile;
  if (names) *names = found->Names;
  // The same file, but not as the run left it: someone has written to it since (or, where the
  // rule cannot tell, another file took its inode).
  if (match == platform::TFileMatch::Edited) return TFound::ChangedFile;
  if (match == platform::TFileMatch::Unsure) return TFound::UnsureFile;
  return TFound::TheFile;
}

void TUndo::LocateFiles() {
  for (std::size_t k = 0; k < run_.Rows.size(); ++k) {
    if (outcomes().Result(k) == TRenameResult::Failed) continue;
    if (!folders_.Folder(run_.Rows[k].Folder).Pin) Leave(k, TRowErrorKind::FolderChangedSinceRun);
  }
  const std::vector<std::vector<std::size_t>> linked = LinkedRows();
  LookAheadInFlight();
  std::vector<std::size_t> ambiguous;
  for (std::size_t k = 0; k < run_.Rows.size(); ++k) {
    if (outcomes().Result(k) != TRenameResult::Failed) Locate(k, ambiguous);
  }
  ResolveAmbiguous(ambiguous);
  for (const std::vector<std::size_t>& rows : linked) {
    if (!LinkedMovesRestore(rows)) LocateLinked(rows);
  }
  // A record that ends inside its head, whose files show that renaming began, was whole when
  // the run renamed: it has been cut since, and the rows it lost are damage, not nothing.
  if (!began_) {
    began_ = !extraNames_.empty() || std::any_of(from_.begin(), from_.end(),
                                                 [](TFrom from) { return from != TFrom::None; });
  }
  // Rows the record declares but does not hold cannot be put back.
  report_.Damaged += Missing();
}

bool TUndo::SurelyAnotherEntry(std::string_view name, std::string_view other) {
  auto plain = [](std::string_view text) {
    if (text.empty() || text.back() == '.' || text.back() == ' ') return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '~'; });
  };
  if (!plain(name) || !plain(other)) return false;
  if (name.size() != other.size()) return true;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (lower(name[i]) != lower(other[i])) return true;
  }
  return false;
}

void TUndo::Locate(std::size_t k, std::vector<std::size_t>& ambiguous) {
  const TRecordedRow& row = run_.Rows[k];
  const std::string_view oldName = run_.OldName(row);
  const std::string_view newName = run_.NewName(row);
  std::uint32_t names = 0;
  std::uint32_t namesAtNew = 0;
  const TFound atNew = Look(k, newName, &namesAtNew);
  // A file of one name found under its new name cannot be under its old name as well, unless
  // the folder takes the two for one entry: then the old name needs no look of its own.
  if (atNew == TFound::TheFile && namesAtNew == 1 && SurelyAnotherEntry(oldName, newName) &&
      !MayHoldLeftLink(k)) {
    SetFrom(k, TFrom::NewName);
    return;
  }
  const TFound atOld = Look(k, oldName, &names);
  if (atNew == TFound::TheFile && atOld == TFound::TheFile && !SameEntry(k, oldName, newName)) {
    ambiguous.push_back(k);  // one file under both names: settled once every move is known
    return;
  }
  if (atNew == TFound::TheFile) {
    SetFrom(k, TFrom::NewName);  // a change of case only sees the same entry under both names
    return;
  }
  // Parked under a temporary name: the run's, or one of an undo that died.
  std::vector<std::pair<TFrom, std::string_view>> temporaries{
      {TFrom::RunTemporary, run_.Temporary(row)}};
  for (const TUndoTemporary& temporary : run_.UndoTemporaries) {
    if (temporary.Ordinal == k) temporaries.emplace_back(TFrom::Other, temporary.Name);
  }
  bool changed = atNew == TFound::ChangedFile || atOld == TFound::ChangedFile;
  bool unsure = atNew == TFound::UnsureFile || atOld == TFound::UnsureFile;
  for (const auto& [kind, temporary] : temporaries) {
    const TFound atTemporary = Look(k, temporary);
    changed = changed || atTemporary == TFound::ChangedFile;
    unsure = unsure || atTemporary == TFound::UnsureFile;
    if (atTemporary != TFound::TheFile) continue;
    if (atOld != TFound::TheFile) {
      SetFrom(k, kind, temporary);
    } else if (LeftByLink(k, temporary, names)) {
      // A rename by link and unlink stopped between the two: the temporary name is the run's.
      SetFrom(k, kind, temporary);
      extraNames_.push_back(k);
    } else {
      Leave(k, TRowErrorKind::BothNames);
    }
    return;
  }
  if (atOld == TFound::TheFile) {
    // Still (or again) under its old name. A run killed between making a placeholder of its
    // new name and renaming over it left the placeholder there: it goes, once the undo is
    // recorded.
    if (atNew == TFound::OtherFile && !run_.Ended &&
        (run_.Folders[row.Folder].Rule == platform::TIdentityRule::SizeTime ||
         run_.Folders[row.Folder].Rule == platform::TIdentityRule::Size)) {
      placeholders_.push_back(k);
    }
    return;
  }
  if (changed) {
    Leave(k, TRowErrorKind::ContentChanged);
  } else if (unsure) {
    Leave(k, TRowErrorKind::ChangedOrReplaced);
  } else if (atNew == TFound::OtherFile) {
    Leave(k, TRowErrorKind::NewNameTaken);
  } else {
    Leave(k, TRowErrorKind::NotFoundSinceRun);
  }
}

// One file under its old and its new name. When another row of the run goes back from that old
// name, the file had two names before the run (hard links) and this row goes back from its new
// one. When the file has exactly one name more than it had, a rename by link and unlink stopped
// between the two and the new name goes. Otherwise nobody can tell which name the run gave:
// a row the run reported failed never moved; any other is left alone.
void TUndo::ResolveAmbiguous(const std::vector<std::size_t>& ambiguous) {
  if (ambiguous.empty()) return;
  std::set<std::pair<std::uint32_t, std::string_view>> leaving;
  for (std::size_t k = 0; k < from_.size(); ++k) {
    if (from_[k] != TFrom::None) leaving.emplace(run_.Rows[k].Folder, From(k));
  }
  std::vector<std::size_t> open = ambiguous;
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t& k : open) {
      if (k == kNone) continue;
      const TRecordedRow& row = run_.Rows[k];
      if (!leaving.contains({row.Folder, run_.OldName(row)})) continue;
      SetFrom(k, TFrom::NewName);
      leaving.emplace(row.Folder, From(k));
      k = kNone;
      changed = true;
    }
  }
  for (const std::size_t k : open) {
    if (k == kNone) continue;
    const TRecordedRow& row = run_.Rows[k];
    std::uint32_t names = 0;
    Look(k, run_.OldName(row), &names);
    if (LeftByLink(k, run_.NewName(row), names)) {
      SetFrom(k, TFrom::NewName);
      extraNames_.push_back(k);
    } else if (!run_.RunFailed[k]) {
      Leave(k, TRowErrorKind::BothNames);
    }
  }
}

bool TUndo::LeftByLink(std::size_t k, std::string_view extra, std::uint32_t names) {
  const TRecordedRow& row = run_.Rows[k];
  if (row.Links > 0 && names == row.Links + 1) return true;
  if (!MayHoldLeftLink(k) ||
      !Folder(static_cast<std::uint32_t>(k)).SameBytes(extra, run_.OldName(row), Expected(k))) {
    return false;
  }
  extraByBytes_.insert(k);
  return true;
}

std::vector<std::vector<std::size_t>> TUndo::LinkedRows() const {
  // Only a file of more names than one (or of a count not recorded) can be two rows.
  std::map<std::tuple<std::uint32_t, std::uint64_t, std::uint64_t, std::uint64_t>,
           std::vector<std::size_t>>
      byFile;
  for (std::size_t k = 0; k < run_.Rows.size(); ++k) {
    const TRecordedRow& row = run_.Rows[k];
    if (row.Damaged || row.Links == 1 || outcomes().Result(k) == TRenameResult::Failed) continue;
    byFile[{row.Folder, row.File.Device, row.File.Index, row.File.Birth}].push_back(k);
  }
  std::vector<std::vector<std::size_t>> linked;
  for (auto& [file, rows] : byFile) {
    if (rows.size() > 1) linked.push_back(std::move(rows));
  }
  return linked;
}

// Whether the rows' own looks found a place for each, and their moves would leave the file under
// every old name of the rows and under no name the run or an undo gave it.
bool TUndo::LinkedMovesRestore(const std::vector<std::size_t>& rows) {
  const std::size_t first = rows.front();
  for (const std::size_t k : rows) {
    if (outcomes().Result(k) == TRenameResult::Failed) return false;
  }
  std::map<std::string_view, bool> holds;  // every name of the rows: whether it holds the file
  const auto note = [&](std::string_view name) {
    if (!name.empty() && !holds.contains(name)) {
      holds[name] = IsValidNewName(name) && Look(first, name) == TFound::TheFile;
    }
  };
  for (const std::size_t k : rows) {
    const TRecordedRow& row = run_.Rows[k];
    note(run_.OldName(row));
    note(run_.NewName(row));
    note(run_.Temporary(row));
    for (const TUndoTemporary& temporary : run_.UndoTemporaries) {
      if (temporary.Ordinal == k) note(temporary.Name);
    }
  }
  std::vector<bool> extra(run_.Rows.size());
  for (const std::size_t k : extraNames_) extra[k] = true;
  // Every name moved from or removed goes, then every name moved to comes.
  for (const std::size_t k : rows) {
    if (!Moves(k) && !extra[k]) continue;
    if (!holds[From(k)]) return false;
    holds[From(k)] = false;
  }
  for (const std::size_t k : rows) {
    if (!Moves(k) || extra[k]) continue;
    bool& to = holds[run_.OldName(run_.Rows[k])];
    if (to) return false;
    to = true;
  }
  std::set<std::string_view> oldNames;
  for (const std::size_t k : rows) oldNames.insert(run_.OldName(run_.Rows[k]));
  for (const auto& [name, held] : holds) {
    if (held == oldNames.contains(name)) continue;
    if (!held) return false;
    // A new name of a row that failed may have been the file's before the run.
    const std::string_view extraName = name;
    const bool othersName = std::any_of(rows.begin(), rows.end(), [&](std::size_t k) {
      return run_.RunFailed[k] && run_.NewName(run_.Rows[k]) == extraName;
    });
    if (!othersName) return false;
  }
  return true;
}

// Every name of the file is the file, so it does not matter which row a name was: every old
// name that lacks the file gets it back from a name the run or an undo gave it (the row's own
// first, a temporary name before a new name, and no new name of a row the run says failed: that
// name may have been the file's before the run). A name too many that is left goes as a link
// the run left does, only when the file has more names than it had. An old name no such name
// can fill is left, reported.
void TUndo::LocateLinked(const std::vector<std::size_t>& rows) {
  const std::size_t first = rows.front();
  // What the rows' own looks found is set aside.
  for (const std::size_t k : rows) {
    from_[k] = TFrom::None;
    fromOther_.erase(k);
    outcomes().Set(k, TRenameResult::Unchanged);
  }
  std::erase_if(extraNames_, [&](std::size_t k) {
    return std::find(rows.begin(), rows.end(), k) != rows.end();
  });
  std::set<std::string_view> oldNames;
  for (const std::size_t k : rows) oldNames.insert(run_.OldName(run_.Rows[k]));
  bool changed = false;
  std::vector<std::size_t> holes;  // rows whose old name lacks the file
  for (const std::size_t k : rows) {
    const TFound atOld = Look(first, run_.OldName(run_.Rows[k]));
    changed = changed || atOld == TFound::ChangedFile;
    if (atOld != TFound::TheFile) holes.push_back(k);
  }
  struct TSpare {
    std::string_view Name;
    std::size_t Owner;
    std::uint32_t Names;  // the file's names, as the look at this one found them
  };
  std::vector<TSpare> spares;
  const auto offer = [&](std::string_view name, std::size_t owner) {
    if (name.empty() || oldNames.contains(name) || !IsValidNewName(name)) return;
    for (const TSpare& spare : spares) {
      if (spare.Name == name) return;
    }
    std::uint32_t names = 0;
    const TFound found = Look(first, name, &names);
    changed = changed || found == TFound::ChangedFile;
    if (found == TFound::TheFile) spares.push_back({name, owner, names});
  };
  for (const std::size_t k : rows) {
    offer(run_.Temporary(run_.Rows[k]), k);
    for (const TUndoTemporary& temporary : run_.UndoTemporaries) {
      if (temporary.Ordinal == k) offer(temporary.Name, k);
    }
  }
  for (const std::size_t k : rows) {
    if (!run_.RunFailed[k]) offer(run_.NewName(run_.Rows[k]), k);
  }
  for (const std::size_t k : holes) {
    auto spare =
        std::find_if(spares.begin(), spares.end(), [k](const TSpare& s) { return s.Owner == k; });
    if (spare == spares.end()) spare = spares.begin();
    if (spare == spares.end()) {
      Leave(k, changed ? TRowErrorKind::ContentChanged : TRowErrorKind::NotFoundSinceRun);
      continue;
    }
    SetFrom(k, TFrom::Other, spare->Name);
    spares.erase(spare);
  }
  // Names left over: a rename by link and unlink that stopped between the two left one each.
  std::size_t at = 0;
  for (const std::size_t k : rows) {
    if (at == spares.size()) break;
    const TRecordedRow& row = run_.Rows[k];
    if (from_[k] != TFrom::None || row.Links == 0 || spares[at].Names <= row.Links) continue;
    SetFrom(k, TFrom::Other, spares[at++].Name);
    extraNames_.push_back(k);
  }
}

void TUndo::PlanMoves() {
  std::vector<bool> extra(run_.Rows.size(), false);
  for (const std::size_t k : extraNames_) extra[k] = true;
  // A row waits for another when it goes back to a name that another row leaves; only then
  // (or by a clash of hashes) is a plan made. Without waits the planner's steps would be every
  // row in record order, each a final rename.
  std::vector<std::uint64_t> leaving;
  for (std::size_t k = 0; k < run_.Rows.size(); ++k) {
    if (!Moves(k) || extra[k]) continue;
    inOrder_.push_back(static_cast<std::uint32_t>(k));
    leaving.push_back(PlaceHash(run_.Rows[k].Folder, From(k)));
  }
  moves_ = inOrder_.size() + extraNames_.size();
  std::sort(leaving.begin(), leaving.end());
  const auto ignoresCase = [&](std::uint32_t k) { return Folder(k).Traits().IgnoresCase; };
  // A change of case where case is ignored goes through a recorded temporary name: planned.
  const bool waits = std::any_of(inOrder_.begin(), inOrder_.end(), [&](std::uint32_t k) {
    const TRecordedRow& row = run_.Rows[k];
    return std::binary_search(leaving.begin(), leaving.end(),
                              PlaceHash(row.Folder, run_.OldName(row))) ||
           (ignoresCase(k) && platform::DifferOnlyInCase(From(k), run_.OldName(row)));
  });
  std::vector<std::uint64_t>().swap(leaving);
  auto deeperFirst = [&](std::uint32_t a, std::uint32_t b) {
    return folders_.Folder(run_.Rows[a].Folder).Level > folders_.Folder(run_.Rows[b].Folder).Level;
  };
  if (!waits) {
    // Inside a folder the run renamed, every row goes back while the folder still has the name
    // it was reached by; the row that renames the folder back comes after them.
    std::stable_sort(inOrder_.begin(), inOrder_.end(), deeperFirst);
    return;
  }
  std::vector<TWantedRename> wanted;
  wanted.reserve(inOrder_.size());
  for (const std::uint32_t k : inOrder_) {
    wanted.push_back({k, run_.Rows[k].Folder, From(k), run_.OldName(run_.Rows[k]), ignoresCase(k)});
  }
  std::vector<std::uint32_t>().swap(inOrder_);
  plan_ = PlanSafeOrder(wanted, [&](std::uint32_t folder, std::string_view name) {
    return !folders_.Folder(folder).Pin->NameExists(name);
  });
  SplitCaseChanges(plan_, ignoresCase, [&](std::uint32_t k, std::string_view name) {
    return !Folder(k).NameExists(name);
  });
  planned_ = true;
  std::stable_sort(
      plan_.Steps.begin(), plan_.Steps.end(),
      [&](const TRenameStep& a, const TRenameStep& b) { return deeperFirst(a.Row, b.Row); });
}

void TUndo::WriteUndoHead() {
  writer_.emplace(run_.Path, run_.Undos + 1, moves_);
  for (const TRenameStep& step : plan_.Steps) {
    if (step.Kind == TRenameStep::TKind::ToTemporary) writer_->AddTemporary(step.Row, step.To);
  }
  writer_->Start();
}

std::size_t TUndo::CallsInFlight() {
  if (callsInFlight_ != 0) return callsInFlight_;
  callsInFlight_ = options_.CallsInFlight != 0 ? options_.CallsInFlight : 1;
  for (std::uint32_t folder = 0; folder < run_.Folders.size() && callsInFlight_ == 1; ++folder) {
    const TUndoFolders::TFolder& found = folders_.Folder(folder);
    if (found.Pin && found.Pin->Traits().Remote) callsInFlight_ = platform::kCallsInFlight;
  }
  return callsInFlight_;
}

void TUndo::CarryOutSteps() {
  // Rows that do not move are settled first.
  for (std::size_t k = 0; k < run_.Rows.size(); ++k) {
    if (!Moves(k)) Settled(static_cast<std::uint32_t>(k));
  }
  for (const std::size_t k : placeholders_) {
    const TRecordedRow& row = run_.Rows[k];
    // Anything but an empty placeholder of ours stays (RemovePlaceholder looks again).
    Folder(static_cast<std::uint32_t>(k)).RemovePlaceholder(run_.NewName(row));
  }
  // A name a rename by link and unlink left behind goes, by a check that cannot race.
  for (const std::size_t k : extraNames_) {
    const TRecordedRow& row = run_.Rows[k];
    const auto row32 = static_cast<std::uint32_t>(k);
    const platform::TSysError error =
        extraByBytes_.contains(k)
            ? Folder(row32).RemoveDuplicateName(From(k), run_.OldName(row), Expected(k))
            : Folder(row32).RemoveExtraName(From(k), Expected(k).Identity, row.Links);
    if (error) {
      Fail(row32, &error, {});
    } else {
      Arrived(row32);
    }
    Settled(row32);
  }
  TStepRunner<TUndo> runner(*this, options_.StopAfterSteps, CallsInFlight());
  if (planned_) {
    LeaveUntried(plan_.Steps, runner.Run(plan_.Steps));
  } else {
    const TMovesInOrder moves(*this, inOrder_);
    LeaveUntried(moves, runner.Run(moves));
  }
}

template <typename TSteps>
void TUndo::LeaveUntried(const TSteps& steps, const std::vector<std::size_t>& left) {
  if (left.empty()) return;
  // Stopped as asked: no file waits under a temporary name, so each row whose last step was not
  // taken is still where the plan found it.
  report_.Stopped = true;
  for (const std::size_t k : left) {
    const TRenameStep step = steps[k];
    if (step.Kind == TRenameStep::TKind::ToTemporary || Failed(step.Row)) continue;
    outcomes().Set(step.Row, TRenameResult::Failed, KindError(TRowErrorKind::NotTried));
    Settled(step.Row);
  }
}

TUndoOutcomes TUndo::Preview() {
  TUndoOutcomes preview = outcomes();
  const auto ignoresCase = [&](std::size_t k) {
    return Folder(static_cast<std::uint32_t>(k)).Traits().IgnoresCase;
  };
  // The names the undo frees: a row may go back to one of them.
  std::vector<std::uint64_t> leaving;
  for (std::size_t k = 0; k < run_.Rows.size(); ++k) {
    if (Moves(k)) leaving.push_back(PlaceHash(run_.Rows[k].Folder, From(k), ignoresCase(k)));
  }
  std::sort(leaving.begin(), leaving.end());
  const auto freed = [&](std::size_t k) {
    const TRecordedRow& row = run_.Rows[k];
    return std::binary_search(leaving.begin(), leaving.end(),
                              PlaceHash(row.Folder, run_.OldName(row), ignoresCase(k)));
  };
  // Whether each old name that no row frees is taken: a folder with many such names is listed
  // first, and only the names its listing holds are looked up (on a network file system each
  // look is a round trip), here or, where the folders are remote, several at a time.
  const bool inFlight = CallsInFlight() > 1;
  std::vector<std::optional<TFolderListing>> listings(run_.Folders.size());
  {
    std::vector<std::size_t> perFolder(run_.Folders.size(), 0);
    for (std::size_t k = 0; k < run_.Rows.size(); ++k) {
      if (Moves(k) && !freed(k)) ++perFolder[run_.Rows[k].Folder];
    }
    for (std::uint32_t folder = 0; folder < perFolder.size(); ++folder) {
      const std::size_t n = perFolder[folder];
      const TUndoFolders::TFolder& found = folders_.Folder(folder);
      if (n >= kListedFrom && found.Pin) {
        listings[folder] = TFolderListing::Of(*found.Pin, n, n * 16 + 64);
      }
    }
  }
  std::vector<std::size_t> looked;
  for (std::size_t k = 0; k < run_.Rows.size(); ++k) {
    if (!Moves(k)) continue;
    preview.SetResult(k, TRenameResult::Renamed);
    if (freed(k)) continue;
    const TRecordedRow& row = run_.Rows[k];
    const std::string_view old = run_.OldName(row);
    if (listings[row.Folder] && listings[row.Folder]->Lacks(old)) continue;
    if (inFlight) {
      looked.push_back(k);
    } else if (Folder(static_cast<std::uint32_t>(k)).NameExists(old)) {
      preview.Set(k, TRenameResult::Failed, KindError(TRowErrorKind::OldNameTaken));
    }
  }
  std::vector<char> taken(looked.empty() ? 0 : run_.Rows.size(), 0);
  LookInFlight(looked, [&](std::size_t k) {
    taken[k] = Folder(static_cast<std::uint32_t>(k)).NameExists(run_.OldName(run_.Rows[k]));
  });
  for (const std::size_t k : looked) {
    if (taken[k]) preview.Set(k, TRenameResult::Failed, KindError(TRowErrorKind::OldNameTaken));
  }
  return preview;
}

void TUndo::Fail(std::uint32_t k, const platform::TSysError* error, TRowError fallback) {
  TRowError reason;
  if (!error) {
    reason = fallback;
  } else if (error->FolderChanged) {
    reason = KindError(TRowErrorKind::FolderChangedSinceRun);
  } else if (error->FileChanged) {
    reason = KindError(TRowErrorKind::NotFoundSinceRun);
  } else if (error->IoResult == kIoAlreadyExists) {
    reason = KindError(TRowErrorKind::OldNameTaken);
  } else {
    reason = SystemRowError(*error);
  }
  outcomes().Set(k, TRenameResult::Failed, reason);
}

void TUndo::Settled(std::uint32_t k) {
  if (settled_[k] || !writer_) return;
  settled_[k] = true;
  const TUndoOutcome outcome = outcomes()[k];
  writer_->Outcomes().Settle(k, outcome.Result, outcome.Error, outcome.StrandedAt);
}

void TUndo::Progress(std::size_t step, std::size_t steps) const {
  if (options_.Progress) options_.Progress(steps == 0 ? moves_ : step * moves_ / steps, moves_);
}

void TUndo::RecordOutcomes() {
  writer_->Outcomes().FailUnlisted(Missing());
  try {
    writer_->Outcomes().Finish("undo_end", writer_->Attempt(), report_.Damaged);
  } catch (const TRecordError& error) {
    report_.RecordEndError = error.what();
  }
}

TUndoReport TUndo::Take() {
  for (std::size_t k = 0; k < report_.Outcomes.size(); ++k) {
    report_.Counts.Add(report_.Outcomes.Result(k));
  }
  // Rows declared but missing from the record count as failed too.
  report_.Counts.Failed += Missing();
  return std::move(report_);
}

void CountDiedRun(TRunSummary& summary) {
  if (summary.Ended || summary.Unsettled == 0) return;
  const bool undone = summary.Undone != TUndoState::None;
  // Once undone, the files are no witnesses any more; the one undo that took every file back
  // moved exactly the files the run had renamed. After several undos, or one that left files
  // alone, the record's count stands.
  if (undone && summary.Undone != TUndoState::Done) return;
  try {
    const TRecordedRun run = ReadRecordedRun(summary.Path);
    if (undone) {
      if (run.Undos == 1) {
        summary.Counts.Renamed = std::max(summary.Counts.Renamed, run.UndoCounts.Renamed);
      }
      return;
    }
    TUndoFolders folders(run);
    const std::size_t first = summary.Rows - summary.Unsettled;
    for (std::size_t k = first; k < run.Rows.size(); ++k) {
      const TRecordedRow& row = run.Rows[k];
      if (row.Damaged || row.Folder >= run.Folders.size()) continue;
      const TUndoFolders::TFolder& folder = folders.Folder(row.Folder);
      if (!folder.Pin) continue;
      const auto found = folder.Pin->Identify(run.NewName(row));
      if (found && platform::IsTheFile(folders.Expected(row.Folder, row), *found)) {
        ++summary.Counts.Renamed;
      }
    }
  } catch (const Exception&) {
    // Read a moment ago, unreadable now: a listing shows it as damaged, nothing more.
    summary.Damaged = true;
  }
}

TUndoPlan::TUndoPlan() = default;
TUndoPlan::TUndoPlan(TUndoPlan&&) noexcept = default;
TUndoPlan& TUndoPlan::operator=(TUndoPlan&&) noexcept = default;
TUndoPlan::~TUndoPlan() = default;

// Makes the plans: the one place that reaches into TUndoPlan.
class TUndoPlanning {
 public:
  // The plan of taking back `run` (summarized as `summary`), holding `lock` when there is one.
  static TUndoPlan Make(std::shared_ptr<const TRecordedRun> run, TRunSummary summary,
                        const TUndoOptions& options, std::unique_ptr<TRunsLock> lock) {
    TUndoPlan plan;
    if (lock) {
      lock->Describe("the undo of run " + run->Id,
                     run->Folders.empty() ? std::string_view() : run->Folders.front().Path,
                     run->Folders.size());
    }
    plan.lock_ = std::move(lock);
    plan.undo_ = std::make_unique<TUndo>(std::move(run), options);
    plan.undo_->CheckRecordedNames();
    plan.undo_->LocateFiles();
    plan.undo_->PlanMoves();
    plan.rows_ = plan.undo_->Preview();
    for (std::size_t k = 0; k < plan.rows_.size(); ++k) plan.counts_.Add(plan.rows_.Result(k));
    plan.counts_.Failed += plan.undo_->Missing();
    plan.damaged_ = plan.undo_->Damaged();
    plan.run_ = std::move(summary);
    return plan;
  }
};

namespace {

// The folder of the records; empty when the user's runs folder does not exist yet: looking for a
// run leaves no runs folder behind (it is made by the first run recorded).
std::string RecordsFolder(const TUndoOptions& options) {
  if (!options.RecordFolder.empty()) return options.RecordFolder;
  return platform::ExistingRunsFolder().value_or(std::string());
}

std::string FolderOfRecord(const std::string& path) {
  std::size_t end = path.size();
  while (end > 0 && !platform::IsPathSeparator(path[end - 1])) --end;
  return end == 0 ? std::string(".") : path.substr(0, end - 1);
}

// No run is left for an undo that names none. Said truly: a run whose last undo left files
// alone was not taken back whole, and a run that tried no file was never taken back at all.
[[noreturn]] void NothingLeft(const std::string& folder) {
  std::string leftAlone;
  bool triedNothing = false;
  for (const TRecordFile& record : RecordFiles(folder)) {
    const TRunSummary summary = SummarizeRecordedRun(record.Path);
    if (summary.Undone == TUndoState::Partly) leftAlone = record.Id;
    if (summary.Rows == 0 && summary.Undone == TUndoState::None) triedNothing = true;
  }
  if (leftAlone.empty()) {
    throw TNothingToUndo(triedNothing
                             ? "every recorded run has been undone already or renamed nothing"
                             : "every recorded run has been undone already");
  }
  TNothingToUndo nothing("every recorded run has been undone or tried, but the last undo of run " +
                         leftAlone + " left files alone");
  nothing.LeftAlone = leftAlone;
  throw nothing;
}

TRunSummary FindIn(const std::string& folder, const TUndoOptions& options) {
  std::optional<TRecordFile> record;
  if (options.Run.empty()) {
    if (folder.empty() || RecordFiles(folder).empty())
      throw TNothingToUndo("no run has been recorded yet");
    record = RecordToUndo(folder);
    if (!record) NothingLeft(folder);
  } else {
    if (!folder.empty()) record = FindRecord(folder, options.Run);
    if (!record) throw TNothingToUndo("no recorded run '" + options.Run + "' (see --history)");
  }
  TRunSummary summary = SummarizeRecordedRun(record->Path);
  if (summary.Undone == TUndoState::Done) {
    throw TUndoneAlready("run " + summary.Id + " was undone already; nothing was renamed");
  }
  return summary;
}

std::int64_t RecordLength(const std::string& path) {
  return AsRecordStep([&] { return platform::TFileReader::Open(path).Size(); });
}

}  // namespace

TUndoPlan PlanUndo(const TUndoOptions& options, bool toCarryOut) {
  const std::string folder = RecordsFolder(options);
  if (folder.empty()) throw TNothingToUndo("no run has been recorded yet");
  std::unique_ptr<TRunsLock> lock;
  if (toCarryOut) {
    lock = std::make_unique<TRunsLock>(folder, options.Wait);
    lock->Describe("an undo", {}, 0);
  }
  TRunSummary summary = FindIn(folder, options);
  auto run = std::make_shared<const TRecordedRun>(ReadRecordedRun(summary.Path));
  return TUndoPlanning::Make(std::move(run), std::move(summary), options, std::move(lock));
}

TUndoReport CarryOutUndo(TUndoPlan plan) {
  // What a plan without the lock found may no longer hold by the time it would be acted on.
  if (!plan.lock_) throw Exception("an undo planned to be shown only cannot be carried out");
  TUndo& undo = *plan.undo_;
  undo.WriteUndoHead();
  undo.CarryOutSteps();
  undo.RecordOutcomes();
  TUndoReport report = undo.Take();
  report.Run = std::move(plan.run_);
  return report;
}

TUndoReport UndoRun(const TUndoOptions& options) { return CarryOutUndo(PlanUndo(options, true)); }

TUndoReport UndoRecordedRun(std::shared_ptr<const TRecordedRun> run, const TUndoOptions& options) {
  auto lock = std::make_unique<TRunsLock>(FolderOfRecord(run->Path), options.Wait);
  if (RecordLength(run->Path) != run->Bytes) {
    run = std::make_shared<const TRecordedRun>(ReadRecordedRun(run->Path));
    if (run->Undone == TUndoState::Done) {
      throw TUndoneAlready("run " + run->Id + " was undone meanwhile; nothing was renamed");
    }
  }
  TRunSummary summary = SummarizeRecordedRun(run->Path);
  return CarryOutUndo(
      TUndoPlanning::Make(std::move(run), std::move(summary), options, std::move(lock)));
}

TRunSummary FindRunToUndo(const TUndoOptions& options) {
  return FindIn(RecordsFolder(options), options);
}

}  // namespace sequora
