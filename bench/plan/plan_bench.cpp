// plan_bench: AddFiles and ComposeAllNames over 10,000 and 100,000 existing empty files.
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
#include <vector>

#include "core/FileList.h"

namespace fs = std::filesystem;

namespace {

// A folder of `count` empty files with varied names (so the sort has work to do), made once per
// count and removed when the program ends.
class TFileSet {
 public:
  explicit TFileSet(std::size_t count) {
    folder_ = fs::temp_directory_path() / ("sequora-bench-plan-" + std::to_string(count) + "-" +
                                           std::to_string(std::random_device{}()));
    fs::create_directories(folder_);
    static const char* const kWords[] = {"IMG", "Beach Photo", "scan", "co-op", "Notes", "DSC",
                                         "report", "été", "Übung", "track"};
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

const TFileSet& FilesOf(std::size_t count) {
  static std::map<std::size_t, std::unique_ptr<TFileSet>> sets;
  auto& set = sets[count];
  if (!set) set = std::make_unique<TFileSet>(count);
  return *set;
}

void AddAndCompose(benchmark::State& state) {
  const TFileSet& files = FilesOf(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    sequora::TFileList list;
    list.AddFiles(files.Paths());
    std::vector<std::string> names = list.ComposeAllNames();
    benchmark::DoNotOptimize(names.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(AddAndCompose)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");  // the collation follows the user's locale, as in the program
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
