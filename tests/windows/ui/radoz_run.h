#pragma once

// Radoz.exe as a user meets it: a copy in a folder of its own (so that its Setting.ini is
// the test's), started as its own process, its windows found and driven from outside.

#include <windows.h>

#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

namespace radoz::ui_test {

// The window class of the main window, and of the system's message box.
inline constexpr const wchar_t* kMainWindowClass = L"TForm1";
inline constexpr const wchar_t* kBoxClass = L"#32770";

// A message box of the program as the user sees it.
struct Box {
  HWND window = nullptr;
  HWND owner = nullptr;
  std::string caption;
  std::string text;
  HWND icon = nullptr;  // the picture beside the text, where there is one
  HWND ok = nullptr;    // the OK button
};

class RadozRun final {
 public:
  // Copies the build's Radoz.exe under `exeName` into a new folder, with a Setting.ini of
  // `settings` where it is given.
  explicit RadozRun(const std::optional<std::string>& settings = std::nullopt,
                    const std::wstring& exeName = L"Radoz.exe");
  // Ends a process that is still running.
  ~RadozRun();
  RadozRun(const RadozRun&) = delete;
  RadozRun& operator=(const RadozRun&) = delete;

  [[nodiscard]] const test::TempDir& Folder() const noexcept { return m_folder; }
  [[nodiscard]] std::string SettingsPath() const { return m_folder.File("Setting.ini"); }
  // The settings file's bytes; empty when there is none (or a folder stands in its place).
  [[nodiscard]] std::string Settings() const;

  // Starts the program (again, once it has ended); fails the test if it cannot be started.
  void Start();
  [[nodiscard]] DWORD ThreadId() const noexcept { return m_process.dwThreadId; }
  [[nodiscard]] DWORD ProcessId() const noexcept { return m_process.dwProcessId; }

  // The main window once it is shown; null (and a test failure) if it never is.
  [[nodiscard]] HWND WaitForMainWindow();
  // The main window, shown or not yet.
  [[nodiscard]] HWND FindMainWindow() const;
  // The box the program shows now, once there is one; a test failure if none comes.
  [[nodiscard]] std::optional<Box> WaitForBox();
  // A box of the program that is open now; null if none is.
  [[nodiscard]] HWND OpenBox() const;
  [[nodiscard]] bool BoxIsOpen() const { return OpenBox() != nullptr; }
  // Presses the box's OK button and waits for the box to go.
  void PressOk(const Box& box);

  // Closes the main window as its close button does and waits for the program to end; its
  // exit status, or nullopt (and a test failure) if it did not end.
  [[nodiscard]] std::optional<DWORD> Close();

 private:
  // Ends the process if it still runs, and lets go of it.
  void End();

  test::TempDir m_folder;
  std::wstring m_exe;
  PROCESS_INFORMATION m_process{};
};

// Reads a box's parts from its window.
[[nodiscard]] Box ReadBox(HWND box);

}  // namespace radoz::ui_test
