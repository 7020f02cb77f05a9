// The Win32 file layer: a replace through a temporary file beside the target, what survives a
// failure, the in-place fallback, and paths outside the ANSI code page.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "base/wide_text.h"
#include "settings/ini_file.h"
#include "settings/ini_store.h"
#include "temp_dir.h"

namespace {

using radoz::WideFromUtf8;
using radoz::fixture::ReadBytes;
using radoz::fixture::TempDir;
using radoz::fixture::WriteBytes;
namespace ini = radoz::ini;

constexpr const char* kOld = "[Param]\r\nWidth=500\r\n";
constexpr const char* kNew = "[Param]\r\nWidth=640\r\n";

// The file's identity on its volume: a rename over it gives another, an overwrite keeps it.
[[nodiscard]] std::uint64_t FileIndex(const std::string& path) {
  const HANDLE file = ::CreateFileW(WideFromUtf8(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
  BY_HANDLE_FILE_INFORMATION info{};
  EXPECT_NE(::GetFileInformationByHandle(file, &info), 0);
  ::CloseHandle(file);
  return (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

class Win32FileLayer : public ::testing::Test {
 protected:
  [[nodiscard]] bool Update(const ini::WriteSteps& steps = ini::SystemWriteSteps()) {
    return ini::UpdateWholeFile(
        m_path,
        [this](std::string_view old) {
          m_seenOld = std::string(old);
          return std::string(kNew);
        },
        steps);
  }

  [[nodiscard]] std::set<std::string> OnlyTheFile() const { return {"Setting.ini"}; }

  TempDir m_dir;
  const std::string m_path = m_dir.File("Setting.ini");
  std::string m_seenOld;
};

TEST_F(Win32FileLayer, ReplacesByRenameOfAFlushedTemporaryBesideIt) {
  WriteBytes(m_path, kOld);
  const std::uint64_t before = FileIndex(m_path);
  ini::WriteSteps steps = ini::SystemWriteSteps();
  std::string temporaryName;
  std::string committed;
  steps.commit = [&, rename = steps.commit](const std::string& temporary,
                                            const std::string& target) {
    temporaryName = temporary;
    committed = ReadBytes(temporary);
    EXPECT_EQ(ReadBytes(target), kOld) << "the target changed before the rename";
    return rename(temporary, target);
  };
  ASSERT_TRUE(Update(steps));
  EXPECT_EQ(m_seenOld, kOld);
  EXPECT_EQ(committed, kNew);
  EXPECT_TRUE(temporaryName.starts_with(m_path + ".")) << temporaryName;
  EXPECT_EQ(ReadBytes(m_path), kNew);
  EXPECT_NE(FileIndex(m_path), before);
  EXPECT_EQ(m_dir.Names(), OnlyTheFile());
}

TEST_F(Win32FileLayer, OldFileSurvivesAFailedRename) {
  WriteBytes(m_path, kOld);
  ini::WriteSteps steps = ini::SystemWriteSteps();
  steps.commit = [](const std::string&, const std::string&) { return -1; };
  EXPECT_FALSE(Update(steps));
  EXPECT_EQ(ReadBytes(m_path), kOld);
  EXPECT_EQ(m_dir.Names(), OnlyTheFile()) << "a temporary file was left";
}

// A reader that lets nobody delete or rename the file makes the system's own rename fail.
TEST_F(Win32FileLayer, FileHeldOpenByAnotherIsNotReplaced) {
  WriteBytes(m_path, kOld);
  const HANDLE holder =
      ::CreateFileW(WideFromUtf8(m_path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  radoz::TIniFile file(m_path);
  try {
    file.WriteString("Param", "Width", "640");
    ADD_FAILURE() << "the write succeeded";
  } catch (const radoz::EIniFileException& failure) {
    EXPECT_EQ(failure.Message(), "Unable to write to " + m_path);
  }
  ::CloseHandle(holder);
  EXPECT_EQ(ReadBytes(m_path), kOld);
  EXPECT_EQ(m_dir.Names(), OnlyTheFile());
}

TEST_F(Win32FileLayer, ReadOnlyFileIsRefusedEvenThoughRenameWould) {
  WriteBytes(m_path, kOld);
  ASSERT_NE(::SetFileAttributesW(WideFromUtf8(m_path).c_str(), FILE_ATTRIBUTE_READONLY), 0);
  ini::WriteSteps steps = ini::SystemWriteSteps();
  bool renamed = false;
  steps.commit = [&](const std::string&, const std::string&) {
    renamed = true;
    return 0;
  };
  EXPECT_FALSE(Update(steps));
  EXPECT_FALSE(renamed);
  ::SetFileAttributesW(WideFromUtf8(m_path).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadBytes(m_path), kOld);
  EXPECT_EQ(m_dir.Names(), OnlyTheFile());
}

// What Windows keeps in attributes rather than permission bits survives the replace.
TEST_F(Win32FileLayer, HiddenFileStaysHidden) {
  WriteBytes(m_path, kOld);
  const std::wstring wide = WideFromUtf8(m_path);
  ASSERT_NE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN), 0);
  ASSERT_TRUE(Update());
  EXPECT_EQ(ReadBytes(m_path), kNew);
  EXPECT_NE(::GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);

  // A new file is a plain one.
  ASSERT_NE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL), 0);
  ASSERT_NE(::DeleteFileW(wide.c_str()), 0);
  ASSERT_TRUE(Update());
  EXPECT_EQ(::GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST_F(Win32FileLayer, WritesInPlaceWhereTheFolderRefusesATemporary) {
  ini::WriteSteps steps = ini::SystemWriteSteps();
  steps.makeTemporary = [](std::string&) { return -1; };
  // A longer file first, so that the shorter new content must also cut it.
  WriteBytes(m_path, std::string(kOld) + "; a long tail that must go\r\n");
  const std::uint64_t before = FileIndex(m_path);
  ASSERT_TRUE(Update(steps));
  EXPECT_EQ(ReadBytes(m_path), kNew);
  EXPECT_EQ(FileIndex(m_path), before) << "not written in place";

  ASSERT_NE(::DeleteFileW(WideFromUtf8(m_path).c_str()), 0);
  ASSERT_TRUE(Update(steps));
  EXPECT_EQ(m_seenOld, "");
  EXPECT_EQ(ReadBytes(m_path), kNew);
  EXPECT_EQ(m_dir.Names(), OnlyTheFile());
}

// Folder and file names outside the ANSI code page reach the system as typed.
TEST_F(Win32FileLayer, PathOutsideTheAnsiCodePage) {
  const std::string folder = m_dir.File("Nastaven\u00ed \u010dty\u0159i \u03a9");
  ASSERT_NE(::CreateDirectoryW(WideFromUtf8(folder).c_str(), nullptr), 0);
  const std::string path = folder + "\\Setting.ini";
  radoz::TIniFile file(path);
  file.WriteString("Param", "Width", "640");
  EXPECT_EQ(file.ReadString("Param", "Width", "500"), "640");
  EXPECT_EQ(
      radoz::Utf8FromWide(
          std::filesystem::directory_iterator(WideFromUtf8(folder))->path().filename().wstring()),
      "Setting.ini");
  std::ifstream in(std::filesystem::path(WideFromUtf8(path)), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            "[Param]\r\nWidth=640\r\n");
}

}  // namespace
