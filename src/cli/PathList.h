// PathList: the paths of a --files-from source, read in blocks.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sequora {

// Reads a --files-from source ("-" = standard input) in blocks and hands every path to `add`
// as it is split off: at '\n', or at NUL bytes when `nullSeparated`. A line's '\r' before its
// '\n' (or at the end of the list) is its CRLF line end, not part of the path, on every system:
// a list written on Windows reads as meant (a name that truly ends in '\r' needs --null). Empty
// entries are skipped. TUsageError when it cannot be read (what was read before is added).
void ReadPathList(const std::string& name, bool nullSeparated,
                  const std::function<void(std::string_view)>& add);

}  // namespace sequora
