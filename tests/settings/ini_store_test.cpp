// The file layer's write: what survives when a step fails, and the in-place fallback. The
// steps that root cannot be refused are refused through WriteSteps.
#include "settings/ini_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "temp_dir.h"

namespace {

using radoz::fixture::ReadBytes;
using radoz::fixture::TempDir;
using radoz::fixture::WriteBytes;
namespace ini = radoz::ini;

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

}  // namespace
