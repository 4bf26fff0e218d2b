// PlanView: what the reports show of a plan's rows beyond the list's own facts: the new names,
// the Problem column and the Time column's texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/list/FileList.h"
#include "core/list/ListNames.h"
#include "core/names/NewNames.h"
#include "core/run/RenameRun.h"
#include "core/list/RowError.h"

namespace sequora {

// The Problem column. Before a run (`forRun`) it shows what the names decide (a name no file
// can have, a clash with a file outside the set or with another row), since the run itself
// tries every file a moment later and reports the real reason; a plan alone adds what the
// access check said when the row was read. No file is opened again for it.
class TPlanProblems {
 public:
  TPlanProblems(const TFileList& list, const TNewNames& names, TRunOrder order, bool forRun);
  // The row's problem, given its new name; empty for none.
  std::string Text(std::size_t index, std::string_view newName) const;
  // How many rows have a problem.
  std::size_t Count(const TNewNames& names) const;

 private:
  const TFileList& list_;
  std::vector<TRowErrorKind> clashes_;
  bool forRun_;
};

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

// The Time column's texts; files listed together mostly share their second.
class TTimeTexts {
 public:
  std::string_view Table(const TFileList& list, std::size_t index) {
    Make(list, index);
    return text_;
  }
  std::string_view Iso(const TFileList& list, std::size_t index) {
    Make(list, index);
    return iso_;
  }

 private:
  void Make(const TFileList& list, std::size_t index);

  bool made_ = false;
  std::int64_t stamp_ = 0;
  std::string text_;
  std::string iso_;
};

}  // namespace sequora
