// StoredSettings: the program's values under its registry key, and their encodings.
#include "settings/StoredSettings.h"

#include <array>
#include <cstddef>

namespace sequora {

namespace {

// Turns the program's settings into registry values and back. Reading goes through IsStored, which
// checks a value's type and size, and then through ReadOrNothing, which turns a registry error
// into an empty result, so one bad value costs only itself. Bounds travel as a 16-byte record
// packed by PutInt32 and unpacked by Int32At. The names and encodings in ReadStoredSettings and
// WriteStoredSettings form one format: change them together, or values already stored are no
// longer found.
constexpr char kBoundsName[] = "MainFormXY";
constexpr std::size_t kBoundsSize = 16;

// A value that is missing, or not of the kind its reader takes, or that the read refuses, is
// the same to a start: not there.
template <typename F>
auto ReadOrNothing(F read) -> std::optional<decltype(read())> {
  // Only ERegistryException counts as "not there"; an exception of another type still reaches the
  // caller.
  try {
    return read();
  } catch (const ERegistryException&) {
    return std::nullopt;
  }
}

// A negative size accepts a value of any length, as text needs; otherwise the stored size must
// match exactly.
bool IsStored(TkcCustomRegistry& reg, const std::string& name, TRegDataType type, int size) {
  TRegDataInfo info;
  return reg.GetDataInfo(name, info) && info.RegData == type && (size < 0 || info.DataSize == size);
}

std::optional<std::int32_t> ReadInt(TkcCustomRegistry& reg, const std::string& name) {
  if (!IsStored(reg, name, TRegDataType::Integer, 4)) return std::nullopt;
  return ReadOrNothing([&] { return reg.ReadInteger(name); });
}

std::string ReadText(TkcCustomRegistry& reg, const std::string& name, const std::string& missing) {
  if (!IsStored(reg, name, TRegDataType::String, -1) &&
      !IsStored(reg, name, TRegDataType::ExpandString, -1))
    return missing;
  return ReadOrNothing([&] { return reg.ReadString(name); }).value_or(missing);
}

// Puts the lowest byte first, whatever the machine's byte order: bytes 2C 01 00 00 give 0x12C,
// 300. The bits are gathered unsigned, and the last cast brings back the sign, so four FF bytes
// give -1.
std::int32_t Int32At(const std::array<std::byte, kBoundsSize>& record, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value |= static_cast<std::uint32_t>(record[offset + i]) << (8 * i);
  }
  return static_cast<std::int32_t>(value);
}

void PutInt32(std::array<std::byte, kBoundsSize>& record, std::size_t offset, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) record[offset + i] = static_cast<std::byte>(bits >> (8 * i));
}

std::optional<TFormBounds> ReadBounds(TkcCustomRegistry& reg) {
  if (!IsStored(reg, kBoundsName, TRegDataType::Binary, kBoundsSize)) return std::nullopt;
  std::array<std::byte, kBoundsSize> record{};
  const auto got = ReadOrNothing([&] { return reg.ReadBinaryData(kBoundsName, record); });
  // One test covers two failures: an empty result from a refused read and a byte count other than
  // 16 both differ from kBoundsSize.
  if (got != static_cast<int>(kBoundsSize)) return std::nullopt;
  return TFormBounds{Int32At(record, 0), Int32At(record, 4), Int32At(record, 8),
                     Int32At(record, 12)};
}

// "Convert" and "Yes" exactly as written; any other text is unchecked.
TSpacesState SpacesFromText(const std::string& text) {
  if (text == "Convert") return TSpacesState::Grayed;
  if (text == "Yes") return TSpacesState::Checked;
  return TSpacesState::Unchecked;
}

const char* SpacesText(TSpacesState state) {
  switch (state) {
    case TSpacesState::Unchecked: return "No";
    case TSpacesState::Checked: return "Yes";
    // Grayed leaves the switch for the return below, which also gives every path an answer.
    case TSpacesState::Grayed: break;
  }
  return "Convert";
}

}  // namespace

std::string ColumnValueName(int column) { return "FileListColumn" + std::to_string(column); }

// With a dpi of 0 or less on either side there is nothing to scale by, so the width comes back
// unchanged. Example: 75 pixels stored at 96 dpi and shown at 120 give (75 * 120 * 2 + 96) / 192 =
// 94, where the exact value is 93.75.
int ColumnWidthAt(int storedWidth, int storedDpi, int dpi) {
  if (storedDpi <= 0 || dpi <= 0 || storedDpi == dpi) return storedWidth;
  // Rounded to the nearest pixel; the bounds on both keep the product far inside 64 bits.
  const long long scaled = (static_cast<long long>(storedWidth) * dpi * 2 + storedDpi) /
                           (static_cast<long long>(storedDpi) * 2);
  return static_cast<int>(scaled);
}

TStoredSettings ReadStoredSettings(TkcCustomRegistry& reg, int columnCount) {
  TStoredSettings stored;
  stored.Bounds = ReadBounds(reg);
  for (int n = 0; n < columnCount; ++n) {
    std::optional<std::int32_t> width = ReadInt(reg, ColumnValueName(n));
    // A refused width still takes its place in the list as an empty entry, so that index n stays
    // column n.
    if (width && (*width < 0 || *width > kMaxColumnWidth)) width.reset();
    stored.ColumnWidths.push_back(width);
  }
  if (columnCount > 0) {
    const std::optional<std::int32_t> dpi = ReadInt(reg, kColumnDpiName);
    if (dpi && *dpi >= kMinDpi && *dpi <= kMaxDpi) stored.ColumnDpi = *dpi;
  }
  const TNamingOptions firstRun;
  TNamingOptions& naming = stored.Naming;
  naming.StartAt = ReadText(reg, "StartAt", firstRun.StartAt);
  naming.Count = ReadText(reg, "Count", firstRun.Count);
  naming.ZeroPad = ReadText(reg, "ZeroPad", firstRun.ZeroPad);
  naming.BaseName = ReadText(reg, "BaseName", firstRun.BaseName);
  naming.OfText = ReadText(reg, "OfText", firstRun.OfText);
  naming.Separator = ReadText(reg, "SeperatorText", firstRun.Separator);
  naming.LowerCaseExt = ReadInt(reg, "LowerCase").value_or(firstRun.LowerCaseExt ? 1 : 0) != 0;
  // The first-run state goes through its text form, so a missing value comes back from
  // SpacesFromText as that same state.
  naming.Spaces = SpacesFromText(ReadText(reg, "Spaces", SpacesText(firstRun.Spaces)));
  return stored;
}

void WriteStoredSettings(TkcCustomRegistry& reg, const TFormBounds& bounds,
                         const std::vector<int>& columnWidths, int columnDpi,
                         const TNamingOptions& naming) {
  // The offsets 0, 4, 8 and 12 are those ReadBounds takes apart; a different order would swap the
  // fields without any error.
  std::array<std::byte, kBoundsSize> record{};
  PutInt32(record, 0, bounds.Left);
  PutInt32(record, 4, bounds.Top);
  PutInt32(record, 8, bounds.Width);
  PutInt32(record, 12, bounds.Height);
  reg.WriteBinaryData(kBoundsName, record);
  for (std::size_t n = 0; n < columnWidths.size(); ++n) {
    reg.WriteInteger(ColumnValueName(static_cast<int>(n)), columnWidths[n]);
  }
  reg.WriteInteger(kColumnDpiName, columnDpi);
  reg.WriteString("StartAt", naming.StartAt);
  reg.WriteString("Count", naming.Count);
  reg.WriteString("ZeroPad", naming.ZeroPad);
  reg.WriteString("BaseName", naming.BaseName);
  reg.WriteString("OfText", naming.OfText);
  reg.WriteString("SeperatorText", naming.Separator);
  reg.WriteBool("LowerCase", naming.LowerCaseExt);
  reg.WriteString("Spaces", SpacesText(naming.Spaces));
}

TNamingOptions ReadStoredNaming() {
  TkcRegistry reg;
  reg.OpenKeyReadOnly(kSettingsKey);
  // A column count of 0 skips the widths and their dpi, which the naming values do not need.
  return ReadStoredSettings(reg, 0).Naming;
}

}  // namespace sequora
