// Status: the access check, the OK button's state, the status panels and the row highlight.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/list/FileList.h"

namespace sequora {

// The I/O result code of opening the row's file for reading: kIoOk when it can be read or is a
// folder, kIoFileNotFound when the path no longer exists, kIoFileNotOpen when it cannot be
// opened, else the code of the size query's failure. Never blocks, changes or holds anything.
std::int32_t CheckAccess(const TFileList& list, std::size_t index);

// The words for a check result: empty for kIoOk, "File access denied" for kIoFileNotOpen, else
// IOErrorText(code).
std::string AccessProblemText(std::int32_t code);

// Why the row cannot be renamed to `newName` as planned: "Invalid filename" for a name the
// platform would refuse or change, else the words of the access check made when the row was
// read (no file is opened again); empty when nothing stands in the way that can be known
// before the run.
std::string PlanProblem(const TFileList& list, std::size_t index, std::string_view newName);

struct TStatusView {
  bool OkEnabled = false;
  std::string Panel0;
  std::string Panel1;
};

// What the OK button and the two panels show for the list and its first selected row.
TStatusView ComputeStatus(const TFileList& list, std::optional<std::size_t> firstSelected);

// Whether the row is drawn red and bold: its check fails or the last run could not rename it.
bool RowHighlighted(const TFileList& list, std::size_t index);

}  // namespace sequora
