// RowError: why a row could not be renamed, kept as codes; the words are made when shown.
#pragma once

#include <cstdint>
#include <string>

#include "platform/FileOps.h"

namespace sequora {

enum class TRowErrorKind : std::uint8_t {
  None,
  Io,             // an I/O result code (IOErrorText)
  System,         // the system's own error code, with the I/O result code of its meaning
  FolderChanged,  // the folder's path no longer leads to the folder the plan read
};

struct TRowError {
  TRowErrorKind Kind = TRowErrorKind::None;
  std::int32_t IoResult = 0;
  std::int32_t Code = 0;  // errno or GetLastError, for System
  explicit operator bool() const { return Kind != TRowErrorKind::None; }
  bool operator==(const TRowError&) const = default;
};

inline TRowError IoRowError(std::int32_t ioResult) { return {TRowErrorKind::Io, ioResult, 0}; }
inline TRowError SystemRowError(const platform::TSysError& error) {
  return {TRowErrorKind::System, error.IoResult, error.Code};
}

// The words for an error: the system's message, or the I/O result code's text, or for a
// changed folder "Folder moved or replaced since it was listed". Empty for no error.
std::string RowErrorText(const TRowError& error);

}  // namespace sequora
