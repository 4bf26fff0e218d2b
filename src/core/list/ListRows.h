// ListRows: the list's rows as they are stored: small records whose texts are offsets into
// buffers, shared by the list (which fills them and keeps their facts), its order (which sorts
// them and keeps their collation keys) and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/list/GrowingArray.h"
#include "core/media/TakenTime.h"
#include "core/names/NewNames.h"

namespace sequora {

enum TRowFlags : std::uint16_t {
  kFolderIcon = 1,   // the folder icon: a folder, or a path whose attributes cannot be read
  kSizeAndTime = 2,  // a readable file: the Size and Time columns show
  kHasTime = 4,
  kNotFound = 8,      // the access check when the row was read: kIoFileNotFound
  kNotOpen = 16,      // the access check when the row was read: kIoFileNotOpen
  kOtherDevice = 32,  // on another device than its folder (a mount point): see the list
  kFactsWait = 64,    // added with TFacts::InOrder: EndBatch reads its facts
  kLink = 128,        // a link, shown by what it leads to: its own facts are kept by the list
  kHasTaken = 256,    // Taken holds when its photo or video was taken
};

// A row's offset into a buffer that holds nothing for it.
inline constexpr std::uint32_t kNoKey = std::numeric_limits<std::uint32_t>::max();

// 56 bytes: the texts are offsets into the rows' buffers (a key runs to its zero byte), the
// folder an index, the device the folder's.
struct TListRow {
  std::uint32_t NameAt = 0;
  std::uint32_t NameSize = 0;
  std::uint32_t KeyAt = kNoKey;  // into the order's keys (SortKeys), kNoKey when it has none
  std::uint32_t Folder = 0;
  std::int32_t Attributes = -1;
  std::uint16_t Flags = 0;
  std::uint16_t Links = 0;  // the names (hard links) the file has, up to 65535; 0 when unknown
  std::int64_t Size = 0;
  std::int64_t Stamp = 0;
  // The identity without its device, which is the folder's (kOtherDevice aside).
  std::uint64_t FileIndex = 0;
  std::uint64_t Birth = 0;
};
static_assert(sizeof(TListRow) <= 56, "rows stay small: a million of them is the use to plan for");

// The rows, [0, the list's count) in the list's order and after them a batch being read; every
// old name back to back; and when each photo or video was taken, for a list sorted by it (one
// per row then, else empty).
struct TListRows {
  TGrowingArray<TListRow> Rows;
  std::string Names;
  std::vector<TTakenTime> Taken;

  std::size_t size() const { return Rows.size(); }
  std::string_view Name(std::size_t row) const {
    return std::string_view(Names).substr(Rows[row].NameAt, Rows[row].NameSize);
  }
};

// A buffer offset or count that the rows can hold; a list that would need a larger one is full.
inline std::uint32_t Checked32(std::size_t value) {
  if (value > std::numeric_limits<std::uint32_t>::max() - 1)
    throw TListFull("the file list is full");
  return static_cast<std::uint32_t>(value);
}

}  // namespace sequora
