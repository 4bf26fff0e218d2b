// JsonReport: the report as one JSON object on standard output, written through the core's JSON
// writer. Its shape, version 1 of "format" (a member may be added; one that changes its meaning
// or goes makes a new version):
//   {"format":1,"kind":"plan"|"run","sort":K,"reverse":B,"per_folder":B,"order":"safe"|"list",
//    "rows":[ROW...],"counts":{...}[,"run":ID|null,"stopped":SIGNAL|null]}
//   {"format":1,"kind":"undo plan"|"undo","run":ID,"started":TIME,"folders":[...],
//    "rows":[...],"counts":{...}[,"stopped":SIGNAL|null]}
//   {"format":1,"kind":"history","runs":[...]}
// Every name is a string; one that is not UTF-8 (a Linux name may be any bytes) is also given
// exactly, as the base64 of its bytes in a member of its own after it ("old_bytes",
// "new_bytes", "folder_bytes"), so that a script can always get from the JSON back to the file.
#include "cli/ReportForms.h"

#include "cli/CliOptions.h"
#include "cli/ReportText.h"
#include "core/json/JsonWriter.h"
#include "core/json/Utf8Text.h"
#include "core/list/FileItem.h"
#include "core/media/TakenClock.h"

namespace sequora {
namespace {

// Open, OpenUndo and History each write this as the object's first member, so the three kinds of
// report change version together.
constexpr int kFormat = 1;

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Takes three bytes at a time as a 24-bit block and cuts it into four 6-bit indexes into kBase64.
// A short last group is filled with zero bits and '='. The single byte 0xFF gives the block
// 0xFF0000, indexes 63 and 48, and so "/w==". Empty input gives an empty string.
std::string Base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    std::uint32_t block = static_cast<std::uint8_t>(bytes[i]) << 16;
    // The cast to an unsigned byte matters: where char is signed, a byte of 0x80 or more would
    // extend its sign and overwrite the bits already placed above it.
    if (left > 1) block |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    if (left > 2) block |= static_cast<std::uint8_t>(bytes[i + 2]);
    out += kBase64[(block >> 18) & 63];
    out += kBase64[(block >> 12) & 63];
    out += left > 1 ? kBase64[(block >> 6) & 63] : '=';
    out += left > 2 ? kBase64[block & 63] : '=';
  }
  return out;
}

// Writes one JSON object per report. Plan, UndoPlan and History open and close it within one call.
// A run or an undo spreads it over two: RunStarts or UndoStarts leaves the "rows" array open, and
// RunEnded or UndoEnded fills it, adds the counts and closes it, so each pair must be called in
// that order on the same report.
class TJsonReport : public TReport {
 public:
  // The writer appends to the stream's own buffer, so flushing out_ is what sends the JSON.
  explicit TJsonReport(TOutputStream& out) : out_(out), json_(out.Buffer()) {}

  void Plan(const TPlanView& plan, bool) override {
    Open(plan, "plan");
    Rows(plan);
    json_.EndArray();
    PlanCounts(plan);
    Close();
  }

  // Sends the opening before any row exists, so that output that cannot be written shows before
  // the renaming begins.
  void RunStarts(const TPlanView& plan) override {
    Open(plan, "run");
    out_.Flush();
  }

  // Needs a plan whose Outcomes() is not null. Rows sees the same outcomes and adds "result" and
  // "error" to each row.
  void RunEnded(const TPlanView& plan, const TEnding& ending) override {
    Rows(plan);
    json_.EndArray();
    const TShownCounts counts = RunCounts(*plan.Outcomes());
    Counts(counts);
    json_.Key("run").StringOrNull(plan.Outcomes()->RunId());
    Stopped(ending);
    Close();
  }

  void UndoPlan(const TUndoPlan& plan) override {
    OpenUndo(plan, "undo plan");
    const TUndoOutcomes& rows = plan.Rows();
    for (const TUndoOutcome& o : rows) {
      UndoRow(o);
      json_.Key("problem").StringOrNull(o.ErrorText());
      json_.Key("unchanged").Bool(o.Result == TRenameResult::Unchanged);
      json_.EndObject();
      out_.MaybeFlush();
    }
    json_.EndArray();
    json_.Key("counts").BeginObject();
    // In a plan, Renamed counts the rows that would go back and Failed those that cannot. With 5
    // renamed, 2 unchanged and 1 failed, "rows" is 8 and "problems" is 1.
    json_.Member("rows", plan.Counts().Renamed + plan.Counts().Unchanged + plan.Counts().Failed);
    json_.Member("unchanged", plan.Counts().Unchanged).Member("problems", plan.Counts().Failed);
    json_.Member("damaged", plan.Damaged()).EndObject();
    Close();
  }

  // RunUndo checks the stream straight after this call and gives up before the first rename if the
  // opening could not be written.
  void UndoStarts(const TUndoPlan& plan) override {
    OpenUndo(plan, "undo");
    out_.Flush();
  }

  void UndoEnded(const TUndoReport& report, const TEnding& ending) override {
    for (const TUndoOutcome& o : report.Outcomes) {
      UndoRow(o);
      json_.Member("result", UndoResultWord(o)).Key("error");
      // A row that was never tried also carries the result Failed, but nothing went wrong with it:
      // its "error" is null and "result" alone tells its state.
      if (o.Result == TRenameResult::Failed && o.Error.Kind != TRowErrorKind::NotTried) {
        // A failure always says why, even if the system gave no words for it.
        json_.String(o.ErrorText());
      } else {
        json_.Null();
      }
      json_.EndObject();
      out_.MaybeFlush();
    }
    json_.EndArray();
    Counts(UndoCounts(report));
    Stopped(ending);
    Close();
  }

  // The runs arrive already read, so the object is finished in this one call, and they keep the
  // order they were given in.
  void History(const std::vector<TRunSummary>& runs) override {
    json_.BeginObject().Member("format", kFormat).Member("kind", "history");
    json_.Key("runs").BeginArray();
    for (const TRunSummary& run : runs) {
      json_.BeginObject()
          .Member("run", run.Id)
          .Member("started", run.Started)
          .Member("rows", run.Rows)
          .Member("renamed", run.Counts.Renamed)
          .Member("failed", run.Counts.Failed);
      json_.Key("ended").Bool(run.Ended);
      json_.Member("undone", UndoneWord(run.Undone)).Key("damaged").Bool(run.Damaged);
      json_.Key("folders").BeginArray();
      for (const std::string& folder : run.Folders) json_.String(folder);
      json_.EndArray();
      json_.Member("folder_count", run.FolderCount).EndObject();
      out_.MaybeFlush();
    }
    json_.EndArray();
    Close();
  }

  // Ends a begun object so that the output is still complete JSON: an error straight after
  // RunStarts gives "rows":[] followed by "error". It does nothing before an object is opened or
  // after it is closed. The rows array must be the innermost level open, since EndArray closes
  // that one.
  void Abandon(std::string_view error) override {
    if (!open_) return;
    json_.EndArray().Member("error", error);
    Close();
    out_.Flush();
  }

 private:
  // Returns with both the object and its "rows" array open; the caller must end the array before
  // it calls Close.
  void Open(const TPlanView& plan, std::string_view kind) {
    const TFileList& list = plan.List();
    json_.BeginObject().Member("format", kFormat).Member("kind", kind);
    json_.Member("sort", SortWord(list.Sort()));
    json_.Key("reverse").Bool(list.Reverse());
    json_.Key("per_folder").Bool(list.PerFolder());
    json_.Member("order", plan.Order() == TRunOrder::Safe ? "safe" : "list");
    json_.Key("rows").BeginArray();
    open_ = true;
  }

  void OpenUndo(const TUndoPlan& plan, std::string_view kind) {
    const TRunSummary& run = plan.Run();
    json_.BeginObject().Member("format", kFormat).Member("kind", kind);
    json_.Member("run", run.Id).Member("started", run.Started);
    json_.Key("folders").BeginArray();
    for (const std::string& folder : run.Folders) json_.String(folder);
    json_.EndArray().Member("folder_count", run.FolderCount);
    json_.Key("rows").BeginArray();
    open_ = true;
  }

  void Close() {
    json_.EndObject().EndLine();
    open_ = false;
  }

  // A name as a string, and as its bytes too when it is not UTF-8.
  void Name(std::string_view key, std::string_view name) {
    json_.Member(key, name);
    // The single byte 0xFF as an old name gets "old_bytes":"/w==" after "old"; a valid UTF-8 name
    // gets no second member.
    if (!IsValidUtf8(name)) json_.Member(std::string(key) + "_bytes", Base64(name));
  }

  // Serves the plan and the finished run alike: without outcomes a row ends at "unchanged".
  void Rows(const TPlanView& plan) {
    const TFileList& list = plan.List();
    const TRunOutcomes* outcomes = plan.Outcomes();
    const bool byTaken = list.Sort() == TSortKey::Taken;
    for (std::size_t i = 0; i < list.Count(); ++i) {
      json_.BeginObject().Member("index", i);
      Name("old", list.OldName(i));
      Name("new", plan.NewName(i));
      Name("folder", plan.Folder(i));
      // One answer decides both members, so size and time are either both shown or both null.
      const bool shows = list.ShowsSizeAndTime(i);
      json_.Key("size");
      if (shows) {
        json_.Number(list.Size(i));
      } else {
        json_.Null();
      }
      json_.Key("time").StringOrNull(shows ? times_.Iso(list, i) : std::string_view());
      // The member is left out altogether under any other sort key, rather than written as null.
      if (byTaken) {
        // null: the file tells no date taken, and sorts by its time after those that do.
        const std::optional<TTakenTime> taken = list.Taken(i);
        json_.Key("taken").StringOrNull(taken ? FormatTakenTime(*taken) : std::string());
      }
      // A path that could not be read has no attributes to show.
      json_.Key("attributes");
      // -1 has every bit set, so it must be caught before its bits are read as attributes.
      if (list.Attributes(i) == -1) {
        json_.Null();
      } else {
        json_.String(AttributeLetters(list.Attributes(i)));
      }
      json_.Key("problem").StringOrNull(plan.Problem(i));
      json_.Key("unchanged").Bool(plan.Unchanged(i));
      if (outcomes) {
        json_.Member("result", RunResultWord(*outcomes, i)).Key("error");
        if (outcomes->Result(i) == TRenameResult::Failed) {
          json_.String(outcomes->ErrorText(i));
        } else {
          json_.Null();
        }
      }
      json_.EndObject();
      // Between rows is where a long list can go out in pieces.
      out_.MaybeFlush();
    }
  }

  // Leaves the row's object open: UndoPlan adds "problem" and "unchanged", UndoEnded adds "result"
  // and "error", and each then ends it.
  void UndoRow(const TUndoOutcome& o) {
    json_.BeginObject().Member("index", o.Index);
    Name("old", o.OldName);
    Name("new", o.NewName);
    Name("folder", o.Folder);
  }

  void PlanCounts(const TPlanView& plan) {
    json_.Key("counts").BeginObject().Member("rows", plan.Count());
    json_.Member("unchanged", plan.UnchangedCount()).Member("problems", plan.ProblemCount());
    json_.EndObject();
  }

  // Runs and undos both come here, so their counts have the same members; a plan has its own in
  // PlanCounts.
  void Counts(const TShownCounts& counts) {
    json_.Key("counts").BeginObject().Member("rows", counts.Rows);
    json_.Member("renamed", counts.Renamed).Member("unchanged", counts.Unchanged);
    json_.Member("failed", counts.Failed).Member("not_tried", counts.NotTried);
    json_.EndObject();
  }

  void Stopped(const TEnding& ending) {
    // Signal 0 means that nothing stopped the work.
    json_.Key("stopped").StringOrNull(ending.Signal ? SignalName(ending.Signal) : "");
  }

  TOutputStream& out_;
  TJsonWriter json_;
  TTimeTexts times_;
  // True from Open or OpenUndo until Close, also between the two calls of a run or an undo;
  // Abandon relies on it.
  bool open_ = false;
};

}  // namespace

// The report keeps a reference to `out`, which must outlive it.
std::unique_ptr<TReport> MakeJsonReport(TOutputStream& out) {
  return std::make_unique<TJsonReport>(out);
}

}  // namespace sequora
