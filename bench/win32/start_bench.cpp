// radoz-start-bench [RUNS]: Radoz.exe from its start to a shown window, as a user waits for
// it, RUNS times (9 by default) in a folder of its own with no settings file. For each run:
// the time from the process's start to its main window being visible, and to the program
// being idle after it (the window painted, the chart drawn, waiting for input). Prints each
// run and the medians, in milliseconds. Under Wine, run it with a warm wineserver (the
// script beside it does).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "program_copy.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultRuns = 9;
constexpr DWORD kPatienceMs = 20000;

double Milliseconds(Clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : kDefaultRuns;
  const radoz::bench::ProgramCopy copy("radoz-start-bench");

  std::vector<double> shown;
  std::vector<double> idle;
  int status = 0;
  for (int run = 0; run < runs && status == 0; ++run) {
    std::filesystem::remove(copy.Folder() / L"Setting.ini");
    PROCESS_INFORMATION process{};
    const auto start = Clock::now();
    if (!copy.Start(process)) {
      return 1;
    }
    HWND window = nullptr;
    while ((window = radoz::bench::MainWindowOf(process.dwProcessId)) == nullptr &&
           Clock::now() - start < std::chrono::milliseconds(kPatienceMs)) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const auto visible = Clock::now();
    if (window == nullptr || ::WaitForInputIdle(process.hProcess, kPatienceMs) != 0) {
      std::fprintf(stderr, "run %d: no window shown\n", run + 1);
      status = 1;
      window = nullptr;  // nothing asked of a program that does not answer: it is ended
    } else {
      const auto settled = Clock::now();
      shown.push_back(Milliseconds(visible - start));
      idle.push_back(Milliseconds(settled - start));
      std::printf("run %d: shown %.1f ms, idle %.1f ms\n", run + 1, shown.back(), idle.back());
    }
    radoz::bench::End(process, window, kPatienceMs);
  }
  if (status == 0) {
    std::printf("median of %d: shown %.1f ms, idle %.1f ms\n", runs, radoz::bench::Median(shown),
                radoz::bench::Median(idle));
  }
  std::fflush(stdout);
  return status;
}
