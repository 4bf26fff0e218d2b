// Undo on real files, from the record alone: every state a run (or an undo) can leave its files
// in, records that lie or are damaged, and folders found again however the run left them.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include "core/list/FileList.h"
#include "core/records/RecordWriter.h"
#include "core/records/RecordReader.h"
#include "core/json/JsonText.h"
#include "core/run/RenameRun.h"
#include "core/records/RunRecords.h"
#include "core/records/RunSummary.h"
#include "core/run/StepRunner.h"
#include "core/undo/Undo.h"
#include "platform/FileNames.h"
#include "platform/FileOps.h"
#include "platform/PinnedFolder.h"
#include "platform/StateFiles.h"
#include "support/Files.h"
#include "support/TempDir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "base/PosixHandles.h"
#endif

namespace sequora::test {
namespace {

using R = TRenameResult;
using K = TRowErrorKind;
constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

// What undoing a row should come to: its result, and for a failure the reason's kind.
struct TExpected {
  R Result;
  K Kind = K::None;
};

class UndoTest : public ::testing::Test {
 public:
  std::string PathOf(const std::string& name) const { return dir_ / name; }
  bool Exists(const std::string& name) const { return test::Exists(dir_.Path() / FsPath(name)); }
  std::string Content(const std::string& name) const { return ReadAll(dir_.Path() / FsPath(name)); }
  void Rename(const std::string& from, const std::string& to) {
    ASSERT_FALSE(platform::RenameNoReplace(PathOf(from), PathOf(to))) << from << " -> " << to;
  }
  void Clear() {
    for (const auto& entry : test::EntriesOf(dir_.Path())) fs::remove_all(dir_.Path() / entry.Name);
    for (const auto& entry : test::EntriesOf(state_.Path())) {
      fs::remove_all(state_.Path() / entry.Name);
    }
  }

  // Runs a list of the files (each made holding its own name, unless it exists) to the new
  // names, recorded; `stopAfter` stops it there as a kill would. Returns the record's path.
  std::string Run(const std::map<std::string, std::string>& renames,
                  TRunOrder order = TRunOrder::List, std::size_t stopAfter = kAll) {
    TFileList list;
    for (const auto& [from, to] : renames) {
      if (!Exists(from)) dir_.Write(from, from);
      list.AddToBatch(PathOf(from));
    }
    list.EndBatch();
    TNewNames names;
    for (std::size_t i = 0; i < list.Count(); ++i) {
      names.Text() += renames.at(std::string(list.OldName(i)));
      names.EndName();
    }
    TRunOptions options;
    options.Order = order;
    options.Record = true;
    options.RecordFolder = state_.Path().string();
    options.StopAfterSteps = stopAfter;
    try {
      RunRenames(list, std::move(names), options);
    } catch (const TStoppedAtStep&) {}
    return RecordFiles(state_.Path().string()).back().Path;
  }

  TUndoReport Undo(std::size_t stopAfter = kAll, const std::string& run = {}) {
    TUndoOptions options;
    options.RecordFolder = state_.Path().string();
    options.StopAfterSteps = stopAfter;
    options.Run = run;
    return UndoRun(options);
  }

  void ExpectPresent(const std::vector<std::string>& present) {
    for (const std::string& expected : present) {
      const std::string name = expected.substr(0, expected.find('='));
      EXPECT_EQ(Content(name), expected.substr(expected.find('=') + 1)) << name;
    }
  }
  static void ExpectOutcomes(const TUndoReport& report, const std::vector<TExpected>& expected) {
    ExpectOutcomes(std::vector<TUndoOutcome>(report.Outcomes.begin(), report.Outcomes.end()),
                   expected);
  }
  static void ExpectOutcomes(const std::vector<TUndoOutcome>& outcomes,
                             const std::vector<TExpected>& expected) {
    ASSERT_EQ(outcomes.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
      const TUndoOutcome& outcome = outcomes[k];
      EXPECT_EQ(outcome.Result, expected[k].Result) << "row " << k << ": " << outcome.ErrorText();
      EXPECT_EQ(outcome.Error.Kind, expected[k].Kind) << "row " << k << ": " << outcome.ErrorText();
    }
  }

  // The identity of a file of the test folder now.
  platform::TFileIdentity IdentityOf(const std::string& name) const {
    return platform::TPinnedFolder(dir_.Path().string()).Identify(name)->Identity;
  }
  platform::TFileIdentity FolderIdentity() const {
    return platform::TPinnedFolder(dir_.Path().string()).Identity();
  }
  std::uint64_t NextSeq() const { return NextRunNumber(RecordFiles(state_.Path().string())); }
  // The names in the test folder now, sorted.
  std::vector<std::string> EntryNames() const {
    std::vector<std::string> names;
    for (const auto& entry : test::EntriesOf(dir_.Path())) names.push_back(test::Utf8(entry.Name));
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir_;
  TempDir state_;
};

// Undo from the record alone, in every state a real run can leave its files in. Every file
// holds its own old name, so where a content stands tells where that file went.
TEST_F(UndoTest, PutsBackWhatTheRunDidAndLeavesEverythingElseAlone) {
  using TStep = std::function<void(UndoTest&)>;
  struct Case {
    const char* what;
    std::map<std::string, std::string> renames;
    TRunOrder order;
    std::size_t stopAfter;  // the run killed before this step
    TStep before;           // files put in the way before the run
    TStep after;            // what happened to the files after the run
    std::vector<TExpected> outcomes;
    std::vector<std::string> present;  // "name=content" afterwards
  };
  const TStep nothing = [](UndoTest&) {};
  const TRenameResult Ren = R::Renamed, Unc = R::Unchanged, Fai = R::Failed;
  const Case cases[] = {
      {"the whole run",
       {{"a", "1"}, {"b", "2"}},
       TRunOrder::List,
       kAll,
       nothing,
       nothing,
       {{Ren}, {Ren}},
       {"a=a", "b=b"}},
      {"a chain 1 -> 2, 2 -> 3 in the safe order",
       {{"1", "2"}, {"2", "3"}},
       TRunOrder::Safe,
       kAll,
       nothing,
       nothing,
       {{Ren}, {Ren}},
       {"1=1", "2=2"}},
      {"a swap through a temporary name",
       {{"a", "b"}, {"b", "a"}},
       TRunOrder::Safe,
       kAll,
       nothing,
       nothing,
       {{Ren}, {Ren}},
       {"a=a", "b=b"}},
      {"a file renamed again after the run",
       {{"a", "1"}, {"b", "2"}},
       TRunOrder::List,
       kAll,
       nothing,
       [](UndoTest& t) { t.Rename("2", "elsewhere"); },
       {{Ren}, {Fai, K::NotFoundSinceRun}},
       {"a=a", "elsewhere=b"}},
      {"an old name taken since",
       {{"a", "1"}},
       TRunOrder::List,
       kAll,
       nothing,
       [](UndoTest& t) { t.dir_.Write("a", "newcomer"); },
       {{Fai, K::OldNameTaken}},
       {"1=a", "a=newcomer"}},
      {"a file replaced by another of the same name",
       {{"a", "1"}},
       TRunOrder::List,
       kAll,
       nothing,
       [](UndoTest& t) {
         t.Rename("1", "kept");  // kept, so that its inode is not given to the newcomer
         t.dir_.Write("1", "impostor");
       },
       {{Fai, K::NewNameTaken}},
       {"1=impostor", "kept=a"}},
      {"a file written to since",
       {{"a", "1"}},
       TRunOrder::List,
       kAll,
       nothing,
       [](UndoTest& t) { t.dir_.Write("1", "a, and more"); },
       {{Fai, K::ContentChanged}},
       {"1=a, and more"}},
      {"a row the run could not rename",
       {{"a", "1"}, {"b", "2"}},
       TRunOrder::List,
       kAll,
       [](UndoTest& t) { t.dir_.Write("2", "in the way"); },
       nothing,
       {{Ren}, {Unc}},
       {"a=a", "b=b", "2=in the way"}},
      {"a run killed part-way",
       {{"a", "1"}, {"b", "2"}, {"c", "3"}},
       TRunOrder::List,
       1,
       nothing,
       nothing,
       {{Ren}, {Unc}, {Unc}},
       {"a=a", "b=b", "c=c"}},
      {"killed while parked under a temporary name",
       {{"a", "b"}, {"b", "a"}},
       TRunOrder::Safe,
       2,
       nothing,
       nothing,
       {{Ren}, {Ren}},
       {"a=a", "b=b"}},
      // The record holds rows in the order of their last steps: b's comes first.
      {"killed with a file parked and nothing else done",
       {{"a", "b"}, {"b", "a"}},
       TRunOrder::Safe,
       1,
       nothing,
       nothing,
       {{Unc}, {Ren}},
       {"a=a", "b=b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    c.before(*this);
    Run(c.renames, c.order, c.stopAfter);
    c.after(*this);
    // The plan of the undo, made first, foresees what the undo does, and renames nothing.
    TUndoOptions planned;
    planned.RecordFolder = state_.Path().string();
    const TUndoPlan plan = PlanUndo(planned, false);
    const std::vector<std::string> before = EntryNames();
    ExpectOutcomes(std::vector<TUndoOutcome>(plan.Rows().begin(), plan.Rows().end()), c.outcomes);
    EXPECT_EQ(EntryNames(), before);
    const TUndoReport report = Undo();
    ExpectOutcomes(report, c.outcomes);
    ExpectPresent(c.present);
    // Nothing is left under a temporary name.
    for (const auto& entry : test::EntriesOf(dir_.Path())) {
      EXPECT_EQ(test::Utf8(entry.Name).find(".sequora-"), std::string::npos) << entry.Name;
    }
    // Undoing again moves nothing.
    const TRecordFile record = RecordFiles(state_.Path().string()).back();
    TUndoOptions again;
    again.RecordFolder = state_.Path().string();
    again.Run = record.Id;
    try {
      for (const TUndoOutcome& outcome : UndoRun(again).Outcomes) {
        EXPECT_NE(outcome.Result, R::Renamed) << outcome.OldName << " moved twice";
      }
    } catch (const TUndoneAlready&) {}
    ExpectPresent(c.present);
  }
}

// Many rows in one folder, whose old names the undo's plan tells from the folder's listing where
// nothing holds them, and looks up otherwise: an old name taken since by another file is found
// either way (looked up one by one or several at once), a name that differs from it only in case
// is another name where case counts, and the undo does what its plan foresaw.
TEST_F(UndoTest, OldNamesTakenSinceAreFoundAmongManyRows) {
  std::map<std::string, std::string> renames;
  for (int i = 0; i < 40; ++i) {
    // Appended, not added to a literal: mingw's g++ 12 sees an overlap that is not there.
    std::string from(1, 'f'), to(1, 'n');
    from += std::to_string(i);
    to += std::to_string(i);
    renames[from] = to;
  }
  for (const std::size_t calls : {std::size_t{1}, std::size_t{4}}) {
    SCOPED_TRACE(calls);
    Clear();
    Run(renames);
    dir_.Write("f7", "newcomer");
    dir_.Write("F9", "other case");
    const bool ignoresCase = platform::TPinnedFolder(dir_.Path().string()).Traits().IgnoresCase;
    const auto expectOutcomes = [&](const auto& outcomes) {
      std::size_t taken = 0;
      for (const TUndoOutcome& outcome : outcomes) {
        const bool blocked = outcome.OldName == "f7" || (ignoresCase && outcome.OldName == "f9");
        EXPECT_EQ(outcome.Result, blocked ? R::Failed : R::Renamed) << outcome.OldName;
        if (blocked) {
          EXPECT_EQ(outcome.Error.Kind, K::OldNameTaken) << outcome.OldName;
          ++taken;
        }
      }
      EXPECT_EQ(taken, ignoresCase ? 2u : 1u);
    };
    TUndoOptions options;
    options.RecordFolder = state_.Path().string();
    options.CallsInFlight = calls;
    expectOutcomes(PlanUndo(options, false).Rows());
    expectOutcomes(UndoRun(options).Outcomes);
    EXPECT_EQ(Content("f7"), "newcomer");
    EXPECT_EQ(Content("n7"), "f7");
    if (!ignoresCase) ExpectPresent({"f9=f9", "F9=other case"});
  }
}

// Renames under way in several folders at once (as on a network mount), one at a time in each
// folder: a renumbering in place and a cycle come out right in every folder, and a run killed at
// any step with renames under way is taken back whole, by an undo with renames in flight too.
TEST_F(UndoTest, RenamesInFlightKeepEachFoldersOrderAndAKilledRunGoesBackWhole) {
  const std::vector<std::string> folders = {"a", "b", "c"};
  const std::map<std::string, std::string> renames = {
      {"1", "2"}, {"2", "3"}, {"3", "4"}, {"x", "y"}, {"y", "x"}};
  const auto made = [&](const std::string& name) {
    std::vector<std::string> present;
    for (const std::string& folder : folders) {
      for (const auto& [from, to] : renames) {
        present.push_back(folder + "/" + (name == "old" ? from : to) + "=" + folder + from);
      }
    }
    return present;
  };
  const auto entries = [&] {
    std::size_t n = 0;
    for (const std::string& folder : folders) n += test::EntriesOf(dir_.Path() / folder).size();
    return n;
  };
  constexpr std::size_t kSteps = 3 * 6;  // a chain of three and a cycle of two (three steps)
  // The folders afresh, each file holding its folder's and its own name, listed, with the names
  // of `renames`.
  const auto prepare = [&](TFileList& list, TNewNames& names) {
    Clear();
    for (const std::string& folder : folders) {
      fs::create_directory(dir_.Path() / folder);
      for (const auto& [from, to] : renames) {
        list.AddToBatch(dir_.Write(folder + "/" + from, folder + from));
      }
    }
    list.EndBatch();
    for (std::size_t i = 0; i < list.Count(); ++i) {
      names.Text() += renames.at(std::string(list.OldName(i)));
      names.EndName();
    }
  };
  for (std::size_t stopAfter = 0; stopAfter <= kSteps; ++stopAfter) {
    SCOPED_TRACE(stopAfter);
    TFileList list;
    TNewNames names;
    prepare(list, names);
    TRunOptions options;
    options.Order = TRunOrder::Safe;
    options.Record = true;
    options.RecordFolder = state_.Path().string();
    options.CallsInFlight = 3;
    options.StopAfterSteps = stopAfter == kSteps ? kAll : stopAfter;
    try {
      const TRunOutcomes outcomes = RunRenames(list, std::move(names), options);
      EXPECT_EQ(outcomes.CountOf(R::Renamed), list.Count());
      ExpectPresent(made("new"));
      EXPECT_EQ(entries(), list.Count());  // no temporary name left
      const TRunSummary summary = SummarizeRecordedRun(outcomes.RecordPath());
      EXPECT_EQ(summary.Counts.Renamed, list.Count());  // every row's outcome recorded
      EXPECT_EQ(summary.Unsettled, 0u);
    } catch (const TStoppedAtStep&) {}
    TUndoOptions undo;
    undo.RecordFolder = state_.Path().string();
    undo.CallsInFlight = 3;
    const TUndoReport report = UndoRun(undo);
    EXPECT_EQ(report.Counts.Failed, 0u);
    ExpectPresent(made("old"));
    EXPECT_EQ(entries(), list.Count());
  }
  // A stop asked for (an interrupt) with renames under way: each row is renamed, or under its
  // old name as not tried, and no file is left under a temporary name.
  for (std::size_t asked = 0; asked <= kSteps; ++asked) {
    SCOPED_TRACE("stop asked after " + std::to_string(asked));
    TFileList list;
    TNewNames names;
    prepare(list, names);
    TRunOptions options;
    options.Order = TRunOrder::Safe;
    options.CallsInFlight = 3;
    std::size_t questions = 0;
    options.Stop = [&] { return ++questions > asked; };
    const TRunOutcomes outcomes = RunRenames(list, std::move(names), options);
    for (std::size_t i = 0; i < list.Count(); ++i) {
      fs::path folderPath(list.Row(i).Folder);
      if (!folderPath.has_filename()) folderPath = folderPath.parent_path();  // a trailing slash
      const std::string folder = folderPath.filename().string();
      const std::string from(list.OldName(i));
      if (outcomes.Result(i) == R::Renamed) {
        EXPECT_EQ(Content(folder + "/" + renames.at(from)), folder + from);
      } else {
        EXPECT_EQ(outcomes.Result(i), R::Unchanged) << folder << "/" << from;
        EXPECT_EQ(outcomes.Error(i).Kind, K::NotTried) << folder << "/" << from;
        EXPECT_EQ(Content(folder + "/" + from), folder + from);
      }
    }
    EXPECT_EQ(entries(), list.Count());
  }
}

// An undo killed part-way, wherever it is killed (a file parked under the undo's own temporary
// name included), is finished by the next one.
TEST_F(UndoTest, AnUndoKilledPartWayIsFinishedByTheNext) {
  const std::map<std::string, std::string> swaps = {{"1", "2"}, {"2", "3"}, {"3", "1"},
                                                    {"a", "b"}, {"b", "a"}, {"x", "y"}};
  for (std::size_t stop = 0; stop < 10; ++stop) {
    SCOPED_TRACE(stop);
    Clear();
    Run(swaps, TRunOrder::Safe);
    EXPECT_EQ(Content("1"), "3");
    try {
      Undo(stop);  // past its last step it ends whole
    } catch (const TStoppedAtStep&) {
      const TUndoReport report = Undo();
      EXPECT_EQ(report.Counts.Failed, 0u);
    }
    ExpectPresent({"1=1", "2=2", "3=3", "a=a", "b=b", "x=x"});
    EXPECT_EQ(test::EntriesOf(dir_.Path()).size(), 6u);
  }
}

// A row the run left under its temporary name (it could go neither on nor back) goes back to its
// old name, whatever the run's outcome said.
TEST_F(UndoTest, AFileTheRunLeftUnderItsTemporaryNameGoesBack) {
  dir_.Write("a", "a");
  const platform::TFileIdentity file = IdentityOf("a");
  std::string path;
  {
    TRecordWriter writer(state_.Path().string(), NextSeq(), "safe", 1, 1);
    writer.AddFolder(dir_.FolderText(), FolderIdentity());
    writer.AddRow(0, 0, "a", "b", ".sequora-0.tmp", file, 1, 1);
    writer.Start();
    Rename("a", ".sequora-0.tmp");
    writer.Outcomes().Settle(0, R::Failed, IoRowError(kIoAccessDenied), ".sequora-0.tmp");
    writer.Outcomes().Finish("end", 0, 0);
  }
  const TUndoReport report = Undo();
  ExpectOutcomes(report, {{R::Renamed}});
  ExpectPresent({"a=a"});
  EXPECT_FALSE(Exists(".sequora-0.tmp"));
}

#ifndef _WIN32
// A file with two names (hard links), both renamed by the run: both names come back, and no name
// the run did not add is ever removed.
TEST_F(UndoTest, AFileWithTwoNamesKeepsBoth) {
  dir_.Write("2.dat", "data");
  ASSERT_EQ(::link(PathOf("2.dat").c_str(), PathOf("3.dat").c_str()), 0);
  Run({{"2.dat", "1.dat"}, {"3.dat", "2.dat"}});
  ASSERT_TRUE(Exists("1.dat") && Exists("2.dat") && !Exists("3.dat"));
  const TUndoReport report = Undo();
  ExpectOutcomes(report, {{R::Renamed}, {R::Renamed}});
  EXPECT_TRUE(Exists("2.dat") && Exists("3.dat"));
  EXPECT_FALSE(Exists("1.dat"));
  EXPECT_EQ(IdentityOf("2.dat"), IdentityOf("3.dat"));
}

// Names of one file (hard links) swapped among themselves in the safe order, the run killed at
// any step: every old name holds the file again and no temporary name is left, whichever name
// each row's look finds the file under.
TEST_F(UndoTest, NamesOfOneFileInOneCycleComeBackWhereverTheRunStopped) {
  const std::map<std::string, std::string> cycles[] = {
      {{"1.jpg", "2.jpg"}, {"2.jpg", "1.jpg"}},
      {{"1.jpg", "2.jpg"}, {"2.jpg", "3.jpg"}, {"3.jpg", "1.jpg"}},
      {{"1.jpg", "2.jpg"}, {"2.jpg", "1.jpg"}, {"a.jpg", "b.jpg"}, {"b.jpg", "a.jpg"}},
  };
  for (const auto& renames : cycles) {
    for (std::size_t stop = 0; stop <= 2 * renames.size(); ++stop) {
      SCOPED_TRACE(std::to_string(renames.size()) + " names, stopped before step " +
                   std::to_string(stop));
      Clear();
      dir_.Write("1.jpg", "one");
      for (const auto& [from, to] : renames) {
        if (from != "1.jpg" && from[0] != 'a' && from[0] != 'b') {
          ASSERT_EQ(::link(PathOf("1.jpg").c_str(), PathOf(from).c_str()), 0);
        }
      }
      if (renames.contains("a.jpg")) {
        dir_.Write("a.jpg", "a");
        dir_.Write("b.jpg", "b");
      }
      Run(renames, TRunOrder::Safe, stop);
      const TUndoReport report = Undo();
      EXPECT_EQ(report.Counts.Failed, 0u);
      std::vector<std::string> present;
      for (const auto& entry : test::EntriesOf(dir_.Path())) present.push_back(Utf8(entry.Name));
      std::sort(present.begin(), present.end());
      std::vector<std::string> expected;
      for (const auto& [from, to] : renames) expected.push_back(from);
      EXPECT_EQ(present, expected);
      for (const auto& [from, to] : renames) {
        EXPECT_EQ(Content(from), from[0] == 'a' ? "a" : from[0] == 'b' ? "b" : "one") << from;
      }
    }
  }
}

// A rename by link and unlink (file systems without a rename that refuses to replace) killed
// between the two leaves one file under two names. Undo removes the name the run added, by a
// check that cannot race; a file that had both names before the run keeps them.
TEST_F(UndoTest, ALinkTheRunLeftIsRemovedAndNoOtherName) {
  struct Case {
    const char* what;
    std::string linkedAs;  // the second name the run's link gave
    std::string temporary;
    std::uint32_t namesBefore;
    std::vector<TExpected> outcomes;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"killed after linking the new name", "1.dat", "", 1, {{R::Renamed}}, {"1.dat"}},
      {"killed after linking a temporary name",
       ".sequora-0.tmp",
       ".sequora-0.tmp",
       1,
       {{R::Renamed}},
       {".sequora-0.tmp"}},
      {"a file that had both names before", "1.dat", "", 2, {{R::Failed, K::BothNames}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    dir_.Write("10.dat", "ten");
    const platform::TFileIdentity file = IdentityOf("10.dat");
    {
      TRecordWriter writer(state_.Path().string(), NextSeq(), "safe", 1, 1);
      writer.AddFolder(dir_.FolderText(), FolderIdentity());
      writer.AddRow(0, 0, "10.dat", "1.dat", c.temporary, file, 3, c.namesBefore);
      writer.Start();
    }
    ASSERT_EQ(::link(PathOf("10.dat").c_str(), PathOf(c.linkedAs).c_str()), 0);
    ExpectOutcomes(Undo(), c.outcomes);
    ExpectPresent({"10.dat=ten"});
    for (const std::string& name : c.absent) EXPECT_FALSE(Exists(name)) << name;
    if (c.absent.empty()) {
      EXPECT_TRUE(Exists(c.linkedAs));
    }
  }
}

#ifndef _WIN32
// Where a file system numbers files by name and counts no links (sshfs), a run killed between
// the link and the unlink leaves two names of one file that only their bytes tell from two
// files. The undo removes the name the run added when it holds the very bytes of the old name
// (nothing is lost, were it even a copy), and leaves both names otherwise.
TEST_F(UndoTest, WhereLinksAreNotCountedTheBytesTellALinkTheRunLeft) {
  const struct {
    const char* what;
    std::string second;  // what the new name holds besides the old one
    std::vector<TExpected> outcomes;
    std::vector<std::string> present;
  } cases[] = {
      {"the same bytes", "aa", {{R::Renamed}, {R::Renamed}}, {"1.dat=aa", "2.dat=bbb"}},
      {"other bytes of the same length and last write",
       "zz",
       {{R::Failed, K::BothNames}, {R::Failed, K::OldNameTaken}},
       {"1.dat=aa", "2.dat=zz", "3.dat=bbb"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    dir_.Write("1.dat", "aa");
    dir_.Write("2.dat", "bbb");
    const platform::TPinnedFolder pin(dir_.Path().string());
    const auto one = pin.Identify("1.dat");
    const auto two = pin.Identify("2.dat");
    ASSERT_TRUE(one && two);
    // 1 2 -> 2 3 in the safe order: 2 renamed, then killed after 1 was linked as 2.
    Rename("2.dat", "3.dat");
    dir_.Write("2.dat", c.second);
    struct stat first {};
    ASSERT_EQ(::stat(PathOf("1.dat").c_str(), &first), 0);
    const struct timespec times[2] = {first.st_atim, first.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, PathOf("2.dat").c_str(), times, 0), 0);
    {
      // Inodes numbered anew per name and no birth time, as on sshfs.
      platform::TFileIdentity folder = FolderIdentity();
      folder.Index += 1000;
      TRecordWriter writer(state_.Path().string(), NextSeq(), "safe", 2, 1);
      writer.AddFolder(dir_.FolderText(), folder, platform::TIdentityRule::SizeTime);
      for (const auto& [ordinal, from, to, found] :
           {std::tuple{0, "1.dat", "2.dat", *one}, std::tuple{1, "2.dat", "3.dat", *two}}) {
        platform::TFileIdentity file = found.Identity;
        file.Index += 1000;
        file.Birth = 0;
        writer.AddRow(ordinal, 0, from, to, "", file, found.Size, 1, found.Written);
      }
      writer.Start();  // no end: the run was killed
    }
    ExpectOutcomes(Undo(), c.outcomes);
    ExpectPresent(c.present);
  }
}
#endif

// Removes the folder `name` of `parent` with all it holds, by descriptors: no path of a folder
// deeper than PATH_MAX could be given to the system.
void RemoveTree(int parent, const char* name) {
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view entryName = entry->d_name;
      if (entryName == "." || entryName == "..") continue;
      if (entry->d_type == DT_DIR) {
        RemoveTree(::dirfd(dir), entry->d_name);
      } else {
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
      }
    }
    ::closedir(dir);
  }
  ::unlinkat(parent, name, AT_REMOVEDIR);
}

// A run made in a folder deeper than one path of the system reaches (PATH_MAX) records it by its
// whole path; its undo opens that path in pieces and takes the run back.
TEST_F(UndoTest, ARunInAFolderDeeperThanOnePathReachesIsTakenBack) {
  const std::string level(200, 'd');
  std::string deep = dir_.Path().string();
  {
    TUniqueFd at(::open(deep.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    while (deep.size() <= PATH_MAX) {
      ASSERT_EQ(::mkdirat(at.Get(), level.c_str(), 0700), 0);
      at.Reset(::openat(at.Get(), level.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      deep += "/" + level;
    }
    const TUniqueFd file(::openat(at.Get(), "a.jpg", O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    ASSERT_EQ(::write(file.Get(), "A", 1), 1);
  }
  TFileList list;
  list.AddToBatch(deep + "/a.jpg");
  list.EndBatch();
  TNewNames names;
  names.Text() = "1.jpg";
  names.EndName();
  TRunOptions options;
  options.Record = true;
  options.RecordFolder = state_.Path().string();
  const TRunOutcomes run = RunRenames(list, std::move(names), options);
  EXPECT_EQ(run.CountOf(R::Renamed), 1u) << run.ErrorText(0);
  EXPECT_EQ(ReadRecordedRun(run.RecordPath()).Folders.at(0).Path, deep + "/");
  ExpectOutcomes(Undo(), {{R::Renamed}});
  const platform::TPinnedFolder folder(deep);
  EXPECT_TRUE(folder.NameExists("a.jpg"));
  EXPECT_FALSE(folder.NameExists("1.jpg"));
  const TUniqueFd top(::open(dir_.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  RemoveTree(top.Get(), level.c_str());
}
#endif

// A record may lie: names that would leave the folder, a folder known only by its path, a path
// that is not absolute. Such rows are reported and nothing is moved for them.
TEST_F(UndoTest, NamesARecordGivesAreCheckedBeforeUse) {
  dir_.Write("sub/inner.txt", "inner");
  dir_.Write("x.txt", "x");
  const platform::TFileIdentity inner =
      platform::TPinnedFolder((dir_.Path() / "sub").string()).Identify("inner.txt")->Identity;
  const platform::TFileIdentity x = IdentityOf("x.txt");
  const platform::TFileIdentity folder = FolderIdentity();
  const struct {
    const char* what;
    std::string folderPath;
    platform::TFileIdentity folderIdentity;
    std::string oldName, newName;
    platform::TFileIdentity file;
    K kind;
    std::string undoTemporary = {};  // a name an undo that died says it parked the row under
  } cases[] = {
      {"an old name that leaves the folder", dir_.FolderText(), folder, "../moved.txt",
       "sub/inner.txt", inner, K::RecordedNameInvalid},
      {"a new name that leaves the folder", dir_.FolderText(), folder, "y.txt", "../x.txt", x,
       K::RecordedNameInvalid},
      {"a folder without its identity",
       dir_.FolderText(),
       {},
       "y.txt",
       "x.txt",
       x,
       K::RecordedNameInvalid},
      {"a folder path that is not absolute", "relative/folder", folder, "y.txt", "x.txt", x,
       K::FolderChangedSinceRun},
      {"an undo's temporary name inside another folder", dir_.FolderText(), folder, "y.txt",
       "1.txt", inner, K::RecordedNameInvalid, "sub/inner.txt"},
      {"an undo's temporary name that is a path", dir_.FolderText(), folder, "y.txt", "1.txt",
       inner, K::RecordedNameInvalid,
       dir_ / "sub" + std::string(1, platform::kPathSeparator) + "inner.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : test::EntriesOf(state_.Path())) fs::remove(state_.Path() / entry.Name);
    std::string record;
    {
      TRecordWriter writer(state_.Path().string(), NextSeq(), "list", 1, 1);
      writer.AddFolder(c.folderPath, c.folderIdentity);
      writer.AddRow(0, 0, c.oldName, c.newName, "", c.file, std::nullopt, 1);
      writer.Start();
      record = writer.Path();
    }
    if (!c.undoTemporary.empty()) {
      TUndoWriter undo(record, 1, 1);
      undo.AddTemporary(0, c.undoTemporary);
      undo.Start();
    }
    ExpectOutcomes(Undo(), {{R::Failed, c.kind}});
    ExpectPresent({"sub/inner.txt=inner", "x.txt=x"});
    EXPECT_FALSE(Exists("y.txt") || Exists("moved.txt"));
  }
}

// A file is the file the run renamed only with its birth time too, where the file system keeps
// one (an inode number is given again once its file is gone); a folder is found by its path
// even when its file system comes back under another device number.
TEST_F(UndoTest, IdentitySurvivesWhatUsersDoAndNothingElse) {
  struct Case {
    const char* what;
    std::function<void(platform::TFileIdentity& folder, platform::TFileIdentity& file)> change;
    TExpected outcome;
    bool needsBirth;
  };
  const Case cases[] = {
      {"the same file", [](auto&, auto&) {}, {R::Renamed}, false},
      {"mounted again under another device",
       [](auto& folder, auto& file) {
         ++folder.Device;
         ++file.Device;
       },
       {R::Renamed},
       false},
      {"an inode given to a newer file",
       [](auto&, auto& file) { file.Birth += 1; },
       {R::Failed, K::NewNameTaken},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    dir_.Write("1.jpg", "photo");
    platform::TFileIdentity file = IdentityOf("1.jpg");
    if (c.needsBirth && file.Birth == 0) continue;  // this file system keeps no birth time
    platform::TFileIdentity folder = FolderIdentity();
    c.change(folder, file);
    {
      TRecordWriter writer(state_.Path().string(), NextSeq(), "list", 1, 1);
      writer.AddFolder(dir_.FolderText(), folder);
      writer.AddRow(0, 0, "a.jpg", "1.jpg", "", file, 5, 1);
      writer.Start();
    }
    ExpectOutcomes(Undo(), {c.outcome});
    EXPECT_EQ(Exists("a.jpg"), c.outcome.Result == R::Renamed);
  }
}

// Each rule tells the file under its new name by what survives a rename on its file system:
// the inode with its length and last write where no birth time tells a reused inode (ext2, an
// overlay's copy-up changes the birth time), the length and last write where the inode is made
// up per name (FUSE), the length alone where a rename stamps the time (fusefat).
TEST_F(UndoTest, EachRuleTellsTheFileByWhatSurvivesARename) {
  using Rule = platform::TIdentityRule;
  struct Change {
    bool Inode = false, Birth = false, Size = false, Time = false;
  };
  const struct {
    const char* what;
    Rule rule;
    Change change;
    TExpected outcome;
  } cases[] = {
      {"inode, size, time: the same file", Rule::InodeSizeTime, {}, {R::Renamed}},
      {"inode, size, time: a new birth time (copied up)",
       Rule::InodeSizeTime,
       {.Birth = true},
       {R::Renamed}},
      {"inode, size, time: the inode reused by a newer file",
       Rule::InodeSizeTime,
       {.Time = true},
       {R::Failed, K::ChangedOrReplaced}},
      {"inode, size, time: another inode",
       Rule::InodeSizeTime,
       {.Inode = true},
       {R::Failed, K::NewNameTaken}},
      {"size, time: inodes numbered anew", Rule::SizeTime, {.Inode = true}, {R::Renamed}},
      {"size, time: another last write",
       Rule::SizeTime,
       {.Inode = true, .Time = true},
       {R::Failed, K::NewNameTaken}},
      {"size, time: another length", Rule::SizeTime, {.Size = true}, {R::Failed, K::NewNameTaken}},
      {"size: the time of the rename", Rule::Size, {.Inode = true, .Time = true}, {R::Renamed}},
      {"size: another length", Rule::Size, {.Size = true}, {R::Failed, K::NewNameTaken}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    dir_.Write("1.jpg", "photo");
    const auto found = platform::TPinnedFolder(dir_.Path().string()).Identify("1.jpg");
    ASSERT_TRUE(found && found->Written != 0);
    platform::TFileIdentity file = found->Identity;
    platform::TFileIdentity folder = FolderIdentity();
    if (c.change.Inode) {
      file.Index += 1000;
      // Where inodes are made up per name, the folder's is too; it is found by its path.
      if (c.rule != Rule::InodeSizeTime) folder.Index += 1000;
    }
    if (c.change.Birth) file.Birth += 1;
    {
      TRecordWriter writer(state_.Path().string(), NextSeq(), "list", 1, 1);
      writer.AddFolder(dir_.FolderText(), folder, c.rule);
      writer.AddRow(0, 0, "a.jpg", "1.jpg", "", file, found->Size + (c.change.Size ? 1 : 0), 1,
                    found->Written + (c.change.Time ? 1 : 0));
      writer.Start();
    }
    ExpectOutcomes(Undo(), {c.outcome});
    EXPECT_EQ(Exists("a.jpg"), c.outcome.Result == R::Renamed);
  }
}

#ifndef _WIN32
// Where neither the no-replace rename nor hard links work, a run makes each new name as an empty
// placeholder and renames over it; killed between the two, it leaves the placeholder on a name
// that the next row back (in a renumbering in place) must take. The undo removes the
// placeholder first, so its plan counts that name free and every renamed file goes back.
TEST_F(UndoTest, APlaceholderAKilledRunLeftIsNoObstacleToTheRowsGoingBack) {
  const std::vector<std::string> bodies = {"a", "bb", "ccc"};
  struct TFound {
    platform::TFileIdentity Identity;
    std::int64_t Size, Written;
  };
  std::vector<TFound> found;
  for (std::size_t k = 0; k < bodies.size(); ++k) {
    const std::string name = std::to_string(k + 1) + ".dat";
    dir_.Write(name, bodies[k]);
    const auto facts = platform::TPinnedFolder(dir_.Path().string()).Identify(name);
    ASSERT_TRUE(facts);
    found.push_back({facts->Identity, facts->Size, facts->Written});
  }
  // 1 2 3 -> 2 3 4 in the safe order: 3 and 2 renamed, then killed with 2.dat a placeholder.
  Rename("3.dat", "4.dat");
  Rename("2.dat", "3.dat");
  dir_.Write("2.dat", "");
  const struct timespec marked[2] = {{946684800, 0}, {946684800, 0}};  // 2000-01-01, the mark
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir_.Path() / "2.dat").c_str(), marked, 0), 0);
  {
    TRecordWriter writer(state_.Path().string(), NextSeq(), "safe", 3, 1);
    writer.AddFolder(dir_.FolderText(), FolderIdentity(), platform::TIdentityRule::SizeTime);
    for (std::size_t k = 0; k < bodies.size(); ++k) {
      writer.AddRow(k, 0, std::to_string(k + 1) + ".dat", std::to_string(k + 2) + ".dat", "",
                    found[k].Identity, found[k].Size, 1, found[k].Written);
    }
    writer.Start();  // no end: the run was killed
  }
  ExpectOutcomes(Undo(), {{R::Unchanged}, {R::Renamed}, {R::Renamed}});
  ExpectPresent({"1.dat=a", "2.dat=bb", "3.dat=ccc"});
  EXPECT_FALSE(Exists("4.dat"));
}
#endif

#ifdef _WIN32
// On FAT and exFAT a file's ID is the place of its entry, which a rename to a longer name moves:
// the run tells files there by length, last write and creation time, and its undo puts them
// back. (The seam makes Wine's IDs, which are the inode numbers beneath, change as FAT's do.)
TEST_F(UndoTest, FilesOnFatAreTakenBackThoughTheirIdsChange) {
  platform::SimulateFatFileIds(true);
  struct TSeamOff {
    ~TSeamOff() { platform::SimulateFatFileIds(false); }
  } seamOff;
  dir_.Write("IMG_1.JPG", "one");
  dir_.Write("IMG_2.JPG", "two, longer");
  const platform::TFileIdentity before = IdentityOf("IMG_1.JPG");
  Run({{"IMG_1.JPG", "001 - Holiday on the coast.jpg"},
       {"IMG_2.JPG", "002 - Holiday on the coast.jpg"}});
  ASSERT_EQ(Content("001 - Holiday on the coast.jpg"), "one");
  ASSERT_NE(IdentityOf("001 - Holiday on the coast.jpg").Index, before.Index)
      << "the seam gives a renamed file another ID, as FAT does";
  const std::string record = ReadAll(FsPath(RecordFiles(state_.Path().string())[0].Path));
  EXPECT_NE(record.find("\"rule\":\"size-time\""), std::string::npos) << record;

  ExpectOutcomes(Undo(), {{R::Renamed}, {R::Renamed}});
  ExpectPresent({"IMG_1.JPG=one", "IMG_2.JPG=two, longer"});
}
#endif

// Damaged rows are reported as such and left alone; the rest of the record still undoes.
TEST_F(UndoTest, DamagedRowsAreReportedAndLeftAlone) {
  const std::string record = Run({{"a", "1"}, {"b", "2"}, {"c", "3"}});
  std::string text = ReadAll(FsPath(record));
  text[text.find("\"2\"") + 1] = '9';  // row b now says it became 9
  test::WriteBytes(FsPath(record), text);
  const TUndoReport report = Undo();
  EXPECT_EQ(report.Damaged, 3u);
  ExpectOutcomes(report, {{R::Failed, K::RecordDamaged},
                          {R::Failed, K::RecordDamaged},
                          {R::Failed, K::RecordDamaged}});
  ExpectPresent({"1=a", "2=b", "3=c"});
  EXPECT_TRUE(SummarizeRecordedRun(record).Damaged);
}

// A folder and files inside it renamed in one run are all put back by one undo, whichever sorts
// first; a folder that something else has replaced since is left alone.
TEST_F(UndoTest, AFolderAndItsContentsGoBackInOneUndo) {
  struct Case {
    const char* what;
    std::string file;  // inside "Folder A"
    std::function<void(UndoTest&)> after;
    std::vector<TExpected> outcomes;  // the folder's row, then the file's
    std::vector<std::string> present;
  };
  const Case cases[] = {
      {"the file sorts first",
       "a.jpg",
       [](UndoTest&) {},
       {{R::Renamed}, {R::Renamed}},
       {"Folder A/a.jpg=Folder A/a.jpg"}},
      {"the folder sorts first",
       "z.jpg",
       [](UndoTest&) {},
       {{R::Renamed}, {R::Renamed}},
       {"Folder A/z.jpg=Folder A/z.jpg"}},
      {"the folder replaced by another since",
       "z.jpg",
       [](UndoTest& t) {
         t.Rename("1 Folder A", "moved away");
         t.dir_.Write("Folder A/z.jpg", "impostor");
       },
       {{R::Failed, K::NotFoundSinceRun}, {R::Failed, K::FolderChangedSinceRun}},
       {"Folder A/z.jpg=impostor", "moved away/2 z.jpg=Folder A/z.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
#ifdef _WIN32
    // There a run renames in a folder only while its path leads to it (Wine finds names under a
    // folder handle by the folder's path), so a folder renamed first fails its contents' rows.
    if (c.file == "z.jpg") continue;
#endif
    Clear();
    dir_.Write("Folder A/" + c.file, "Folder A/" + c.file);
    TFileList list;
    list.AddToBatch(PathOf("Folder A"));
    list.AddToBatch(PathOf("Folder A/" + c.file));
    list.EndBatch();
    TNewNames names;
    for (std::size_t i = 0; i < list.Count(); ++i) {
      names.Text() += (list.OldName(i) == "Folder A" ? "1 " : "2 ") + std::string(list.OldName(i));
      names.EndName();
    }
    TRunOptions options;
    options.Record = true;
    options.RecordFolder = state_.Path().string();
    RunRenames(list, std::move(names), options);
    ASSERT_TRUE(Exists("1 Folder A/2 " + c.file));
    c.after(*this);
    const TUndoReport report = Undo();
    // The record's rows are in list order: put the folder's first.
    std::vector<TUndoOutcome> outcomes(report.Outcomes.begin(), report.Outcomes.end());
    if (outcomes[0].OldName != "Folder A") std::swap(outcomes[0], outcomes[1]);
    ExpectOutcomes(outcomes, c.outcomes);
    ExpectPresent(c.present);
  }
}

// A record of the first version (a folder on every row, outcomes line by line) still undoes.
TEST_F(UndoTest, ARecordOfTheFirstVersionStillUndoes) {
  dir_.Write("1.txt", "a");
  dir_.Write("2.txt", "b");
  const platform::TFileIdentity folder = FolderIdentity();
  std::string text =
      "{\"journal\":\"sequora-run\",\"version\":1,\"id\":\"20261201-100000-000000-ab12\","
      "\"started\":\"2026-12-01T10:00:00Z\",\"order\":\"list\",\"rows\":2}\n";
  const std::pair<const char*, const char*> rows[] = {{"a.txt", "1.txt"}, {"b.txt", "2.txt"}};
  for (std::size_t i = 0; i < 2; ++i) {
    const platform::TFileIdentity file = IdentityOf(rows[i].second);
    std::string folderText;
    AppendJsonString(folderText, dir_.FolderText());
    text += "{\"row\":" + std::to_string(i) + ",\"folder\":" + folderText + ",\"old\":\"" +
            rows[i].first + "\",\"new\":\"" + rows[i].second +
            "\",\"folder_device\":" + std::to_string(folder.Device) +
            ",\"folder_id\":" + std::to_string(folder.Index) +
            ",\"device\":" + std::to_string(file.Device) +
            ",\"file_id\":" + std::to_string(file.Index) + ",\"size\":1}\n";
  }
  text +=
      "{\"outcome\":0,\"result\":\"renamed\"}\n{\"outcome\":1,\"result\":\"renamed\"}\n"
      "{\"end\":\"2026-12-01T10:00:01Z\",\"renamed\":2,\"unchanged\":0,\"failed\":0}\n";
  state_.Write("20261201-100000-000000-ab12.jsonl", text);
  const TRunSummary summary = SummarizeRecordedRun(RecordFiles(state_.Path().string())[0].Path);
  EXPECT_EQ(summary.Id, "20261201-100000-000000-ab12");
  EXPECT_EQ(summary.Counts.Renamed, 2u);
  const TUndoReport report = Undo(kAll, "20261201-100000-000000-ab12");
  ExpectOutcomes(report, {{R::Renamed}, {R::Renamed}});
  ExpectPresent({"a.txt=a", "b.txt=b"});
  EXPECT_EQ(SummarizeRecordedRun(RecordFiles(state_.Path().string())[0].Path).Undone,
            TUndoState::Done);
}

// With nothing recorded, or every run undone, there is nothing to take back; an undo takes back
// the newest run that is not undone, then the one before.
TEST_F(UndoTest, EachUndoTakesBackTheRunBefore) {
  EXPECT_THROW(Undo(), TNothingToUndo);
  Run({{"a", "1"}});
  Run({{"1", "2"}});
  EXPECT_EQ(Content("2"), "a");
  Undo();
  EXPECT_EQ(Content("1"), "a");
  Undo();
  EXPECT_EQ(Content("a"), "a");
  EXPECT_THROW(Undo(), TNothingToUndo);
}

// The user's state folder for one test (XDG_STATE_HOME; LOCALAPPDATA on Windows), put back after.
class TStateHome {
 public:
  explicit TStateHome(const fs::path& folder) : saved_(Get()) { Set(folder.native()); }
  ~TStateHome() { Set(saved_); }
  TStateHome(const TStateHome&) = delete;
  TStateHome& operator=(const TStateHome&) = delete;

 private:
#ifdef _WIN32
  static std::optional<std::wstring> Get() {
    wchar_t value[32768];
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", value, 32768);
    if (length == 0 || length >= 32768) return std::nullopt;
    return std::wstring(value, length);
  }
  static void Set(const std::optional<std::wstring>& value) {
    SetEnvironmentVariableW(L"LOCALAPPDATA", value ? value->c_str() : nullptr);
  }
#else
  static std::optional<std::string> Get() {
    const char* value = std::getenv("XDG_STATE_HOME");
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void Set(const std::optional<std::string>& value) {
    if (value) {
      ::setenv("XDG_STATE_HOME", value->c_str(), 1);
    } else {
      ::unsetenv("XDG_STATE_HOME");
    }
  }
#endif
  std::optional<fs::path::string_type> saved_;
};

// Looking for a run to undo, by the latest or by its name, before any run was recorded makes no
// runs folder (a window that only starts and closes leaves nothing behind); a run makes it. A
// runs folder only half there is none yet; a file in its place is refused.
TEST_F(UndoTest, LookingForARunMakesNoRunsFolder) {
  const TempDir home;
  const TStateHome state(home.Path());
#ifdef _WIN32
  const fs::path own = home.Path() / "Sequora";
#else
  const fs::path own = home.Path() / "sequora";
#endif
  EXPECT_EQ(platform::ExistingRunsFolder(), std::nullopt);
  EXPECT_THROW(FindRunToUndo({}), TNothingToUndo);
  TUndoOptions named;
  named.Run = "20261201-100000-000000-ab12";
  EXPECT_THROW(FindRunToUndo(named), TNothingToUndo);
  EXPECT_FALSE(test::Exists(own));

  const std::string runs = platform::RunsFolder();
  EXPECT_EQ(FsPath(runs), own / "runs");
  EXPECT_EQ(platform::ExistingRunsFolder(), runs);
  EXPECT_THROW(FindRunToUndo({}), TNothingToUndo);

  fs::remove(own / "runs");
  EXPECT_EQ(platform::ExistingRunsFolder(), std::nullopt);
  WriteBytes(own / "runs", "a file where the folder should be");
  EXPECT_THROW(platform::ExistingRunsFolder(), platform::TStateFileError);
}

// Nothing left to undo is said truly: when the last undo of a run left files alone, the words
// name that run, which an undo that names it tries again.
TEST_F(UndoTest, NothingLeftToUndoNamesARunWhoseUndoLeftFilesAlone) {
  Run({{"a", "1"}, {"b", "2"}});
  Rename("2", "elsewhere");
  EXPECT_EQ(Undo().Counts.Failed, 1u);
  try {
    Undo();
    ADD_FAILURE() << "an undo found something to take back";
  } catch (const TNothingToUndo& nothing) {
    EXPECT_EQ(nothing.LeftAlone, "1");
    EXPECT_EQ(std::string(nothing.what()),
              "every recorded run has been undone or tried, but the last undo of run 1 left "
              "files alone");
  }
  Rename("elsewhere", "2");
  EXPECT_EQ(Undo(kAll, "1").Counts.Renamed, 1u);
  ExpectPresent({"a=a", "b=b"});
}

// A run of `rows` files (f000 ... -> n000 ...), recorded, each file holding its old name.
std::map<std::string, std::string> ManyRenames(std::size_t rows) {
  std::map<std::string, std::string> renames;
  for (std::size_t i = 0; i < rows; ++i) {
    char from[32], to[32];
    std::snprintf(from, sizeof from, "f%03zu", i);
    std::snprintf(to, sizeof to, "n%03zu", i);
    renames.emplace(from, to);
  }
  return renames;
}

// A record that ends inside its rows is either a run killed while its head was written (nothing
// was renamed on its word) or a record cut since: the files tell which. Cut since, the rows it
// lost are reported as rows that cannot be read, and the undo is not whole - never a part of the
// run taken back in silence.
TEST_F(UndoTest, ARecordCutInsideItsRowsIsUndoneInPartOnlyAloud) {
  // The head, the folder, 256 rows and their check, then 20 rows of the next block.
  constexpr std::size_t kRows = 300, kLinesKept = 2 + 256 + 1 + 20;
  for (const bool renamed : {true, false}) {
    SCOPED_TRACE(renamed ? "cut after the run" : "cut while its head was written");
    Clear();
    const std::string record = Run(ManyRenames(kRows), TRunOrder::List, renamed ? kAll : 0);
    std::string text = ReadAll(FsPath(record));
    std::size_t at = 0;
    for (std::size_t line = 0; line < kLinesKept; ++line) at = text.find('\n', at) + 1;
    test::WriteBytes(FsPath(record), text.substr(0, at));

    const TUndoReport report = Undo();
    EXPECT_EQ(report.Counts.Renamed, renamed ? 256u : 0u);
    EXPECT_EQ(report.Counts.Unchanged, renamed ? 0u : 256u);
    EXPECT_EQ(report.Counts.Failed, renamed ? kRows - 256 : 0u);
    EXPECT_EQ(report.Damaged, renamed ? kRows - 256 : 0u);
    const TRunSummary summary = SummarizeRecordedRun(record);
    EXPECT_EQ(summary.Undone, renamed ? TUndoState::Partly : TUndoState::Done);
    EXPECT_EQ(summary.Damaged, renamed);
    EXPECT_EQ(Exists("f000") && Exists("f255"), true);
    EXPECT_EQ(Exists("n299"), renamed);  // the rows the record lost are left as they are
  }
}

// The counts of a run that died are made true from its files: every row after the last one its
// record settles is looked at, for a run whose record could not be written any more (a full
// disk) went on renaming without a line.
TEST_F(UndoTest, TheCountsOfARunThatDiedComeFromItsFiles) {
  const struct {
    const char* what;
    std::size_t stopAfter;  // steps taken before the run stops
    bool outcomesLost;      // every line after the head lost
    std::size_t renamed;
  } cases[] = {
      {"killed part-way", 300, false, 300},
      {"killed part-way, its lines lost", 300, true, 300},
      {"renamed all, its lines lost", kAll, true, 600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    const std::string record = Run(ManyRenames(600), TRunOrder::List, c.stopAfter);
    if (c.outcomesLost) {
      const std::string text = ReadAll(FsPath(record));
      const std::size_t lastCheck = text.rfind("{\"check\"");
      test::WriteBytes(FsPath(record), text.substr(0, text.find('\n', lastCheck) + 1));
    }
    TRunSummary summary = SummarizeRecordedRun(record);
    EXPECT_FALSE(summary.Ended);
    CountDiedRun(summary);
    EXPECT_EQ(summary.Counts.Renamed, c.renamed);
    // Taking the run back does not change what the listing says it did.
    EXPECT_EQ(Undo().Counts.Renamed, c.renamed);
    TRunSummary undone = SummarizeRecordedRun(record);
    CountDiedRun(undone);
    EXPECT_EQ(undone.Counts.Renamed, c.renamed);
  }
}

}  // namespace
}  // namespace sequora::test
