// The file layer on POSIX systems (Linux calls where noted).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <thread>

#include "settings/detail/file_layer.h"
#include "settings/ini_store.h"
#include "settings/settings_path.h"

namespace radoz::ini {

namespace {

using detail::FolderRefusesNewFiles;
using detail::ReadAll;

constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kNewFileMode = 0666;
constexpr int kMostLinks = 40;  // as the kernel's own limit on links in a path
constexpr std::chrono::milliseconds kLockPoll{10};
constexpr std::string_view kCapabilities = "security.capability";

// Owns an open descriptor; closes it when it goes out of scope unless Close() ran first.
class Descriptor final {
 public:
  explicit Descriptor(int fd = -1) noexcept : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0)
      ::close(m_fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  void Reset(int fd) noexcept {
    if (m_fd >= 0)
      ::close(m_fd);
    m_fd = fd;
  }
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

[[nodiscard]] ByteSource SourceOf(int fd) {
  return [fd](char* buffer, std::size_t size) -> std::ptrdiff_t {
    for (;;) {
      const ssize_t got = ::read(fd, buffer, size);
      if (got >= 0 || errno != EINTR)
        return got;
    }
  };
}

// The permission bits that open() would give a new file.
[[nodiscard]] mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return kNewFileMode & ~mask;
}

// The folder of a path, as a path that names it ("./" for a bare name).
[[nodiscard]] std::string FolderOf(const std::string& path) {
  std::string folder = DirectoryPart(path, detail::kFileSeparators);
  return folder.empty() ? std::string("./") : folder;
}

// Where the bytes go: the path itself, or the end of the chain of symbolic links it starts,
// each followed only where the kernel's protected-symlinks rule would follow it. Nothing
// when a link may not be followed or the chain does not end.
[[nodiscard]] std::optional<std::string> WriteTarget(std::string path) {
  for (int hop = 0; hop < kMostLinks; ++hop) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
      return path;
    const std::string folder = FolderOf(path);
    struct stat place {};
    if (::stat(folder.c_str(), &place) != 0)
      return std::nullopt;
    const bool shared = (place.st_mode & S_ISVTX) != 0 && (place.st_mode & S_IWOTH) != 0;
    if (shared && link.st_uid != ::geteuid() && link.st_uid != place.st_uid)
      return std::nullopt;
    std::string points(static_cast<std::size_t>(link.st_size) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), points.data(), points.size());
    if (length < 0 || static_cast<std::size_t>(length) >= points.size())
      return std::nullopt;
    points.resize(static_cast<std::size_t>(length));
    path = points.starts_with('/') ? points : DirectoryPart(path, detail::kFileSeparators) + points;
  }
  return std::nullopt;
}

// An exclusive flock on a folder for as long as it lives, waited for at most `wait`.
// Where the folder cannot be opened for reading (only a folder without read permission),
// nothing is locked and nothing can be listed or flushed.
class FolderLock final {
 public:
  FolderLock(const std::string& folder, std::chrono::milliseconds wait)
      : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (!m_fd.IsOpen()) {
      m_held = errno == EACCES;
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      if (::flock(m_fd.Get(), LOCK_EX | LOCK_NB) == 0) {
        m_held = true;
        return;
      }
      if ((errno != EWOULDBLOCK && errno != EINTR) ||
          std::chrono::steady_clock::now() >= deadline) {
        return;
      }
      std::this_thread::sleep_for(kLockPoll);
    }
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Whether the write may go on: the lock is held, or the folder cannot be locked at all.
  [[nodiscard]] bool Held() const noexcept { return m_held; }
  // The folder's descriptor, or -1.
  [[nodiscard]] int Folder() const noexcept { return m_fd.Get(); }

 private:
  Descriptor m_fd;
  bool m_held = false;
};

// Removes what killed writes of this program left for the same target: its own names,
// regular files of this user. The folder lock keeps any live temporary out of the way.
void RemoveLeftovers(int folder, const std::string& prefix) {
  if (folder < 0)
    return;
  const int listing = ::dup(folder);
  if (listing < 0)
    return;
  DIR* const entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return;
  }
  ::rewinddir(entries);
  while (const dirent* entry = ::readdir(entries)) {
    if (!detail::IsTemporaryName(entry->d_name, prefix))
      continue;
    struct stat status {};
    if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode) && status.st_uid == ::geteuid()) {
      ::unlinkat(folder, entry->d_name, 0);
    }
  }
  ::closedir(entries);
}

// The old file's extended attributes (ACLs among them) onto the new one; a file system
// without them is no failure. File capabilities stay behind, as the set-user-ID bit does.
[[nodiscard]] bool CopyAttributes(int from, int to) {
  ssize_t size = ::flistxattr(from, nullptr, 0);
  if (size < 0)
    return errno == ENOTSUP;
  std::string names(static_cast<std::size_t>(size), '\0');
  size = ::flistxattr(from, names.data(), names.size());
  if (size < 0)
    return false;
  names.resize(static_cast<std::size_t>(size));
  for (std::size_t at = 0; at < names.size();) {
    const std::string name(names.c_str() + at);
    at += name.size() + 1;
    if (name == kCapabilities)
      continue;
    const ssize_t length = ::fgetxattr(from, name.c_str(), nullptr, 0);
    if (length < 0)
      return false;
    std::string value(static_cast<std::size_t>(length), '\0');
    const ssize_t got = ::fgetxattr(from, name.c_str(), value.data(), value.size());
    if (got < 0)
      return false;
    if (::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(got), 0) != 0 &&
        errno != ENOTSUP) {
      return false;
    }
  }
  return true;
}

// What a write knows of the file before it changes anything.
struct OldFile {
  bool existed = false;
  struct stat status {};
  Descriptor fd;
  std::string bytes;
};

// The fallback where the folder takes no new file or the owner cannot be kept: each step
// of PlanInPlace is one call, and space for the longest state is taken before the first.
[[nodiscard]] bool WriteInPlace(const std::string& target, const OldFile& old,
                                std::string_view newBytes, const WriteSteps& steps) {
  Descriptor fd(
      ::open(target.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, kNewFileMode));
  if (!fd.IsOpen())
    return false;
  const InPlaceWrite plan = PlanInPlace(old.bytes, newBytes);
#ifdef __linux__
  // Reserved without changing the size, so that a full disk fails here, before any change.
  if (::fallocate(fd.Get(), FALLOC_FL_KEEP_SIZE, 0, detail::LongestState(plan)) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS) {
    if (!old.existed)
      ::unlink(target.c_str());
    return false;
  }
#endif
  if (old.existed && (old.status.st_mode & ~kPermissionBits & 07777) != 0)
    static_cast<void>(::fchmod(fd.Get(), old.status.st_mode & kPermissionBits));
  if (detail::RunInPlace(fd.Get(), plan, old.bytes, old.existed, steps, ::fsync) && fd.Close())
    return true;
  if (!old.existed)
    ::unlink(target.c_str());
  return false;
}

}  // namespace

bool ScanFile(const std::string& path, const std::function<void(ByteSource)>& scan) {
  // Non-blocking, so that a FIFO standing in the file's place cannot stall the open.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.IsOpen())
    return false;
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode))
    return false;
  scan(SourceOf(fd.Get()));
  return true;
}

WriteSteps SystemWriteSteps() {
  WriteSteps steps;
  steps.checkWritable = [](const std::string& path) {
    // Opening for appending asks the system itself (permissions, read-only mounts, the
    // process's effective identity) and changes nothing.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
      return -1;
    ::close(fd);
    return 0;
  };
  steps.makeTemporary = [](std::string& pathTemplate) { return ::mkstemp(pathTemplate.data()); };
  steps.changeOwner = [](int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); };
  steps.commit = [](const std::string& temporary, const std::string& target) {
    return ::rename(temporary.c_str(), target.c_str());
  };
  steps.writeAt = [](int fd, const std::vector<std::string_view>& pieces, FileOffset offset) {
    std::vector<iovec> rest;
    for (const std::string_view piece : pieces) {
      if (!piece.empty())
        rest.push_back({const_cast<char*>(piece.data()), piece.size()});
    }
    std::size_t first = 0;
    while (first < rest.size()) {
      const int count = static_cast<int>(std::min<std::size_t>(rest.size() - first, IOV_MAX));
      const ssize_t written = ::pwritev(fd, rest.data() + first, count, offset);
      if (written < 0) {
        if (errno == EINTR)
          continue;
        return -1;
      }
      offset += written;
      auto left = static_cast<std::size_t>(written);
      while (first < rest.size() && left >= rest[first].iov_len)
        left -= rest[first++].iov_len;
      if (first < rest.size()) {
        rest[first].iov_base = static_cast<char*>(rest[first].iov_base) + left;
        rest[first].iov_len -= left;
      }
    }
    return 0;
  };
  steps.truncate = [](int fd, FileOffset size) { return ::ftruncate(fd, size); };
  return steps;
}

bool UpdateWholeFile(const std::string& path,
                     const std::function<std::string(std::string_view)>& edit,
                     const WriteSteps& steps) {
  const std::optional<std::string> target = WriteTarget(path);
  if (!target)
    return false;
  const std::string folder = FolderOf(*target);
  const FolderLock lock(folder, steps.lockWait);
  if (!lock.Held())
    return false;

  OldFile old;
  old.fd.Reset(::open(target->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (old.fd.IsOpen()) {
    // A rename would replace even a file we may not write, so ask first.
    if (::fstat(old.fd.Get(), &old.status) != 0 || !S_ISREG(old.status.st_mode) ||
        steps.checkWritable(*target) != 0) {
      return false;
    }
    std::optional<std::string> bytes = ReadAll(SourceOf(old.fd.Get()));
    if (!bytes)
      return false;
    old.bytes = std::move(*bytes);
    old.existed = true;
  } else if (errno != ENOENT) {
    return false;
  }
  const std::string newBytes = edit(old.bytes);

  const std::string prefix = TemporaryPrefix(*target);
  RemoveLeftovers(lock.Folder(), prefix);
  std::string temporary = detail::TemporaryTemplate(*target);
  Descriptor fd(steps.makeTemporary(temporary));
  if (!fd.IsOpen()) {
    return FolderRefusesNewFiles(errno) && WriteInPlace(*target, old, newBytes, steps);
  }
  bool kept = true;
  if (old.existed) {
    if ((old.status.st_uid != ::geteuid() || old.status.st_gid != ::getegid()) &&
        steps.changeOwner(fd.Get(), old.status.st_uid, old.status.st_gid) != 0) {
      const int error = errno;
      ::unlink(temporary.c_str());
      return error == EPERM && WriteInPlace(*target, old, newBytes, steps);
    }
    kept = ::fchmod(fd.Get(), old.status.st_mode & kPermissionBits) == 0 &&
           CopyAttributes(old.fd.Get(), fd.Get());
  } else {
    kept = ::fchmod(fd.Get(), NewFileMode()) == 0;
  }
  bool written = kept && WriteAll(fd.Get(), newBytes) && ::fsync(fd.Get()) == 0;
  written = fd.Close() && written;
  if (written && steps.commit(temporary, *target) == 0) {
    // The rename is only safe from a power loss once the folder is on disk.
    if (lock.Folder() >= 0)
      static_cast<void>(::fsync(lock.Folder()));
    return true;
  }
  ::unlink(temporary.c_str());
  return false;
}

}  // namespace radoz::ini
