// Status: the access check, the OK button's state, the status panels and the row highlight.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/FileList.h"

namespace sequora {

// The I/O result code of opening the row's file for reading: 0 when it can be read or is a
// folder, 2 when the path no longer exists, 103 when it cannot be opened, else the system's
// code of the size query. Never blocks, changes or holds anything.
std::int32_t CheckAccess(const TFileList& list, std::size_t index);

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
