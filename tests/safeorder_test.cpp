// SafeOrder: renumbering a set in place frees every name before it is taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/run/SafeOrder.h"

namespace sequora::test {
namespace {

using TFolder = std::map<std::string, std::string, std::less<>>;  // name -> the file's identity

// Carries the steps out on a folder held in memory, as the run would, never replacing: each
// step's source must hold a file and its target must be free. Returns the folder afterwards.
TFolder Apply(TFolder folder, const std::vector<TRenameStep>& steps) {
  for (const TRenameStep& step : steps) {
    EXPECT_TRUE(folder.contains(step.From)) << step.From << " -> " << step.To;
    EXPECT_FALSE(folder.contains(step.To)) << step.From << " -> " << step.To;
    if (!folder.contains(step.From)) continue;
    const std::string file = folder.find(step.From)->second;
    folder.erase(folder.find(step.From));
    folder[std::string(step.To)] = file;
  }
  return folder;
}

std::vector<TWantedRename> Wanted(const std::vector<std::pair<std::string, std::string>>& renames) {
  std::vector<TWantedRename> wanted;
  for (std::size_t i = 0; i < renames.size(); ++i)
    wanted.push_back({static_cast<std::uint32_t>(i), 0, renames[i].first, renames[i].second});
  return wanted;
}

std::vector<std::string> Steps(const std::vector<TRenameStep>& steps) {
  std::vector<std::string> texts;
  for (const TRenameStep& s : steps) texts.push_back(std::string(s.From) + ">" + std::string(s.To));
  return texts;
}

TEST(SafeOrderTest, ChainsGoFromTheFreeEndAndCyclesThroughATemporaryName) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> renames;
    std::set<std::string> taken;  // names held by files outside the set
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"independent rows keep list order", {{"b", "2"}, {"a", "1"}}, {}, {"b>2", "a>1"}},
      {"a chain: 1 -> 2, 2 -> 3", {{"1", "2"}, {"2", "3"}}, {}, {"2>3", "1>2"}},
      {"a longer chain", {{"1", "2"}, {"2", "3"}, {"3", "4"}}, {}, {"3>4", "2>3", "1>2"}},
      {"a cycle of two",
       {{"a", "b"}, {"b", "a"}},
       {},
       {"a>.sequora-0.tmp", "b>a", ".sequora-0.tmp>b"}},
      {"a cycle of three",
       {{"a", "b"}, {"b", "c"}, {"c", "a"}},
       {},
       {"a>.sequora-0.tmp", "c>a", "b>c", ".sequora-0.tmp>b"}},
      {"a temporary name that exists",
       {{"a", "b"}, {"b", "a"}},
       {".sequora-0.tmp"},
       {"a>.sequora-0-2.tmp", "b>a", ".sequora-0-2.tmp>b"}},
      {"a chain that meets a file outside the set",
       {{"1", "2"}, {"2", "3"}},
       {"3"},
       {"2>3", "1>2"}},
      {"a cycle behind an independent row",
       {{"x", "y"}, {"a", "b"}, {"b", "a"}},
       {},
       {"x>y", "a>.sequora-1.tmp", "b>a", ".sequora-1.tmp>b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TStepPlan plan = PlanSafeOrder(
        Wanted(c.renames),
        [&](std::uint32_t, std::string_view name) { return !c.taken.contains(std::string(name)); });
    EXPECT_EQ(Steps(plan.Steps), c.steps);
  }
}

// Whatever the renames, the steps carried out in order take every file to its new name, and no
// step ever finds its target taken.
TEST(SafeOrderTest, AnyPermutationEndsWithEveryFileAtItsNewName) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    const int files = 1 + static_cast<int>(random() % 12);
    std::vector<std::string> names;
    for (int i = 0; i < files + 4; ++i) names.push_back(std::to_string(i));
    std::shuffle(names.begin(), names.end(), random);
    // files take the first names; their new names are a permutation of a range that overlaps.
    std::vector<std::string> targets(names.begin() + static_cast<long>(random() % 5), names.end());
    std::shuffle(targets.begin(), targets.end(), random);
    std::vector<std::pair<std::string, std::string>> renames;
    TFolder folder;
    for (int i = 0; i < files; ++i) {
      if (targets[static_cast<std::size_t>(i)] == names[static_cast<std::size_t>(i)]) continue;
      renames.emplace_back(names[static_cast<std::size_t>(i)],
                           targets[static_cast<std::size_t>(i)]);
      folder[names[static_cast<std::size_t>(i)]] = "file" + std::to_string(i);
    }
    // Files that stay where they are hold their names too.
    for (int i = 0; i < files; ++i) {
      if (targets[static_cast<std::size_t>(i)] == names[static_cast<std::size_t>(i)])
        folder[names[static_cast<std::size_t>(i)]] = "still" + std::to_string(i);
    }
    const TFolder before = folder;
    const TStepPlan plan =
        PlanSafeOrder(Wanted(renames),
                      [&](std::uint32_t, std::string_view name) { return !before.contains(name); });
    SCOPED_TRACE(::testing::Message() << "round " << round);
    const TFolder after = Apply(folder, plan.Steps);
    for (const auto& [from, to] : renames) EXPECT_EQ(after.at(to), before.at(from));
    EXPECT_EQ(after.size(), before.size());
  }
}

TEST(SafeOrderTest, FoldersAreIndependent) {
  const std::vector<TWantedRename> wanted = {{0, 1, "a", "b"}, {1, 2, "b", "a"}};
  const TStepPlan plan =
      PlanSafeOrder(wanted, [](std::uint32_t, std::string_view) { return true; });
  EXPECT_EQ(Steps(plan.Steps), (std::vector<std::string>{"a>b", "b>a"}));
}

}  // namespace
}  // namespace sequora::test
