// The settings file beside the executable, as Windows names the executable.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/wide_text.h"
#include "settings/settings_path.h"

namespace {

TEST(SettingsPathWindows, BesideTheModuleFile) {
  wchar_t module[MAX_PATH + 1];
  const DWORD length = ::GetModuleFileNameW(nullptr, module, MAX_PATH + 1);
  ASSERT_GT(length, 0u);
  const std::string exe = radoz::Utf8FromWide(std::wstring_view(module, length));
  ASSERT_TRUE(exe.ends_with("\\windows_tests.exe")) << exe;
  EXPECT_EQ(radoz::ExecutablePath(), exe);
  EXPECT_EQ(radoz::SettingsPath(),
            exe.substr(0, exe.size() - std::string("windows_tests.exe").size()) + "Setting.ini");
}

}  // namespace
