// RunSummary: a recorded run as --history lists it, read from its journal.
#include "cli/RunSummary.h"

#include <set>

namespace sequora {
namespace {

// What --history says of whether a run was taken back.
std::string UndoneText(const TJournal& journal) {
  if (journal.Undos == 0) return "no";
  return CountResults(journal.UndoResults).Failed > 0 ? "partly" : "yes";
}

std::vector<std::string> FoldersOf(const TJournal& journal) {
  std::vector<std::string> folders;
  std::set<std::string> seen;
  for (const TJournalRow& row : journal.Rows) {
    if (seen.insert(row.Folder).second) folders.push_back(row.Folder);
  }
  return folders;
}

}  // namespace

TRunSummary SummariseRun(const TJournal& journal) {
  TRunSummary summary;
  summary.Id = journal.Id;
  summary.Started = journal.Started;
  summary.Rows = journal.Rows.size();
  summary.Counts = CountResults(journal.Results);
  summary.Ended = journal.Ended;
  summary.Undone = UndoneText(journal);
  summary.Folders = FoldersOf(journal);
  return summary;
}

}  // namespace sequora
