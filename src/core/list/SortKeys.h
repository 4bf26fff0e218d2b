// SortKeys: the collation keys a list's rows are ordered by, back to back in one buffer, each
// row's key found from its record (TListRow::KeyAt).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/list/ListRows.h"

namespace sequora {

// Keys are made when a sort needs them and kept while rows may still come, so that a later
// batch finds its places among the rows there. Short keys and the collator's keys never compare
// with each other, so the rows hold one kind: short ones while the locale has them and every
// name is covered, else the collator's for every row.
class TSortKeys {
 public:
  // Every row before `total` has its key: those of [sorted, total) are made now, or all of them
  // when the rows had none (or not of one kind). `natural`: the names' digit runs are collated
  // as numbers (DigitsAsNumbers).
  void MakeUpTo(TListRows& rows, std::size_t sorted, std::size_t total, bool natural);
  // Whether the rows have their keys.
  bool Made() const { return made_; }
  // A row's key, which ends in its only zero byte.
  const char* Of(const TListRow& row) const { return keys_.data() + row.KeyAt; }
  // Lets go of every key: a later sort makes them again.
  void Release(TListRows& rows);
  // The rows have gone: the next sort makes its keys afresh.
  void Forget() { made_ = false; }
  // Rebuilds the buffer from the keys of the rows there are, once the keys of removed rows
  // outweigh them.
  void Compact(TListRows& rows);

 private:
  void Make(TListRows& rows, std::size_t from, std::size_t to, bool natural);

  std::string keys_;
  bool made_ = false;
  bool ascii_ = false;  // the keys are TCollationKeys::AppendAscii's
};

// The text whose collation orders names with their digit runs as numbers: each run loses its
// leading zeros and is preceded by its length ("a10" -> "a210", "a9" -> "a19"), so a shorter
// number sorts first and numbers of one length compare digit by digit. A run of 9 digits or
// more has "9" and its length in three digits before it.
std::string DigitsAsNumbers(std::string_view name);

}  // namespace sequora
