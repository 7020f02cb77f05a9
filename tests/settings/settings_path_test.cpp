// Where the settings file lies: beside the executable, whatever the working directory.
#include "settings/settings_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fixture_bytes.h"
#include "settings/detail/mapped_file.h"

namespace {

namespace fs = std::filesystem;

struct DirectoryCase {
  // GoogleTest puts this name into the test's own name, so it must be unique among the rows and
  // hold no spaces or punctuation.
  const char* name;
  // Each character is a separator by itself; the string is not matched as a whole.
  const char* separators;
  const char* path;
  const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure, not
// the raw bytes of the struct.
void PrintTo(const DirectoryCase& row, std::ostream* out) {
  *out << row.name;
}

class DirectoryPartRule : public ::testing::TestWithParam<DirectoryCase> {};

// The cut falls just after the last separator, which stays in the result: "/radoz" gives "/".
// Without a separator the result is empty.
TEST_P(DirectoryPartRule, KeepsUpToTheLastSeparator) {
  const DirectoryCase& row = GetParam();
  EXPECT_EQ(radoz::DirectoryPart(row.path, row.separators), row.expected);
}

constexpr const char* kLinux = "/";
// A forward slash is not in this set, so "C:/x/Radoz.exe" is cut at the colon and gives "C:".
constexpr const char* kWindows = "\\:";

INSTANTIATE_TEST_SUITE_P(
    Rows, DirectoryPartRule,
    ::testing::Values(
        DirectoryCase{"LinuxPlain", kLinux, "/opt/radoz/bin/radoz", "/opt/radoz/bin/"},
        DirectoryCase{"LinuxRoot", kLinux, "/radoz", "/"},
        DirectoryCase{"LinuxNoSeparator", kLinux, "radoz", ""},
        DirectoryCase{"LinuxEmpty", kLinux, "", ""},
        DirectoryCase{"LinuxNotNormalised", kLinux, "/a//b/../c/./radoz", "/a//b/../c/./"},
        DirectoryCase{"LinuxBackslashIsAName", kLinux, "/a\\b\\radoz", "/"},
        DirectoryCase{"LinuxCaseKept", kLinux, "/Opt/RADOZ/radoz", "/Opt/RADOZ/"},
        DirectoryCase{"WindowsPlain", kWindows, "C:\\Program Files\\Radoz\\Radoz.exe",
                      "C:\\Program Files\\Radoz\\"},
        DirectoryCase{"WindowsDriveOnly", kWindows, "C:Radoz.exe", "C:"},
        DirectoryCase{"WindowsColonLast", kWindows, "C:\\a\\b:Radoz.exe", "C:\\a\\b:"},
        DirectoryCase{"WindowsBackslashLast", kWindows, "C:\\a:b\\Radoz.exe", "C:\\a:b\\"},
        DirectoryCase{"WindowsShare", kWindows, "\\\\server\\share\\Radoz.exe",
                      "\\\\server\\share\\"},
        DirectoryCase{"WindowsSlashIsNoSeparator", kWindows, "C:/x/Radoz.exe", "C:"}),
    [](const auto& info) { return std::string(info.param.name); });

// Called without separators, the function uses the platform's own, so the same two paths give
// opposite results on each side of the #ifdef.
TEST(DirectoryPart, UsesThisPlatformsSeparators) {
#ifdef _WIN32
  EXPECT_EQ(radoz::DirectoryPart("/usr/bin/radoz"), "");
  EXPECT_EQ(radoz::DirectoryPart("C:\\x\\radoz.exe"), "C:\\x\\");
#else
  EXPECT_EQ(radoz::DirectoryPart("/usr/bin/radoz"), "/usr/bin/");
  EXPECT_EQ(radoz::DirectoryPart("C:\\x\\radoz.exe"), "");
#endif
}

// Windows asks for the module file name instead: tests/windows/.
#ifndef _WIN32
TEST(SettingsPath, BesideTheRunningExecutable) {
  const std::string path = radoz::SettingsPath();
  // This must stop the test on failure: the next line subtracts the file name's length, which
  // would wrap round on a shorter path.
  ASSERT_TRUE(path.ends_with("/Setting.ini")) << path;
  const std::string directory = path.substr(0, path.size() - radoz::kSettingsFileName.size());
  // This very test program lies in that folder.
  EXPECT_TRUE(fs::equivalent(directory + fs::path(radoz::ExecutablePath()).filename().string(),
                             "/proc/self/exe"));
  // The link is resolved before its parent is taken; otherwise the parent would be /proc/self.
  // equivalent() compares the folders themselves, so two spellings of one folder still match.
  EXPECT_TRUE(fs::equivalent(directory, fs::canonical("/proc/self/exe").parent_path()));
}
#endif

TEST(SettingsPath, IndependentOfTheWorkingDirectory) {
  const std::string before = radoz::SettingsPath();
  const fs::path working = fs::current_path();
  const radoz::fixture::TempDir elsewhere;
  fs::current_path(elsewhere.Path());
  const std::string after = radoz::SettingsPath();
  // Go back before `elsewhere` is destroyed, or its folder would be removed while it is still the
  // working directory, and later tests would run there.
  fs::current_path(working);
  EXPECT_EQ(after, before);
}

// Where readlink cannot tell a path longer than PATH_MAX, the maps of the process can.
TEST(MappedName, FindsTheFileAtAnAddress) {
  // 1 + 5000 + 6 = 5007 characters, beyond Linux's PATH_MAX of 4096.
  const std::string deep = "/" + std::string(5000, 'd') + "/radoz";
  const std::string maps =
      "55d0a0000000-55d0a0001000 r--p 00000000 fd:01 1234                       " + deep +
      "\n"
      "55d0a0001000-55d0a0002000 r-xp 00001000 fd:01 1234                       " +
      deep +
      "\n"
      "7f0000000000-7f0000001000 rw-p 00000000 00:00 0 \n"
      "7f0000001000-7f0000002000 r--p 00000000 fd:01 99   /odd\\012name (deleted)\n"
      "7ffd00000000-7ffd00001000 rw-p 00000000 00:00 0                          [stack]";
  EXPECT_EQ(radoz::detail::MappedName(maps, 0x55d0a0000000), deep);
  // The last byte of the second mapping: a range's end, here 0x55d0a0002000, is not part of it.
  EXPECT_EQ(radoz::detail::MappedName(maps, 0x55d0a0001fff), deep);
  // The name comes back as the kernel wrote it, with the escape and the " (deleted)" mark;
  // PathsOfMappedName() deals with the escape.
  EXPECT_EQ(radoz::detail::MappedName(maps, 0x7f0000001010), "/odd\\012name (deleted)");
  EXPECT_EQ(radoz::detail::MappedName(maps, 0x7f0000000010), "") << "an anonymous mapping";
  EXPECT_EQ(radoz::detail::MappedName(maps, 0x7ffd00000010), "") << "no file";
  EXPECT_EQ(radoz::detail::MappedName(maps, 0x1000), "") << "no mapping";
  // A line that does not parse counts as no match.
  EXPECT_EQ(radoz::detail::MappedName("garbage\n", 0x1000), "");
}

// The kernel shows a line break in a name as "\012" and leaves those four characters as they
// are: each is either, and the name stands for every choice.
TEST(MappedName, StandsForEveryPathItCanMean) {
  using Paths = std::vector<std::string>;
  EXPECT_EQ(radoz::detail::PathsOfMappedName("/a/b"), Paths{"/a/b"});
  // With one escape the order is checked too: the name as written comes first, then the one with a
  // line break.
  EXPECT_EQ(radoz::detail::PathsOfMappedName("/a\\012b"), (Paths{"/a\\012b", "/a\nb"}));
  // Three escapes with two readings each give 2 * 2 * 2 = 8 paths.
  EXPECT_EQ(radoz::detail::PathsOfMappedName("/\\012/\\012\\012x").size(), 8u);
  const Paths two = radoz::detail::PathsOfMappedName("/\\012\\012");
  // Compared as sets, so the order of the four paths is left open.
  EXPECT_EQ(std::set<std::string>(two.begin(), two.end()),
            (std::set<std::string>{"/\\012\\012", "/\n\\012", "/\\012\n", "/\n\n"}));
  // A backslash alone, or one before other digits, is no line break.
  EXPECT_EQ(radoz::detail::PathsOfMappedName("/a\\01b\\0123"),
            (Paths{"/a\\01b\\0123", "/a\\01b\n3"}));
  // An empty name gives no path at all, not a list holding one empty path.
  EXPECT_TRUE(radoz::detail::PathsOfMappedName("").empty());
  // Nine escapes would mean 2^9 = 512 paths; the result is then empty, not a shortened list.
  std::string many = "/";
  for (int k = 0; k < 9; ++k)
    many += "\\012";
  EXPECT_TRUE(radoz::detail::PathsOfMappedName(many).empty()) << "too many to try";
}

}  // namespace
