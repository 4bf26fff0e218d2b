// SafeOrder: an order of renames in which every name is free before it is taken.
#include "core/run/SafeOrder.h"

#include <algorithm>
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
  bool IgnoresCase = false;
};
struct TPlaceHash {
  std::size_t operator()(const TPlace& p) const {
    return PlaceHash(p.Folder, p.Name, p.IgnoresCase);
  }
};
struct TPlaceEqual {
  bool operator()(const TPlace& a, const TPlace& b) const {
    if (a.Folder != b.Folder) return false;
    if (a.IgnoresCase) return platform::FoldedFileName(a.Name) == platform::FoldedFileName(b.Name);
    return platform::SameFileName(a.Name, b.Name);
  }
};

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Whether some rename takes a name another one (or itself) leaves, by the names' hashes: when
// none does, no row waits and the plan is every rename in its order. A clash of hashes only
// sends the set through the planner.
bool AnyRenameMayWait(const std::vector<TWantedRename>& wanted) {
  std::vector<std::uint64_t> leaving;
  leaving.reserve(wanted.size());
  for (const TWantedRename& w : wanted) {
    leaving.push_back(PlaceHash(w.Folder, w.OldName, w.IgnoresCase));
  }
  std::sort(leaving.begin(), leaving.end());
  return std::any_of(wanted.begin(), wanted.end(), [&](const TWantedRename& w) {
    // A change of case only, where case is ignored, leaves and takes the same name.
    if (w.IgnoresCase && platform::DifferOnlyInCase(w.OldName, w.NewName)) return false;
    return std::binary_search(leaving.begin(), leaving.end(),
                              PlaceHash(w.Folder, w.NewName, w.IgnoresCase));
  });
}

}  // namespace

std::uint64_t PlaceHash(std::uint32_t folder, std::string_view name, bool ignoresCase) {
  return folder * std::uint64_t{0x9E3779B97F4A7C15} +
         (ignoresCase ? platform::FileNameHash(platform::FoldedFileName(name))
                      : platform::FileNameHash(name));
}

// The planner's state: which row waits for which, which rows can go, and the steps so far.
class TSafeOrderPlanner {
 public:
  TSafeOrderPlanner(const std::vector<TWantedRename>& wanted, const TIsFree& isFree)
      : wanted_(wanted), isFree_(isFree), n_(wanted.size()) {}

  TStepPlan Plan() {
    Link();
    plan_.Steps.reserve(n_ + n_ / 8);
    while (done_ < n_) {
      TakeReady();
      if (done_ < n_) ParkOneOnACycle();
    }
    return std::move(plan_);
  }

 private:
  enum class TState : std::uint8_t { Pending, Queued, Parked, Done };

  // blocker_[k]: the row whose old name row k's new name is; k waits until it has left.
  void Link() {
    std::unordered_map<TPlace, std::size_t, TPlaceHash, TPlaceEqual> byOldName;
    byOldName.reserve(n_);
    for (std::size_t k = 0; k < n_; ++k) {
      byOldName.emplace(TPlace{wanted_[k].Folder, wanted_[k].OldName, wanted_[k].IgnoresCase}, k);
    }
    blocker_.assign(n_, kNone);
    waiting_.resize(n_);
    for (std::size_t k = 0; k < n_; ++k) {
      const auto it =
          byOldName.find(TPlace{wanted_[k].Folder, wanted_[k].NewName, wanted_[k].IgnoresCase});
      if (it == byOldName.end() || it->second == k) continue;
      blocker_[k] = it->second;
      waiting_[it->second].push_back(k);
    }
    state_.assign(n_, TState::Pending);
    left_.assign(n_, false);
    temporary_.assign(n_, nullptr);
    seen_.assign(n_, 0);
    for (std::size_t k = 0; k < n_; ++k) {
      if (blocker_[k] == kNone) Queue(k);
    }
    // Every name the plan may hold, so that a temporary name never meets one of them.
    for (const TWantedRename& w : wanted_) {
      planned_.insert(TPlace{w.Folder, w.OldName, w.IgnoresCase});
      planned_.insert(TPlace{w.Folder, w.NewName, w.IgnoresCase});
    }
  }

  void Queue(std::size_t k) {
    ready_.push(k);
    state_[k] = TState::Queued;
  }

  // Row k has left its old name: the rows that waited for it can go.
  void Leave(std::size_t k) {
    left_[k] = true;
    for (const std::size_t w : waiting_[k]) {
      if (state_[w] == TState::Pending || state_[w] == TState::Parked) Queue(w);
    }
  }

  // Every row that can go now, the earliest in list order first.
  void TakeReady() {
    while (!ready_.empty()) {
      const std::size_t k = ready_.top();
      ready_.pop();
      const TWantedRename& w = wanted_[k];
      if (temporary_[k] != nullptr) {
        plan_.Steps.push_back(
            {w.Row, *temporary_[k], w.NewName, TRenameStep::TKind::FromTemporary});
      } else {
        plan_.Steps.push_back({w.Row, w.OldName, w.NewName, TRenameStep::TKind::Final});
      }
      state_[k] = TState::Done;
      ++done_;
      if (!left_[k]) Leave(k);
    }
  }

  // Everything left waits in a cycle (or on one): the waits are followed from a pending row
  // until a row comes round again; that row is on the cycle and goes to a temporary name.
  void ParkOneOnACycle() {
    while (state_[nextPending_] != TState::Pending) ++nextPending_;
    ++walk_;
    std::size_t x = nextPending_;
    while (seen_[x] != walk_) {
      seen_[x] = walk_;
      x = blocker_[x];
    }
    const TWantedRename& w = wanted_[x];
    const std::string& name = plan_.Temporaries.emplace_back(TemporaryName(w));
    planned_.insert(TPlace{w.Folder, name, w.IgnoresCase});
    temporary_[x] = &name;
    plan_.Steps.push_back({w.Row, w.OldName, name, TRenameStep::TKind::ToTemporary});
    state_[x] = TState::Parked;
    Leave(x);
  }

  // ".sequora-<row>.tmp", or "-2", "-3"... after it while that is taken.
  std::string TemporaryName(const TWantedRename& w) const {
    for (int attempt = 1;; ++attempt) {
      std::string name = ".sequora-";
      name += std::to_string(w.Row);
      if (attempt > 1) {
        name += '-';
        name += std::to_string(attempt);
      }
      name += ".tmp";
      if (!planned_.contains(TPlace{w.Folder, name, w.IgnoresCase}) && isFree_(w.Folder, name)) {
        return name;
      }
    }
  }

  const std::vector<TWantedRename>& wanted_;
  const TIsFree& isFree_;
  const std::size_t n_;
  std::vector<std::size_t> blocker_;
  std::vector<std::vector<std::size_t>> waiting_;
  std::vector<TState> state_;
  std::vector<bool> left_;                     // has left its old name
  std::vector<const std::string*> temporary_;  // a parked row's temporary name
  std::vector<std::uint32_t> seen_;            // the walk that last passed each row
  std::uint32_t walk_ = 0;
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready_;
  std::unordered_set<TPlace, TPlaceHash, TPlaceEqual> planned_;
  std::size_t done_ = 0;
  std::size_t nextPending_ = 0;
  TStepPlan plan_;
};

TStepPlan PlanSafeOrder(const std::vector<TWantedRename>& wanted, const TIsFree& isFree) {
  if (!AnyRenameMayWait(wanted)) {
    TStepPlan plan;
    plan.Steps.reserve(wanted.size());
    for (const TWantedRename& w : wanted) {
      plan.Steps.push_back({w.Row, w.OldName, w.NewName, TRenameStep::TKind::Final});
    }
    return plan;
  }
  return TSafeOrderPlanner(wanted, isFree).Plan();
}

void SplitCaseChanges(TStepPlan& plan, const std::function<bool(std::uint32_t row)>& ignoresCase,
                      const std::function<bool(std::uint32_t row, std::string_view name)>& isFree) {
  std::vector<TRenameStep>& steps = plan.Steps;
  std::vector<TRenameStep> split;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const TRenameStep& step = steps[k];
    const bool caseOnly = step.Kind == TRenameStep::TKind::Final && ignoresCase(step.Row) &&
                          platform::DifferOnlyInCase(step.From, step.To);
    if (!caseOnly) {
      if (!split.empty()) split.push_back(step);
      continue;
    }
    if (split.empty()) split.assign(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(k));
    std::string temporary;
    for (int attempt = 1;; ++attempt) {
      temporary = ".sequora-";
      temporary += std::to_string(step.Row);
      temporary += "-case";
      if (attempt > 1) {
        temporary += '-';
        temporary += std::to_string(attempt);
      }
      temporary += ".tmp";
      if (isFree(step.Row, temporary)) break;
    }
    const std::string& name = plan.Temporaries.emplace_back(std::move(temporary));
    split.push_back({step.Row, step.From, name, TRenameStep::TKind::ToTemporary});
    split.push_back({step.Row, name, step.To, TRenameStep::TKind::FromTemporary});
  }
  if (!split.empty()) steps = std::move(split);
}

}  // namespace sequora
