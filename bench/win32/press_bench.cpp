// radoz-press-bench [PRESSES]: a press of "Vykresli" in Radoz.exe until its chart is painted
// again, as a user waits for it, for runs of 10^6 (P 100, R 10^4) and 10^8 points (P 100,
// R 10^6), each after a press of the default run and then PRESSES times again (3 by default),
// when the series keeps its storage. The program runs as its own process in a folder of its
// own, driven from outside: the fields set, the button clicked (sent, so that the press returns
// when its handler has), then the chart's pending paint done at once (RedrawWindow, which
// returns when the chart has painted). Then the 10^8 points PRESSES times more, each after a
// press of the default run, a rest, and the backed free memory taken by this benchmark
// (bench/backed_memory.h), so that the program finds only memory the host has taken back, as a
// user's first press may. Prints each press and the medians, in milliseconds.
// Under Wine, run it in the build's prefix with its wineserver warm (as windows_start.sh does).
#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/backed_memory.h"
#include "program_copy.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultPresses = 3;
constexpr DWORD kPatienceMs = 120000;
constexpr const wchar_t* kChartClass = L"RadozChart";
// Long enough after a free for the memory to be free, as the Linux press benchmarks rest.
constexpr std::chrono::seconds kRest{3};

// The four fields' texts of a run: P, R, Min, Max.
using Run = std::array<const wchar_t*, 4>;
constexpr Run kDefaultRun{L"2", L"100", L"1", L"2"};

struct Sized {
  const char* name;
  Run run;
};
constexpr std::array kRuns{Sized{"10^6 points", {L"100", L"10000", L"1", L"2"}},
                           Sized{"10^8 points", {L"100", L"1000000", L"1", L"2"}}};

// The main window's controls a press needs, in the order the window makes them.
struct Controls {
  std::vector<HWND> fields;  // edtPerioda, edtRes, edtMin, edtMax
  HWND button = nullptr;
  HWND chart = nullptr;
};

BOOL CALLBACK Child(HWND window, LPARAM found) {
  auto& controls = *reinterpret_cast<Controls*>(found);
  const std::wstring name = radoz::bench::ClassOf(window);
  if (_wcsicmp(name.c_str(), L"Edit") == 0) {
    controls.fields.push_back(window);
  } else if (_wcsicmp(name.c_str(), L"Button") == 0) {
    controls.button = window;
  } else if (name == kChartClass) {
    controls.chart = window;
  }
  return TRUE;
}

// One press of `run`, from the click to the chart painted; negative where the program does not
// answer.
[[nodiscard]] double Press(const Controls& controls, const Run& run) {
  for (std::size_t i = 0; i < run.size(); ++i) {
    ::SendMessageW(controls.fields[i], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(run[i]));
  }
  DWORD_PTR answer = 0;
  const auto start = Clock::now();
  if (::SendMessageTimeoutW(controls.button, BM_CLICK, 0, 0, SMTO_NORMAL, kPatienceMs, &answer) ==
      0) {
    return -1;
  }
  ::RedrawWindow(controls.chart, nullptr, nullptr, RDW_UPDATENOW);
  const auto painted = Clock::now();
  if (::GetUpdateRect(controls.chart, nullptr, FALSE) != FALSE) {
    std::fprintf(stderr, "the chart had not painted when the press was timed\n");
  }
  return std::chrono::duration<double, std::milli>(painted - start).count();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int presses = argc > 1 ? std::max(1, _wtoi(argv[1])) : kDefaultPresses;
  const radoz::bench::ProgramCopy copy("radoz-press-bench");
  PROCESS_INFORMATION process{};
  if (!copy.Start(process)) {
    return 1;
  }
  ::WaitForInputIdle(process.hProcess, kPatienceMs);
  HWND window = nullptr;
  const auto start = Clock::now();
  while ((window = radoz::bench::MainWindowOf(process.dwProcessId)) == nullptr &&
         Clock::now() - start < std::chrono::seconds(20)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Controls controls;
  if (window != nullptr) {
    ::EnumChildWindows(window, Child, reinterpret_cast<LPARAM>(&controls));
  }
  int status = 0;
  if (controls.fields.size() != kDefaultRun.size() || controls.button == nullptr ||
      controls.chart == nullptr) {
    std::fprintf(stderr, "no window with four fields, a button and a chart\n");
    status = 1;
  }
  for (const Sized& sized : kRuns) {
    if (status != 0) {
      break;
    }
    (void)Press(controls, kDefaultRun);
    const double afterDefault = Press(controls, sized.run);
    std::vector<double> again;
    for (int i = 0; i < presses; ++i) {
      again.push_back(Press(controls, sized.run));
    }
    if (afterDefault < 0 || *std::min_element(again.begin(), again.end()) < 0) {
      std::fprintf(stderr, "the program did not answer a press\n");
      status = 1;
      break;
    }
    std::printf("%s: after the default run %.1f ms; again", sized.name, afterDefault);
    for (const double t : again) {
      std::printf(" %.1f", t);
    }
    std::printf(" ms (median %.1f ms)\n", radoz::bench::Median(again));
    std::fflush(stdout);
  }
  if (status == 0) {
    const Sized& large = kRuns.back();
    radoz::bench::BackedMemoryTaker taker;
    std::vector<double> reclaimed;
    std::printf("%s on memory the host took back:", large.name);
    for (int i = 0; i < presses && status == 0; ++i) {
      (void)Press(controls, kDefaultRun);
      std::this_thread::sleep_for(kRest);
      taker.Take();
      const double held = static_cast<double>(taker.Held()) / (1 << 30);
      const double took = Press(controls, large.run);
      taker.GiveBack();
      if (took < 0) {
        std::fprintf(stderr, "the program did not answer a press\n");
        status = 1;
        break;
      }
      reclaimed.push_back(took);
      std::printf(" %.1f ms (%.2f GiB taken%s)", took, held,
                  taker.ReachedUnbacked() ? "" : ", bound reached first");
      std::fflush(stdout);
    }
    if (!reclaimed.empty()) {
      std::printf("; median %.1f ms\n", radoz::bench::Median(reclaimed));
    }
  }
  radoz::bench::End(process, window, kPatienceMs);
  return status;
}
