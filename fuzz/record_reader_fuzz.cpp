// Fuzz target: a run's record of any bytes is read whole and summarised without a crash, a hang
// or a read outside its text, and what it reads holds together.
#include <cstdlib>

#include "FuzzFolder.h"
#include "core/records/RecordReader.h"
#include "core/records/RunSummary.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace sequora;
  const std::string path = fuzz::WriteFile("run-00000001.jsonl", data, size);
  try {
    const TRecordedRun run = ReadRecordedRun(path);
    if (run.RunFailed.size() != run.Rows.size()) std::abort();
    for (const TRecordedRow& row : run.Rows) {
      if (row.Damaged) continue;
      if (row.Folder >= run.Folders.size()) std::abort();
      if (row.NamesAt + row.OldSize + row.NewSize + row.TempSize > run.Names.size()) std::abort();
    }
    for (const TUndoTemporary& temporary : run.UndoTemporaries) {
      if (temporary.Ordinal >= run.Rows.size()) std::abort();
    }
  } catch (const TRecordError&) {}
  const TRunSummary summary = SummarizeRecordedRun(path);
  if (summary.Folders.size() > 3) std::abort();
  return 0;
}
