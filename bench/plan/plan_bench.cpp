// plan_bench: adding a batch of existing empty files to a list (AddToBatch, EndBatch) and composing
// every new name, over 10,000 and 100,000 files: varied names in random order, and ASCII names
// in order with one out of place.
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/list/FileList.h"
#include "support/ListSupport.h"

namespace fs = std::filesystem;

namespace {

enum class TNames {
  Varied,       // words of several languages and numbers, in random order
  NearlySorted  // ASCII names in the list's order, but for the last, which belongs near the front
};

// A folder of `count` empty files, made once per count and kind of names and removed when the
// program ends.
class TFileSet {
 public:
  TFileSet(std::size_t count, TNames kind) {
    folder_ = fs::temp_directory_path() / ("sequora-bench-plan-" + std::to_string(count) + "-" +
                                           std::to_string(std::random_device{}()));
    fs::create_directories(folder_);
    if (kind == TNames::NearlySorted) {
      // A sorted listing with one file added at its end.
      for (std::size_t i = 1; i <= count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "src-%07zu.dat", i == count ? count / 50 * 10 + 5 : i);
        std::string path = (folder_ / name).string();
        if (i == count) path.insert(path.size() - 4, "a");
        std::ofstream(path).close();
        paths_.push_back(path);
      }
      return;
    }
    static const char* const kWords[] = {"IMG", "Beach Photo", "scan", "co-op", "Notes",
                                         "DSC", "report",      "été",  "Übung", "track"};
    std::mt19937 random(static_cast<unsigned>(count));
    paths_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::string name = std::string(kWords[random() % 10]) + " " +
                               std::to_string(random() % 1000000) + "-" + std::to_string(i) +
                               (i % 3 == 0 ? ".JPG" : ".txt");
      const std::string path = (folder_ / name).string();
      std::ofstream(path).close();
      paths_.push_back(path);
    }
    std::shuffle(paths_.begin(), paths_.end(), random);
  }
  ~TFileSet() {
    std::error_code ignored;  // a leftover temporary folder is no benchmark failure
    fs::remove_all(folder_, ignored);
  }
  TFileSet(const TFileSet&) = delete;
  TFileSet& operator=(const TFileSet&) = delete;
  const std::vector<std::string>& Paths() const { return paths_; }

 private:
  fs::path folder_;
  std::vector<std::string> paths_;
};

const TFileSet& FilesOf(std::size_t count, TNames kind) {
  static std::map<std::pair<std::size_t, TNames>, std::unique_ptr<TFileSet>> sets;
  auto& set = sets[{count, kind}];
  if (!set) set = std::make_unique<TFileSet>(count, kind);
  return *set;
}

void AddAndCompose(benchmark::State& state, TNames kind) {
  const TFileSet& files = FilesOf(static_cast<std::size_t>(state.range(0)), kind);
  for (auto _ : state) {
    sequora::TFileList list;
    sequora::test::AddFiles(list, files.Paths());
    std::vector<std::string> names = sequora::test::ComposeAllNames(list);
    benchmark::DoNotOptimize(names.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK_CAPTURE(AddAndCompose, Varied, TNames::Varied)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(AddAndCompose, NearlySorted, TNames::NearlySorted)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");  // the collation follows the user's locale, as in the program
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
