// The settings file among other users and other running copies: owners, modes, attributes,
// planted links and two writers at once. The cases about another user chown their fixture
// to uid 65534, which only root may do; elsewhere they are skipped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>

#include "file_layer_fixtures.h"
#include "fixture_bytes.h"
#include "settings/ini_file.h"

namespace {

using radoz::EIniFileException;
using radoz::TIniFile;
using radoz::fixture::kNewFile;
using radoz::fixture::kOldFile;
using radoz::fixture::ReadBytes;
using radoz::fixture::TempDir;
using radoz::fixture::WriteBytes;
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

[[nodiscard]] bool IsRoot() {
  return ::geteuid() == 0;
}

struct stat StatusOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

std::string Attribute(const std::string& path, const char* name) {
  std::string value(256, '\0');
  const ssize_t size = ::getxattr(path.c_str(), name, value.data(), value.size());
  value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
  return value;
}

// An access ACL in the kernel's own form: user rw-, user 1000 r--, group r--, mask r--,
// other ---.
std::string AccessAcl() {
  std::string acl;
  const auto put32 = [&acl](std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      acl.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  const auto entry = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
    acl.push_back(static_cast<char>(tag & 0xFF));
    acl.push_back(static_cast<char>(tag >> 8));
    acl.push_back(static_cast<char>(perm & 0xFF));
    acl.push_back(static_cast<char>(perm >> 8));
    put32(id);
  };
  constexpr std::uint32_t kNoId = 0xFFFFFFFF;
  put32(2);  // version
  entry(0x01, 6, kNoId);
  entry(0x02, 4, 1000);
  entry(0x04, 4, kNoId);
  entry(0x10, 4, kNoId);
  entry(0x20, 0, kNoId);
  return acl;
}

void ExpectWriteFailure(const std::string& path) {
  try {
    TIniFile(path).WriteString("Param", "Width", "640");
    ADD_FAILURE() << "the write succeeded";
  } catch (const EIniFileException& failure) {
    EXPECT_EQ(failure.Message(), "Unable to write to " + path);
  }
}

class IniFileSafetyTest : public ::testing::Test {
 protected:
  TempDir m_dir;
  const std::string m_path = m_dir.File("Setting.ini");
};

// Root writing a user's file: the file stays the user's, loses its set-user-ID bit, and
// keeps its attributes and ACL.
TEST_F(IniFileSafetyTest, ReplacementKeepsOwnerModeAndAttributes) {
  if (!IsRoot())
    GTEST_SKIP() << "needs root to give the fixture to another user";
  WriteBytes(m_path, kOldFile);
  ASSERT_EQ(::chown(m_path.c_str(), kNobody, kNogroup), 0);
  ASSERT_EQ(::chmod(m_path.c_str(), 07755), 0);
  const std::string acl = AccessAcl();
  const bool attributes =
      ::setxattr(m_path.c_str(), "user.radoz", "kept", 4, 0) == 0 &&
      ::setxattr(m_path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
  const ino_t before = StatusOf(m_path).st_ino;

  TIniFile(m_path).WriteString("Param", "Width", "640");
  EXPECT_EQ(ReadBytes(m_path), kNewFile);
  const struct stat after = StatusOf(m_path);
  EXPECT_NE(after.st_ino, before) << "not replaced by a rename";
  EXPECT_EQ(after.st_uid, kNobody);
  EXPECT_EQ(after.st_gid, kNogroup);
  if (attributes) {
    EXPECT_EQ(after.st_mode & 07777, 0640u) << "the ACL's owner, mask and other entries";
    EXPECT_EQ(Attribute(m_path, "user.radoz"), "kept");
    EXPECT_EQ(Attribute(m_path, "system.posix_acl_access"), acl);
  } else {
    EXPECT_EQ(after.st_mode & 07777, 0755u);
  }
  EXPECT_EQ(m_dir.Names(), std::set<std::string>{"Setting.ini"});
}

TEST_F(IniFileSafetyTest, FileCapabilitiesAreNotCopied) {
  if (!IsRoot())
    GTEST_SKIP() << "needs root to set a file capability";
  WriteBytes(m_path, kOldFile);
  // cap_net_raw, permitted: version 2 header, then permitted and inheritable words.
  const std::string capability(
      "\x00\x00\x00\x02\x00\x20\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00",
      20);
  if (::setxattr(m_path.c_str(), "security.capability", capability.data(), capability.size(), 0) !=
      0) {
    GTEST_SKIP() << "the file system takes no file capabilities";
  }
  TIniFile(m_path).WriteString("Param", "Width", "640");
  EXPECT_EQ(ReadBytes(m_path), kNewFile);
  EXPECT_EQ(Attribute(m_path, "security.capability"), "");
}

// A sticky world-writable folder, like /tmp: links there are followed only as the kernel's
// protected-symlinks rule would follow them.
TEST_F(IniFileSafetyTest, LinksInASharedFolder) {
  if (!IsRoot())
    GTEST_SKIP() << "needs root to plant another user's link";
  const std::string shared = m_dir.File("shared");
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string outside = m_dir.File("outside.ini");
  const std::string link = shared + "/Setting.ini";

  // Another user's link, in a folder of ours: refused, and the file it names is untouched.
  WriteBytes(outside, kOldFile);
  fs::create_symlink(outside, link);
  ASSERT_EQ(::lchown(link.c_str(), kNobody, kNogroup), 0);
  ExpectWriteFailure(link);
  EXPECT_EQ(ReadBytes(outside), kOldFile);
  EXPECT_TRUE(fs::is_symlink(link));

  // Our own link is followed.
  ASSERT_EQ(::lchown(link.c_str(), 0, 0), 0);
  TIniFile(link).WriteString("Param", "Width", "640");
  EXPECT_EQ(ReadBytes(outside), kNewFile);
  EXPECT_TRUE(fs::is_symlink(link));

  // The folder's owner's link is followed too.
  WriteBytes(outside, kOldFile);
  ASSERT_EQ(::chown(shared.c_str(), kNobody, kNogroup), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(::lchown(link.c_str(), kNobody, kNogroup), 0);
  TIniFile(link).WriteString("Param", "Width", "640");
  EXPECT_EQ(ReadBytes(outside), kNewFile);

  // Outside a sticky world-writable folder the rule does not apply.
  const std::string plain = m_dir.File("Setting.ini");
  fs::create_symlink(outside, plain);
  ASSERT_EQ(::lchown(plain.c_str(), kNobody, kNogroup), 0);
  TIniFile(plain).WriteString("Param", "Height", "400");
  EXPECT_EQ(ReadBytes(outside), std::string(kNewFile) + "Height=400\r\n");
}

// The same rule for a link to a folder anywhere in the path, whatever the system's own
// protected-symlinks setting: root's write through another user's link in a shared folder
// does not land in the root-only folder it points to, and a read through it gives the default.
TEST_F(IniFileSafetyTest, FolderLinksHigherUpThePath) {
  if (!IsRoot())
    GTEST_SKIP() << "needs root to plant another user's link";
  const std::string shared = m_dir.File("shared");
  const std::string rootOnly = m_dir.File("root-only");
  fs::create_directory(shared);
  fs::create_directory(rootOnly);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(::chmod(rootOnly.c_str(), 0700), 0);
  WriteBytes(rootOnly + "/Setting.ini", kOldFile);
  const std::string planted = shared + "/dir";
  fs::create_symlink(rootOnly, planted);
  ASSERT_EQ(::lchown(planted.c_str(), kNobody, kNogroup), 0);
  // Deeper too: a link of ours to the planted one, and the planted one in the middle.
  const std::string ours = m_dir.File("ours");
  fs::create_symlink(planted, ours);
  for (const std::string& path :
       {planted + "/Setting.ini", ours + "/Setting.ini", planted + "/../root-only/Setting.ini"}) {
    ExpectWriteFailure(path);
    EXPECT_EQ(TIniFile(path).ReadString("Param", "Width", "default"), "default") << path;
  }
  EXPECT_EQ(ReadBytes(rootOnly + "/Setting.ini"), kOldFile);
  EXPECT_EQ(fs::directory_iterator(rootOnly)->path().filename(), "Setting.ini");

  // Made by root, or by the shared folder's owner, the same link is followed.
  ASSERT_EQ(::lchown(planted.c_str(), 0, 0), 0);
  TIniFile(ours + "/Setting.ini").WriteString("Param", "Width", "640");
  EXPECT_EQ(ReadBytes(rootOnly + "/Setting.ini"), kNewFile);
}

TEST_F(IniFileSafetyTest, DanglingLinkGetsItsTargetMade) {
  const std::string target = m_dir.File("made/by/link.ini");
  fs::create_directories(m_dir.File("made/by"));
  fs::create_symlink("made/by/link.ini", m_path);
  TIniFile(m_path).WriteString("Param", "Width", "640");
  EXPECT_TRUE(fs::is_symlink(m_path));
  EXPECT_EQ(ReadBytes(target), kNewFile);
  // A chain of links is followed to its end; a loop fails.
  const std::string second = m_dir.File("second.ini");
  fs::create_symlink(m_path, second);
  TIniFile(second).WriteString("Param", "Height", "400");
  EXPECT_EQ(ReadBytes(target), std::string(kNewFile) + "Height=400\r\n");
  const std::string loop = m_dir.File("loop.ini");
  fs::create_symlink("loop.ini", loop);
  ExpectWriteFailure(loop);
}

// Two processes, each writing keys of its own as fast as it can: no key may be lost.
TEST_F(IniFileSafetyTest, TwoWritersLoseNoKey) {
  constexpr int kRounds = 300;
  const auto writer = [this](char name) {
    const pid_t child = ::fork();
    if (child != 0)
      return child;
    int failures = 0;
    for (int round = 0; round < kRounds; ++round) {
      try {
        TIniFile(m_path).WriteString("Param", name + std::to_string(round), "v");
      } catch (const EIniFileException&) {
        ++failures;
      }
    }
    ::_exit(failures == 0 ? 0 : 1);
  };
  const pid_t first = writer('A');
  const pid_t second = writer('B');
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  for (const pid_t child : {first, second}) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
  }
  EXPECT_EQ(radoz::fixture::LostKeys(m_path, kRounds), 0);
  EXPECT_EQ(m_dir.Names(), std::set<std::string>{"Setting.ini"});
}

}  // namespace
