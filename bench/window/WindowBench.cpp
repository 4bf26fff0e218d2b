// WindowBench: times the main window with many rows: one keystroke in Base name (text change
// plus the list's repaint) with 10 and with ROWS rows (1,000,000 unless --rows says), the add of
// those rows, and the process's peak memory per row.
// With --add LIST it only opens the window with the existing files LIST names (one path a
// line), shows it, reports the time and the peak memory per row, and exits: bench/window/run.sh
// times that beside sequora-cli.exe planning the same files.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/MainUnit.h"
#include "base/Utf16.h"
#include "ui/Application.h"
#include "ui/Controls.h"

namespace {

double NowMs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The process's memory now and at its peak (resident pages, as the system counts them).
struct TMemory {
  double Now;
  double Peak;
};

TMemory Memory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return {static_cast<double>(counters.WorkingSetSize),
          static_cast<double>(counters.PeakWorkingSetSize)};
}

// Paths f0000000.txt ... in a folder that does not exist. Creating many files under Wine takes
// far longer than the run itself (fewer than 40,000 in ten minutes), so the rows stand for
// paths that are gone: each is still read, sorted, counted and shown like any other row.
std::vector<std::string> MissingPaths(const std::filesystem::path& dir, int count) {
  std::vector<std::string> paths;
  paths.reserve(count);
  const std::string folder = sequora::Narrow(dir.wstring()) + "\\";
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%07d.txt", i);
    std::string path = folder;
    path += name;
    paths.push_back(std::move(path));
  }
  return paths;
}

// One keystroke as the user makes it: the text changes and the list repaints what it shows.
std::vector<double> TimeKeystrokes(sequora::TMainForm& form, int samples) {
  std::vector<double> times;
  for (int i = 0; i < samples; ++i) {
    std::wstring text = L"Trip" + std::to_wstring(i);
    double start = NowMs();
    SetWindowTextW(form.EditBase(), text.c_str());
    UpdateWindow(form.ListView());
    times.push_back(NowMs() - start);
    sequora::ui::Application().ProcessMessages();
  }
  return times;
}

// A window with these rows: how long it took to open, and keystroke times after a warm-up (the
// first paints warm up fonts and caches).
struct TResult {
  double OpenMs;
  std::vector<double> KeystrokeMs;
};

TResult Measure(std::vector<std::string> paths, int samples) {
  const std::size_t rows = paths.size();
  double start = NowMs();
  sequora::TMainForm form(std::move(paths));
  double opened = NowMs() - start;
  form.Show(SW_SHOWNORMAL);
  sequora::ui::Application().ProcessMessages();
  if (ListView_GetItemCount(form.ListView()) != static_cast<int>(rows))
    std::fprintf(stderr, "rows: %d of %zu\n", ListView_GetItemCount(form.ListView()), rows);
  TimeKeystrokes(form, 3);
  return TResult{opened, TimeKeystrokes(form, samples)};
}

// Opens the window with the files of a list, as a drop or the command line would add them,
// and shows it once. The memory per row counts everything the process took for the rows: the
// paths it was given as well as the window's own; the second figure starts from the memory
// the process had with the paths read.
int AddExisting(const std::wstring& listPath) {
  const TMemory atStart = Memory();
  std::vector<std::string> paths;
  {
    std::ifstream file(std::filesystem::path(listPath), std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) paths.push_back(line);
    }
  }
  const std::size_t count = paths.size();
  const TMemory withPaths = Memory();
  const double start = NowMs();
  sequora::TMainForm form(std::move(paths));
  form.Show(SW_SHOWNORMAL);
  sequora::ui::Application().ProcessMessages();
  const double shown = NowMs() - start;
  const int rows = ListView_GetItemCount(form.ListView());
  const TMemory atEnd = Memory();
  const double perRow = count ? (atEnd.Peak - atStart.Now) / static_cast<double>(count) : 0;
  const double ownPerRow = count ? (atEnd.Peak - withPaths.Now) / static_cast<double>(count) : 0;
  std::printf(
      "window: %d existing files added and shown in %.1f ms; peak memory %.0f B per row "
      "(%.0f B above the paths it was given, which the add lets go of as it reads them)\n",
      rows, shown, perRow, ownPerRow);
  std::fflush(stdout);
  return rows == static_cast<int>(count) ? 0 : 1;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  sequora::ui::TUiSession session("Sequora");
  sequora::ui::Application().ErrorBoxHook = [](const std::string&, const std::string& text) {
    std::fprintf(stderr, "error: %s\n", text.c_str());
  };
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::wstring> args(argv ? argv + 1 : nullptr, argv ? argv + argc : nullptr);
  if (argv != nullptr) LocalFree(argv);
  if (args.size() == 2 && args[0] == L"--add") return AddExisting(args[1]);
  int rows = 1000000;
  if (args.size() == 2 && args[0] == L"--rows") rows = std::max(11, _wtoi(args[1].c_str()));

  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temp);
  std::filesystem::path dir = std::filesystem::path(temp) / L"sequora-window-bench-missing";

  // Rounds that take turns between the few rows and the many, so that the load of a shared
  // machine falls on both alike.
  constexpr int kRounds = 3, kSamples = 7;
  std::vector<double> opens, few, many;
  for (int round = 0; round < kRounds; ++round) {
    TResult small = Measure(MissingPaths(dir, 10), kSamples);
    few.insert(few.end(), small.KeystrokeMs.begin(), small.KeystrokeMs.end());
    TResult large = Measure(MissingPaths(dir, rows), kSamples);
    many.insert(many.end(), large.KeystrokeMs.begin(), large.KeystrokeMs.end());
    opens.push_back(large.OpenMs);
  }
  const double fewMs = Median(few), manyMs = Median(many), ratio = manyMs / fewMs;
  std::printf("open window, add %7d rows:      %10.1f ms (one batch, median of %d)\n", rows,
              Median(opens), kRounds);
  std::printf("keystroke in Base name, %7d rows: %8.3f ms (median of %zu)\n", 10, fewMs,
              few.size());
  std::printf("keystroke in Base name, %7d rows: %8.3f ms (median of %zu)\n", rows, manyMs,
              many.size());
  std::printf("keystroke ratio %d to 10 rows: %.2f (at most 2 wanted)\n", rows, ratio);
  std::fflush(stdout);
  return ratio <= 2 ? 0 : 1;
}
