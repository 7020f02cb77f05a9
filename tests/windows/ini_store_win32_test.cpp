// The Win32 file layer: a replace through a temporary file beside the target, what survives a
// failure, the in-place fallback and its states, a left-over temporary taken over, the turn
// between writes, and paths outside the ANSI code page.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "base/wide_text.h"
#include "file_layer_fixtures.h"
#include "fixture_bytes.h"
#include "settings/ini_file.h"
#include "settings/ini_store.h"

namespace {

using radoz::WideFromUtf8;
using radoz::fixture::EachSectionAndKeyOnce;
using radoz::fixture::InPlaceCase;
using radoz::fixture::kInPlaceCases;
using radoz::fixture::kNewFile;
using radoz::fixture::kOldFile;
using radoz::fixture::OnlyWholeLines;
using radoz::fixture::ReadBytes;
using radoz::fixture::Replacing;
using radoz::fixture::Storing;
using radoz::fixture::TempDir;
using radoz::fixture::WriteBytes;
namespace ini = radoz::ini;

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
    return ini::UpdateWholeFile(m_path, Replacing(kNewFile, &m_seenOld), steps);
  }

  [[nodiscard]] std::set<std::string> OnlyTheFile() const { return {"Setting.ini"}; }

  TempDir m_dir;
  const std::string m_path = m_dir.File("Setting.ini");
  std::string m_seenOld;
};

TEST_F(Win32FileLayer, ReplacesByRenameOfAFlushedTemporaryBesideIt) {
  WriteBytes(m_path, kOldFile);
  const std::uint64_t before = FileIndex(m_path);
  ini::WriteSteps steps = ini::SystemWriteSteps();
  std::string temporaryName;
  bool othersCouldOpen = true;
  steps.commit = [&, rename = steps.commit](const std::string& temporary,
                                            const std::string& target) {
    temporaryName = temporary;
    // The temporary file is the write's turn: no one else can open it meanwhile.
    const HANDLE other = ::CreateFileW(WideFromUtf8(temporary).c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    othersCouldOpen = other != INVALID_HANDLE_VALUE;
    if (othersCouldOpen)
      ::CloseHandle(other);
    EXPECT_EQ(ReadBytes(target), kOldFile) << "the target changed before the rename";
    return rename(temporary, target);
  };
  ASSERT_TRUE(Update(steps));
  EXPECT_EQ(m_seenOld, kOldFile);
  EXPECT_EQ(temporaryName, m_dir.File(ini::TemporaryName(m_path)));
  EXPECT_FALSE(othersCouldOpen);
  EXPECT_EQ(ReadBytes(m_path), kNewFile);
  EXPECT_NE(FileIndex(m_path), before);
  EXPECT_EQ(m_dir.Names(), OnlyTheFile());
}

TEST_F(Win32FileLayer, OldFileSurvivesAFailedRename) {
  WriteBytes(m_path, kOldFile);
  ini::WriteSteps steps = ini::SystemWriteSteps();
  steps.commit = [](const std::string&, const std::string&) { return -1; };
  EXPECT_FALSE(Update(steps));
  EXPECT_EQ(ReadBytes(m_path), kOldFile);
  EXPECT_EQ(m_dir.Names(), OnlyTheFile()) << "a temporary file was left";
}

// A reader that lets nobody delete or rename the file makes the system's own rename fail.
TEST_F(Win32FileLayer, FileHeldOpenByAnotherIsNotReplaced) {
  WriteBytes(m_path, kOldFile);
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
  EXPECT_EQ(ReadBytes(m_path), kOldFile);
  EXPECT_EQ(m_dir.Names(), OnlyTheFile());
}

TEST_F(Win32FileLayer, ReadOnlyFileIsRefusedEvenThoughRenameWould) {
  WriteBytes(m_path, kOldFile);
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
  EXPECT_EQ(ReadBytes(m_path), kOldFile);
  EXPECT_EQ(m_dir.Names(), OnlyTheFile());
}

// What Windows keeps in attributes rather than permission bits survives the replace.
TEST_F(Win32FileLayer, HiddenFileStaysHidden) {
  WriteBytes(m_path, kOldFile);
  const std::wstring wide = WideFromUtf8(m_path);
  ASSERT_NE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN), 0);
  ASSERT_TRUE(Update());
  EXPECT_EQ(ReadBytes(m_path), kNewFile);
  EXPECT_NE(::GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);

  // A new file is a plain one.
  ASSERT_NE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL), 0);
  ASSERT_NE(::DeleteFileW(wide.c_str()), 0);
  ASSERT_TRUE(Update());
  EXPECT_EQ(::GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

ini::WriteSteps RefusingTemporary() {
  ini::WriteSteps steps = ini::SystemWriteSteps();
  steps.openTemporary = [](const std::string&) {
    errno = EACCES;
    return -1;
  };
  return steps;
}

TEST_F(Win32FileLayer, WritesInPlaceWhereTheFolderRefusesATemporary) {
  const ini::WriteSteps steps = RefusingTemporary();
  // A longer file first, so that the shorter new content must also cut it.
  WriteBytes(m_path, std::string(kOldFile) + "; a long tail that must go\r\n");
  const std::uint64_t before = FileIndex(m_path);
  ASSERT_TRUE(Update(steps));
  EXPECT_EQ(ReadBytes(m_path), kNewFile);
  EXPECT_EQ(FileIndex(m_path), before) << "not written in place";

  // A folder that takes no new file cannot take the settings file either.
  ASSERT_NE(::DeleteFileW(WideFromUtf8(m_path).c_str()), 0);
  EXPECT_FALSE(Update(steps));
  EXPECT_TRUE(m_dir.Names().empty());
}

// The file as a kill would leave it before each step of the in-place write and after the
// last: only the old or the new lines, each step one call, and a write after any of them
// leaves each section and key once.
TEST_F(Win32FileLayer, InPlaceStatesHoldWholeLines) {
  for (const InPlaceCase& row : kInPlaceCases) {
    const std::string after = *ini::Edit(row.before, "Param", row.key, row.value);
    WriteBytes(m_path, row.before);
    std::vector<std::string> states;
    ini::WriteSteps steps = RefusingTemporary();
    steps.writeAt = [&, write = steps.writeAt](int fd, const auto& pieces, ini::FileOffset at) {
      states.push_back(ReadBytes(m_path));
      return write(fd, pieces, at);
    };
    steps.truncate = [&, cut = steps.truncate](int fd, ini::FileOffset size) {
      states.push_back(ReadBytes(m_path));
      return cut(fd, size);
    };
    ASSERT_TRUE(ini::UpdateWholeFile(m_path, Storing(row.key, row.value), steps)) << row.name;
    states.push_back(ReadBytes(m_path));
    ASSERT_EQ(states.size(), 3u) << row.name << ": other steps than planned";
    EXPECT_EQ(states.front(), row.before) << row.name;
    for (std::size_t step = 0; step < states.size(); ++step) {
      EXPECT_TRUE(OnlyWholeLines(states[step], row.before, after)) << row.name << ", " << step;
      const std::optional<std::string> next = ini::Edit(states[step], "Param", "Width", "9");
      EXPECT_TRUE(next && EachSectionAndKeyOnce(*next)) << row.name << ", " << step;
    }
    EXPECT_EQ(states.back(), after) << row.name;
  }
  EXPECT_EQ(m_dir.Names(), OnlyTheFile());
}

// What an interrupted write left for this file is taken over; other files' and other names
// stay.
TEST_F(Win32FileLayer, LeftOverTemporaryTakenOver) {
  WriteBytes(m_path, kOldFile);
  // A write that stops after its temporary file was written, as a kill before the rename.
  ini::WriteSteps steps = ini::SystemWriteSteps();
  steps.commit = [](const std::string&, const std::string&) { return 0; };
  ASSERT_TRUE(Update(steps));
  ASSERT_EQ(m_dir.Names().size(), 2u) << "the interrupted write left no temporary file";

  std::set<std::string> kept =
      radoz::fixture::PlantLeftovers(m_dir, m_path, std::string(100000, 'x'));
  kept.insert("Setting.ini");
  ASSERT_TRUE(Update());
  EXPECT_EQ(ReadBytes(m_path), kNewFile);
  EXPECT_EQ(m_dir.Names(), kept);
}

// A write waits for another one's turn on the file, named in any letter case, and gives up
// when it lasts too long; the turn goes with its write.
TEST_F(Win32FileLayer, TurnHeldTooLongFailsTheWrite) {
  WriteBytes(m_path, kOldFile);
  std::promise<void> inside;
  std::promise<void> release;
  std::future<bool> holder = std::async(std::launch::async, [&] {
    return ini::UpdateWholeFile(m_path, [&](const ini::ByteSource& old) {
      const std::optional<ini::Splice> splice = ini::PlanEdit(old, "Param", "Height", "400");
      inside.set_value();
      release.get_future().wait();
      return splice;
    });
  });
  inside.get_future().wait();
  ini::WriteSteps steps = ini::SystemWriteSteps();
  steps.lockWait = std::chrono::milliseconds(100);
  bool edited = false;
  const std::string otherSpelling = m_dir.File(".\\SETTING.INI");
  EXPECT_FALSE(ini::UpdateWholeFile(
      otherSpelling,
      [&](const ini::ByteSource&) {
        edited = true;
        return std::optional<ini::Splice>();
      },
      steps));
  EXPECT_FALSE(edited) << "read the file without the lock";
  release.set_value();
  ASSERT_TRUE(holder.get());
  EXPECT_EQ(ReadBytes(m_path), std::string(kOldFile) + "Height=400\r\n");
  ASSERT_TRUE(Update(steps)) << "the lock outlived its holder";
  EXPECT_EQ(m_dir.Names(), OnlyTheFile());
}

// While a write has its turn, the old file is shared for reading only: an editor cannot save
// it in place under the write, and readers go on reading.
TEST_F(Win32FileLayer, NoOneWritesTheFileDuringAWrite) {
  WriteBytes(m_path, kOldFile);
  bool editorOpened = true;
  bool readerOpened = false;
  ASSERT_TRUE(ini::UpdateWholeFile(m_path, [&](const ini::ByteSource& old) {
    const HANDLE editor = ::CreateFileW(WideFromUtf8(m_path).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    editorOpened = editor != INVALID_HANDLE_VALUE;
    if (editorOpened)
      ::CloseHandle(editor);
    readerOpened = ReadBytes(m_path) == kOldFile;
    return ini::PlanEdit(old, "Param", "Width", "640");
  }));
  EXPECT_FALSE(editorOpened);
  EXPECT_TRUE(readerOpened);
  EXPECT_EQ(ReadBytes(m_path), kNewFile);
}

// Two writers of different keys at the same moment: every key of both is in the file.
TEST_F(Win32FileLayer, TwoWritersLoseNoKey) {
  constexpr int kRounds = 100;
  std::atomic<int> failed = 0;
  const auto writer = [&](char name) {
    radoz::TIniFile file(m_path);
    for (int round = 0; round < kRounds; ++round) {
      try {
        file.WriteString("Param", name + std::to_string(round), "1");
      } catch (const radoz::EIniFileException&) {
        ++failed;
      }
    }
  };
  std::thread first(writer, 'a');
  std::thread second(writer, 'b');
  first.join();
  second.join();
  EXPECT_EQ(failed, 0);
  const radoz::TIniFile file(m_path);
  int lost = 0;
  for (const char name : {'a', 'b'}) {
    for (int round = 0; round < kRounds; ++round)
      lost += file.ReadString("Param", name + std::to_string(round), "") != "1";
  }
  EXPECT_EQ(lost, 0);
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
