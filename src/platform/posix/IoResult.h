// IoResult: an errno as the I/O result code of the same meaning; the one place the POSIX
// backend turns errno values into codes.
#pragma once

#include <cstdint>

#include "platform/FileOps.h"

namespace sequora::platform {

// 0 for 0; the code of the errno's meaning (ENOENT "File not found", EACCES "File access
// denied", ...); kIoGeneralFailure for an errno with no code of its own, so that no errno is
// ever read as a code that means something else.
std::int32_t IoResultOfErrno(int error);

// A failed call's errno as the platform's error: its code, its I/O result, the system's words
// and, where those tell the user little, what it means for a rename inside one folder (EXDEV
// there comes only from an overlay's lower layer).
TSysError SysErrorOfErrno(int error);

}  // namespace sequora::platform
