// StoredSettings: the values the program keeps under its registry key (names, types, encodings
// and first-run values), read so that a bad value never stops a start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wincomponents/kcBase.h"
#include "core/names/NamingOptions.h"

namespace sequora {

// Under HKEY_CURRENT_USER; the leading '\' takes it from the root.
inline constexpr char kSettingsKey[] = "\\Software\\Tarvick Software\\Sequora";

// The main window's outer bounds in the screen's physical pixels, as "MainFormXY" holds them:
// four signed 32-bit little-endian integers, 16 bytes.
struct TFormBounds {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// A stored column width beyond this (or below 0) is none a user left.
inline constexpr int kMaxColumnWidth = 10000;

// The column widths are pixels of the screen they were stored on. Beside them, a value of our
// own says that screen's dpi, so that a start at another dpi shows the columns as wide as they
// were to the eye; widths stored without it were stored at 96 dpi. A dpi outside these bounds is
// none a screen had.
inline constexpr char kColumnDpiName[] = "FileListColumnDpi";
inline constexpr int kUnscaledDpi = 96;
inline constexpr int kMinDpi = 48, kMaxDpi = 960;

struct TStoredSettings {
  std::optional<TFormBounds> Bounds;             // none: the design place and size
  std::vector<std::optional<int>> ColumnWidths;  // one per list column; none: the design width
  int ColumnDpi = kUnscaledDpi;                  // the dpi the widths were stored at
  TNamingOptions Naming;                         // the first-run value for each one not stored
};

// "FileListColumn" followed by the column's index.
std::string ColumnValueName(int column);

// A stored width as wide to the eye at `dpi` as it was at the dpi it was stored at.
int ColumnWidthAt(int storedWidth, int storedDpi, int dpi);

// Reads the registry's open key (with none open, nothing is stored). A value that is missing,
// of another type or size, or unreadable counts as missing; nothing raises for one.
TStoredSettings ReadStoredSettings(TkcCustomRegistry& reg, int columnCount);

// Writes all the values to the open key in their fixed order: "MainFormXY", the column widths,
// the dpi they are pixels of ("FileListColumnDpi"), "StartAt", "Count", "ZeroPad", "BaseName",
// "OfText", "SeperatorText", "LowerCase", "Spaces". Raises the registry's error at the first
// value the system refuses (no key open included).
void WriteStoredSettings(TkcCustomRegistry& reg, const TFormBounds& bounds,
                         const std::vector<int>& columnWidths, int columnDpi,
                         const TNamingOptions& naming);

// The naming values a start of the window would show, read without creating or changing
// anything: the first-run values where none are stored.
TNamingOptions ReadStoredNaming();

}  // namespace sequora
