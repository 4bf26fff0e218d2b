// StepRunner: carries out the steps of a renaming run or of an undo, each inside its row's pinned
// folder and never replacing anything: one after another, or (where each call is a round trip
// to a server) several at once, each step after every earlier one that touches one of its names.
// The run and the undo differ only in what they tell it about their rows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/list/RowError.h"
#include "core/list/RowOutcome.h"
#include "components/kcConst.h"
#include "components/kcTypes.h"
#include "platform/CallPool.h"
#include "core/run/SafeOrder.h"
#include "platform/PinnedFolder.h"

namespace sequora {

// Thrown when a run or an undo is stopped after a set number of steps (TStepLimits): a test's
// stand-in for the program being killed there. Nothing more is written or renamed.
class TStoppedAtStep : public Exception {
 public:
  TStoppedAtStep() : Exception("stopped at a set step") {}
};

// How often the listener hears how far the steps have come: often enough that a slow file
// system (a network share, Wine) still hears from the run a few times a second.
inline constexpr std::size_t kReportEvery = 16;

// What the steps need of the rows they move (`TRows` below):
//   const platform::TPinnedFolder& Folder(std::uint32_t row);
//   platform::TExpectedFile File(std::uint32_t row);   the file the row's names must hold
//   bool Lost(std::uint32_t row, std::string_view name);
//       true when the row's file cannot be under `name` any more (this run filled that name)
//   std::string_view Home(std::uint32_t row);          where a parked file goes back to
//   bool Failed(std::uint32_t row);
//   void Fail(std::uint32_t row, const platform::TSysError* error, TRowError fallback);
//       the row failed: by a system error (the row turns it into its own error), or else by
//       `fallback`
//   void Arrived(std::uint32_t row);                   its last step put it at its new name
//   void Strand(std::uint32_t row, std::string_view name);
//       it could go neither on from a temporary name nor back from it
//   void Settled(std::uint32_t row);                   its last step has been taken (or passed)
//   void Progress(std::size_t step, std::size_t steps);
//   void Prefetch(std::size_t step);                   the data of a step to come is wanted
//   bool StopAsked();                                  the user asked the work to stop (a signal)
template <typename TRows>
class TStepRunner {
 public:
  // `inFlight`: how many renames may be under way at once (1: one after another).
  TStepRunner(TRows& rows, std::size_t stopAfter, std::size_t inFlight = 1)
      : rows_(rows), stopAfter_(stopAfter), inFlight_(inFlight) {}

  // `steps`: a vector of steps, or anything with size() and [k] that gives step k. Returns the
  // steps not taken, in their order: none, or some when a stop was asked for. A stop is heeded
  // only between steps and only while no file waits under a temporary name, so that every file
  // is under its old or its new name when the work ends; the steps not taken are the caller's
  // to report.
  template <typename TSteps>
  std::vector<std::size_t> Run(const TSteps& steps) {
    return inFlight_ > 1 ? RunInFlight(steps) : RunOneByOne(steps);
  }

 private:
  using TKind = TRenameStep::TKind;

  template <typename TSteps>
  std::vector<std::size_t> RunOneByOne(const TSteps& steps) {
    for (std::size_t k = 0; k < steps.size(); ++k) {
      if (k % kReportEvery == 0) rows_.Progress(k, steps.size());
      if (k == stopAfter_) throw TStoppedAtStep();
      if (parked_ == 0 && rows_.StopAsked()) {
        rows_.Progress(k, steps.size());
        std::vector<std::size_t> left(steps.size() - k);
        for (std::size_t j = 0; j < left.size(); ++j) left[j] = k + j;
        return left;
      }
      rows_.Prefetch(k);
      const TRenameStep& step = steps[k];
      Take(step);
    }
    rows_.Progress(steps.size(), steps.size());
    return {};
  }

  // One rename handed to the pool, and what became of it.
  struct TCall {
    TRenameStep Step;
    const platform::TPinnedFolder* Folder = nullptr;
    platform::TExpectedFile File;
    std::string_view Home;  // where a file that cannot leave its temporary name goes back to
    platform::TSysError Error;
    bool Stranded = false;  // neither on nor back from its temporary name
  };

  // The steps of one folder, in their order, and where the folder's next one is.
  struct TLane {
    std::vector<std::size_t> Steps;
    std::size_t Next = 0;
  };

  // Run with renames in up to inFlight_ folders under way at once, one at a time in each folder
  // and in the planned order there: a step depends only on steps of its own folder (a rename
  // never leaves its folder), and the system takes a folder's renames one at a time anyway.
  // A run that renames a folder goes one step after another (a folder renamed may hold rows of
  // other folders). Everything but the renames themselves (the rows' checks, outcomes and
  // record) happens on this thread, in the order the renames end. A stop is heeded once
  // nothing is under way.
  template <typename TSteps>
  std::vector<std::size_t> RunInFlight(const TSteps& steps) {
    std::vector<TLane> lanes;
    {
      std::unordered_map<std::uint64_t, std::size_t> laneOf;
      for (std::size_t k = 0; k < steps.size(); ++k) {
        const std::uint32_t row = steps[k].Row;
        // A row failed already takes its steps where they fall, renaming nothing.
        std::uint64_t key = 0;
        if (!rows_.Failed(row)) {
          if (rows_.File(row).IsFolder) return RunOneByOne(steps);
          const platform::TFileIdentity& folder = rows_.Folder(row).Identity();
          key = folder.Device * 0x9E3779B97F4A7C15ULL ^ folder.Index;
        }
        const auto [at, added] = laneOf.try_emplace(key, lanes.size());
        if (added) lanes.emplace_back();
        lanes[at->second].Steps.push_back(k);
      }
    }
    std::vector<TCall> calls(lanes.size());  // by lane: its rename under way
    platform::TCallPool pool(std::min(inFlight_, lanes.size()));
    // Folders whose next step is free to go (none of theirs under way), taken in turns.
    std::deque<std::size_t> ready(lanes.size());
    std::iota(ready.begin(), ready.end(), std::size_t{0});
    const auto stillToGo = [&](std::size_t lane) {
      if (lanes[lane].Next < lanes[lane].Steps.size()) ready.push_back(lane);
    };
    const auto endOne = [&] {
      const std::size_t lane = pool.NextEnded();
      Ended(calls[lane]);
      stillToGo(lane);
    };
    std::size_t taken = 0;  // steps taken or under way
    for (;;) {
      if (ready.empty()) {
        if (pool.Open() == 0) break;  // every step taken
        endOne();
        continue;
      }
      const std::size_t lane = ready.front();
      ready.pop_front();
      TLane& at = lanes[lane];
      if (taken % kReportEvery == 0) rows_.Progress(taken, steps.size());
      if (taken == stopAfter_) {
        pool.Abandon();  // as killed: what is under way ends, nothing more is written
        throw TStoppedAtStep();
      }
      if (rows_.StopAsked()) {
        while (pool.Open() > 0) endOne();
        if (parked_ == 0) {
          rows_.Progress(taken, steps.size());
          std::vector<std::size_t> left;
          for (const TLane& other : lanes) {
            left.insert(left.end(), other.Steps.begin() + static_cast<std::ptrdiff_t>(other.Next),
                        other.Steps.end());
          }
          std::sort(left.begin(), left.end());
          return left;
        }
      }
      const TRenameStep& step = steps[at.Steps[at.Next++]];
      ++taken;
      if (step.Kind == TKind::Stay || rows_.Failed(step.Row) ||
          (step.Kind != TKind::FromTemporary && rows_.Lost(step.Row, step.From))) {
        Take(step);  // nothing to rename: settled here
        stillToGo(lane);
        continue;
      }
      while (pool.Open() == inFlight_) endOne();
      calls[lane] = {step, &rows_.Folder(step.Row), rows_.File(step.Row), rows_.Home(step.Row), {},
                     false};
      if (step.Kind == TKind::FromTemporary) --parked_;
      pool.Start(lane, [&call = calls[lane]] { Rename(call); });
    }
    while (pool.Open() > 0) endOne();
    rows_.Progress(steps.size(), steps.size());
    return {};
  }

  // On a thread of the pool: the rename alone.
  static void Rename(TCall& call) {
    call.Error = call.Folder->RenameNoReplace(call.Step.From, call.Step.To, call.File);
    if (call.Error && call.Step.Kind == TKind::FromTemporary) {
      call.Stranded =
          static_cast<bool>(call.Folder->RenameNoReplace(call.Step.From, call.Home, call.File));
    }
  }

  // Back on the run's thread: what the rename's end means for its row, as Take would have it.
  void Ended(const TCall& call) {
    const std::uint32_t row = call.Step.Row;
    if (call.Error) {
      rows_.Fail(row, &call.Error, {});
      if (!call.Error.StrandedAt.empty()) rows_.Strand(row, call.Error.StrandedAt);
      if (call.Stranded) rows_.Strand(row, call.Step.From);
    } else if (call.Step.Kind == TKind::ToTemporary) {
      ++parked_;
    } else {
      rows_.Arrived(row);
    }
    if (call.Step.Kind != TKind::ToTemporary) rows_.Settled(row);
  }

  void Take(const TRenameStep& step) {
    const std::uint32_t row = step.Row;
    const bool last = step.Kind != TKind::ToTemporary;
    if (!rows_.Failed(row)) {
      switch (step.Kind) {
        case TKind::Stay:
          // Kept its name: its file must still be there at its turn (an earlier row may have
          // moved it away, or filled its name with another file).
          if (rows_.Lost(row, step.From) || !rows_.Folder(row).NameExists(step.From)) {
            rows_.Fail(row, nullptr, IoRowError(kIoFileNotFound));
          }
          break;
        case TKind::Final:
          if (Move(row, step.From, step.To, true)) rows_.Arrived(row);
          break;
        case TKind::ToTemporary:
          if (Move(row, step.From, step.To, true)) ++parked_;
          break;
        case TKind::FromTemporary:
          --parked_;  // whatever becomes of it, it leaves the temporary name's care here
          if (Move(row, step.From, step.To, false)) {
            rows_.Arrived(row);
          } else if (rows_.Folder(row).RenameNoReplace(step.From, rows_.Home(row),
                                                       rows_.File(row))) {
            rows_.Strand(row, step.From);
          }
          break;
      }
    }
    if (last) rows_.Settled(row);
  }

  // One rename of the row; false when it failed (the row says why). `mayBeLost`: the source is
  // a name the run may have filled with another file (not a temporary name of its own).
  bool Move(std::uint32_t row, std::string_view from, std::string_view to, bool mayBeLost) {
    if (mayBeLost && rows_.Lost(row, from)) {
      rows_.Fail(row, nullptr, IoRowError(kIoFileNotFound));
      return false;
    }
    if (const platform::TSysError error =
            rows_.Folder(row).RenameNoReplace(from, to, rows_.File(row))) {
      rows_.Fail(row, &error, {});
      // A change of case that went through a temporary name and could not come back from it.
      if (!error.StrandedAt.empty()) rows_.Strand(row, error.StrandedAt);
      return false;
    }
    return true;
  }

  TRows& rows_;
  std::size_t stopAfter_;
  std::size_t inFlight_;
  std::size_t parked_ = 0;  // files under a temporary name, waiting for their last step
};

}  // namespace sequora
