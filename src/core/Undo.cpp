// Undo: takes a run back from its journal alone.
#include "core/Undo.h"

#include <set>
#include <unordered_map>

#include "core/FileItem.h"
#include "core/SafeOrder.h"
#include "platform/FileIdentity.h"
#include "platform/FileNames.h"
#include "platform/FileOps.h"

namespace sequora {

namespace {

bool Holds(const std::string& path, const platform::TFileIdentity& identity) {
  const auto found = platform::IdentityOf(path);
  return found && *found == identity;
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

  // First every row is looked at: where is its file now?
  std::vector<TWantedRename> wanted;
  std::vector<std::size_t> outcomeOf;  // wanted[k] belongs to outcomes[outcomeOf[k]]
  for (const TJournalRow& row : journal.Rows) {
    TUndoOutcome outcome{row.Index, row.Folder, row.OldName, row.NewName, TRenameResult::Unchanged, {}};
    const auto known = runResult.find(row.Index);
    // A row the run reports as not renamed was never moved: nothing to take back.
    if (known != runResult.end() && known->second != TRenameResult::Renamed) {
      outcomes.push_back(std::move(outcome));
      continue;
    }
    const std::string oldPath = JoinPath(row.Folder, row.OldName);
    const std::string newPath = JoinPath(row.Folder, row.NewName);
    const bool atOld = Holds(oldPath, row.Identity);
    const bool atNew = Holds(newPath, row.Identity);
    std::string from;
    if (atOld && atNew && platform::NameCount(newPath) >= 2) {
      // A rename by link and unlink stopped between the two: one file under both names. The
      // new name goes; the file keeps its old one.
      if (platform::RemoveFile(newPath)) {
        outcome.Result = TRenameResult::Renamed;
      } else {
        outcome.Result = TRenameResult::Failed;
        outcome.Error = "cannot remove the second name " + row.NewName;
      }
    } else if (atOld && !atNew) {
      // Still (or again) under its old name.
    } else if (atNew) {
      // Under its new name; a change of case only sees the same entry under both names.
      from = row.NewName;
    } else if (!row.Temporary.empty() && Holds(JoinPath(row.Folder, row.Temporary), row.Identity)) {
      from = row.Temporary;
    } else {
      outcome.Result = TRenameResult::Failed;
      outcome.Error = platform::NameExists(newPath) ? "another file has its new name now"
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
    const bool taken = !platform::SameFileName(w.OldName, w.NewName) &&
                       platform::NameExists(JoinPath(w.Folder, w.NewName)) &&
                       !leaving.contains({w.Folder, w.NewName});
    if (taken) {
      outcomes[outcomeOf[k]].Result = TRenameResult::Failed;
      outcomes[outcomeOf[k]].Error = "its old name is taken now";
      continue;
    }
    w.Row = possible.size();
    possible.push_back(std::move(w));
    possibleOutcome.push_back(outcomeOf[k]);
  }
  wanted = std::move(possible);
  outcomeOf = std::move(possibleOutcome);

  // Then the renames back, each name freed before it is taken.
  const auto steps = PlanSafeOrder(wanted, [](const std::string& folder, const std::string& name) {
    return !platform::NameExists(JoinPath(folder, name));
  });
  std::vector<std::string> parkedAt(wanted.size());
  for (const TRenameStep& step : steps) {
    TUndoOutcome& outcome = outcomes[outcomeOf[step.Row]];
    const TWantedRename& w = wanted[step.Row];
    if (outcome.Result == TRenameResult::Failed) continue;  // its earlier step failed
    const auto error = platform::RenameNoReplace(JoinPath(w.Folder, step.From), JoinPath(w.Folder, step.To));
    if (!error) {
      if (step.Kind == TRenameStep::TKind::ToTemporary) parkedAt[step.Row] = step.To;
      else outcome.Result = TRenameResult::Renamed;
      continue;
    }
    outcome.Result = TRenameResult::Failed;
    outcome.Error = Reason(error);
    if (step.Kind == TRenameStep::TKind::FromTemporary) {
      // Back where it came from, if it can; else say where it is.
      if (platform::RenameNoReplace(JoinPath(w.Folder, step.From), JoinPath(w.Folder, w.OldName))) {
        outcome.Error += " (the file is now named " + step.From + ")";
      }
    }
  }
  return outcomes;
}

}  // namespace sequora
