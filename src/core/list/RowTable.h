// RowTable: rows by a key the rows themselves hold (a name, a file's identity), for finding the
// row that has a key already among up to millions of rows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sequora {

// An open table of row numbers (4 bytes a slot, at most three quarters full) beside a byte of
// each key's hash. Keys are not stored: they are read from the rows, and only where that byte
// matches, so that a million rows cost 6.7 MB and a probe seldom reaches a row. The caller
// gives the key's hash and a test `same(row)` of whether a row has the key; the first row given
// a key keeps it.
class TRowTable {
 public:
  static constexpr std::uint32_t kNoRow = ~std::uint32_t{0};

  explicit TRowTable(std::size_t rows)
      : slots_(std::max<std::size_t>(16, rows + rows / 3 + 1), kNoRow), tags_(slots_.size()) {}

  // The row that has the key, or kNoRow.
  template <class TSame>
  std::uint32_t Find(std::uint64_t hash, TSame same) const {
    const auto tag = static_cast<std::uint8_t>(hash);
    for (std::size_t at = SlotOf(hash);; at = Next(at)) {
      const std::uint32_t row = slots_[at];
      if (row == kNoRow || (tags_[at] == tag && same(row))) return row;
    }
  }
  // Gives the key to `row` unless a row has it already; returns that row, or kNoRow.
  template <class TSame>
  std::uint32_t Add(std::uint64_t hash, std::uint32_t row, TSame same) {
    const auto tag = static_cast<std::uint8_t>(hash);
    for (std::size_t at = SlotOf(hash);; at = Next(at)) {
      const std::uint32_t held = slots_[at];
      if (held == kNoRow) {
        slots_[at] = row;
        tags_[at] = tag;
        return kNoRow;
      }
      if (tags_[at] == tag && same(held)) return held;
    }
  }

 private:
  // The hash scaled to the table's size (its high bits decide, the tag is its low byte), and
  // the slot after a slot.
  std::size_t SlotOf(std::uint64_t hash) const {
    return static_cast<std::size_t>((static_cast<unsigned __int128>(hash) * slots_.size()) >> 64);
  }
  std::size_t Next(std::size_t at) const { return at + 1 == slots_.size() ? 0 : at + 1; }

  std::vector<std::uint32_t> slots_;
  std::vector<std::uint8_t> tags_;
};

}  // namespace sequora
