// The clashes a plan shows before a run: a new name that a file outside the set holds is found
// the same way whether each name is looked up or the folder is listed once (many rows). Where
// case counts (POSIX) a name with a trailing dot is a name of its own too; where it does not
// (Windows) a name that differs only in case is taken.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/list/FileList.h"
#include "core/names/NewNames.h"
#include "core/run/PlanClashes.h"
#include "support/TempDir.h"

namespace sequora::test {
namespace {

struct TOutsideCase {
  std::string Label;
  std::size_t Rows;          // rows in the folder: few are looked up, many listed
  std::string OtherOutside;  // one more file outside the set, "" for none
  std::size_t Crowd = 0;     // files outside the set besides
};
void PrintTo(const TOutsideCase& c, std::ostream* out) { *out << c.Label; }

class PlanClashesOutside : public ::testing::TestWithParam<TOutsideCase> {};

TEST_P(PlanClashesOutside, AFileOutsideTheSetIsFoundHoweverTheFolderIsRead) {
  const TOutsideCase& c = GetParam();
  TempDir dir;
  TFileList list;
  for (std::size_t k = 0; k < c.Rows; ++k) {
    const std::string name = std::string("f").append(std::to_string(100 + k)).append(".dat");
    list.AddToBatch(dir.Write(name, name));
  }
  list.EndBatch();
  // Row k gets n<k>.dat, except the rows that meet the names below.
  std::vector<std::string> wanted(c.Rows);
  for (std::size_t k = 0; k < c.Rows; ++k)
    wanted[k] = std::string("n").append(std::to_string(k)).append(".dat");
  wanted[3] = "taken.dat";   // held by a file outside the set
  wanted[4] = "upper.dat";   // UPPER.DAT is outside: another name only where case counts
  wanted[5] = "a~1.dat";     // held, and a name some file systems give short names like
  wanted[7] = "free~2.dat";  // nothing holds it
  for (const char* outside : {"taken.dat", "UPPER.DAT", "a~1.dat"}) dir.Write(outside);
#ifdef _WIN32
  const bool caseCounts = false;
#else
  const bool caseCounts = true;
  wanted[6] = "dot.dat.";  // held, with the trailing dot some file systems drop
  dir.Write("dot.dat.");
#endif
  if (!c.OtherOutside.empty()) dir.Write(c.OtherOutside);
  for (std::size_t k = 0; k < c.Crowd; ++k)
    dir.Write(std::string("crowd").append(std::to_string(k)));
  TNewNames names;
  for (const std::string& name : wanted) {
    names.Text() += name;
    names.EndName();
  }

  const std::vector<TRowErrorKind> kinds = FindClashes(list, names, TRunOrder::List);
  ASSERT_EQ(kinds.size(), c.Rows);
  for (std::size_t k = 0; k < c.Rows; ++k) {
    const bool taken = k == 3 || (k == 4 && !caseCounts) || k == 5 || (k == 6 && caseCounts);
    EXPECT_EQ(kinds[k], taken ? TRowErrorKind::NameTakenOutsideSet : TRowErrorKind::None)
        << "row " << k << " to " << wanted[k];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PlanClashesOutside,
    ::testing::Values(TOutsideCase{"FewRowsLookedUp", 10, ""},
                      TOutsideCase{"ManyRowsListed", 80, ""},
                      TOutsideCase{"ManyRowsBesideANameBeyondAscii", 80, "\xC3\xA9t\xC3\xA9.dat"},
                      TOutsideCase{"ManyRowsInAFolderOfManyMore", 40, "", 1000}),
    [](const auto& info) { return info.param.Label; });

}  // namespace
}  // namespace sequora::test
