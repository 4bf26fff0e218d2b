// FilledNames: which names the renaming run itself has filled, so that a row whose old name an
// earlier row's new name took is known to have lost its file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/list/FileList.h"
#include "core/names/NewNames.h"
#include "platform/FileNames.h"
#include "platform/PinnedFolder.h"

namespace sequora {

// The rows this run has renamed, found by folder and new name. Before the run, the names are
// passed over to mark the few rows whose old name an earlier row's new name fills (the same
// hash, as if every earlier rename succeeded; for a run out of list order, any row's new name):
// a bit table small enough to stay in the cache during that tight pass finds candidates, and
// the candidates' hashes are then checked against every new name's. During the run, only a marked
// row looks further, in an open-addressing table of the rows renamed so far (made at the first
// look), which takes the rows added since the last look first. Folders are told apart by identity:
// two texts of one folder are one.
class TFilledNames {
 public:
  // `inListOrder`: the rows are renamed in the list's order (else in any order).
  TFilledNames(const TFileList& list, const TNewNames& newNames,
               const std::vector<TFileIdentity>& folderOfRow, bool inListOrder = true)
      : newNames_(newNames), folderOfRow_(folderOfRow), marked_(newNames.size(), false) {
    const std::size_t n = newNames.size();
    std::size_t bits = 64;
    while (bits < n * 16) bits *= 2;
    std::vector<std::uint64_t> table(bits / 64, 0);
    std::vector<std::size_t> newHashes(n);
    struct TCandidate {
      std::size_t Hash;  // of its old name
      std::uint32_t Row;
    };
    std::vector<TCandidate> candidates;
    const auto addNew = [&](std::size_t row) {
      newHashes[row] = platform::FileNameHash(newNames[row]);
      const std::size_t newBit = newHashes[row] & (bits - 1);
      table[newBit / 64] |= std::uint64_t{1} << (newBit % 64);
    };
    if (!inListOrder) {
      for (std::size_t row = 0; row < n; ++row) addNew(row);
    }
    for (std::size_t row = 0; row < n; ++row) {
      const std::size_t oldHash = platform::FileNameHash(list.OldName(row));
      const std::size_t oldBit = oldHash & (bits - 1);
      if (table[oldBit / 64] & (std::uint64_t{1} << (oldBit % 64))) {
        candidates.push_back({oldHash, static_cast<std::uint32_t>(row)});
      }
      if (inListOrder) addNew(row);
    }
    if (candidates.empty()) return;

    // The first row whose new name has each candidate's hash.
    struct TSlot {
      std::size_t Hash = 0;
      std::uint32_t FirstRow = kEmpty;
      bool Used = false;
    };
    std::size_t size = 16;
    while (size < candidates.size() * 2) size *= 2;
    std::vector<TSlot> slots(size);
    auto find = [&slots, size](std::size_t hash) -> TSlot& {
      std::size_t slot = hash & (size - 1);
      while (slots[slot].Used && slots[slot].Hash != hash) slot = (slot + 1) & (size - 1);
      return slots[slot];
    };
    for (const TCandidate& candidate : candidates) {
      TSlot& slot = find(candidate.Hash);
      slot.Used = true;
      slot.Hash = candidate.Hash;
    }
    for (std::size_t row = 0; row < n; ++row) {
      TSlot& slot = find(newHashes[row]);
      if (slot.Used && slot.FirstRow == kEmpty) slot.FirstRow = static_cast<std::uint32_t>(row);
    }
    bool anyMarked = false;
    for (const TCandidate& candidate : candidates) {
      const TSlot& slot = find(candidate.Hash);
      if (slot.FirstRow != kEmpty && (!inListOrder || slot.FirstRow < candidate.Row)) {
        marked_[candidate.Row] = true;
        lastMarked_ = candidate.Row;
        anyMarked = true;
      }
    }
    // Out of list order, any row renamed may have filled a marked row's name.
    if (!inListOrder && anyMarked) lastMarked_ = n;
  }
  void Add(std::size_t row) {
    if (row < lastMarked_) pending_.push_back(static_cast<std::uint32_t>(row));
  }
  // Whether some added row now holds `name`, the old name of `row`, in `folder`.
  bool Contains(std::size_t row, const TFileIdentity& folder, std::string_view name) {
    if (!marked_[row]) return false;
    if (slots_.empty()) {
      std::size_t size = 16;
      while (size < newNames_.size() * 2) size *= 2;
      slots_.assign(size, kEmpty);
    }
    for (const std::uint32_t added : pending_) Insert(added);
    pending_.clear();
    const std::size_t hash = platform::FileNameHash(name);
    for (std::size_t slot = hash & (slots_.size() - 1); slots_[slot] != kEmpty;
         slot = (slot + 1) & (slots_.size() - 1)) {
      const std::uint32_t added = slots_[slot];
      if (platform::SameFileName(newNames_[added], name) && folderOfRow_[added] == folder) {
        return true;
      }
    }
    return false;
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
  void Insert(std::uint32_t row) {
    std::size_t slot = platform::FileNameHash(newNames_[row]) & (slots_.size() - 1);
    while (slots_[slot] != kEmpty) slot = (slot + 1) & (slots_.size() - 1);
    slots_[slot] = row;
  }

  const TNewNames& newNames_;
  const std::vector<TFileIdentity>& folderOfRow_;
  std::vector<bool> marked_;
  std::size_t lastMarked_ = 0;        // rows from here on are never looked for
  std::vector<std::uint32_t> slots_;  // made at the first marked row
  std::vector<std::uint32_t> pending_;
};

}  // namespace sequora
