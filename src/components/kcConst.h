// kcConst: the I/O result codes by name, and the table of their message texts.
#pragma once

#include <array>
#include <cstdint>

#include "components/kcTypes.h"

namespace sequora {

// I/O result codes. They are numbered as Windows numbers its system errors (a GetLastError
// value is one as it stands); the POSIX backend maps each errno onto them. Only the codes the
// table below holds have a text of their own; IOErrorText shows any other as "I/O error %d".
enum TIOResult : std::int32_t {
  kIoOk = 0,
  kIoFileNotFound = 2,
  kIoInvalidFilename = 3,  // the system's "path not found"
  kIoTooManyOpenFiles = 4,
  kIoAccessDenied = 5,
  kIoGeneralFailure = 31,    // a device or system failure with no code of its own here
  kIoSharingViolation = 32,  // another program holds the file without sharing it
  kIoReadBeyondEnd = 100,
  kIoDiskFull = 101,
  kIoFileNotOpen = 103,  // the access check: the file cannot be opened for reading
  kIoInvalidNumericInput = 106,
  kIoAlreadyExists = 183,  // something of the target name is there
};

// Searched from index 0 to 6 by IOErrorText.
extern const std::array<TErrorRec, 7> IOErrorTable;

}  // namespace sequora
