// The settings file on the volumes of a USB stick, FAT and exFAT, each an image made here and
// mounted through FUSE (fusefat, exfat-fuse): file systems that keep no owner and no mode of
// a file's own. Mounting needs root and /dev/fuse; exfat-fuse run by root mounts only block
// devices, so its image goes through a loop device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "file_layer_fixtures.h"
#include "fixture_bytes.h"
#include "settings/ini_file.h"
#include "settings/ini_store.h"

namespace {

using radoz::fixture::ReadBytes;
using radoz::fixture::TempDir;
namespace ini = radoz::ini;
namespace fs = std::filesystem;

constexpr const char* kImageSize = "32M";

struct VolumeKind {
  const char* name;
  const char* make;   // makes the file system in the image at $0
  const char* mount;  // mounts the device or image $0 at $1
  bool throughLoop;
};

// The test's name shows the kind's.
void PrintTo(const VolumeKind& kind, std::ostream* out) {
  *out << kind.name;
}

const VolumeKind kKinds[] = {
    {"FAT", "mkfs.vfat -F 16 \"$0\" >/dev/null", "fusefat -o rw+ \"$0\" \"$1\" >/dev/null 2>&1",
     false},
    {"exFAT", "mkfs.exfat \"$0\" >/dev/null", "mount.exfat-fuse \"$0\" \"$1\" >/dev/null 2>&1",
     true},
};

// The output of a shell command, without its last line end; nothing when it fails.
[[nodiscard]] std::optional<std::string> Run(const std::string& command) {
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    return std::nullopt;
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
    out += buffer;
  if (::pclose(pipe) != 0)
    return std::nullopt;
  while (!out.empty() && out.back() == '\n')
    out.pop_back();
  return out;
}

// A file's bytes put in anew: fusefat does not cut a file that is opened to be truncated.
void PutFile(const std::string& path, std::string_view bytes) {
  fs::remove(path);
  radoz::fixture::WriteBytes(path, bytes);
}

[[nodiscard]] std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

// A volume of `kind` mounted at a folder of its own for the test's length.
class MountedVolume {
 public:
  explicit MountedVolume(const VolumeKind& kind) : m_kind(kind) {}
  ~MountedVolume() {
    if (m_mounted)
      static_cast<void>(
          std::system(("fusermount -u -z " + Quoted(m_root) + " 2>/dev/null").c_str()));
    if (!m_loop.empty())
      static_cast<void>(std::system(("losetup -d " + m_loop + " 2>/dev/null").c_str()));
  }

  // Empty when mounted, else why not.
  [[nodiscard]] std::string Mount() {
    const std::string image = m_dir.File("volume.img");
    fs::create_directory(m_root);
    if (!Run("truncate -s " + std::string(kImageSize) + " " + Quoted(image)) ||
        !Run("sh -c '" + std::string(m_kind.make) + "' " + Quoted(image))) {
      return "cannot make the image";
    }
    std::string device = image;
    if (m_kind.throughLoop) {
      const std::optional<std::string> loop = Run("losetup -f --show " + Quoted(image));
      if (!loop || loop->empty())
        return "cannot set up a loop device";
      m_loop = *loop;
      device = m_loop;
    }
    if (!Run("sh -c '" + std::string(m_kind.mount) + "' " + Quoted(device) + " " + Quoted(m_root)))
      return "cannot mount";
    m_mounted = true;
    return "";
  }

  [[nodiscard]] std::string File(const std::string& name) const { return m_root + "/" + name; }
  // The names on the stick once FUSE has let go of what was closed: the kernel sends a
  // closed file's release without waiting for it, and until libfuse has it a file replaced
  // while open stays as a ".fuse_hidden" name, for at most a moment.
  [[nodiscard]] std::set<std::string> Names() const {
    constexpr auto kSettle = std::chrono::seconds(2);
    const auto until = std::chrono::steady_clock::now() + kSettle;
    for (;;) {
      std::set<std::string> names;
      bool hidden = false;
      for (const auto& entry : fs::directory_iterator(m_root)) {
        const std::string name = entry.path().filename().string();
        hidden = hidden || name.starts_with(".fuse_hidden");
        names.insert(name);
      }
      if (!hidden || std::chrono::steady_clock::now() >= until)
        return names;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

 private:
  const VolumeKind& m_kind;
  TempDir m_dir;
  const std::string m_root = m_dir.File("stick");
  std::string m_loop;
  bool m_mounted = false;
};

class FatVolumeTest : public ::testing::TestWithParam<VolumeKind> {
 protected:
  void SetUp() override {
    const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0)
      GTEST_SKIP() << "FUSE is unavailable here: /dev/fuse cannot be opened ("
                   << std::strerror(errno) << ")";
    ::close(fuse);
    if (::geteuid() != 0)
      GTEST_SKIP() << "mounting the volume's image needs root";
    const std::string failed = m_volume.Mount();
    ASSERT_EQ(failed, "") << GetParam().name;
  }

  MountedVolume m_volume{GetParam()};
  const std::string m_path = m_volume.File("Setting.ini");
};

// A write makes the file, the next ones change it and keep its other lines, a write that fails
// leaves the old file, and none leaves anything else on the stick.
TEST_P(FatVolumeTest, WritesKeepNothingButTheFile) {
  radoz::TIniFile ini(m_path);
  ini.WriteString("Param", "Width", "500");
  ini.WriteString("Param", "Height", "400");
  EXPECT_EQ(ReadBytes(m_path), "[Param]\r\nWidth=500\r\nHeight=400\r\n");
  PutFile(m_path, "; kept\r\n[Param]\r\nWidth=500\r\n");
  ini.WriteString("Param", "Width", "640");
  EXPECT_EQ(ReadBytes(m_path), "; kept\r\n[Param]\r\nWidth=640\r\n");
  EXPECT_EQ(m_volume.Names(), std::set<std::string>{"Setting.ini"});

  ini::WriteSteps steps = ini::SystemWriteSteps();
  steps.commit = [](int, const std::string&, const std::string&) {
    errno = EIO;
    return -1;
  };
  EXPECT_FALSE(ini::UpdateWholeFile(
      m_path,
      [](const ini::ByteSource&) {
        return ini::Splice{0, 0, "x"};
      },
      steps));
  EXPECT_EQ(ReadBytes(m_path), "; kept\r\n[Param]\r\nWidth=640\r\n");
  EXPECT_EQ(m_volume.Names(), std::set<std::string>{"Setting.ini"});
}

// Copies of the program writing keys of their own at once lose none of them: on fusefat a
// write that opened the file while another renamed its new one over it zeroed the file.
TEST_P(FatVolumeTest, WritersAtOnceLoseNoKey) {
  constexpr int kRounds = 100;
  constexpr std::string_view kWriters = "ABCD";
  const auto writer = [this](char name) {
    radoz::TIniFile ini(m_path);
    // Apart by times of their own, as copies of the program come to write.
    std::mt19937 random(static_cast<unsigned>(name));
    std::uniform_int_distribution<int> pause(0, 1000);
    int failures = 0;
    for (int round = 0; round < kRounds; ++round) {
      std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
      try {
        ini.WriteString("Param", name + std::to_string(round), "v");
      } catch (const radoz::EIniFileException&) {
        ++failures;
      }
    }
    return failures;
  };
  std::vector<pid_t> children;
  for (const char name : kWriters.substr(1)) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
      ::_exit(writer(name) == 0 ? 0 : 1);
    children.push_back(child);
  }
  EXPECT_EQ(writer(kWriters[0]), 0);
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(radoz::fixture::LostKeys(m_path, kRounds, kWriters), 0);
  EXPECT_EQ(m_volume.Names(), std::set<std::string>{"Setting.ini"});
}

// A write killed at any moment leaves the old file or the new one, and the next write leaves
// nothing else on the stick.
TEST_P(FatVolumeTest, KilledWritesLeaveTheOldOrTheNewFile) {
  constexpr int kKills = 100;
  const std::string filler(200 * 1024, 'x');
  const std::string oldFile = "[Param]\r\nWidth=500\r\n; " + filler + "\r\n";
  const std::string newFile = "[Param]\r\nWidth=640\r\n; " + filler + "\r\n";
  PutFile(m_path, oldFile);
  std::mt19937 random(27);
  std::uniform_int_distribution<int> delay(0, 4000);
  int torn = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    const std::string& from = kill % 2 == 0 ? oldFile : newFile;
    const std::string& to = kill % 2 == 0 ? newFile : oldFile;
    PutFile(m_path, from);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      radoz::TIniFile(m_path).WriteString("Param", "Width", kill % 2 == 0 ? "640" : "500");
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string now = ReadBytes(m_path);
    torn += now == from || now == to ? 0 : 1;
  }
  EXPECT_EQ(torn, 0);
  radoz::TIniFile(m_path).WriteString("Param", "Width", "1");
  EXPECT_EQ(m_volume.Names(), std::set<std::string>{"Setting.ini"});
}

INSTANTIATE_TEST_SUITE_P(Volumes, FatVolumeTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
