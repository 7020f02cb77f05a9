// The Win32 file layer: a replace through a temporary file beside the target, what survives a
// failure, the in-place fallback and its states, a left-over temporary taken over, the turn
// between writes, and paths outside the ANSI code page.
#include <gtest/gtest.h>
// sddl.h and aclapi.h need windows.h before them.
// clang-format off
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
// clang-format on

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

// Another program that holds the file open, so that it cannot be replaced: where it shares
// the writing, the file is written in place, as the private profile functions write it; where
// it does not, the write fails and the file stays as it was.
TEST_F(Win32FileLayer, FileHeldOpenByAnotherIsWrittenInPlaceWhereItSharesTheWriting) {
  const struct {
    const char* name;
    DWORD share;
    bool written;
  } rows[] = {
      {"sharing nothing", 0, false},
      {"sharing reads", FILE_SHARE_READ, false},
      {"sharing reads and writes", FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {"sharing all", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteBytes(m_path, kOldFile);
    const std::uint64_t before = FileIndex(m_path);
    const HANDLE holder = ::CreateFileW(WideFromUtf8(m_path).c_str(), GENERIC_READ, row.share,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    ini::WriteSteps steps = ini::SystemWriteSteps();
    steps.lockWait = std::chrono::milliseconds(200);
    EXPECT_EQ(ini::UpdateWholeFile(m_path, Storing("Width", "640"), steps), row.written);
    ::CloseHandle(holder);
    EXPECT_EQ(ReadBytes(m_path), row.written ? kNewFile : kOldFile);
    EXPECT_EQ(FileIndex(m_path), before);
    EXPECT_EQ(m_dir.Names(), OnlyTheFile());
  }
}

// A hard link at the temporary file's name, to the file itself or to another, changes no
// linked file: the name alone is taken away and the write is made.
TEST_F(Win32FileLayer, HardLinkAtTheTemporaryNameChangesNoLinkedFile) {
  const std::string other = m_dir.File("other.txt");
  const std::string temporary = m_dir.File(ini::TemporaryName(m_path));
  constexpr const char* kOther = "not a settings file\r\n";
  for (const bool toTarget : {true, false}) {
    SCOPED_TRACE(toTarget ? "linked to Setting.ini" : "linked to another file");
    WriteBytes(m_path, kOldFile);
    WriteBytes(other, kOther);
    ASSERT_NE(::CreateHardLinkW(WideFromUtf8(temporary).c_str(),
                                WideFromUtf8(toTarget ? m_path : other).c_str(), nullptr),
              0);
    EXPECT_TRUE(Update());
    EXPECT_EQ(ReadBytes(m_path), kNewFile);
    EXPECT_EQ(ReadBytes(other), kOther);
    EXPECT_EQ(m_dir.Names(), (std::set<std::string>{"Setting.ini", "other.txt"}));
  }
}

// The text of a file's access control list.
[[nodiscard]] std::string AccessList(const std::string& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PACL dacl = nullptr;
  std::wstring wide = WideFromUtf8(path);
  if (::GetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return "none";
  }
  LPWSTR text = nullptr;
  std::string result = "none";
  if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(
          descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr) != 0) {
    result = radoz::Utf8FromWide(text);
    ::LocalFree(text);
  }
  ::LocalFree(descriptor);
  return result;
}

// A file of its own access control list keeps it across a write, as with the system's own
// replace (under Wine, which cannot give a new file every list, by a write in place).
TEST_F(Win32FileLayer, ReplaceKeepsTheAccessControlList) {
  WriteBytes(m_path, kOldFile);
  PSECURITY_DESCRIPTOR own = nullptr;
  // This process's user, by its SID.
  HANDLE token = nullptr;
  ASSERT_NE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token), 0);
  alignas(TOKEN_USER) unsigned char buffer[256];
  DWORD length = 0;
  ASSERT_NE(::GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &length), 0);
  ::CloseHandle(token);
  LPWSTR user = nullptr;
  ASSERT_NE(::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &user), 0);
  // Everyone may do all: a list that Wine keeps as it is, unlike a new file's.
  const std::wstring text = L"D:P(A;;FA;;;" + std::wstring(user) + L")(A;;FA;;;SY)(A;;FA;;;WD)";
  ::LocalFree(user);
  ASSERT_NE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1,
                                                                   &own, nullptr),
            0);
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  ASSERT_NE(::GetSecurityDescriptorDacl(own, &present, &dacl, &defaulted), 0);
  std::wstring wide = WideFromUtf8(m_path);
  ASSERT_EQ(::SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, dacl, nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  ::LocalFree(own);
  const std::string before = AccessList(m_path);
  ASSERT_NE(before, "none");
  ASSERT_TRUE(Update());
  EXPECT_EQ(ReadBytes(m_path), kNewFile);
  EXPECT_EQ(AccessList(m_path), before);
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

// The file as a kill would leave it before each step of the in-place write, after it and in
// the middle of a step's bytes (cut at a page boundary): every read finds the old or the new file,
// and the next write leaves each section and key once and no mark.
TEST_F(Win32FileLayer, InPlaceStatesReadAsTheOldOrTheNewFile) {
  for (const InPlaceCase& row : kInPlaceCases) {
    const std::string after = *ini::Edit(row.before, "Param", row.key, row.value);
    const std::string lineEnd = ini::EncodeUnits(ini::EncodingOf(row.before.substr(0, 3)), u"\r\n");
    WriteBytes(m_path, row.before);
    int steps = 0;
    ini::WriteSteps writes = RefusingTemporary();
    // Each state is looked at in a copy of the file, as the program would read it there.
    const std::string copy = m_dir.File("state.ini");
    const auto look = [&](const std::string& state) {
      WriteBytes(copy, state);
      const std::string seen = radoz::fixture::ReadAsTheProgram(copy);
      EXPECT_TRUE(seen == row.before || seen == after || seen == row.before + lineEnd)
          << row.name << ", step " << steps;
      ASSERT_TRUE(ini::UpdateWholeFile(copy, Storing("Width", "9"), RefusingTemporary()));
      const std::string next = ReadBytes(copy);
      EXPECT_TRUE(EachSectionAndKeyOnce(next)) << row.name << ", step " << steps;
      EXPECT_EQ(next.find("radoz"), std::string::npos) << row.name << ", step " << steps;
      ::DeleteFileW(WideFromUtf8(copy).c_str());
    };
    writes.writeAt = [&, write = writes.writeAt](int fd, const auto& pieces, ini::FileOffset at) {
      ++steps;
      std::string bytes;
      for (const std::string_view piece : pieces)
        bytes += piece;
      std::string state = ReadBytes(m_path);
      look(state);
      // This step's bytes written up to the first page boundary they cross.
      constexpr ini::FileOffset kPage = 4096;
      const std::string half =
          bytes.substr(0, static_cast<std::size_t>((at / kPage + 1) * kPage - at));
      if (state.size() < static_cast<std::size_t>(at) + half.size())
        state.resize(static_cast<std::size_t>(at) + half.size());
      state.replace(static_cast<std::size_t>(at), half.size(), half);
      look(state);
      return write(fd, pieces, at);
    };
    writes.truncate = [&, cut = writes.truncate](int fd, ini::FileOffset size) {
      ++steps;
      look(ReadBytes(m_path));
      return cut(fd, size);
    };
    ASSERT_TRUE(ini::UpdateWholeFile(m_path, Storing(row.key, row.value), writes)) << row.name;
    EXPECT_EQ(ReadBytes(m_path), after) << row.name;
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

// Writes that wait have their turns in the order they came, and none fails for waiting
// longer than the bound while the ones before it are served: each write here holds its turn
// for 700 ms, the bound is 2 s (Wine takes a while to start the first threads), and the last
// of five waits about 3 s.
TEST_F(Win32FileLayer, WaitingWritesHaveTheirTurnsInTheOrderTheyCame) {
  WriteBytes(m_path, kOldFile);
  const std::string turn = m_dir.File(ini::TurnName(m_path));
  constexpr int kWriters = 5;
  constexpr auto kHold = std::chrono::milliseconds(700);
  std::mutex logged;
  std::string order;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::vector<std::future<bool>> writers;
  for (int w = 0; w < kWriters; ++w) {
    ini::WriteSteps steps = ini::SystemWriteSteps();
    steps.lockWait = std::chrono::milliseconds(2000);
    steps.commit = [&, w, released, rename = steps.commit](const std::string& temporary,
                                                           const std::string& target) {
      if (w == 0)
        released.wait();
      {
        const std::lock_guard<std::mutex> hold(logged);
        order += std::to_string(w);
      }
      std::this_thread::sleep_for(kHold);
      return rename(temporary, target);
    };
    writers.push_back(std::async(std::launch::async, [this, w, steps] {
      return ini::UpdateWholeFile(m_path, Storing("W" + std::to_string(w), "v"), steps);
    }));
    // The next one comes once this one holds its ticket, the byte of the queue's file at
    // (1 << 40) + its place in the queue: a lock there is refused. The file is opened once
    // and asked again and again: wineserver keeps every closed descriptor of a file that
    // has locks until they go, and thousands of opens ran it out of them.
    bool queued = false;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int spin = 0; spin < 20000 && !queued; ++spin) {
      if (file == INVALID_HANDLE_VALUE)
        file = ::CreateFileW(WideFromUtf8(turn).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
      if (file != INVALID_HANDLE_VALUE) {
        OVERLAPPED at{};
        at.OffsetHigh = 1u << 8;
        at.Offset = static_cast<DWORD>(w);
        if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
          ::UnlockFileEx(file, 0, 1, 0, &at);
        else
          queued = ::GetLastError() == ERROR_LOCK_VIOLATION;
      }
      if (!queued)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (file != INVALID_HANDLE_VALUE)
      ::CloseHandle(file);
    ASSERT_TRUE(queued) << "writer " << w << " took no ticket";
  }
  release.set_value();
  for (auto& writer : writers)
    EXPECT_TRUE(writer.get()) << "a waiting write failed";
  EXPECT_EQ(order, "01234");
  const radoz::TIniFile ini(m_path);
  for (int w = 0; w < kWriters; ++w)
    EXPECT_EQ(ini.ReadString("Param", "W" + std::to_string(w), "lost"), "v");
  EXPECT_EQ(m_dir.Names(), OnlyTheFile()) << "the last write left the queue's file";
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
