// radoz-press-bench [PRESSES]: a press of "Vykresli" in Radoz.exe until its chart is painted
// again, as a user waits for it, for runs of 10^6 (P 100, R 10^4) and 10^8 points (P 100,
// R 10^6), each after a press of the default run and then PRESSES times again (3 by default),
// when the series keeps its storage. The program runs as its own process in a folder of its
// own, driven from outside: the fields set, the button clicked (sent, so that the press returns
// when its handler has), then the chart's pending paint done at once (RedrawWindow, which
// returns when the chart has painted). Prints each press and the medians, in milliseconds.
// Under Wine, run it in the build's prefix with its wineserver warm (as windows_start.sh does).
#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultPresses = 3;
constexpr DWORD kPatienceMs = 120000;
constexpr const wchar_t* kMainWindowClass = L"TForm1";
constexpr const wchar_t* kChartClass = L"RadozChart";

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

[[nodiscard]] std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

BOOL CALLBACK Child(HWND window, LPARAM found) {
  auto& controls = *reinterpret_cast<Controls*>(found);
  const std::wstring name = ClassOf(window);
  if (_wcsicmp(name.c_str(), L"Edit") == 0) {
    controls.fields.push_back(window);
  } else if (_wcsicmp(name.c_str(), L"Button") == 0) {
    controls.button = window;
  } else if (name == kChartClass) {
    controls.chart = window;
  }
  return TRUE;
}

struct Found {
  DWORD process;
  HWND window;
};

BOOL CALLBACK Visible(HWND window, LPARAM search) {
  auto& found = *reinterpret_cast<Found*>(search);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner == found.process && ::IsWindowVisible(window) != FALSE &&
      ClassOf(window) == kMainWindowClass) {
    found.window = window;
    return FALSE;
  }
  return TRUE;
}

[[nodiscard]] double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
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
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::filesystem::path built = std::filesystem::path(self).parent_path() / L"Radoz.exe";
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("radoz-press-bench-" + std::to_string(::GetCurrentProcessId()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path program = folder / L"Radoz.exe";
  std::filesystem::copy_file(built, program, std::filesystem::copy_options::overwrite_existing);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring line = L'"' + program.wstring() + L'"';
  if (::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       folder.c_str(), &startup, &process) == FALSE) {
    std::fprintf(stderr, "cannot start Radoz.exe\n");
    return 1;
  }
  ::WaitForInputIdle(process.hProcess, kPatienceMs);
  Found found{process.dwProcessId, nullptr};
  const auto start = Clock::now();
  while (found.window == nullptr && Clock::now() - start < std::chrono::seconds(20)) {
    ::EnumWindows(Visible, reinterpret_cast<LPARAM>(&found));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Controls controls;
  if (found.window != nullptr) {
    ::EnumChildWindows(found.window, Child, reinterpret_cast<LPARAM>(&controls));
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
    std::printf(" ms (median %.1f ms)\n", Median(again));
    std::fflush(stdout);
  }
  if (found.window != nullptr) {
    ::PostMessageW(found.window, WM_CLOSE, 0, 0);
  }
  if (::WaitForSingleObject(process.hProcess, kPatienceMs) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.hProcess, 1);
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  std::filesystem::remove_all(folder);
  return status;
}
