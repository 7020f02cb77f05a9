#include "radoz_run.h"

#include <gtest/gtest.h>

#include "base/wide_text.h"
#include "desktop.h"
#include "fixture_bytes.h"
#include "settings/settings_path.h"

namespace radoz::ui_test {

namespace {

// The message box's text stands in a static control of this id, on Windows and under Wine.
constexpr int kBoxTextId = 0xFFFF;

std::wstring BuiltProgram() {
  return WideFromUtf8(DirectoryPart(ExecutablePath()) + RADOZ_EXE_RELATIVE);
}

}  // namespace

RadozRun::RadozRun(const std::optional<std::string>& settings, const std::wstring& exeName)
    : m_exe(m_folder.Path().wstring() + L"\\" + exeName) {
  if (::CopyFileW(BuiltProgram().c_str(), m_exe.c_str(), TRUE) == FALSE) {
    ADD_FAILURE() << "cannot copy " << Utf8FromWide(BuiltProgram());
  }
  if (settings.has_value()) {
    fixture::WriteBytes(SettingsPath(), *settings);
  }
}

RadozRun::~RadozRun() {
  End();
}

void RadozRun::End() {
  if (m_process.hProcess != nullptr) {
    if (::WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(m_process.hProcess, 1);
      ::WaitForSingleObject(m_process.hProcess, INFINITE);
    }
    ::CloseHandle(m_process.hThread);
    ::CloseHandle(m_process.hProcess);
    m_process = {};
  }
}

std::string RadozRun::Settings() const {
  // Read as another program would that does not stand in the way of the program's own
  // writes: a file open without FILE_SHARE_DELETE could not be replaced by one.
  const HANDLE file = ::CreateFileW(WideFromUtf8(SettingsPath()).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return {};
  }
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) != FALSE && read > 0) {
    bytes.append(buffer, read);
  }
  ::CloseHandle(file);
  return bytes;
}

void RadozRun::Start() {
  End();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  std::wstring line = L'"' + m_exe + L'"';
  if (::CreateProcessW(m_exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       m_folder.Path().wstring().c_str(), &startup, &m_process) == FALSE) {
    ADD_FAILURE() << "cannot start " << Utf8FromWide(m_exe);
  }
}

HWND RadozRun::FindMainWindow() const {
  HWND found = nullptr;
  // The main window's class is the program's own: the first window of that class in its
  // thread, shown or not.
  ::EnumThreadWindows(
      m_process.dwThreadId,
      [](HWND window, LPARAM result) -> BOOL {
        if (ClassOf(window) == kMainWindowClass) {
          *reinterpret_cast<HWND*>(result) = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND RadozRun::WaitForMainWindow() {
  HWND shown = nullptr;
  if (!WaitUntil([&] {
        const auto windows = TopLevelWindows(m_process.dwProcessId, kMainWindowClass);
        shown = windows.empty() ? nullptr : windows.front();
        return shown != nullptr;
      })) {
    ADD_FAILURE() << "the main window did not show";
  }
  return shown;
}

HWND RadozRun::OpenBox() const {
  const auto boxes = TopLevelWindows(m_process.dwProcessId, kBoxClass);
  return boxes.empty() ? nullptr : boxes.front();
}

std::optional<Box> RadozRun::WaitForBox() {
  HWND box = nullptr;
  if (!WaitUntil([&] {
        box = OpenBox();
        return box != nullptr;
      })) {
    ADD_FAILURE() << "no box came";
    return std::nullopt;
  }
  return ReadBox(box);
}

void RadozRun::PressOk(const Box& box) {
  PostPress(box.ok);
  EXPECT_TRUE(WaitUntil([&] { return ::IsWindow(box.window) == FALSE; }))
      << "the box stayed after OK";
}

std::optional<DWORD> RadozRun::Close() {
  const HWND main = FindMainWindow();
  if (main != nullptr) {
    ::PostMessageW(main, WM_CLOSE, 0, 0);
  }
  if (::WaitForSingleObject(m_process.hProcess, static_cast<DWORD>(kPatience.count())) !=
      WAIT_OBJECT_0) {
    ADD_FAILURE() << "the program did not end at close";
    return std::nullopt;
  }
  DWORD status = 0;
  ::GetExitCodeProcess(m_process.hProcess, &status);
  return status;
}

Box ReadBox(HWND window) {
  Box box;
  box.window = window;
  box.owner = ::GetWindow(window, GW_OWNER);
  box.caption = TextOf(window);
  for (const HWND child : Children(window)) {
    const LONG style = ::GetWindowLongW(child, GWL_STYLE);
    if (ClassOf(child) == L"Static" && (style & SS_TYPEMASK) == SS_ICON) {
      box.icon = child;
    } else if (::GetDlgCtrlID(child) == kBoxTextId) {
      box.text = TextOf(child);
    } else if (::GetDlgCtrlID(child) == IDOK) {
      box.ok = child;
    }
  }
  return box;
}

}  // namespace radoz::ui_test
