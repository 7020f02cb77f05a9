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

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultRuns = 9;
constexpr DWORD kPatienceMs = 20000;
constexpr const wchar_t* kMainWindowClass = L"TForm1";

struct Found {
  DWORD process;
  HWND window;
};

BOOL CALLBACK Visible(HWND window, LPARAM search) {
  auto& found = *reinterpret_cast<Found*>(search);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  if (owner == found.process && ::IsWindowVisible(window) != FALSE &&
      std::wstring(name) == kMainWindowClass) {
    found.window = window;
    return FALSE;
  }
  return TRUE;
}

double Milliseconds(Clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : kDefaultRuns;
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::filesystem::path built = std::filesystem::path(self).parent_path() / L"Radoz.exe";
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("radoz-start-bench-" + std::to_string(::GetCurrentProcessId()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path program = folder / L"Radoz.exe";
  std::filesystem::copy_file(built, program, std::filesystem::copy_options::overwrite_existing);

  std::vector<double> shown;
  std::vector<double> idle;
  int status = 0;
  for (int run = 0; run < runs && status == 0; ++run) {
    std::filesystem::remove(folder / L"Setting.ini");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring line = L'"' + program.wstring() + L'"';
    const auto start = Clock::now();
    if (::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         folder.c_str(), &startup, &process) == FALSE) {
      std::fprintf(stderr, "cannot start Radoz.exe\n");
      return 1;
    }
    Found found{process.dwProcessId, nullptr};
    while (found.window == nullptr &&
           Clock::now() - start < std::chrono::milliseconds(kPatienceMs)) {
      ::EnumWindows(Visible, reinterpret_cast<LPARAM>(&found));
      if (found.window == nullptr) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    const auto visible = Clock::now();
    if (found.window == nullptr || ::WaitForInputIdle(process.hProcess, kPatienceMs) != 0) {
      std::fprintf(stderr, "run %d: no window shown\n", run + 1);
      status = 1;
    } else {
      const auto settled = Clock::now();
      shown.push_back(Milliseconds(visible - start));
      idle.push_back(Milliseconds(settled - start));
      std::printf("run %d: shown %.1f ms, idle %.1f ms\n", run + 1, shown.back(), idle.back());
      ::PostMessageW(found.window, WM_CLOSE, 0, 0);
    }
    if (::WaitForSingleObject(process.hProcess, kPatienceMs) != WAIT_OBJECT_0) {
      ::TerminateProcess(process.hProcess, 1);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  std::filesystem::remove_all(folder);
  if (status == 0) {
    std::printf("median of %d: shown %.1f ms, idle %.1f ms\n", runs, Median(shown), Median(idle));
  }
  std::fflush(stdout);
  return status;
}
