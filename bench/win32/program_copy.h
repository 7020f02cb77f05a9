#pragma once

// Radoz.exe as the benchmarks that drive it from outside run it: the built program copied into
// a folder of its own in the temporary folder (its Setting.ini then stands there), started
// there, its main window found, and ended.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace radoz::bench {

inline constexpr const wchar_t* kMainWindowClass = L"TForm1";

[[nodiscard]] inline std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

[[nodiscard]] inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

class ProgramCopy final {
 public:
  // Radoz.exe from beside this benchmark into a folder named after `name` and this process.
  explicit ProgramCopy(const std::string& name) {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::filesystem::path built = std::filesystem::path(self).parent_path() / L"Radoz.exe";
    m_folder = std::filesystem::temp_directory_path() /
               (name + "-" + std::to_string(::GetCurrentProcessId()));
    std::filesystem::create_directories(m_folder);
    m_program = m_folder / L"Radoz.exe";
    std::filesystem::copy_file(built, m_program, std::filesystem::copy_options::overwrite_existing);
  }
  ~ProgramCopy() {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;

  [[nodiscard]] const std::filesystem::path& Folder() const noexcept { return m_folder; }

  // Starts the copy in its folder; false, said on the standard error, where it cannot.
  [[nodiscard]] bool Start(PROCESS_INFORMATION& process) const {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring line = L'"' + m_program.wstring() + L'"';
    if (::CreateProcessW(m_program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         m_folder.c_str(), &startup, &process) == FALSE) {
      std::fprintf(stderr, "cannot start Radoz.exe\n");
      return false;
    }
    return true;
  }

 private:
  std::filesystem::path m_folder;
  std::filesystem::path m_program;
};

// The visible main window of the process `id`, if it has one yet.
[[nodiscard]] inline HWND MainWindowOf(DWORD id) {
  struct Search {
    DWORD process;
    HWND window;
  } search{id, nullptr};
  ::EnumWindows(
      [](HWND window, LPARAM found) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(found);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner == s.process && ::IsWindowVisible(window) != FALSE &&
            ClassOf(window) == kMainWindowClass) {
          s.window = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.window;
}

// Closes `window` (where there is one) and waits for the process to end, ending it where it
// does not within `patienceMs`.
inline void End(PROCESS_INFORMATION& process, HWND window, DWORD patienceMs) {
  if (window != nullptr) {
    ::PostMessageW(window, WM_CLOSE, 0, 0);
  }
  if (::WaitForSingleObject(process.hProcess, patienceMs) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.hProcess, 1);
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
}

}  // namespace radoz::bench
