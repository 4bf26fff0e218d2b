// JsonReport: the plan, a run's outcomes, an undo's outcomes and the recorded runs as one JSON
// object on standard output.
#include "cli/JsonReport.h"

#include "cli/CliOptions.h"
#include "core/list/Status.h"
#include "core/media/TakenClock.h"

namespace sequora {

void TPlanJson::Open(const TFileList& list) {
  json_.BeginObject().Member("sort", SortWord(list.Sort()));
  json_.Key("reverse").Bool(list.Reverse());
  json_.Key("per_folder").Bool(list.PerFolder());
  json_.Key("rows").BeginArray();
}

void TPlanJson::Rows(const TFileList& list, const TPlanNames* names, const TPlanProblems& problems,
                     const TRunOutcomes* outcomes) {
  TTimeTexts times;
  const bool forRun = outcomes != nullptr;
  const bool byTaken = list.Sort() == TSortKey::Taken;
  for (std::size_t i = 0; i < list.Count(); ++i) {
    const std::string_view newName = forRun ? outcomes->NewName(i) : (*names)[i];
    const bool shows = list.ShowsSizeAndTime(i);
    json_.BeginObject()
        .Member("index", i)
        .Member("old", list.OldName(i))
        .Member("new", newName)
        .Member("folder", list.FolderText(i));
    json_.Key("size");
    if (shows) {
      json_.Number(list.Size(i));
    } else {
      json_.Null();
    }
    json_.Key("time").StringOrNull(shows ? times.Iso(list, i) : std::string_view());
    if (byTaken) {
      // null: the file tells no date taken, and sorts by its time after those that do.
      const std::optional<TTakenTime> taken = list.Taken(i);
      json_.Key("taken").StringOrNull(taken ? FormatTakenTime(*taken) : std::string());
    }
    json_.Member("attributes", AttributeLetters(list.Attributes(i)));
    json_.Key("problem").StringOrNull(problems.Text(i, newName));
    json_.Key("unchanged").Bool(newName == list.OldName(i));
    if (forRun) {
      json_.Member("result", ResultWord(outcomes->Result(i))).Key("error");
      if (outcomes->Result(i) == TRenameResult::Failed) {
        // A failure always says why, even if the system gave no words for it.
        json_.String(outcomes->ErrorText(i));
      } else {
        json_.Null();
      }
    }
    json_.EndObject();
    out_.MaybeFlush();
  }
}

void TPlanJson::Close(std::string_view runId) {
  json_.EndArray();
  if (!runId.empty()) json_.Member("run", runId);
  json_.EndObject().EndLine();
}

void WriteUndoJson(TOutputStream& out, std::string_view runId, const TUndoOutcomes& outcomes) {
  TJsonWriter json(out.Buffer());
  json.BeginObject().Member("run", runId).Key("rows").BeginArray();
  for (const TUndoOutcome& o : outcomes) {
    json.BeginObject()
        .Member("index", o.Index)
        .Member("old", o.OldName)
        .Member("new", o.NewName)
        .Member("folder", o.Folder)
        .Member("result", ResultWord(o.Result))
        .Key("error");
    if (o.Result == TRenameResult::Failed) {
      json.String(o.ErrorText());
    } else {
      json.Null();
    }
    json.EndObject();
    out.MaybeFlush();
  }
  json.EndArray().EndObject().EndLine();
}

const char* UndoneWord(TUndoState state) {
  switch (state) {
    case TUndoState::None: return "no";
    case TUndoState::Interrupted: return "interrupted";
    case TUndoState::Partly: return "partly";
    case TUndoState::Done: break;
  }
  return "yes";
}

std::vector<std::string> FoldersShown(const TRunSummary& run) {
  std::vector<std::string> folders = run.Folders;
  if (run.FolderCount > folders.size()) {
    folders.push_back("and " + std::to_string(run.FolderCount - folders.size()) + " more");
  }
  return folders;
}

void WriteHistoryJson(TOutputStream& out, const std::vector<TRunSummary>& runs) {
  TJsonWriter json(out.Buffer());
  json.BeginObject().Key("runs").BeginArray();
  for (const TRunSummary& run : runs) {
    json.BeginObject()
        .Member("run", run.Id)
        .Member("started", run.Started)
        .Member("rows", run.Rows)
        .Member("renamed", run.Counts.Renamed)
        .Member("failed", run.Counts.Failed);
    json.Key("ended").Bool(run.Ended);
    json.Member("undone", UndoneWord(run.Undone)).Key("damaged").Bool(run.Damaged);
    json.Key("folders").BeginArray();
    for (const std::string& folder : FoldersShown(run)) json.String(folder);
    json.EndArray().EndObject();
    out.MaybeFlush();
  }
  json.EndArray().EndObject().EndLine();
}

}  // namespace sequora
