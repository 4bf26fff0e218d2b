// LinkRename: renaming a file by a new hard link and removing the old one, for file systems
// whose rename cannot be told not to replace.
#pragma once

#include <string>

#include "platform/FileOps.h"

namespace sequora::platform {

// link(from, to) then unlink(from). link never replaces, so an existing target makes it fail
// with EEXIST. If the old name cannot be removed, the new link is removed again, leaving the
// file as it was, and the unlink's error is reported. Files only: directories cannot be linked.
TSysError LinkRename(const std::string& from, const std::string& to);

}  // namespace sequora::platform
