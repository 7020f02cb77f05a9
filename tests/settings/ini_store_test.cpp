// The file layer's write: what survives when a step fails, and the in-place fallback. The
// steps that root cannot be refused are refused through WriteSteps.
#include "settings/ini_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "file_layer_fixtures.h"
#include "fixture_bytes.h"
#include "settings/ini_text.h"

namespace {

using radoz::fixture::InPlaceCase;
using radoz::fixture::kInPlaceCases;
using radoz::fixture::kNewFile;
using radoz::fixture::kOldFile;
using radoz::fixture::OnlyWholeLines;
using radoz::fixture::ReadBytes;
using radoz::fixture::TempDir;
using radoz::fixture::WriteBytes;
namespace ini = radoz::ini;
namespace fs = std::filesystem;

class UpdateWholeFileTest : public ::testing::Test {
 protected:
  [[nodiscard]] bool Update(const ini::WriteSteps& steps) {
    return ini::UpdateWholeFile(
        m_path,
        [this](std::string_view old) {
          m_seenOld = std::string(old);
          return std::string(kNewFile);
        },
        steps);
  }

  [[nodiscard]] ino_t Inode() const {
    struct stat status {};
    EXPECT_EQ(::stat(m_path.c_str(), &status), 0);
    return status.st_ino;
  }

  TempDir m_dir;
  const std::string m_path = m_dir.File("Setting.ini");
  std::string m_seenOld;
};

TEST_F(UpdateWholeFileTest, ReplacesByRenameOfAFlushedTemporary) {
  WriteBytes(m_path, kOldFile);
  const ino_t before = Inode();
  ini::WriteSteps steps = ini::SystemWriteSteps();
  std::string committed;
  steps.commit = [&, rename = steps.commit](const std::string& temporary,
                                            const std::string& target) {
    committed = ReadBytes(temporary);
    EXPECT_EQ(ReadBytes(target), kOldFile) << "the target changed before the rename";
    return rename(temporary, target);
  };
  ASSERT_TRUE(Update(steps));
  EXPECT_EQ(m_seenOld, kOldFile);
  EXPECT_EQ(committed, kNewFile);
  EXPECT_EQ(ReadBytes(m_path), kNewFile);
  EXPECT_NE(Inode(), before);
  EXPECT_EQ(m_dir.Names(), std::set<std::string>{"Setting.ini"});
}

TEST_F(UpdateWholeFileTest, OldFileSurvivesAFailureBeforeTheRename) {
  WriteBytes(m_path, kOldFile);
  ini::WriteSteps steps = ini::SystemWriteSteps();
  bool temporaryBegun = false;
  steps.commit = [&](const std::string& temporary, const std::string&) {
    temporaryBegun = ReadBytes(temporary) == kNewFile;
    errno = EIO;
    return -1;
  };
  EXPECT_FALSE(Update(steps));
  EXPECT_TRUE(temporaryBegun);
  EXPECT_EQ(ReadBytes(m_path), kOldFile);
  EXPECT_EQ(m_dir.Names(), std::set<std::string>{"Setting.ini"}) << "a temporary file was left";
}

TEST_F(UpdateWholeFileTest, FileThatMayNotBeWrittenIsRefusedEvenThoughRenameWould) {
  WriteBytes(m_path, kOldFile);
  ini::WriteSteps steps = ini::SystemWriteSteps();
  bool asked = false;
  bool renamed = false;
  steps.checkWritable = [&](const std::string& path) {
    asked = path == m_path;
    errno = EACCES;
    return -1;
  };
  steps.commit = [&](const std::string&, const std::string&) {
    renamed = true;
    return 0;
  };
  EXPECT_FALSE(Update(steps));
  EXPECT_TRUE(asked);
  EXPECT_FALSE(renamed);
  EXPECT_EQ(ReadBytes(m_path), kOldFile);
  EXPECT_EQ(m_dir.Names(), std::set<std::string>{"Setting.ini"});
}

TEST_F(UpdateWholeFileTest, WritesInPlaceWhereTheFolderRefusesATemporary) {
  // Also for EPERM and a read-only mount; see MakesNoTemporaryForOtherReasons for the rest.
  ini::WriteSteps steps = ini::SystemWriteSteps();
  steps.makeTemporary = [](std::string&) {
    errno = EACCES;
    return -1;
  };
  // A longer file first, so that the shorter new content must also cut it.
  WriteBytes(m_path, std::string(kOldFile) + "; a long tail that must go\r\n");
  const ino_t before = Inode();
  ASSERT_TRUE(Update(steps));
  EXPECT_EQ(ReadBytes(m_path), kNewFile);
  EXPECT_EQ(Inode(), before) << "not written in place";

  ASSERT_EQ(::unlink(m_path.c_str()), 0);
  ASSERT_TRUE(Update(steps));
  EXPECT_EQ(m_seenOld, "");
  EXPECT_EQ(ReadBytes(m_path), kNewFile);
  EXPECT_EQ(m_dir.Names(), std::set<std::string>{"Setting.ini"});
}

// The real write, killed before each of its calls that change the file and after the last:
// a child process runs it and ends at once at that point, with no clean-up.
TEST_F(UpdateWholeFileTest, InPlaceWriteKilledAtEveryStep) {
  constexpr int kStepsThatChange = 2;  // the write, the cut to size
  for (const InPlaceCase& row : kInPlaceCases) {
    const std::string after = ini::Edit(row.before, "Param", row.key, row.value);
    for (int killAt = 0; killAt <= kStepsThatChange; ++killAt) {
      WriteBytes(m_path, row.before);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        int step = 0;
        const auto maybeDie = [&] {
          if (step++ == killAt)
            ::_exit(0);
        };
        ini::WriteSteps steps = ini::SystemWriteSteps();
        steps.makeTemporary = [](std::string&) {
          errno = EACCES;
          return -1;
        };
        steps.writeAt = [&, write = steps.writeAt](int fd, const auto& pieces, off_t offset) {
          maybeDie();
          return write(fd, pieces, offset);
        };
        steps.truncate = [&, cut = steps.truncate](int fd, off_t size) {
          maybeDie();
          return cut(fd, size);
        };
        const bool done = ini::UpdateWholeFile(
            m_path, [&](std::string_view) { return after; }, steps);
        ::_exit(done ? 1 : 2);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), killAt < kStepsThatChange ? 0 : 1)
          << row.name << ": the write took other steps than planned";
      const std::string state = ReadBytes(m_path);
      EXPECT_TRUE(OnlyWholeLines(state, row.before, after)) << row.name << ", killed at " << killAt;
      if (killAt == 0) {
        EXPECT_EQ(state, row.before) << row.name;
      }
      if (killAt == kStepsThatChange) {
        EXPECT_EQ(state, after) << row.name;
      }
    }
  }
  EXPECT_EQ(m_dir.Names(), std::set<std::string>{"Setting.ini"});
}

TEST_F(UpdateWholeFileTest, OwnerThatCannotBeKeptMeansInPlace) {
  WriteBytes(m_path, kOldFile);
  if (::chown(m_path.c_str(), ::geteuid(), ::getegid() + 1) != 0)
    GTEST_SKIP() << "needs root to give the fixture another group";
  const ino_t before = Inode();
  ini::WriteSteps steps = ini::SystemWriteSteps();
  bool asked = false;
  steps.changeOwner = [&](int, uid_t, gid_t group) {
    asked = group == ::getegid() + 1;
    errno = EPERM;
    return -1;
  };
  ASSERT_TRUE(Update(steps));
  EXPECT_TRUE(asked);
  EXPECT_EQ(Inode(), before) << "not written in place";
  EXPECT_EQ(ReadBytes(m_path), kNewFile);
  EXPECT_EQ(m_dir.Names(), std::set<std::string>{"Setting.ini"});
}

// The temporary file's name does not grow with the target's, so the longest name a folder
// takes still gets a temporary file beside it and a rename.
TEST_F(UpdateWholeFileTest, LongestFileNameStillReplacedByRename) {
  const std::string longest = m_dir.File(std::string(NAME_MAX, 'n'));
  WriteBytes(longest, kOldFile);
  ini::WriteSteps steps = ini::SystemWriteSteps();
  bool renamed = false;
  steps.commit = [&, rename = steps.commit](const std::string& temporary,
                                            const std::string& target) {
    renamed = true;
    return rename(temporary, target);
  };
  ASSERT_TRUE(ini::UpdateWholeFile(
      longest, [](std::string_view) { return std::string(kNewFile); }, steps));
  EXPECT_TRUE(renamed);
  EXPECT_EQ(ReadBytes(longest), kNewFile);
  EXPECT_EQ(ini::TemporaryPrefix(longest).size(), ini::TemporaryPrefix("a").size());
}

// What killed writes left for this file goes; other files' and other users' stay.
TEST_F(UpdateWholeFileTest, LeftOverTemporariesRemoved) {
  WriteBytes(m_path, kOldFile);
  // A write killed after its temporary file was written, before the rename.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ini::WriteSteps steps = ini::SystemWriteSteps();
    steps.commit = [](const std::string&, const std::string&) -> int { ::_exit(0); };
    static_cast<void>(ini::UpdateWholeFile(
        m_path, [](std::string_view) { return std::string(kNewFile); }, steps));
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(m_dir.Names().size(), 2u) << "the killed write left no temporary file";

  std::set<std::string> kept = radoz::fixture::PlantLeftovers(m_dir, m_path);
  kept.insert("Setting.ini");
  const std::string ours = ini::TemporaryPrefix(m_path);
  if (::geteuid() == 0) {
    WriteBytes(m_dir.File(ours + "user65"), "x");
    ASSERT_EQ(::chown(m_dir.File(ours + "user65").c_str(), 65534, 65534), 0);
    kept.insert(ours + "user65");
  }
  ASSERT_TRUE(Update(ini::SystemWriteSteps()));
  EXPECT_EQ(ReadBytes(m_path), kNewFile);
  EXPECT_EQ(m_dir.Names(), kept);
}

// A write waits for another one's lock on the folder, and gives up when it lasts too long.
TEST_F(UpdateWholeFileTest, LockHeldTooLongFailsTheWrite) {
  WriteBytes(m_path, kOldFile);
  const int folder = ::open(m_dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(::flock(folder, LOCK_EX), 0);
  ini::WriteSteps steps = ini::SystemWriteSteps();
  steps.lockWait = std::chrono::milliseconds(100);
  bool edited = false;
  EXPECT_FALSE(ini::UpdateWholeFile(
      m_path,
      [&](std::string_view) {
        edited = true;
        return std::string(kNewFile);
      },
      steps));
  EXPECT_FALSE(edited) << "read the file without the lock";
  ::close(folder);
  EXPECT_EQ(ReadBytes(m_path), kOldFile);
  EXPECT_EQ(m_dir.Names(), std::set<std::string>{"Setting.ini"});
  ASSERT_TRUE(Update(steps)) << "the lock outlived its holder";
}

}  // namespace
