// TableText: a name as a cell of the plain-text table, safe to show on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace sequora {

// Appends `text` so that it can neither break the table nor steer the terminal that shows it:
// C0 control characters and DEL become '?' (a tab or line end would break the row); C1 controls
// (U+0080 to U+009F, read by terminals as commands) and bidirectional overrides and isolates
// (U+202A to U+202E, U+2066 to U+2069, which reorder what follows them) become "<U+XXXX>"; a
// byte that is not part of valid UTF-8 becomes "<0xXX>". Everything else is copied.
void AppendTableCell(std::string& out, std::string_view text);

}  // namespace sequora
