// The runs folder's lock: a run or an undo holds it from before it reads or writes a record to
// its end; another one waits for it (told what it waits for) or refuses, reading and renaming
// nothing; the lock is free again at its end.
#include <gtest/gtest.h>

#include <optional>

#include "core/list/FileList.h"
#include "core/records/RecordReader.h"
#include "core/records/RunRecords.h"
#include "core/records/RunsLock.h"
#include "core/run/RenameRun.h"
#include "core/undo/Undo.h"
#include "platform/FolderLock.h"
#include "support/Files.h"
#include "support/ListSupport.h"
#include "support/TempDir.h"

namespace sequora::test {
namespace {

class RunsLockTest : public ::testing::Test {
 protected:
  std::string Folder() const { return state_.Path().string(); }
  // A run of a.txt -> 1.txt, recorded in the test's runs folder, told to wait as `wait` says;
  // `during` is called once while it renames.
  TRunOutcomes Rename(const TLockWait& wait, const std::function<void()>& during = {}) {
    TFileList list;
    AddFile(list, files_ / "a.txt");
    TNewNames names;
    names.Text() = "1.txt";
    names.EndName();
    TRunOptions options;
    options.Record = true;
    options.RecordFolder = Folder();
    options.Wait = wait;
    bool called = false;
    options.Progress = [&](std::size_t, std::size_t) {
      if (during && !called) during();
      called = true;
    };
    return RunRenames(list, std::move(names), options);
  }
  TUndoReport Undo(const TLockWait& wait, const std::function<void()>& during = {}) {
    TUndoOptions options;
    options.RecordFolder = Folder();
    options.Wait = wait;
    bool called = false;
    options.Progress = [&](std::size_t, std::size_t) {
      if (during && !called) during();
      called = true;
    };
    return UndoRun(options);
  }
  // What another process would find while this one works: the lock held, and what its holder
  // says it does.
  std::string HolderSeenFromOutside() const {
    platform::TFolderLock other(Folder());
    EXPECT_FALSE(other.TryTake());
    return other.HolderText();
  }
  bool Free() const {
    platform::TFolderLock other(Folder());
    return other.TryTake() && other.HolderText().empty();
  }
  std::string Pid() const { return std::to_string(platform::ProcessId()); }

  TempDir files_;
  TempDir state_;
};

// While it works, a run and an undo each hold the lock and say what they do; at their end the
// lock is free and says nothing.
TEST_F(RunsLockTest, ARunAndAnUndoHoldTheLockAndSayWhatTheyDo) {
  files_.Write("a.txt", "A");
  const std::string folder = files_.FolderText();
  std::string seen;
  Rename({}, [&] { seen = HolderSeenFromOutside(); });
  EXPECT_EQ(seen, "run 1 in " + folder + ", process " + Pid());
  EXPECT_TRUE(Free());
  Undo({}, [&] { seen = HolderSeenFromOutside(); });
  EXPECT_EQ(seen, "the undo of run 1 in " + folder + ", process " + Pid());
  EXPECT_TRUE(Free());
  EXPECT_EQ(ReadAll(files_.Path() / "a.txt"), "A");
}

// Another holds the lock: refused, a run and an undo read, record and rename nothing and say
// who holds it; waiting, they are told once what they wait for, and go on once it is free.
TEST_F(RunsLockTest, WhileAnotherHoldsTheLockOneRefusesOrWaits) {
  for (const bool isUndo : {false, true}) {
    for (const bool wait : {false, true}) {
      SCOPED_TRACE(std::string(isUndo ? "an undo" : "a run") + (wait ? ", waiting" : ", refused"));
      for (const auto& entry : EntriesOf(files_.Path())) fs::remove(files_.Path() / entry.Name);
      for (const auto& entry : EntriesOf(state_.Path())) fs::remove(state_.Path() / entry.Name);
      files_.Write("a.txt", "A");
      if (isUndo) Rename({});
      const std::vector<TRecordFile> before = RecordFiles(Folder());

      std::optional<TRunsLock> other(std::in_place, Folder(), TLockWait{});
      other->Describe("run 7", "/photos", 3);
      const std::string holder = "run 7 in /photos and 2 more folders, process " + Pid();
      TLockWait lockWait;
      lockWait.Wait = wait;
      std::vector<std::string> told;
      lockWait.Waiting = [&](const std::string& text) {
        told.push_back(text);
        other.reset();  // the other one ends
      };
      if (!wait) {
        try {
          if (isUndo) {
            Undo(lockWait);
          } else {
            Rename(lockWait);
          }
          ADD_FAILURE() << "not refused";
        } catch (const TRunsBusy& busy) {
          EXPECT_EQ(busy.Holder(), holder);
          EXPECT_EQ(std::string(busy.what()),
                    "another run or undo is under way (" + holder + "); nothing was renamed");
        }
        EXPECT_TRUE(told.empty());
        EXPECT_EQ(ReadAll(files_.Path() / (isUndo ? "1.txt" : "a.txt")), "A");
        const std::vector<TRecordFile> after = RecordFiles(Folder());
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t k = 0; k < after.size(); ++k) EXPECT_EQ(after[k].Bytes, before[k].Bytes);
        continue;
      }
      if (isUndo) {
        EXPECT_EQ(Undo(lockWait).Counts.Renamed, 1u);
      } else {
        EXPECT_EQ(Rename(lockWait).CountOf(TRenameResult::Renamed), 1u);
      }
      EXPECT_EQ(told, std::vector<std::string>{holder});
      EXPECT_EQ(ReadAll(files_.Path() / (isUndo ? "a.txt" : "1.txt")), "A");
      EXPECT_TRUE(Free());
    }
  }
}

// An undo of a record read before it took the lock reads it again when another undo appended to
// it meanwhile: it does not take the run back a second time on an old word.
TEST_F(RunsLockTest, AnUndoOfARecordReadBeforeAnotherUndoReadsItAgain) {
  files_.Write("a.txt", "A");
  const TRunOutcomes run = Rename({});
  const auto read = std::make_shared<const TRecordedRun>(ReadRecordedRun(run.RecordPath()));
  Undo({});
  EXPECT_THROW(UndoRecordedRun(read, {}), TUndoneAlready);
  EXPECT_EQ(ReadRecordedRun(run.RecordPath()).Undos, 1u);
  EXPECT_EQ(ReadAll(files_.Path() / "a.txt"), "A");
}

}  // namespace
}  // namespace sequora::test
