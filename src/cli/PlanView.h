// PlanView: a plan as the reports show it: the list's rows with their new names (the plan's, or
// after a run the run's), each row's problem, its folder as an absolute path, and the counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/list/FileList.h"
#include "core/list/ListNames.h"
#include "core/list/RowError.h"
#include "core/list/RunOutcomes.h"
#include "core/names/NewNames.h"
#include "core/run/RenameRun.h"

namespace sequora {

// The new names of a plan, composed once: the plan shows them, the clashes are found among
// them, and a run renames to exactly these.
class TPlanNames {
 public:
  explicit TPlanNames(const TFileList& list) : kept_(ComposeNames(list)) {}
  std::string_view operator[](std::size_t index) const { return kept_[index]; }
  const TNewNames& All() const { return kept_; }
  TNewNames Take() { return std::move(kept_); }

 private:
  TNewNames kept_;
};

// Every row's problem, found once before anything is shown or renamed. Before a run
// (`forRun`) it is what the names decide (a name no file can have, a clash with a file outside
// the set or with another row), since the run itself tries every file a moment later and
// reports the real reason; otherwise also what the access check said when the row was read.
// No file is opened again for it. The texts are few and shared: a row keeps the number of its
// own.
class TPlanProblems {
 public:
  TPlanProblems(const TFileList& list, const TNewNames& names, TRunOrder order, bool forRun);
  // The row's problem; empty for none.
  std::string_view Text(std::size_t index) const { return texts_[of_[index]]; }
  // How many rows have one.
  std::size_t Count() const { return count_; }
  // Whether a row waits for a name another row holds: the safe order would free it.
  bool HeldBySet() const { return heldBySet_; }

 private:
  std::vector<std::uint32_t> of_;  // by row: into texts_, 0 for none
  std::vector<std::string> texts_;
  std::size_t count_ = 0;
  bool heldBySet_ = false;
};

class TPlanView {
 public:
  TPlanView(const TFileList& list, const TPlanNames& names, const TPlanProblems& problems,
            TRunOrder order);

  const TFileList& List() const { return list_; }
  std::size_t Count() const { return list_.Count(); }
  // The row's new name: the plan's, or once the run has them (AttachOutcomes) the run's.
  std::string_view NewName(std::size_t index) const {
    return outcomes_ ? outcomes_->NewName(index) : names_[index];
  }
  bool Unchanged(std::size_t index) const { return NewName(index) == list_.OldName(index); }
  std::string_view Problem(std::size_t index) const { return problems_.Text(index); }
  // The folder the row is in, as an absolute path ending in its separator.
  std::string_view Folder(std::size_t index) const { return folders_[list_.FolderIndex(index)]; }
  std::size_t ProblemCount() const { return problems_.Count(); }
  std::size_t UnchangedCount() const { return unchanged_; }
  TRunOrder Order() const { return order_; }

  // After a run: its outcomes, which hold the names from now on.
  void AttachOutcomes(const TRunOutcomes& outcomes) { outcomes_ = &outcomes; }
  const TRunOutcomes* Outcomes() const { return outcomes_; }

 private:
  const TFileList& list_;
  const TPlanNames& names_;
  const TPlanProblems& problems_;
  TRunOrder order_;
  std::vector<std::string> folders_;  // by the list's folder index
  std::size_t unchanged_ = 0;
  const TRunOutcomes* outcomes_ = nullptr;
};

// The Time column's texts; files listed together mostly share their second.
class TTimeTexts {
 public:
  // "2026-12-15T09:30:00+01:00"; empty for a row without a time.
  std::string_view Iso(const TFileList& list, std::size_t index);
  // The same for people: "2026-12-15 09:30:00", in local time.
  std::string_view Local(const TFileList& list, std::size_t index);

 private:
  void Make(const TFileList& list, std::size_t index);

  bool made_ = false;
  std::int64_t stamp_ = 0;
  std::string iso_;
  std::string local_;
};

}  // namespace sequora
