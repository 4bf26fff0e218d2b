// RunSummary: a listing's view of a run, from the head and the end of its record.
#include "core/records/RunSummary.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "core/records/RecordLines.h"
#include "core/records/RecordReader.h"
#include "platform/StateFiles.h"

namespace sequora {

namespace {

// How much of a record's head and end a summary reads.
constexpr std::size_t kSummaryWindow = std::size_t{64} << 10;
constexpr std::size_t kSummaryFolders = 3;

// Up to `size` bytes at `offset`; fewer at the file's end.
std::string ReadAt(platform::TFileReader& file, std::int64_t offset, std::size_t size) {
  std::string out(size, '\0');
  file.Seek(offset);
  std::size_t got = 0;
  while (got < size) {
    const std::size_t part = file.Read(out.data() + got, size - got);
    if (part == 0) break;
    got += part;
  }
  out.resize(got);
  return out;
}

// Where the lines that tell what the run came to begin: its last progress or end line, or the
// line after its rows when it has neither. Looked for backwards from the file's end a window at
// a time, only at the starts of lines: an undo may have appended any number of lines since.
std::int64_t OutcomesStart(platform::TFileReader& file) {
  // Enough of a line's start to tell what it is; read past each window's end.
  constexpr std::size_t kLineStart = 16;
  for (std::int64_t end = file.Size(); end > 0;) {
    const std::int64_t start = std::max<std::int64_t>(0, end - kSummaryWindow);
    const std::string window =
        ReadAt(file, start, static_cast<std::size_t>(end - start) + kLineStart);
    const std::string_view text = window;
    for (std::size_t at = static_cast<std::size_t>(end - start); at-- > 0;) {
      if (at > 0 ? text[at - 1] != '\n' : start > 0) continue;
      const std::string_view line = text.substr(at);
      if (line.starts_with("{\"end\":") || line.starts_with("{\"done\":")) return start + at;
      // The rows: the outcomes are all after them.
      if (line.starts_with("[") || line.starts_with("{\"check\":") ||
          line.starts_with("{\"folder\":") || line.starts_with("{\"journal\":")) {
        const std::size_t next = text.find('\n', at);
        return next == std::string_view::npos ? file.Size() : start + next + 1;
      }
    }
    end = start;
  }
  return 0;
}

// Makes one summary from the parts of a record it reads.
class TSummarizer {
 public:
  explicit TSummarizer(const std::string& path) {
    summary_.Path = path;
    summary_.Id = IdOfPath(path);
  }

  TRunSummary Take(platform::TFileReader& file) {
    summary_.Bytes = file.Size();
    if (ReadHead(file)) ReadEnd(file);
    return std::move(summary_);
  }

  TRunSummary Damaged() {
    summary_.Damaged = true;
    return std::move(summary_);
  }

 private:
  // The head: the first line and the first folders after it. False when the summary is whole
  // already (nothing more to read, or a first version's record read whole).
  bool ReadHead(platform::TFileReader& file) {
    const std::string head = ReadAt(
        file, 0, static_cast<std::size_t>(std::min<std::int64_t>(file.Size(), kSummaryWindow)));
    const std::size_t firstEnd = head.find('\n');
    if (firstEnd == std::string::npos) {
      // Cut before its first line was whole: a run of no rows (or damage, if it is long).
      summary_.Damaged = !head.empty() && file.Size() > static_cast<std::int64_t>(head.size());
      return false;
    }
    const std::optional<TRecordHead> read =
        ReadRecordHead({std::string_view(head).substr(0, firstEnd)});
    if (!read) {
      summary_.Damaged = true;
      return false;
    }
    summary_.Seq = read->Seq;
    summary_.Started = read->Started;
    summary_.Order = read->Order;
    summary_.Rows = read->Rows;
    if (read->Version == 1) {
      ReadFirstVersion();
      return false;
    }
    summary_.FolderCount = read->Folders;
    TFlatLine record;
    for (std::size_t at = firstEnd + 1; summary_.Folders.size() < kSummaryFolders;) {
      const std::size_t end = head.find('\n', at);
      if (end == std::string::npos || !record.Parse(std::string_view(head).substr(at, end - at)) ||
          record.FirstKey() != "folder") {
        break;
      }
      if (const std::string* folderPath = record.String("path")) {
        summary_.Folders.push_back(*folderPath);
      }
      at = end + 1;
    }
    return true;
  }

  // Records of the first version told their counts only line by line: they are read whole.
  void ReadFirstVersion() {
    const TRecordedRun whole = ReadRecordedRun(summary_.Path);
    summary_.Counts = whole.Counts;
    summary_.Ended = whole.Ended;
    summary_.Undone = whole.Undone;
    summary_.FolderCount = whole.Folders.size();
    for (std::size_t f = 0; f < whole.Folders.size() && f < kSummaryFolders; ++f) {
      summary_.Folders.push_back(whole.Folders[f].Path);
    }
    summary_.Damaged = whole.DamagedRows > 0;
  }

  // The end: every whole line from where the run's outcomes begin, taken as the whole reader
  // would take them; an undo's lines for single rows tell a listing nothing and are passed over.
  void ReadEnd(platform::TFileReader& file) {
    TRunSummary& summary = summary_;
    file.Seek(OutcomesStart(file));
    TLineReader lines(file);
    std::size_t settled = 0, undos = 0, undoEnded = 0;
    TFlatLine record;
    while (const std::optional<TRecordLine> line = lines.Next()) {
      const std::string_view text = line->Text;
      if (line->Torn || line->TooLong || text.starts_with("{\"undo_failed\":") ||
          text.starts_with("{\"undo_temp\":") || text.starts_with("{\"undo_done\":") ||
          !record.Parse(text)) {
        continue;
      }
      const std::string& key = record.FirstKey();
      if (key == "done" || key == "end") {
        // Each carries the counts of every row before it.
        summary.Counts.Renamed = record.Number("renamed").value_or(0);
        summary.Counts.Failed = record.Number("failed").value_or(0);
        summary.Counts.Unchanged = record.Number("unchanged").value_or(0);
        if (key == "done") settled = record.Number("done").value_or(0);
        summary.Ended = summary.Ended || key == "end";
      } else if (key == "failed" && !summary.Ended) {
        ++summary.Counts.Failed;
        ++settled;
      } else if (key == "undo") {
        undos = std::max<std::size_t>(undos, record.Number("undo").value_or(0));
      } else if (key == "undo_end") {
        undoEnded = std::max<std::size_t>(undoEnded, record.Number("undo_end").value_or(0));
        summary.Undone =
            record.Number("failed").value_or(0) > 0 || record.Number("damaged").value_or(0) > 0
                ? TUndoState::Partly
                : TUndoState::Done;
        if (record.Number("damaged").value_or(0) > 0) summary.Damaged = true;
      }
    }
    settled = summary.Ended ? summary.Rows
                            : std::max(settled, summary.Counts.Renamed + summary.Counts.Failed);
    summary.Unsettled = summary.Rows > settled ? summary.Rows - settled : 0;
    if (undos > undoEnded) summary.Undone = TUndoState::Interrupted;
  }

  TRunSummary summary_;
};

}  // namespace

TRunSummary SummarizeRecordedRun(const std::string& path) {
  TSummarizer summarizer(path);
  try {
    platform::TFileReader file = platform::TFileReader::Open(path);
    return summarizer.Take(file);
  } catch (const TRecordError&) {
    return summarizer.Damaged();
  } catch (const platform::TStateFileError&) {
    return summarizer.Damaged();
  }
}

}  // namespace sequora
