// RecordReader: a run's record read back whole for an undo, as a stream (a line at a time,
// never the whole file). Records of every version are read; a damaged or enormous line costs no
// more than its own length, and every row that cannot be trusted is counted as damaged rather
// than dropped. The summaries a listing shows are RunSummary's.
#pragma once

#include <string>

#include "core/records/RecordWriter.h"
#include "core/records/RecordedRun.h"

namespace sequora {

// Reads a record whole. Throws TRecordError when it cannot be read at all (missing, not the
// user's own, not a record); a record cut before its first line was whole is a run of no rows
// that never ended.
TRecordedRun ReadRecordedRun(const std::string& path);

}  // namespace sequora
