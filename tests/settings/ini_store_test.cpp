// The file layer's write: what survives when a step fails, the in-place fallback and its kill
// states, the turn among writes and who can hold it up, and a file that changes under a write.
// The steps that root cannot be refused are refused through WriteSteps; the cases about
// another user run a child process as uid 65534, which only root can start.
#include "settings/ini_store.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "file_layer_fixtures.h"
#include "fixture_bytes.h"
#include "settings/ini_file.h"
#include "settings/ini_text.h"

namespace {

using radoz::fixture::EachSectionAndKeyOnce;
using radoz::fixture::InPlaceCase;
using radoz::fixture::kInPlaceCases;
using radoz::fixture::kNewFile;
using radoz::fixture::kOldFile;
using radoz::fixture::OnlyWholeLines;
using radoz::fixture::ReadAsTheProgram;
using radoz::fixture::ReadBytes;
using radoz::fixture::Replacing;
using radoz::fixture::Storing;
using radoz::fixture::TempDir;
using radoz::fixture::WriteBytes;
namespace ini = radoz::ini;
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr int kChildFailed = 99;

// Runs `body` in a child process, as uid and gid 65534 when `asNobody`; its exit status, or
// -1 when it did not end by itself.
int InChild(const std::function<int()>& body, bool asNobody = false) {
  const pid_t child = ::fork();
  if (child < 0)
    return -1;
  if (child == 0) {
    if (asNobody && (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                     ::setresuid(kNobody, kNobody, kNobody) != 0)) {
      ::_exit(kChildFailed);
    }
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

[[nodiscard]] bool IsRoot() {
  return ::geteuid() == 0;
}

// Steps whose temporary file the folder refuses, as a folder without write permission would.
ini::WriteSteps RefusingTemporary() {
  ini::WriteSteps steps = ini::SystemWriteSteps();
  steps.openTemporary = [](auto&&...) {
    errno = EACCES;
    return -1;
  };
  return steps;
}

class UpdateWholeFileTest : public ::testing::Test {
 protected:
  [[nodiscard]] bool Update(const ini::WriteSteps& steps = ini::SystemWriteSteps()) {
    return ini::UpdateWholeFile(m_path, Replacing(kNewFile, &m_seenOld), steps);
  }

  [[nodiscard]] ino_t Inode() const {
    struct stat status {};
    EXPECT_EQ(::stat(m_path.c_str(), &status), 0);
    return status.st_ino;
  }

  TempDir m_dir;
  const std::string m_path = m_dir.File("Setting.ini");
  const std::string m_temporary = m_dir.File(ini::TemporaryName(m_path));
  std::string m_seenOld;
};

TEST_F(UpdateWholeFileTest, ReplacesByRenameOfAFlushedTemporary) {
  WriteBytes(m_path, kOldFile);
  const ino_t before = Inode();
  ini::WriteSteps steps = ini::SystemWriteSteps();
  std::string committed;
  std::string name;
  steps.commit = [&, rename = steps.commit](int folder, const std::string& temporary,
                                            const std::string& target) {
    name = temporary;
    committed = ReadBytes(m_dir.File(temporary));
    EXPECT_EQ(ReadBytes(m_dir.File(target)), kOldFile) << "the target changed before the rename";
    return rename(folder, temporary, target);
  };
  ASSERT_TRUE(Update(steps));
  EXPECT_EQ(m_seenOld, kOldFile);
  EXPECT_EQ(name, ini::TemporaryName(m_path));
  EXPECT_EQ(committed, kNewFile);
  EXPECT_EQ(ReadBytes(m_path), kNewFile);
  EXPECT_NE(Inode(), before);
  EXPECT_EQ(m_dir.Names(), std::set<std::string>{"Setting.ini"});
}

TEST_F(UpdateWholeFileTest, OldFileSurvivesAFailureBeforeTheRename) {
  WriteBytes(m_path, kOldFile);
  ini::WriteSteps steps = ini::SystemWriteSteps();
  bool temporaryBegun = false;
  steps.commit = [&](int, const std::string& temporary, const std::string&) {
    temporaryBegun = ReadBytes(m_dir.File(temporary)) == kNewFile;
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
  steps.openTarget = [&](int, const std::string& name) {
    asked = name == "Setting.ini";
    errno = EACCES;
    return -1;
  };
  steps.commit = [&](int, const std::string&, const std::string&) {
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
  // A longer file first, so that the shorter new content must also cut it.
  WriteBytes(m_path, std::string(kOldFile) + "; a long tail that must go\r\n");
  const ino_t before = Inode();
  ASSERT_TRUE(Update(RefusingTemporary()));
  EXPECT_EQ(ReadBytes(m_path), kNewFile);
  EXPECT_EQ(Inode(), before) << "not written in place";

  // A folder that takes no new file cannot take the settings file either.
  ASSERT_EQ(::unlink(m_path.c_str()), 0);
  EXPECT_FALSE(Update(RefusingTemporary()));
  EXPECT_TRUE(m_dir.Names().empty());
}

// A write in place killed at every step, before it, after it and in its middle (with its
// bytes written up to the first page boundary they cross, where a kill between the pages that
// the kernel copies cuts them): every read finds the old file or the new one, and the next
// write finishes or takes away what was left and leaves nothing more than the file it makes.
TEST_F(UpdateWholeFileTest, InPlaceWriteKilledAtEveryStep) {
  constexpr int kMostSteps = 64;
  for (const InPlaceCase& row : kInPlaceCases) {
    const std::string after = *ini::Edit(row.before, "Param", row.key, row.value);
    bool finished = false;
    for (int killAt = 0; killAt < kMostSteps && !finished; ++killAt) {
      for (const bool cut : {true, false}) {
        SCOPED_TRACE(std::string(row.name) + ", killed at step " + std::to_string(killAt) +
                     (cut ? " before it" : " in it"));
        WriteBytes(m_path, row.before);
        const int status = InChild([&] {
          int step = 0;
          ini::WriteSteps steps = RefusingTemporary();
          steps.writeAt = [&, write = steps.writeAt](int fd, const auto& pieces, auto offset) {
            if (step++ != killAt)
              return write(fd, pieces, offset);
            std::string bytes;
            for (const std::string_view piece : pieces)
              bytes += piece;
            // Up to the first page boundary past the offset (all of it when it crosses none).
            constexpr ini::FileOffset kPage = 4096;
            const auto upTo = static_cast<std::size_t>((offset / kPage + 1) * kPage - offset);
            bytes.resize(cut ? 0 : std::min(bytes.size(), upTo));
            static_cast<void>(write(fd, {bytes}, offset));
            ::_exit(0);
          };
          steps.truncate = [&, truncate = steps.truncate](int fd, auto size) {
            if (step++ == killAt)
              ::_exit(0);
            return truncate(fd, size);
          };
          return ini::UpdateWholeFile(m_path, Storing(row.key, row.value), steps) ? 1 : 2;
        });
        ASSERT_TRUE(status == 0 || status == 1) << status;
        finished = status == 1;
        // The old file may have gained the line end that a torn mark needed before it.
        const std::string seen = ReadAsTheProgram(m_path);
        const std::string lineEnd =
            ini::EncodeUnits(ini::EncodingOf(row.before.substr(0, 3)), u"\r\n");
        EXPECT_TRUE(seen == row.before || seen == after || seen == row.before + lineEnd) << seen;
        if (finished)
          EXPECT_EQ(ReadBytes(m_path), after);
        for (const char* key : {"Width", "Zoom"}) {
          EXPECT_TRUE(ini::UpdateWholeFile(m_path, Storing(key, "9"), RefusingTemporary()));
          const std::string next = ReadBytes(m_path);
          EXPECT_TRUE(EachSectionAndKeyOnce(next));
          EXPECT_EQ(ini::LookUp(next, "Param", key), "9");
          EXPECT_EQ(next.find("radoz"), std::string::npos) << "a mark was left";
        }
        // Nothing grows but by the one line end that a mark may have needed before it.
        const std::string expected = *ini::Edit(
            *ini::Edit(seen == after ? after : seen, "Param", "Width", "9"), "Param", "Zoom", "9");
        EXPECT_LE(ReadBytes(m_path).size(), expected.size() + 4);
      }
    }
    EXPECT_TRUE(finished) << row.name << ": the write never ended";
  }
  EXPECT_EQ(m_dir.Names(), std::set<std::string>{"Setting.ini"});
}

// A comment of the file's own at its end that begins as a write's mark does is no mark: reads
// and writes, by rename or in place, keep it. Rows: short of a page; a whole mark's start
// (what the fuzz target found); at a page boundary, with an old size that does not put it
// there.
TEST_F(UpdateWholeFileTest, CommentLikeTheStartOfAMarkStays) {
  const std::string head = "[Param]\r\nWidth=500\r\n";
  std::string paged = head + "; " + std::string(4096 - head.size() - 4 - 40, 'x') + "\r\n";
  paged += ";radoz-unfinished-write 0000000000000001";
  ASSERT_EQ(paged.size() % 4096, 0u);
  for (const std::string& comment :
       {std::string(";rad"), std::string(";radoz-unfinished-write\xff\xfe[x"),
        paged.substr(head.size())}) {
    for (const bool inPlace : {false, true}) {
      SCOPED_TRACE(comment.substr(0, 8) + (inPlace ? ", in place" : ", by rename"));
      WriteBytes(m_path, head + comment);
      EXPECT_EQ(ReadAsTheProgram(m_path), head + comment);
      ASSERT_TRUE(ini::UpdateWholeFile(m_path, Storing("Width", "640"),
                                       inPlace ? RefusingTemporary() : ini::SystemWriteSteps()));
      EXPECT_EQ(ReadBytes(m_path), "[Param]\r\nWidth=640\r\n" + comment);
    }
  }
}

// Writes in place of a file of 3 MB killed at random moments: each read finds the old file or
// the new one, whatever the kill cut, and the next write leaves the file it makes and no mark.
TEST_F(UpdateWholeFileTest, InPlaceWritesOfABigFileKilledAtRandom) {
  constexpr int kKills = 150;
  std::string filler;
  for (int k = 0; filler.size() < 3'000'000; ++k)
    filler += "k" + std::to_string(k) + "=v\r\n";
  const std::string before = "[Param]\r\nWidth=5\r\n" + filler + "Last=1\r\n";
  const std::string after = "[Param]\r\nWidth=1234567\r\n" + filler + "Last=1\r\n";
  std::mt19937 random(4);
  int marked = 0;
  int torn = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    WriteBytes(m_path, kill % 2 == 0 ? before : after);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const bool done = ini::UpdateWholeFile(
          m_path, Storing("Width", kill % 2 == 0 ? "1234567" : "5"), RefusingTemporary());
      ::_exit(done ? 0 : 1);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string raw = ReadBytes(m_path);
    marked += raw == before || raw == after ? 0 : 1;
    const std::string seen = ReadAsTheProgram(m_path);
    torn += seen == before || seen == after ? 0 : 1;
  }
  EXPECT_EQ(torn, 0) << "of " << kKills << " kills, " << marked << " in the middle of a write";
  EXPECT_GT(marked, 0) << "no kill came in the middle of a write";
  ASSERT_TRUE(ini::UpdateWholeFile(m_path, Storing("Width", "9"), RefusingTemporary()));
  EXPECT_EQ(ReadBytes(m_path), "[Param]\r\nWidth=9\r\n" + filler + "Last=1\r\n");
}

// Reads while another process writes in place, over and over: each finds the old file or
// the new one, never the file between two of the write's steps.
TEST_F(UpdateWholeFileTest, ReadsDuringWritesInPlaceFindTheOldOrTheNewFile) {
  std::string filler;
  for (int k = 0; filler.size() < 200'000; ++k)
    filler += "k" + std::to_string(k) + "=v\r\n";
  const std::string before = "[Param]\r\nWidth=5\r\n" + filler;
  const std::string after = "[Param]\r\nWidth=1234567\r\n" + filler;
  WriteBytes(m_path, before);
  constexpr int kWrites = 100;
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    for (int w = 0; w < kWrites; ++w) {
      if (!ini::UpdateWholeFile(m_path, Storing("Width", w % 2 == 0 ? "1234567" : "5"),
                                RefusingTemporary())) {
        ::_exit(1);
      }
    }
    ::_exit(0);
  }
  int reads = 0;
  int torn = 0;
  for (int status = 0; ::waitpid(writer, &status, WNOHANG) == 0; ++reads) {
    const std::string seen = ReadAsTheProgram(m_path);
    torn += seen == before || seen == after ? 0 : 1;
  }
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_GT(reads, 0);
  EXPECT_EQ(ReadBytes(m_path), before);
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
  steps.commit = [&, rename = steps.commit](int folder, const std::string& temporary,
                                            const std::string& target) {
    renamed = true;
    return rename(folder, temporary, target);
  };
  ASSERT_TRUE(ini::UpdateWholeFile(longest, Replacing(kNewFile), steps));
  EXPECT_TRUE(renamed);
  EXPECT_EQ(ReadBytes(longest), kNewFile);
  EXPECT_EQ(ini::TemporaryName(longest).size(), ini::TemporaryName("a").size());
}

// What a killed write left for this file is taken over by the next write, found by its name
// alone; other files' names and names that only look like it stay.
TEST_F(UpdateWholeFileTest, LeftOverTemporaryTakenOver) {
  WriteBytes(m_path, kOldFile);
  // A write killed after its temporary file was written, before the rename.
  const int status = InChild([&] {
    ini::WriteSteps steps = ini::SystemWriteSteps();
    steps.commit = [](int, const std::string&, const std::string&) -> int { ::_exit(0); };
    static_cast<void>(ini::UpdateWholeFile(m_path, Replacing("[Param]\r\nkilled=1\r\n"), steps));
    return 1;
  });
  ASSERT_EQ(status, 0);
  ASSERT_EQ(ReadBytes(m_temporary), "[Param]\r\nkilled=1\r\n") << "the killed write left nothing";

  std::set<std::string> kept =
      radoz::fixture::PlantLeftovers(m_dir, m_path, std::string(100000, 'x'));
  kept.insert("Setting.ini");
  ASSERT_TRUE(Update());
  EXPECT_EQ(ReadBytes(m_path), kNewFile) << "the left-over's bytes were not all replaced";
  EXPECT_EQ(m_dir.Names(), kept);

  // Another user's left-over cannot become our file: it is removed, and ours made.
  if (IsRoot()) {
    WriteBytes(m_temporary, "x");
    ASSERT_EQ(::chown(m_temporary.c_str(), kNobody, kNobody), 0);
    ASSERT_TRUE(Update());
    struct stat status {};
    ASSERT_EQ(::stat(m_path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 0u);
    EXPECT_EQ(m_dir.Names(), kept);
  }
}

// A hard link at either name that a write uses beside the file (the queue's, the temporary
// file's), to the file itself or to any other, changes no linked file: the name alone is
// taken away, the write is made, and nothing is left but the file and the other one.
TEST_F(UpdateWholeFileTest, HardLinkAtTheTurnsNamesChangesNoLinkedFile) {
  const std::string other = m_dir.File("other.txt");
  constexpr const char* kOther = "not a settings file\n";
  for (const std::string& name : {ini::TemporaryName(m_path), ini::TurnName(m_path)}) {
    for (const bool toTarget : {true, false}) {
      SCOPED_TRACE(name + (toTarget ? " linked to Setting.ini" : " linked to another file"));
      WriteBytes(m_path, kOldFile);
      WriteBytes(other, kOther);
      ASSERT_EQ(::link((toTarget ? m_path : other).c_str(), m_dir.File(name).c_str()), 0);
      EXPECT_TRUE(Update());
      EXPECT_EQ(ReadBytes(m_path), kNewFile);
      EXPECT_EQ(ReadBytes(other), kOther);
      struct stat status {};
      ASSERT_EQ(::stat(m_path.c_str(), &status), 0);
      EXPECT_EQ(status.st_nlink, 1u);
      EXPECT_EQ(m_dir.Names(), (std::set<std::string>{"Setting.ini", "other.txt"}));
    }
  }
}

// Writes that wait have their turns in the order they came, and none fails for waiting
// longer than the bound while the ones before it are served: each write here holds its turn
// for 300 ms, the bound is 500 ms, and the last of five waits about 1.2 s.
TEST_F(UpdateWholeFileTest, WaitingWritesHaveTheirTurnsInTheOrderTheyCame) {
  WriteBytes(m_path, kOldFile);
  const std::string log = m_dir.File("order");
  const std::string turn = m_dir.File(ini::TurnName(m_path));
  constexpr int kWriters = 5;
  constexpr auto kHold = std::chrono::milliseconds(300);
  int release[2];
  ASSERT_EQ(::pipe(release), 0);
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ini::WriteSteps steps = ini::SystemWriteSteps();
      steps.lockWait = std::chrono::milliseconds(500);
      steps.commit = [&, w, rename = steps.commit](int folder, const std::string& temporary,
                                                   const std::string& target) {
        char go = 0;
        if (w == 0 && ::read(release[0], &go, 1) != 1)
          ::_exit(kChildFailed);
        std::ofstream(log, std::ios::app) << w;
        std::this_thread::sleep_for(kHold);
        return rename(folder, temporary, target);
      };
      ::_exit(ini::UpdateWholeFile(m_path, Storing("W" + std::to_string(w), "v"), steps) ? 0 : 1);
    }
    children.push_back(child);
    // The next one comes once this one holds its ticket, the byte of the queue's file at
    // (1 << 40) + its place in the queue.
    bool queued = false;
    for (int spin = 0; spin < 20000 && !queued; ++spin) {
      const int fd = ::open(turn.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0) {
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = (off_t{1} << 40) + w;
        probe.l_len = 1;
        queued = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
        ::close(fd);
      }
      if (!queued)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_TRUE(queued) << "writer " << w << " took no ticket";
  }
  ASSERT_EQ(::write(release[1], "g", 1), 1);
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a waiting write failed";
  }
  ::close(release[0]);
  ::close(release[1]);
  EXPECT_EQ(ReadBytes(log), "01234");
  const radoz::TIniFile ini(m_path);
  for (int w = 0; w < kWriters; ++w)
    EXPECT_EQ(ini.ReadString("Param", "W" + std::to_string(w), "lost"), "v");
  EXPECT_FALSE(fs::exists(turn)) << "the last write left the queue's file";
}

// A write waits while another holds the queue of turns (here the whole of its file, under a
// write lock) and no one has a turn meanwhile, and fails when that lasts too long, before it
// has read anything.
TEST_F(UpdateWholeFileTest, TurnHeldTooLongFailsTheWrite) {
  WriteBytes(m_path, kOldFile);
  const int holder = ::open(m_dir.File(ini::TurnName(m_path)).c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(holder, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &lock), 0);
  ini::WriteSteps steps = ini::SystemWriteSteps();
  steps.lockWait = std::chrono::milliseconds(100);
  bool read = false;
  EXPECT_FALSE(ini::UpdateWholeFile(
      m_path,
      [&](const ini::ByteSource&) {
        read = true;
        return std::optional<ini::Splice>();
      },
      steps));
  EXPECT_FALSE(read) << "read the file without the turn";
  EXPECT_EQ(ReadBytes(m_path), kOldFile);
  ::close(holder);
  ASSERT_TRUE(Update(steps)) << "the lock outlived its holder";
  EXPECT_EQ(ReadBytes(m_path), kNewFile);
  EXPECT_EQ(m_dir.Names(), std::set<std::string>{"Setting.ini"});
}

// Whatever a process that may only read the folder and the file does, with flock on either or
// a record lock of its own on the file, holds up no write.
TEST_F(UpdateWholeFileTest, NoReaderHoldsUpAWrite) {
  if (!IsRoot())
    GTEST_SKIP() << "needs root to run a reader as another user";
  fs::permissions(m_dir.Path(), static_cast<fs::perms>(0755));
  WriteBytes(m_path, kOldFile);
  ASSERT_EQ(::chmod(m_path.c_str(), 0644), 0);
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t reader = ::fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0) {
      ::_exit(kChildFailed);
    }
    const int folder = ::open(m_dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
    const int file = ::open(m_path.c_str(), O_RDONLY);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    const bool held = folder >= 0 && file >= 0 && ::flock(folder, LOCK_EX) == 0 &&
                      ::flock(file, LOCK_EX) == 0 && ::fcntl(file, F_OFD_SETLK, &lock) == 0;
    const char answer = held ? 'y' : 'n';
    static_cast<void>(::write(ready[1], &answer, 1));
    char done = 0;
    static_cast<void>(::read(release[0], &done, 1));
    ::_exit(0);
  }
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y') << "the reader could not take its locks";
  ini::WriteSteps steps = ini::SystemWriteSteps();
  steps.lockWait = std::chrono::milliseconds(100);
  EXPECT_TRUE(Update(steps));
  EXPECT_EQ(ReadBytes(m_path), kNewFile);
  static_cast<void>(::write(release[1], "x", 1));
  int status = 0;
  EXPECT_EQ(::waitpid(reader, &status, 0), reader);
  for (const int fd : {ready[0], ready[1], release[0], release[1]})
    ::close(fd);
}

// A write in place takes turns with a write by rename: the one waits for the other's lock on
// the file itself.
TEST_F(UpdateWholeFileTest, InPlaceWriteWaitsForAWriteByRename) {
  WriteBytes(m_path, kOldFile);
  const int holder = ::open(m_path.c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  // A write by rename holds a read lock on the file while it has its turn.
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &lock), 0);
  ini::WriteSteps steps = RefusingTemporary();
  steps.lockWait = std::chrono::milliseconds(100);
  EXPECT_FALSE(Update(steps));
  EXPECT_EQ(ReadBytes(m_path), kOldFile);
  ::close(holder);
  EXPECT_TRUE(Update(steps));
  EXPECT_EQ(ReadBytes(m_path), kNewFile);
}

// A program that cuts the file short while the write reads it (an editor saving in place,
// which takes no turn): the write starts again and builds on the whole file as it then is;
// when the file changes again, the write fails and commits nothing.
TEST_F(UpdateWholeFileTest, FileCutShortDuringTheReadStartsTheWriteAgain) {
  const std::string longFile =
      "[Other]\r\n" + std::string(200000, 'k') + "=v\r\n[Param]\r\nWidth=500\r\n";
  const std::string cut = "[Other]\r\nk=v\r\n";
  for (const bool everyTime : {false, true}) {
    WriteBytes(m_path, longFile);
    int plans = 0;
    const auto editorCuts = [&](const ini::ByteSource& old) {
      const bool cutNow = everyTime || plans++ == 0;
      bool first = true;
      return ini::PlanEdit(
          [&](char* buffer, std::size_t size) {
            constexpr std::size_t kBeforeTheCut = 1000;
            const std::ptrdiff_t got = old(buffer, std::min(size, kBeforeTheCut));
            if (first && cutNow)
              WriteBytes(m_path, cut);
            first = false;
            return got;
          },
          "Param", "Width", "640");
    };
    EXPECT_EQ(ini::UpdateWholeFile(m_path, editorCuts), !everyTime);
    EXPECT_EQ(ReadBytes(m_path), everyTime ? cut : *ini::Edit(cut, "Param", "Width", "640"));
    EXPECT_EQ(m_dir.Names(), std::set<std::string>{"Setting.ini"});
  }
}

// A change after the read and before the rename (here: bytes added to the file) starts the
// write again too.
TEST_F(UpdateWholeFileTest, FileChangedBeforeTheRenameStartsTheWriteAgain) {
  WriteBytes(m_path, kOldFile);
  int plans = 0;
  const auto plan = [&](const ini::ByteSource& old) {
    ++plans;
    std::optional<ini::Splice> splice = ini::PlanEdit(old, "Param", "Height", "400");
    if (plans == 1) {
      // An editor appends meanwhile.
      std::ofstream(m_path, std::ios::binary | std::ios::app) << "; added\r\n";
    }
    return splice;
  };
  ASSERT_TRUE(ini::UpdateWholeFile(m_path, plan));
  EXPECT_EQ(plans, 2);
  EXPECT_EQ(ReadBytes(m_path), "[Param]\r\nWidth=500\r\nHeight=400\r\n; added\r\n");
}

// A folder that may be written and entered but not listed (mode 0300): the turn and the
// temporary file need no listing, so two writers lose no key and what a killed write left is
// taken over.
TEST_F(UpdateWholeFileTest, FolderThatMayNotBeListed) {
  if (!IsRoot())
    GTEST_SKIP() << "needs root to run the writers as another user";
  fs::permissions(m_dir.Path(), static_cast<fs::perms>(0755));
  const std::string folder = m_dir.File("w");
  fs::create_directory(folder);
  ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0300), 0);
  const std::string path = folder + "/Setting.ini";
  constexpr int kRounds = 40;
  const auto writer = [&](char name) {
    return [&, name] {
      int failures = 0;
      for (int round = 0; round < kRounds; ++round) {
        try {
          radoz::TIniFile(path).WriteString("Param", name + std::to_string(round), "v");
        } catch (const radoz::EIniFileException&) {
          ++failures;
        }
      }
      return failures == 0 ? 0 : 1;
    };
  };
  const pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0)
    ::_exit(InChild(writer('A'), true));
  EXPECT_EQ(InChild(writer('B'), true), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(radoz::fixture::LostKeys(path, kRounds), 0);

  EXPECT_EQ(InChild(
                [&] {
                  ini::WriteSteps steps = ini::SystemWriteSteps();
                  steps.commit = [](int, const std::string&, const std::string&) -> int {
                    ::_exit(0);
                  };
                  static_cast<void>(ini::UpdateWholeFile(path, Replacing("x"), steps));
                  return 1;
                },
                true),
            0);
  const std::set<std::string> killed = {"Setting.ini", ini::TemporaryName(path),
                                        ini::TurnName(path)};
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, killed) << "the killed write left no temporary file";
  EXPECT_EQ(
      InChild([&] { return ini::UpdateWholeFile(path, Storing("Width", "5")) ? 0 : 1; }, true), 0);
  names.clear();
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, std::set<std::string>{"Setting.ini"});
  EXPECT_EQ(radoz::TIniFile(path).ReadString("Param", "Width", ""), "5");
}

}  // namespace
