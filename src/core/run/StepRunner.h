// StepRunner: carries out the steps of a renaming run or of an undo, one after another, each
// inside its row's pinned folder and never replacing anything. The run and the undo differ
// only in what they tell it about their rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/list/RowError.h"
#include "core/list/RowOutcome.h"
#include "components/kcConst.h"
#include "components/kcTypes.h"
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
  TStepRunner(TRows& rows, std::size_t stopAfter) : rows_(rows), stopAfter_(stopAfter) {}

  // `steps`: a vector of steps, or anything with size() and [k] that gives step k. Returns how
  // many were taken: all of them, or fewer when a stop was asked for. A stop is heeded only
  // between steps and only while no file waits under a temporary name, so that every file is
  // under its old or its new name when the work ends; the steps not taken are the caller's to
  // report.
  template <typename TSteps>
  std::size_t Run(const TSteps& steps) {
    for (std::size_t k = 0; k < steps.size(); ++k) {
      if (k % kReportEvery == 0) rows_.Progress(k, steps.size());
      if (k == stopAfter_) throw TStoppedAtStep();
      if (parked_ == 0 && rows_.StopAsked()) {
        rows_.Progress(k, steps.size());
        return k;
      }
      rows_.Prefetch(k);
      const TRenameStep& step = steps[k];
      Take(step);
    }
    rows_.Progress(steps.size(), steps.size());
    return steps.size();
  }

 private:
  using TKind = TRenameStep::TKind;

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
  std::size_t parked_ = 0;  // files under a temporary name, waiting for their last step
};

}  // namespace sequora
