#include "settings/ini_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace radoz::ini {

namespace {

constexpr std::string_view kTemporarySuffix = ".XXXXXX";
constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kNewFileMode = 0666;
constexpr std::size_t kReadChunk = 4096;

// Owns an open descriptor; closes it when it goes out of scope unless Close() ran first.
class Descriptor final {
 public:
  explicit Descriptor(int fd) noexcept : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0)
      ::close(m_fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  [[nodiscard]] int Get() const noexcept { return m_fd; }
  [[nodiscard]] bool IsOpen() const noexcept { return m_fd >= 0; }
  // Closes now; a failed close may mean the data never reached the file.
  [[nodiscard]] bool Close() noexcept {
    const int fd = m_fd;
    m_fd = -1;
    return fd >= 0 && ::close(fd) == 0;
  }

 private:
  int m_fd;
};

[[nodiscard]] bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// From the start: the new content, cut to its length, flushed to disk.
[[nodiscard]] bool OverwriteAll(int fd, std::string_view bytes) {
  return ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, bytes) &&
         ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
}

[[nodiscard]] std::optional<std::string> ReadAll(int fd) {
  std::string bytes;
  char chunk[kReadChunk];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof(chunk));
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return std::nullopt;
    }
    if (got == 0)
      return bytes;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

// Where the bytes go: the file a symbolic link names, so that the rename replaces that file
// and not the link.
[[nodiscard]] std::string WriteTarget(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
    return path;
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                             &std::free);
  return resolved ? std::string(resolved.get()) : path;
}

// The permission bits that open() would give a new file.
[[nodiscard]] mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return kNewFileMode & ~mask;
}

// The fallback where the folder takes no new file: not safe against a crash in the middle,
// but the old bytes go back when a step fails.
[[nodiscard]] bool WriteInPlace(const std::string& target, std::string_view oldBytes,
                                std::string_view newBytes, bool existed) {
  Descriptor fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, kNewFileMode));
  if (!fd.IsOpen())
    return false;
  if (OverwriteAll(fd.Get(), newBytes) && fd.Close())
    return true;
  if (existed) {
    if (fd.IsOpen())
      static_cast<void>(OverwriteAll(fd.Get(), oldBytes));
  } else {
    ::unlink(target.c_str());
  }
  return false;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
  // Non-blocking, so that a FIFO standing in the file's place cannot stall the open.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.IsOpen())
    return std::nullopt;
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode))
    return std::nullopt;
  return ReadAll(fd.Get());
}

WriteSteps SystemWriteSteps() {
  WriteSteps steps;
  steps.checkWritable = [](const std::string& path) {
    // Opening for appending asks the system itself (permissions, read-only mounts, the
    // process's effective identity) and changes nothing.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
      return -1;
    ::close(fd);
    return 0;
  };
  steps.makeTemporary = [](std::string& pathTemplate) { return ::mkstemp(pathTemplate.data()); };
  steps.commit = [](const std::string& temporary, const std::string& target) {
    return ::rename(temporary.c_str(), target.c_str());
  };
  return steps;
}

bool UpdateWholeFile(const std::string& path,
                     const std::function<std::string(std::string_view)>& edit,
                     const WriteSteps& steps) {
  const std::string target = WriteTarget(path);
  std::string oldBytes;
  bool existed = false;
  mode_t mode = 0;
  struct stat status {};
  if (::stat(target.c_str(), &status) == 0) {
    // A rename would replace even a file we may not write, so ask first.
    if (!S_ISREG(status.st_mode) || steps.checkWritable(target) != 0)
      return false;
    std::optional<std::string> bytes = ReadWholeFile(target);
    if (!bytes)
      return false;
    oldBytes = std::move(*bytes);
    existed = true;
    mode = status.st_mode & kPermissionBits;
  } else if (errno == ENOENT) {
    mode = NewFileMode();
  } else {
    return false;
  }
  const std::string newBytes = edit(oldBytes);

  std::string temporary = target + std::string(kTemporarySuffix);
  Descriptor fd(steps.makeTemporary(temporary));
  if (!fd.IsOpen())
    return WriteInPlace(target, oldBytes, newBytes, existed);
  bool written =
      ::fchmod(fd.Get(), mode) == 0 && WriteAll(fd.Get(), newBytes) && ::fsync(fd.Get()) == 0;
  written = fd.Close() && written;
  if (written && steps.commit(temporary, target) == 0)
    return true;
  ::unlink(temporary.c_str());
  return false;
}

}  // namespace radoz::ini
