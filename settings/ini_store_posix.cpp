// The file layer on POSIX systems (Linux calls where noted).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <optional>
#include <thread>

#include "settings/detail/file_layer.h"
#include "settings/detail/file_place.h"
#include "settings/ini_store.h"

namespace radoz::ini {

namespace {

using detail::Descriptor;
using detail::FilePlace;
using Clock = std::chrono::steady_clock;
using detail::Outcome;

constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kOthersWriteBits = 0022;
constexpr mode_t kOwnerOnly = 0600;
constexpr mode_t kNewFileMode = 0666;
constexpr std::chrono::milliseconds kLockPoll{10};
constexpr std::string_view kCapabilities = "security.capability";
constexpr std::size_t kCopyBuffer = 256 * 1024;
// A file that changed under a write makes it start again this many times in all.
constexpr int kAttempts = 2;

// What a write tells of a file by: which file it is, its size and when its bytes last changed.
struct Seen {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  bool operator==(const Seen& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

[[nodiscard]] Seen SeenOf(const struct stat& status) {
  return {status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

[[nodiscard]] std::ptrdiff_t ReadAt(int fd, char* buffer, std::size_t size, FileOffset offset) {
  for (;;) {
    const ssize_t got = ::pread(fd, buffer, size, offset);
    if (got >= 0 || errno != EINTR)
      return got;
  }
}

[[nodiscard]] bool WriteAll(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += written;
  }
  return true;
}

// The permission bits that open() would give a new file.
[[nodiscard]] mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return kNewFileMode & ~mask;
}

// Whether the open descriptor `fd` is still the file `name` in `folder`.
[[nodiscard]] bool StillNamed(int folder, const std::string& name, int fd) {
  struct stat named {};
  struct stat held {};
  return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(fd, &held) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// An open-file-description lock of `type` on the whole of `fd`, tried without waiting; false
// while another holds one that stands in its way. Only the descriptor's own open file holds
// it, so that no other descriptor of this process shares it, and it goes with the last one.
[[nodiscard]] bool TryLock(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
#else
  return ::fcntl(fd, F_SETLK, &lock) == 0;
#endif
}

// The same, waited for until `deadline`.
[[nodiscard]] bool Lock(int fd, short type, Clock::time_point deadline) {
  for (;;) {
    if (TryLock(fd, type))
      return true;
    if ((errno != EAGAIN && errno != EACCES && errno != EINTR) || Clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(kLockPoll);
  }
}

// The file being written, as it stood when it was opened.
struct Target {
  Descriptor fd;
  struct stat status {};
  bool existed = false;
};

// Opens the file for this write, or learns that it is missing. A file that may not be written
// and read, or no regular file, fails.
[[nodiscard]] bool OpenTarget(const FilePlace& place, const WriteSteps& steps, Target& target) {
  struct stat named {};
  target.fd.Reset();
  target.existed = false;
  if (::fstatat(place.folder.Get(), place.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT;
  // Asked before the open, so that no device or FIFO is opened.
  if (!S_ISREG(named.st_mode))
    return false;
  target.fd.Reset(steps.openTarget(place.folder.Get(), place.name));
  if (!target.fd.IsOpen() || ::fstat(target.fd.Get(), &target.status) != 0 ||
      !S_ISREG(target.status.st_mode)) {
    return false;
  }
  target.existed = true;
  return true;
}

// Opens the file again until it is had under a lock of `type` and is still the file of its
// name, or the deadline has passed.
[[nodiscard]] bool LockTarget(const FilePlace& place, const WriteSteps& steps, Target& target,
                              short type, Clock::time_point deadline) {
  for (;;) {
    if (!target.existed) {
      struct stat named {};
      if (::fstatat(place.folder.Get(), place.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 &&
          errno == ENOENT) {
        return true;
      }
    } else if (!Lock(target.fd.Get(), type, deadline)) {
      return false;
    } else if (StillNamed(place.folder.Get(), place.name, target.fd.Get())) {
      return ::fstat(target.fd.Get(), &target.status) == 0;
    }
    // Replaced, made or removed meanwhile: the file as it stands now.
    if (Clock::now() >= deadline || !OpenTarget(place, steps, target))
      return false;
  }
}

// This write's temporary file, which is its turn among the writes to the same file.
enum class Turn { Had, FolderRefuses, Failed };

// Makes the temporary file, or takes over the one that a killed write left; waits while
// another write holds it. Others who may write the target may open it for writing, and so
// wait for it (`othersWrite`: the target's write bits for group and others); no one else can
// open it at all.
[[nodiscard]] Turn TakeTurn(const FilePlace& place, const std::string& name, mode_t othersWrite,
                            const WriteSteps& steps, Clock::time_point deadline,
                            Descriptor& temporary) {
  const int folder = place.folder.Get();
  constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  for (bool first = true;; first = false) {
    if (!first && Clock::now() >= deadline)
      return Turn::Failed;
    Descriptor fd(steps.openTemporary(folder, name, kFlags | O_CREAT | O_EXCL, kOwnerOnly));
    if (!fd.IsOpen()) {
      if (detail::FolderRefusesNewFiles(errno))
        return Turn::FolderRefuses;
      if (errno != EEXIST)
        return Turn::Failed;
      struct stat found {};
      if (::fstatat(folder, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
          continue;
        return Turn::Failed;
      }
      if (!S_ISREG(found.st_mode))
        return Turn::Failed;
      fd.Reset(steps.openTemporary(folder, name, kFlags | O_NONBLOCK, 0));
      if (!fd.IsOpen()) {
        if (errno == ENOENT)
          continue;
        // Another user's, which we may not open: ours to remove where the folder lets us
        // (whoever may write the folder may replace the file anyway), else to wait for.
        if (errno != EACCES)
          return Turn::Failed;
        if (::unlinkat(folder, name.c_str(), 0) != 0)
          std::this_thread::sleep_for(kLockPoll);
        continue;
      }
    }
    if (!TryLock(fd.Get(), F_WRLCK)) {
      if (errno != EAGAIN && errno != EACCES && errno != EINTR)
        return Turn::Failed;
      std::this_thread::sleep_for(kLockPoll);
      continue;
    }
    struct stat held {};
    if (!StillNamed(folder, name, fd.Get()) || ::fstat(fd.Get(), &held) != 0)
      continue;
    if (held.st_uid != ::geteuid()) {
      // Left by another user's killed write: it cannot become our file. Its lock is ours, so
      // no one writes it any more.
      if (::unlinkat(folder, name.c_str(), 0) != 0)
        return Turn::Failed;
      continue;
    }
    if (::ftruncate(fd.Get(), 0) != 0 || ::fchmod(fd.Get(), kOwnerOnly | othersWrite) != 0)
      return Turn::Failed;
    temporary = std::move(fd);
    return Turn::Had;
  }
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

// How a copy of old bytes went: all of them, the file ended before them, or a call failed.
enum class Copied { All, FileEnded, Failed };

// Copies exactly [offset, offset + length) of `from` to `to` at `at`: in the kernel where it
// can (no bytes pass through this process), through a fixed buffer elsewhere.
[[nodiscard]] Copied CopyRange(int from, off_t offset, off_t length, int to, off_t at) {
  std::string buffer;
  bool inKernel = true;
  while (length > 0) {
#ifdef __linux__
    loff_t in = offset;
    loff_t out = at;
    const ssize_t copied =
        inKernel ? ::copy_file_range(from, &in, to, &out, static_cast<std::size_t>(length), 0) : -1;
    if (copied > 0) {
      offset += copied;
      at += copied;
      length -= copied;
      continue;
    }
    if (copied == 0)
      return Copied::FileEnded;
    if (inKernel) {
      if (errno == EINTR)
        continue;
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return Copied::Failed;
      inKernel = false;
    }
#endif
    buffer.resize(static_cast<std::size_t>(std::min<off_t>(length, kCopyBuffer)));
    const std::ptrdiff_t got = ReadAt(from, buffer.data(), buffer.size(), offset);
    if (got <= 0)
      return got == 0 ? Copied::FileEnded : Copied::Failed;
    if (!WriteAll(to, std::string_view(buffer).substr(0, static_cast<std::size_t>(got)), at))
      return Copied::Failed;
    offset += got;
    at += got;
    length -= got;
  }
  return Copied::All;
}

// Flushes the folder's entries: through the folder itself where it may be read, else the
// whole file system that `file` is on.
void FlushFolder(int folder, int file) {
  const Descriptor listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (listing.IsOpen())
    static_cast<void>(::fsync(listing.Get()));
  else
    static_cast<void>(::syncfs(file));
}

// Whether the target is still the file that the write read.
[[nodiscard]] bool Unchanged(const FilePlace& place, const Target& target) {
  if (!target.existed) {
    struct stat named {};
    return ::fstatat(place.folder.Get(), place.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 &&
           errno == ENOENT;
  }
  struct stat now {};
  return ::fstat(target.fd.Get(), &now) == 0 && SeenOf(now) == SeenOf(target.status) &&
         StillNamed(place.folder.Get(), place.name, target.fd.Get());
}

// The fallback where the folder takes no new file or the owner cannot be kept, under a write
// lock on the file itself: the steps of PlanInPlace, with space for the longest state taken
// before the first.
[[nodiscard]] Outcome WriteInPlace(const FilePlace& place, Target& target, const EditPlanner& plan,
                                   const WriteSteps& steps, Clock::time_point deadline) {
  if (!target.existed || !LockTarget(place, steps, target, F_WRLCK, deadline) || !target.existed)
    return Outcome::Failed;
  const int fd = target.fd.Get();
  const auto oldSize = static_cast<std::uint64_t>(target.status.st_size);
  detail::InPlaceRead read;
  if (const std::optional<Outcome> ended = detail::ReadForInPlace(plan, ReadAt, fd, oldSize, read))
    return *ended;
  // Asked before the space is reserved, which counts as a change of the file.
  if (!Unchanged(place, target))
    return Outcome::Changed;
#ifdef __linux__
  // Reserved without changing the size, so that a full disk fails here, before any change.
  if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0,
                  static_cast<off_t>(detail::LongestState(read.plan))) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS) {
    return Outcome::Failed;
  }
#endif
  if ((target.status.st_mode & ~kPermissionBits & 07777) != 0)
    static_cast<void>(::fchmod(fd, target.status.st_mode & kPermissionBits));
  return detail::RunInPlace(fd, read.plan, oldSize, read.encoding, steps, ReadAt, ::fsync) &&
                 target.fd.Close()
             ? Outcome::Written
             : Outcome::Failed;
}

// The new bytes into the temporary file: the old ones before the splice, its insert, the old
// ones after it; with the old file's owner, permissions and attributes.
enum class Filled { Yes, No, OwnerNotKept, Changed };

[[nodiscard]] Filled FillTemporary(const Target& target, const Splice& splice,
                                   const WriteSteps& steps, int temporary) {
  if (target.existed) {
    const struct stat& old = target.status;
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
        steps.changeOwner(temporary, old.st_uid, old.st_gid) != 0) {
      return errno == EPERM ? Filled::OwnerNotKept : Filled::No;
    }
    if (::fchmod(temporary, old.st_mode & kPermissionBits) != 0 ||
        !CopyAttributes(target.fd.Get(), temporary)) {
      return Filled::No;
    }
  } else if (::fchmod(temporary, NewFileMode()) != 0) {
    return Filled::No;
  }
  const auto from = static_cast<off_t>(splice.from);
  const auto to = static_cast<off_t>(splice.to);
  const off_t size = target.existed ? target.status.st_size : 0;
  const auto inserted = static_cast<off_t>(splice.insert.size());
  for (const Copied copied :
       {CopyRange(target.fd.Get(), 0, from, temporary, 0),
        CopyRange(target.fd.Get(), to, size - to, temporary, from + inserted)}) {
    if (copied != Copied::All)
      return copied == Copied::FileEnded ? Filled::Changed : Filled::No;
  }
  return WriteAll(temporary, splice.insert, from) && ::fsync(temporary) == 0 ? Filled::Yes
                                                                             : Filled::No;
}

[[nodiscard]] Outcome WriteOnce(const FilePlace& place, const EditPlanner& plan,
                                const WriteSteps& steps, Clock::time_point deadline) {
  Target target;
  if (!OpenTarget(place, steps, target))
    return Outcome::Failed;
  const std::string name = TemporaryName(place.name);
  Descriptor temporary;
  const mode_t othersWrite = target.existed ? target.status.st_mode & kOthersWriteBits : 0;
  switch (TakeTurn(place, name, othersWrite, steps, deadline, temporary)) {
    case Turn::Had:
      break;
    case Turn::FolderRefuses:
      return WriteInPlace(place, target, plan, steps, deadline);
    case Turn::Failed:
      return Outcome::Failed;
  }
  const int folder = place.folder.Get();
  // From here on the temporary file is this write's: whatever ends the write removes it.
  const auto remove = [&](Outcome outcome) {
    ::unlinkat(folder, name.c_str(), 0);
    return outcome;
  };
  if (!LockTarget(place, steps, target, F_RDLCK, deadline))
    return remove(Outcome::Failed);
  bool changed = false;
  const std::optional<Splice> splice =
      detail::PlanFrom(plan, ReadAt, target.fd.Get(), target.existed,
                       static_cast<std::uint64_t>(target.status.st_size), changed);
  if (changed)
    return remove(Outcome::Changed);
  if (!splice)
    return remove(Outcome::Failed);
  switch (FillTemporary(target, *splice, steps, temporary.Get())) {
    case Filled::Yes:
      break;
    case Filled::OwnerNotKept:
      return remove(WriteInPlace(place, target, plan, steps, deadline));
    case Filled::Changed:
      return remove(Outcome::Changed);
    case Filled::No:
      return remove(Outcome::Failed);
  }
  if (!Unchanged(place, target))
    return remove(Outcome::Changed);
  if (steps.commit(folder, name, place.name) != 0) {
    // A folder that takes no rename by this user (the temporary file was one that a killed
    // write left, or the folder is sticky and the file another's) leaves the file in place.
    if (detail::FolderRefusesNewFiles(errno))
      return remove(WriteInPlace(place, target, plan, steps, deadline));
    return remove(Outcome::Failed);
  }
  // The rename is only safe from a power loss once the folder is on disk. The temporary file,
  // now the file itself, stays open until then: closed, it would be the next write's turn.
  FlushFolder(folder, temporary.Get());
  return Outcome::Written;
}

}  // namespace

bool ScanFile(const std::string& path, const std::function<void(ByteSource)>& scan) {
  const std::optional<FilePlace> place = detail::FindPlace(path);
  if (!place)
    return false;
  // Non-blocking, so that a FIFO standing in the file's place cannot stall the open.
  const Descriptor fd(::openat(place->folder.Get(), place->name.c_str(),
                               O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.IsOpen())
    return false;
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode))
    return false;
  detail::CountingSource source{ReadAt, fd.Get()};
  scan(source.Source());
  return true;
}

WriteSteps SystemWriteSteps() {
  WriteSteps steps;
  steps.openTarget = [](int folder, const std::string& name) {
    return ::openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  };
  steps.openTemporary = [](int folder, const std::string& name, int flags, mode_t mode) {
    return ::openat(folder, name.c_str(), flags, mode);
  };
  steps.changeOwner = [](int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); };
  steps.commit = [](int folder, const std::string& temporary, const std::string& target) {
    return ::renameat(folder, temporary.c_str(), folder, target.c_str());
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

bool UpdateWholeFile(const std::string& path, const EditPlanner& plan, const WriteSteps& steps) {
  const std::optional<FilePlace> place = detail::FindPlace(path);
  if (!place)
    return false;
  const Clock::time_point deadline = Clock::now() + steps.lockWait;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const Outcome outcome = WriteOnce(*place, plan, steps, deadline);
    if (outcome != Outcome::Changed)
      return outcome == Outcome::Written;
  }
  return false;
}

}  // namespace radoz::ini
