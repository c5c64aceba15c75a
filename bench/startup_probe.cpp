// Starts the real program a few times and prints, for each start, the time from CreateProcess to
// its main window being visible and the program's peak working set. Figures only.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_clock.h"
#include "resource.h"
#include "harness.h"

namespace {

constexpr int kExitMenuId = IDM_EXIT;

double Megabytes(SIZE_T bytes) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 5;
  // The agreement was accepted: every start goes straight to the main window.
  if (!harness::reg::SetString(L"Software\\Vantrel\\Eula", L"Eula", L"^")) return 2;

  const harness::WindowFilter mainWindow{L"Vantrel", L"VantrelForm", true};
  std::vector<double> startMs, peakMb;
  std::printf("%4s %12s %14s %14s\n", "run", "visible ms", "peak WS MB", "WS MB after 1s");
  for (int run = 1; run <= runs; ++run) {
    const double start = Seconds();
    harness::Process program = harness::StartVantrel();
    if (!program) {
      std::fprintf(stderr, "cannot start %ls (error %lu)\n", harness::VantrelExe().c_str(),
                   program.StartError());
      return 2;
    }
    HWND main = nullptr;
    // A tight poll: the figure is the point here.
    while (!(main = harness::FindTopLevel(program.Id(), mainWindow)) && Seconds() - start < 120 &&
           program.Running()) {
      Sleep(1);
    }
    const double visibleMs = (Seconds() - start) * 1000;
    if (!main) {
      std::fprintf(stderr, "run %d: the main window did not show\n", run);
      return 1;
    }
    Sleep(1000);  // let start-up settle before reading the peak
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(program.Handle(), &memory, sizeof memory);
    std::printf("%4d %12.1f %14.2f %14.2f\n", run, visibleMs, Megabytes(memory.PeakWorkingSetSize),
                Megabytes(memory.WorkingSetSize));
    std::fflush(stdout);
    startMs.push_back(visibleMs);
    peakMb.push_back(Megabytes(memory.PeakWorkingSetSize));

    harness::PostCommand(main, kExitMenuId);
    if (!program.WaitForExit(30000)) std::fprintf(stderr, "run %d: Exit did not end it\n", run);
  }
  std::printf("median: %.1f ms to a visible main window, peak working set %.2f MB\n",
              Median(startMs), Median(peakMb));
  return 0;
}
