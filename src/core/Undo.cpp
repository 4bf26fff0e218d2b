// Undo: takes a run back from its journal alone.
#include "core/Undo.h"

#include <map>
#include <set>
#include <unordered_map>

#include "core/SafeOrder.h"
#include "platform/FileNames.h"
#include "platform/PinnedFolder.h"

namespace sequora {

namespace {

constexpr std::string_view kFolderChanged = "Folder moved or replaced since the run";

// Whether `name` in `folder` holds the row's file: the same identity, and the same length where
// the run knew it.
bool Holds(const platform::TPinnedFolder& folder, const std::string& name, const TJournalRow& row) {
  const auto found = folder.Identify(name);
  return found && found->Identity == row.Identity && (!row.Size || *row.Size == found->Size);
}

std::string Reason(const platform::TSysError& error) {
  return error.Message.empty() ? "failed" : error.Message;
}

}  // namespace

std::vector<TUndoOutcome> UndoRun(const TJournal& journal) {
  std::vector<TUndoOutcome> outcomes;
  outcomes.reserve(journal.Rows.size());
  std::unordered_map<std::size_t, TRenameResult> runResult;
  for (const TJournalResult& r : journal.Results) runResult[r.Index] = r.Result;
  // Each folder is pinned once and must still be the folder the run worked in.
  std::map<std::string, platform::TPinnedFolder> folders;
  auto folderOf = [&](const TJournalRow& row) -> const platform::TPinnedFolder& {
    auto it = folders.find(row.Folder);
    if (it == folders.end())
      it = folders.emplace(row.Folder, platform::TPinnedFolder(row.Folder)).first;
    return it->second;
  };

  // First every row is looked at: where is its file now?
  std::vector<TWantedRename> wanted;
  std::vector<std::size_t> outcomeOf;  // wanted[k] belongs to outcomes[outcomeOf[k]]
  for (const TJournalRow& row : journal.Rows) {
    TUndoOutcome outcome{row.Index, row.Folder, row.OldName, row.NewName, TRenameResult::Unchanged,
                         {}};
    const auto known = runResult.find(row.Index);
    // A row the run reports as not renamed was never moved: nothing to take back.
    if (known != runResult.end() && known->second != TRenameResult::Renamed) {
      outcomes.push_back(std::move(outcome));
      continue;
    }
    const platform::TPinnedFolder& folder = folderOf(row);
    if (!folder.IsOpen() ||
        (row.FolderIdentity.Known() && folder.Identity() != row.FolderIdentity)) {
      outcome.Result = TRenameResult::Failed;
      outcome.Error = kFolderChanged;
      outcomes.push_back(std::move(outcome));
      continue;
    }
    const bool atOld = Holds(folder, row.OldName, row);
    const bool atNew = Holds(folder, row.NewName, row);
    std::string from;
    if (atOld && atNew && folder.Identify(row.NewName)->Names >= 2 &&
        !platform::SameFileName(row.OldName, row.NewName)) {
      // A rename by link and unlink stopped between the two: one file under both names. The
      // new name goes; the file keeps its old one.
      if (const auto error = folder.RemoveSecondName(row.NewName)) {
        outcome.Result = TRenameResult::Failed;
        outcome.Error = Reason(error);
      } else {
        outcome.Result = TRenameResult::Renamed;
      }
    } else if (atOld && !atNew) {
      // Still (or again) under its old name.
    } else if (atNew) {
      // Under its new name; a change of case only sees the same entry under both names.
      from = row.NewName;
    } else if (!row.Temporary.empty() && Holds(folder, row.Temporary, row)) {
      from = row.Temporary;
    } else {
      outcome.Result = TRenameResult::Failed;
      outcome.Error = folder.NameExists(row.NewName)
                          ? "another file has its new name now"
                          : "not found under its new name (renamed again or removed)";
    }
    if (!from.empty()) {
      outcomeOf.push_back(outcomes.size());
      wanted.push_back({wanted.size(), row.Folder, from, row.OldName});
    }
    outcomes.push_back(std::move(outcome));
  }

  // An old name that something holds now is taken, unless what holds it is another file of the
  // run that goes back to its own old name first (a chain, a cycle).
  std::set<std::pair<std::string, std::string>> leaving;
  for (const TWantedRename& w : wanted) leaving.emplace(w.Folder, w.OldName);
  std::vector<TWantedRename> possible;
  std::vector<std::size_t> possibleOutcome;
  for (std::size_t k = 0; k < wanted.size(); ++k) {
    TWantedRename w = wanted[k];
    const bool caseOnly = platform::SameFileName(w.OldName, w.NewName);
    if (!caseOnly && folders.at(w.Folder).NameExists(w.NewName) &&
        !leaving.contains({w.Folder, w.NewName})) {
      outcomes[outcomeOf[k]].Result = TRenameResult::Failed;
      outcomes[outcomeOf[k]].Error = "its old name is taken now";
      continue;
    }
    w.Row = possible.size();
    possible.push_back(std::move(w));
    possibleOutcome.push_back(outcomeOf[k]);
  }

  // Then the renames back, each name freed before it is taken.
  const auto steps =
      PlanSafeOrder(possible, [&](const std::string& folder, const std::string& name) {
        return !folders.at(folder).NameExists(name);
      });
  for (const TRenameStep& step : steps) {
    TUndoOutcome& outcome = outcomes[possibleOutcome[step.Row]];
    const TWantedRename& w = possible[step.Row];
    if (outcome.Result == TRenameResult::Failed) continue;  // its earlier step failed
    const platform::TPinnedFolder& folder = folders.at(w.Folder);
    const auto error = folder.RenameNoReplace(step.From, step.To);
    if (!error) {
      if (step.Kind != TRenameStep::TKind::ToTemporary) outcome.Result = TRenameResult::Renamed;
      continue;
    }
    outcome.Result = TRenameResult::Failed;
    outcome.Error = error.FolderChanged ? std::string(kFolderChanged) : Reason(error);
    if (step.Kind == TRenameStep::TKind::FromTemporary &&
        folder.RenameNoReplace(step.From, w.OldName)) {
      // It could go neither on nor back: say where it is.
      outcome.Error += " (the file is now named " + step.From + ")";
    }
  }
  return outcomes;
}

}  // namespace sequora
