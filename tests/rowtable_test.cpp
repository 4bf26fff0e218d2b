// The row table on its own: rows found by keys the rows hold, however the hashes fall.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/list/RowTable.h"

namespace sequora {
namespace {

// Rows whose keys are texts, each with a hash the case chooses.
struct TKeyedRows {
  std::vector<std::string> Keys;
  std::vector<std::uint64_t> Hashes;

  std::uint32_t Add(TRowTable& table, std::uint32_t row) const {
    return table.Add(Hashes[row], row, [&](std::uint32_t held) { return Keys[held] == Keys[row]; });
  }
  std::uint32_t Find(const TRowTable& table, const std::string& key, std::uint64_t hash) const {
    return table.Find(hash, [&](std::uint32_t held) { return Keys[held] == key; });
  }
};

// How the hashes of a case fall: spread, all the same, the same low byte (the tag a probe looks
// at first), or all at the table's last slot, so that every probe wraps round to its start.
enum class THashes { Spread, AllEqual, SameTag, AtTheEnd };

std::uint64_t HashOf(THashes kind, std::uint32_t k) {
  switch (kind) {
    case THashes::Spread: return (k + 1) * 0x9E3779B97F4A7C15ull;
    case THashes::AllEqual: return 0x1234;
    case THashes::SameTag: return (std::uint64_t{k} << 40) | 0x77;
    case THashes::AtTheEnd: return ~std::uint64_t{0} - k % 2;
  }
  return 0;
}

class RowTableTest : public testing::TestWithParam<THashes> {};

TEST_P(RowTableTest, EveryRowIsFoundAndTheFirstRowKeepsItsKey) {
  constexpr std::uint32_t kKeys = 300;
  TKeyedRows rows;
  // Each key twice: the second row of a key meets the first.
  for (std::uint32_t k = 0; k < 2 * kKeys; ++k) {
    rows.Keys.push_back("key" + std::to_string(k % kKeys));
    rows.Hashes.push_back(HashOf(GetParam(), k % kKeys));
  }
  TRowTable table(rows.Keys.size());
  for (std::uint32_t row = 0; row < kKeys; ++row) {
    EXPECT_EQ(rows.Add(table, row), TRowTable::kNoRow) << row;
  }
  for (std::uint32_t row = kKeys; row < 2 * kKeys; ++row) {
    EXPECT_EQ(rows.Add(table, row), row - kKeys) << row;
  }
  for (std::uint32_t k = 0; k < kKeys; ++k) {
    EXPECT_EQ(rows.Find(table, rows.Keys[k], rows.Hashes[k]), k);
  }
  EXPECT_EQ(rows.Find(table, "absent", HashOf(GetParam(), 0)), TRowTable::kNoRow);
}

INSTANTIATE_TEST_SUITE_P(Hashes, RowTableTest,
                         testing::Values(THashes::Spread, THashes::AllEqual, THashes::SameTag,
                                         THashes::AtTheEnd));

// A table made for n rows holds n distinct keys and still answers a key it does not hold.
TEST(RowTableSizeTest, FullToItsRowsItStillFindsNothingForANewKey) {
  for (const std::size_t n : {0u, 1u, 11u, 12u, 13u, 1000u}) {
    TKeyedRows rows;
    for (std::uint32_t k = 0; k < n; ++k) {
      rows.Keys.push_back(std::to_string(k));
      rows.Hashes.push_back(HashOf(THashes::AllEqual, k));
    }
    TRowTable table(n);
    for (std::uint32_t row = 0; row < n; ++row) ASSERT_EQ(rows.Add(table, row), TRowTable::kNoRow);
    EXPECT_EQ(rows.Find(table, "new", HashOf(THashes::AllEqual, 0)), TRowTable::kNoRow) << n;
  }
}

}  // namespace
}  // namespace sequora
