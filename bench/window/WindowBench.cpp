// WindowBench: times the main window with many rows: one batch add of 100,000 paths, and one
// keystroke in Base name (text change plus the list's repaint) with 10 and with 100,000 rows.
// With --add LIST it only opens the window with the existing files LIST names (one path a
// line), shows it and exits: bench/window/run.sh times that beside sequora-cli.exe planning
// the same files.
#include <windows.h>
#include <commctrl.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <filesystem>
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

// Paths f000000.txt ... in a folder that does not exist. Creating 100,000 files under Wine takes
// far longer than the run itself (fewer than 40,000 in ten minutes), so the rows stand for
// paths that are gone: each is still read, sorted, counted and shown like any other row.
std::vector<std::string> MissingPaths(const std::filesystem::path& dir, int count) {
  std::vector<std::string> paths;
  paths.reserve(count);
  for (int i = 0; i < count; ++i) {
    wchar_t name[32];
    swprintf(name, 32, L"f%06d.txt", i);
    paths.push_back(sequora::Narrow((dir / name).wstring()));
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

struct TResult {
  double openMs;
  double keystrokeMs;
};

TResult Measure(const std::vector<std::string>& paths, int samples) {
  double start = NowMs();
  sequora::TMainForm form(paths);
  double opened = NowMs() - start;
  form.Show(SW_SHOWNORMAL);
  sequora::ui::Application().ProcessMessages();
  if (ListView_GetItemCount(form.ListView()) != static_cast<int>(paths.size()))
    std::fprintf(stderr, "rows: %d of %zu\n", ListView_GetItemCount(form.ListView()), paths.size());
  TimeKeystrokes(form, 3);  // the first paints warm up fonts and caches
  return TResult{opened, Median(TimeKeystrokes(form, samples))};
}

// Opens the window with the files of a list, as a drop or the command line would add them,
// and shows it once.
int AddExisting(const std::wstring& listPath) {
  std::ifstream file(std::filesystem::path(listPath), std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  std::vector<std::string> paths;
  std::string line;
  while (std::getline(text, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) paths.push_back(line);
  }
  const double start = NowMs();
  sequora::TMainForm form(paths);
  form.Show(SW_SHOWNORMAL);
  sequora::ui::Application().ProcessMessages();
  const double shown = NowMs() - start;
  const int rows = ListView_GetItemCount(form.ListView());
  std::printf("window: %d existing files added and shown in %.1f ms\n", rows, shown);
  std::fflush(stdout);
  return rows == static_cast<int>(paths.size()) ? 0 : 1;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  sequora::ui::TUiSession session("Sequora");
  sequora::ui::Application().ErrorBoxHook = [](const std::string&, const std::string& text) {
    std::fprintf(stderr, "error: %s\n", text.c_str());
  };
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv != nullptr && argc == 3 && std::wstring(argv[1]) == L"--add") {
    const std::wstring listPath = argv[2];
    LocalFree(argv);
    return AddExisting(listPath);
  }
  if (argv != nullptr) LocalFree(argv);

  constexpr int kRows = 100000;
  constexpr int kSamples = 21;
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temp);
  std::filesystem::path dir = std::filesystem::path(temp) / L"sequora-window-bench-missing";
  std::vector<std::string> paths = MissingPaths(dir, kRows);

  TResult empty = Measure({}, kSamples);
  TResult few = Measure(std::vector<std::string>(paths.begin(), paths.begin() + 10), kSamples);
  TResult many = Measure(paths, kSamples);
  std::printf("open window, no rows:            %10.1f ms\n", empty.openMs);
  std::printf("open window, add %d rows:    %10.1f ms (one batch)\n", kRows, many.openMs);
  std::printf("keystroke in Base name, 10 rows:     %8.3f ms (median of %d)\n", few.keystrokeMs,
              kSamples);
  std::printf("keystroke in Base name, %d rows: %8.3f ms (median of %d)\n", kRows, many.keystrokeMs,
              kSamples);
  std::printf("ratio: %.2f (at most 2 wanted)\n", many.keystrokeMs / few.keystrokeMs);
  std::fflush(stdout);
  return many.keystrokeMs <= 2 * few.keystrokeMs ? 0 : 1;
}
