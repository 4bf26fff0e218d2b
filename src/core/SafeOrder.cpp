// SafeOrder: an order of renames in which every name is free before it is taken.
#include "core/SafeOrder.h"

#include <deque>
#include <queue>
#include <unordered_map>
#include <unordered_set>

#include "platform/FileNames.h"

namespace sequora {

namespace {

// A name in a folder, compared as the file system compares names.
struct TPlace {
  std::uint32_t Folder;
  std::string_view Name;
};
struct TPlaceHash {
  std::size_t operator()(const TPlace& p) const {
    return p.Folder * std::size_t{0x9E3779B97F4A7C15} + platform::FileNameHash(p.Name);
  }
};
struct TPlaceEqual {
  bool operator()(const TPlace& a, const TPlace& b) const {
    return a.Folder == b.Folder && platform::SameFileName(a.Name, b.Name);
  }
};

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

}  // namespace

TStepPlan PlanSafeOrder(const std::vector<TWantedRename>& wanted, const TIsFree& isFree) {
  const std::size_t n = wanted.size();
  std::unordered_map<TPlace, std::size_t, TPlaceHash, TPlaceEqual> byOldName;
  byOldName.reserve(n);
  for (std::size_t k = 0; k < n; ++k)
    byOldName.emplace(TPlace{wanted[k].Folder, wanted[k].OldName}, k);

  // blocker[k]: the row whose old name row k's new name is; k waits until it has left.
  std::vector<std::size_t> blocker(n, kNone);
  std::vector<std::vector<std::size_t>> waiting(n);
  for (std::size_t k = 0; k < n; ++k) {
    const auto it = byOldName.find(TPlace{wanted[k].Folder, wanted[k].NewName});
    if (it == byOldName.end() || it->second == k) continue;
    blocker[k] = it->second;
    waiting[it->second].push_back(k);
  }

  enum class TState { Pending, Queued, Parked, Done };
  std::vector<TState> state(n, TState::Pending);
  std::vector<bool> left(n, false);                       // has left its old name
  std::vector<const std::string*> temporary(n, nullptr);  // a parked row's temporary name
  // Rows that can go now, the earliest in list order first.
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
  for (std::size_t k = 0; k < n; ++k) {
    if (blocker[k] == kNone) {
      ready.push(k);
      state[k] = TState::Queued;
    }
  }

  // Every name the plan may hold, so a temporary name never meets one of them.
  std::unordered_set<TPlace, TPlaceHash, TPlaceEqual> planned;
  for (const TWantedRename& w : wanted) {
    planned.insert(TPlace{w.Folder, w.OldName});
    planned.insert(TPlace{w.Folder, w.NewName});
  }

  TStepPlan plan;
  std::vector<TRenameStep>& steps = plan.Steps;
  steps.reserve(n + n / 8);
  auto leave = [&](std::size_t k) {
    left[k] = true;
    for (std::size_t w : waiting[k]) {
      if (state[w] == TState::Pending || state[w] == TState::Parked) {
        ready.push(w);
        state[w] = TState::Queued;
      }
    }
  };
  std::size_t done = 0;
  std::size_t nextPending = 0;
  while (done < n) {
    while (!ready.empty()) {
      const std::size_t k = ready.top();
      ready.pop();
      const TWantedRename& w = wanted[k];
      if (temporary[k] != nullptr) {
        steps.push_back({w.Row, *temporary[k], w.NewName, TRenameStep::TKind::FromTemporary});
      } else {
        steps.push_back({w.Row, w.OldName, w.NewName, TRenameStep::TKind::Final});
      }
      state[k] = TState::Done;
      ++done;
      if (!left[k]) leave(k);
    }
    if (done == n) break;
    // Everything left waits in a cycle (or on one): follow the waits from a pending row until a
    // row comes round again; that row is on the cycle and goes to a temporary name first.
    while (state[nextPending] != TState::Pending) ++nextPending;
    std::vector<bool> seen(n, false);
    std::size_t x = nextPending;
    while (!seen[x]) {
      seen[x] = true;
      x = blocker[x];
    }
    const TWantedRename& w = wanted[x];
    std::string name;
    for (int attempt = 1;; ++attempt) {
      name = ".sequora-";
      name += std::to_string(w.Row);
      if (attempt > 1) {
        name += '-';
        name += std::to_string(attempt);
      }
      name += ".tmp";
      if (!planned.contains(TPlace{w.Folder, name}) && isFree(w.Folder, name)) break;
    }
    const std::string& kept = plan.Temporaries.emplace_back(std::move(name));
    planned.insert(TPlace{w.Folder, kept});
    temporary[x] = &kept;
    steps.push_back({w.Row, w.OldName, kept, TRenameStep::TKind::ToTemporary});
    state[x] = TState::Parked;
    leave(x);
  }
  return plan;
}

}  // namespace sequora
