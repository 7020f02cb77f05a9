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

#include "settings/ini_text.h"
#include "temp_dir.h"

namespace {

using radoz::fixture::ReadBytes;
using radoz::fixture::TempDir;
using radoz::fixture::Utf16BeFile;
using radoz::fixture::Utf16File;
using radoz::fixture::WriteBytes;
namespace ini = radoz::ini;
namespace fs = std::filesystem;

// The texts of a file's lines, each without its line end.
std::vector<std::u16string> LinesOf(const std::string& bytes) {
  ini::LineScanner scanner(ini::SourceOf(bytes));
  std::vector<std::u16string> lines;
  ini::ScannedLine line;
  while (scanner.Next(line))
    lines.push_back(line.text);
  return lines;
}

// Every line of `state` is a line of `before` or of `after`: nothing torn, nothing new.
::testing::AssertionResult OnlyWholeLines(const std::string& state, const std::string& before,
                                          const std::string& after) {
  // All three in one encoding: a state that lost its mark would read as other lines.
  std::set<std::u16string> known;
  for (const std::string* file : {&before, &after}) {
    for (std::u16string& line : LinesOf(*file))
      known.insert(std::move(line));
  }
  for (const std::u16string& line : LinesOf(state)) {
    if (!known.contains(line)) {
      return ::testing::AssertionFailure() << "a line in neither file, of " << line.size()
                                           << " units, in a state of " << state.size() << " bytes";
    }
  }
  if (!state.empty() && ini::LineScanner(ini::SourceOf(state)).GetEncoding() !=
                            ini::LineScanner(ini::SourceOf(before)).GetEncoding()) {
    return ::testing::AssertionFailure() << "the byte-order mark is gone";
  }
  return ::testing::AssertionSuccess();
}

constexpr const char* kOld = "[Param]\r\nWidth=500\r\n";
constexpr const char* kNew = "[Param]\r\nWidth=640\r\n";

class UpdateWholeFileTest : public ::testing::Test {
 protected:
  [[nodiscard]] bool Update(const ini::WriteSteps& steps) {
    return ini::UpdateWholeFile(
        m_path,
        [this](std::string_view old) {
          m_seenOld = std::string(old);
          return std::string(kNew);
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
  WriteBytes(m_path, kOld);
  const ino_t before = Inode();
  ini::WriteSteps steps = ini::SystemWriteSteps();
  std::string committed;
  steps.commit = [&, rename = steps.commit](const std::string& temporary,
                                            const std::string& target) {
    committed = ReadBytes(temporary);
    EXPECT_EQ(ReadBytes(target), kOld) << "the target changed before the rename";
    return rename(temporary, target);
  };
  ASSERT_TRUE(Update(steps));
  EXPECT_EQ(m_seenOld, kOld);
  EXPECT_EQ(committed, kNew);
  EXPECT_EQ(ReadBytes(m_path), kNew);
  EXPECT_NE(Inode(), before);
  EXPECT_EQ(m_dir.Names(), std::set<std::string>{"Setting.ini"});
}

TEST_F(UpdateWholeFileTest, OldFileSurvivesAFailureBeforeTheRename) {
  WriteBytes(m_path, kOld);
  ini::WriteSteps steps = ini::SystemWriteSteps();
  bool temporaryBegun = false;
  steps.commit = [&](const std::string& temporary, const std::string&) {
    temporaryBegun = ReadBytes(temporary) == kNew;
    errno = EIO;
    return -1;
  };
  EXPECT_FALSE(Update(steps));
  EXPECT_TRUE(temporaryBegun);
  EXPECT_EQ(ReadBytes(m_path), kOld);
  EXPECT_EQ(m_dir.Names(), std::set<std::string>{"Setting.ini"}) << "a temporary file was left";
}

TEST_F(UpdateWholeFileTest, FileThatMayNotBeWrittenIsRefusedEvenThoughRenameWould) {
  WriteBytes(m_path, kOld);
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
  EXPECT_EQ(ReadBytes(m_path), kOld);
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
  WriteBytes(m_path, std::string(kOld) + "; a long tail that must go\r\n");
  const ino_t before = Inode();
  ASSERT_TRUE(Update(steps));
  EXPECT_EQ(ReadBytes(m_path), kNew);
  EXPECT_EQ(Inode(), before) << "not written in place";

  ASSERT_EQ(::unlink(m_path.c_str()), 0);
  ASSERT_TRUE(Update(steps));
  EXPECT_EQ(m_seenOld, "");
  EXPECT_EQ(ReadBytes(m_path), kNew);
  EXPECT_EQ(m_dir.Names(), std::set<std::string>{"Setting.ini"});
}

// Old and new contents that an in-place write must take one to the other: shorter, longer,
// the same length, a last line without its end, CR-only lines, both UTF-16 orders, a UTF-8
// mark, and a change in the first line.
struct InPlaceCase {
  const char* name;
  std::string before;
  const char* key;
  const char* value;
};

const InPlaceCase kInPlaceCases[] = {
    {"Shorter", "[Param]\r\nWidth=500\r\nHeight=400\r\nPeriod=3\r\n", "Width", "5"},
    {"Longer", "[Param]\r\nWidth=500\r\nHeight=400\r\n", "Width", "1234567"},
    {"SameLength", "[Param]\r\nWidth=500\r\nHeight=400\r\n", "Width", "640"},
    {"NewKey", "[Param]\r\nWidth=500\r\n[Other]\r\nx=1\r\n", "Height", "400"},
    {"LastLineWithoutEnd", "[Param]\r\nWidth=500\r\nHeight=400", "Width", "5"},
    {"ShorterToTheLastLine", "[Param]\nWidth=50000\nMax=2", "Max", ""},
    {"CrOnly", "[Param]\rWidth=500\rHeight=400\r", "Width", "5"},
    {"Utf16Le", Utf16File(u"[Param]\r\nWidth=500\r\nHeight=400"), "Width", "5"},
    {"Utf16Be", Utf16BeFile(u"[Param]\nWidth=500\nHeight=400\n"), "Width", "5"},
    {"FirstLine", "Width=500\r\n[Param]\r\nWidth=500\r\n", "Width", "5"},
    {"Utf8Mark", "\xEF\xBB\xBF[Param]\r\nWidth=500\r\nHeight=400\r\n", "Width", "5"},
};

// The plan itself: every state between its steps holds whole lines only, and the last is
// the new file.
TEST(PlanInPlace, EveryStateBetweenStepsHoldsWholeLines) {
  for (const InPlaceCase& row : kInPlaceCases) {
    const std::string after = ini::Edit(row.before, "Param", row.key, row.value);
    const ini::InPlaceWrite plan = ini::PlanInPlace(row.before, after);
    std::string written = row.before.substr(0, plan.offset);
    for (const std::string_view piece : plan.pieces)
      written += piece;
    ASSERT_GE(written.size(), std::min(row.before.size(), after.size())) << row.name;
    // After the one write: the written bytes over the old ones.
    const std::string state =
        written + (written.size() < row.before.size() ? row.before.substr(written.size()) : "");
    EXPECT_TRUE(OnlyWholeLines(state, row.before, after)) << row.name;
    EXPECT_EQ(state.substr(0, plan.finalSize), after) << row.name;
  }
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

// In place only where the folder refuses a new file; any other failure to make the
// temporary file fails the write and leaves the file alone.
TEST_F(UpdateWholeFileTest, InPlaceOnlyWhereTheFolderRefusesNewFiles) {
  const struct {
    int error;
    bool inPlace;
  } rows[] = {{EACCES, true},  {EPERM, true},         {EROFS, true},  {ENOSPC, false},
              {EDQUOT, false}, {ENAMETOOLONG, false}, {EMFILE, false}};
  for (const auto& row : rows) {
    WriteBytes(m_path, kOld);
    ini::WriteSteps steps = ini::SystemWriteSteps();
    steps.makeTemporary = [&](std::string&) {
      errno = row.error;
      return -1;
    };
    EXPECT_EQ(Update(steps), row.inPlace) << std::strerror(row.error);
    EXPECT_EQ(ReadBytes(m_path), row.inPlace ? kNew : kOld) << std::strerror(row.error);
  }
}

TEST_F(UpdateWholeFileTest, OwnerThatCannotBeKeptMeansInPlace) {
  WriteBytes(m_path, kOld);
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
  EXPECT_EQ(ReadBytes(m_path), kNew);
  EXPECT_EQ(m_dir.Names(), std::set<std::string>{"Setting.ini"});
}

// The temporary file's name does not grow with the target's, so the longest name a folder
// takes still gets a temporary file beside it and a rename.
TEST_F(UpdateWholeFileTest, LongestFileNameStillReplacedByRename) {
  const std::string longest = m_dir.File(std::string(NAME_MAX, 'n'));
  WriteBytes(longest, kOld);
  ini::WriteSteps steps = ini::SystemWriteSteps();
  bool renamed = false;
  steps.commit = [&, rename = steps.commit](const std::string& temporary,
                                            const std::string& target) {
    renamed = true;
    return rename(temporary, target);
  };
  ASSERT_TRUE(ini::UpdateWholeFile(
      longest, [](std::string_view) { return std::string(kNew); }, steps));
  EXPECT_TRUE(renamed);
  EXPECT_EQ(ReadBytes(longest), kNew);
  EXPECT_EQ(ini::TemporaryPrefix(longest).size(), ini::TemporaryPrefix("a").size());
}

// What killed writes left for this file goes; other files' and other users' stay.
TEST_F(UpdateWholeFileTest, LeftOverTemporariesRemoved) {
  WriteBytes(m_path, kOld);
  // A write killed after its temporary file was written, before the rename.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ini::WriteSteps steps = ini::SystemWriteSteps();
    steps.commit = [](const std::string&, const std::string&) -> int { ::_exit(0); };
    static_cast<void>(ini::UpdateWholeFile(
        m_path, [](std::string_view) { return std::string(kNew); }, steps));
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(m_dir.Names().size(), 2u) << "the killed write left no temporary file";

  const std::string ours = ini::TemporaryPrefix(m_path);
  const std::string others = ini::TemporaryPrefix(m_dir.File("Other.ini"));
  WriteBytes(m_dir.File(ours + "abcdef"), "x");
  WriteBytes(m_dir.File(others + "abcdef"), "x");
  WriteBytes(m_dir.File(ours + "abcdefg"), "x");  // not a name this program makes
  fs::create_directory(m_dir.File(ours + "dir123"));
  std::set<std::string> kept = {"Setting.ini", others + "abcdef", ours + "abcdefg",
                                ours + "dir123"};
  if (::geteuid() == 0) {
    WriteBytes(m_dir.File(ours + "user65"), "x");
    ASSERT_EQ(::chown(m_dir.File(ours + "user65").c_str(), 65534, 65534), 0);
    kept.insert(ours + "user65");
  }
  ASSERT_TRUE(Update(ini::SystemWriteSteps()));
  EXPECT_EQ(ReadBytes(m_path), kNew);
  EXPECT_EQ(m_dir.Names(), kept);
}

// A write waits for another one's lock on the folder, and gives up when it lasts too long.
TEST_F(UpdateWholeFileTest, LockHeldTooLongFailsTheWrite) {
  WriteBytes(m_path, kOld);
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
        return std::string(kNew);
      },
      steps));
  EXPECT_FALSE(edited) << "read the file without the lock";
  ::close(folder);
  EXPECT_EQ(ReadBytes(m_path), kOld);
  EXPECT_EQ(m_dir.Names(), std::set<std::string>{"Setting.ini"});
  ASSERT_TRUE(Update(steps)) << "the lock outlived its holder";
}

}  // namespace
