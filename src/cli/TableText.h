// TableText: a name as a cell of either table (tab-separated, or lined up on a terminal): every
// byte of it kept, and nothing in it that could break the table or steer the terminal.
#pragma once

#include <string>
#include <string_view>

namespace sequora {

// Appends `text` escaped, one way for both tables, so that the cell reads back as exactly the
// name's bytes: a backslash becomes "\\", a tab "\t", a line feed "\n", a carriage return "\r",
// any other C0 control character or DEL "\xHH", and a byte that is not part of valid UTF-8
// "\xHH" too (two upper-case hex digits); C1 controls (U+0080 to U+009F, read by terminals as
// commands) and bidirectional overrides and isolates (U+202A to U+202E, U+2066 to U+2069, which
// reorder what follows them) become "\uHHHH". Everything else is copied.
void AppendTableCell(std::string& out, std::string_view text);

}  // namespace sequora
