// OpenForReading: the non-blocking, side-effect-free read probe shared by file facts and the
// open check.
#pragma once

#include <sys/stat.h>

#include "base/PosixHandles.h"

namespace sequora::platform {

// Opens a regular file read-only, relative to `dirfd` (or AT_FDCWD), without blocking, without
// becoming its controlling terminal and without touching its access time where the caller may
// ask for that. Sets errno on failure.
TUniqueFd OpenRegularForReading(int dirfd, const char* name);

// True for the kinds of file that are opened to test readability; FIFOs, devices and sockets
// are never opened (opening one can block or act on hardware), their access bits decide instead.
inline bool IsOpenedForProbe(const struct stat& st) { return S_ISREG(st.st_mode); }

// Whether the current user may read `name` relative to `dirfd`, by the system's access check,
// without opening it. An empty name asks about the folder `dirfd` itself.
bool MayRead(int dirfd, const char* name);

}  // namespace sequora::platform
