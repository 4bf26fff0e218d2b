// PlanView: what the reports show of a plan's rows beyond the list's own facts: the new names,
// the Problem column and the Time column's texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Compose.h"
#include "core/FileList.h"
#include "core/NewNames.h"

namespace sequora {

// The Problem column: before a run (`forRun`) only what the names decide is shown, since the run
// itself tries every file a moment later and reports the real reason; a plan alone adds what
// the access check said when the row was read. No file is opened again for it.
std::string ProblemText(const TFileList& list, std::size_t index, std::string_view newName,
                        bool forRun);

// The new names of a plan: composed once when a run follows (the run renames to exactly these),
// else composed row by row as they are written.
class TPlanNames {
 public:
  TPlanNames(const TFileList& list, bool keep);
  std::string_view operator[](std::size_t index) {
    if (keep_) return kept_[index];
    scratch_.clear();
    composer_.AppendTo(scratch_, static_cast<std::int32_t>(index), list_->OldName(index));
    return scratch_;
  }
  TNewNames Take() { return std::move(kept_); }

 private:
  TComposer composer_;
  const TFileList* list_ = nullptr;
  bool keep_ = false;
  TNewNames kept_;
  std::string scratch_;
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
