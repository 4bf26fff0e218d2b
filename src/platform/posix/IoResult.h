// IoResult: an errno as the I/O result code of the same meaning; the one place the POSIX
// backend turns errno values into codes.
#pragma once

#include <cstdint>

namespace sequora::platform {

// 0 for 0; the code of the errno's meaning (ENOENT "File not found", EACCES "File access
// denied", ...); kIoGeneralFailure for an errno with no code of its own, so that no errno is
// ever read as a code that means something else.
std::int32_t IoResultOfErrno(int error);

}  // namespace sequora::platform
