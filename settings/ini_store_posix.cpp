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
#include <functional>
#include <memory>
#include <optional>

#include "settings/detail/file_layer.h"
#include "settings/detail/file_place.h"
#include "settings/detail/turn_queue.h"
#include "settings/detail/unfinished_write.h"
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

// A byte range of a file to lock; a length of 0 runs to the end of any file.
struct Range {
  off_t start = 0;
  off_t length = 0;
};

#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;
constexpr int kSetLockWaiting = F_OFD_SETLKW;
constexpr int kGetLock = F_OFD_GETLK;
#else
constexpr int kSetLock = F_SETLK;
constexpr int kSetLockWaiting = F_SETLKW;
constexpr int kGetLock = F_GETLK;
#endif

[[nodiscard]] struct flock LockOf(short type, Range range) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = range.start;
  lock.l_len = range.length;
  return lock;
}

// An open-file-description lock of `type` on `range` of `fd`, tried without waiting; false
// while another holds one that stands in its way. Only the descriptor's own open file holds
// it, so that no other descriptor of this process shares it, and it goes with the last one.
[[nodiscard]] bool TryLock(int fd, short type, Range range = {}) {
  struct flock lock = LockOf(type, range);
  return ::fcntl(fd, kSetLock, &lock) == 0;
}

// The same, waited for in the kernel, which hands a lock over the moment that its holder lets
// go, so no wait polls. The kernel's wait has no bound of its own: it runs on a thread of its
// own over a duplicate of `fd` (the same open file, which so gets the lock); see
// detail::WaitOnThread for the bound.
[[nodiscard]] bool Lock(int fd, short type, std::chrono::milliseconds bound, Range range = {},
                        const detail::Progress& progress = {}) {
  if (TryLock(fd, type, range))
    return true;
  if (errno != EAGAIN && errno != EACCES && errno != EINTR)
    return false;
  const auto duplicate = std::make_shared<Descriptor>(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (!duplicate->IsOpen())
    return false;
  return detail::WaitOnThread(
      [duplicate, type, range] {
        struct flock lock = LockOf(type, range);
        int result = 0;
        do {
          result = ::fcntl(duplicate->Get(), kSetLockWaiting, &lock);
        } while (result != 0 && errno == EINTR);
        return result == 0;
      },
      [duplicate, range] { static_cast<void>(TryLock(duplicate->Get(), F_UNLCK, range)); }, bound,
      progress);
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
// name, or the wait's bound has passed.
[[nodiscard]] bool LockTarget(const FilePlace& place, const WriteSteps& steps, Target& target,
                              short type) {
  const Clock::time_point deadline = Clock::now() + steps.lockWait;
  for (;;) {
    if (!target.existed) {
      struct stat named {};
      if (::fstatat(place.folder.Get(), place.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 &&
          errno == ENOENT) {
        return true;
      }
    } else if (!Lock(target.fd.Get(), type, steps.lockWait)) {
      return false;
    } else if (StillNamed(place.folder.Get(), place.name, target.fd.Get())) {
      return ::fstat(target.fd.Get(), &target.status) == 0;
    }
    // Replaced, made or removed meanwhile: the file as it stands now.
    if (Clock::now() >= deadline || !OpenTarget(place, steps, target))
      return false;
  }
}

// Whether a change of a file's owner or permission bits failed because its file system keeps
// none (FAT through FUSE does not have the calls; the kernel's own FAT refuses them), rather
// than because this process may not make it.
[[nodiscard]] bool KeepsNoOwnership(int error) noexcept {
  return error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

// Gives `fd`, a file that this process has just made, the permission bits `mode`. A file
// system that keeps none (FAT, whose modes are the mount's, refuses them even to the file's
// owner) is no failure: the old file could not have had its own either.
[[nodiscard]] bool SetMode(int fd, mode_t mode) {
  return ::fchmod(fd, mode) == 0 || KeepsNoOwnership(errno) || errno == EPERM;
}

[[nodiscard]] Range RangeOf(detail::LockRange range) {
  return {static_cast<off_t>(range.start), static_cast<off_t>(range.length)};
}

// The queue's locks (detail/turn_queue.h): open-file-description locks on the turn file.
class PosixTurnLocks final : public detail::TurnLocks {
 public:
  explicit PosixTurnLocks(const Descriptor& fd) : m_fd(fd) {}
  bool TryLock(detail::LockRange range) override {
    return ini::TryLock(m_fd.Get(), F_WRLCK, RangeOf(range));
  }
  bool Lock(detail::LockRange range, std::chrono::milliseconds bound,
            const detail::Progress& progress) override {
    return ini::Lock(m_fd.Get(), F_WRLCK, bound, RangeOf(range), progress);
  }
  void Unlock(detail::LockRange range) override {
    static_cast<void>(ini::TryLock(m_fd.Get(), F_UNLCK, RangeOf(range)));
  }
  bool HeldByOther(detail::LockRange range) override {
    struct flock lock = LockOf(F_WRLCK, RangeOf(range));
    return ::fcntl(m_fd.Get(), kGetLock, &lock) == 0 && lock.l_type != F_UNLCK;
  }

 private:
  const Descriptor& m_fd;
};

class Queue final {
 public:
  // Takes a ticket and waits for its turn (see detail::AwaitTurn for the bound).
  enum class Joined { Yes, FolderRefuses, Failed };
  [[nodiscard]] Joined Join(const FilePlace& place, mode_t othersWrite, const WriteSteps& steps);
  // Ends the turn, and removes the file when no other write holds a ticket.
  void Leave();
  ~Queue() { Leave(); }

 private:
  const FilePlace* m_place = nullptr;
  std::string m_name;
  std::chrono::milliseconds m_bound{};
  Descriptor m_fd;
  std::optional<std::uint64_t> m_ticket;
};

Queue::Joined Queue::Join(const FilePlace& place, mode_t othersWrite, const WriteSteps& steps) {
  m_place = &place;
  m_name = TurnName(place.name);
  m_bound = steps.lockWait;
  const int folder = place.folder.Get();
  const mode_t mode = kOwnerOnly | othersWrite;
  const Clock::time_point deadline = Clock::now() + steps.lockWait;
  for (bool first = true;; first = false) {
    if (!first && Clock::now() >= deadline)
      return Joined::Failed;
    // Asked before the open, so that no device or FIFO is opened.
    struct stat named {};
    if (::fstatat(folder, m_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(named.st_mode)) {
      if (::unlinkat(folder, m_name.c_str(), 0) != 0)
        return Joined::Failed;
      continue;
    }
    m_fd.Reset(steps.openTemporary(
        folder, m_name, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode));
    if (!m_fd.IsOpen()) {
      const int error = errno;
      struct stat found {};
      const bool exists = ::fstatat(folder, m_name.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0;
      // Another user's, which this process may not open: removed where the folder lets it.
      if (exists && error == EACCES && ::unlinkat(folder, m_name.c_str(), 0) == 0)
        continue;
      if (!exists && detail::FolderRefusesNewFiles(error))
        return Joined::FolderRefuses;
      return Joined::Failed;
    }
    if (!Lock(m_fd.Get(), F_WRLCK, m_bound, RangeOf(detail::kDrawLock)))
      return Joined::Failed;
    struct stat held {};
    if (::fstat(m_fd.Get(), &held) != 0)
      return Joined::Failed;
    if (!StillNamed(folder, m_name, m_fd.Get()))
      continue;
    // A name with another link, or no plain file, is none of ours: it is taken away, and with
    // it only the name.
    if (!S_ISREG(held.st_mode) || held.st_nlink != 1) {
      if (::unlinkat(folder, m_name.c_str(), 0) != 0)
        return Joined::Failed;
      continue;
    }
    // Made under the umask: those who may write the target may join too.
    if (held.st_uid == ::geteuid() && (held.st_mode & kPermissionBits) != mode &&
        !SetMode(m_fd.Get(), mode)) {
      return Joined::Failed;
    }
    PosixTurnLocks locks(m_fd);
    return detail::DrawAndAwaitTurn(locks, m_bound, steps.ticketDrawn, m_ticket) ? Joined::Yes
                                                                                 : Joined::Failed;
  }
}

void Queue::Leave() {
  if (!m_fd.IsOpen())
    return;
  PosixTurnLocks locks(m_fd);
  if (detail::EndTurn(locks, m_ticket, m_bound) &&
      StillNamed(m_place->folder.Get(), m_name, m_fd.Get())) {
    ::unlinkat(m_place->folder.Get(), m_name.c_str(), 0);
  }
  m_fd.Reset();
}

// This write's temporary file, made anew by this write alone once it has its turn: a file of
// that name that a killed write left (or that someone put there) is taken away first, never
// opened, so that no other file can be written through it.
enum class Made { Yes, FolderRefuses, Failed };

[[nodiscard]] Made MakeTemporary(const FilePlace& place, const std::string& name,
                                 const WriteSteps& steps, Descriptor& temporary) {
  const int folder = place.folder.Get();
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  constexpr int kTries = 2;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT)
      return detail::FolderRefusesNewFiles(errno) ? Made::FolderRefuses : Made::Failed;
    temporary.Reset(steps.openTemporary(folder, name, kFlags, kOwnerOnly));
    if (temporary.IsOpen())
      return Made::Yes;
    if (detail::FolderRefusesNewFiles(errno))
      return Made::FolderRefuses;
    if (errno != EEXIST)
      return Made::Failed;
  }
  return Made::Failed;
}

// The old file's extended attributes (ACLs among them) onto the new one; a file system
// without them is no failure. File capabilities stay behind, as the set-user-ID bit does.
[[nodiscard]] bool CopyAttributes(int from, int to) {
  ssize_t size = ::flistxattr(from, nullptr, 0);
  if (size < 0)
    return KeepsNoOwnership(errno);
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
        !KeepsNoOwnership(errno)) {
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
                                   const WriteSteps& steps) {
  if (!target.existed || !LockTarget(place, steps, target, F_WRLCK) || !target.existed)
    return Outcome::Failed;
  // Written in place, a file of more than one name would change under all of them.
  if (target.status.st_nlink != 1)
    return Outcome::Failed;
  const int fd = target.fd.Get();
  // What a killed write in place left is finished, or taken away, first.
  if (!detail::Repair(fd, static_cast<std::uint64_t>(target.status.st_size), steps, ReadAt,
                      ::fsync) ||
      ::fstat(fd, &target.status) != 0) {
    return Outcome::Failed;
  }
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
                  static_cast<off_t>(detail::MarkedSize(read.plan, oldSize, read.encoding))) != 0 &&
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
        steps.changeOwner(temporary, old.st_uid, old.st_gid) != 0 && !KeepsNoOwnership(errno)) {
      return errno == EPERM ? Filled::OwnerNotKept : Filled::No;
    }
    if (!SetMode(temporary, old.st_mode & kPermissionBits) ||
        !CopyAttributes(target.fd.Get(), temporary)) {
      return Filled::No;
    }
  } else if (!SetMode(temporary, NewFileMode())) {
    return Filled::No;
  }
  const auto from = static_cast<off_t>(splice.from);
  const auto to = static_cast<off_t>(splice.to);
  const off_t size = target.existed ? target.status.st_size : 0;
  const auto inserted = static_cast<off_t>(splice.insert.size());
  // In the file's order, so that no write leaves a hole to be filled later: FAT through FUSE
  // loses bytes written that way.
  const auto copied = [](Copied result) {
    return result == Copied::All ? std::optional<Filled>()
                                 : (result == Copied::FileEnded ? Filled::Changed : Filled::No);
  };
  if (const std::optional<Filled> ended = copied(CopyRange(target.fd.Get(), 0, from, temporary, 0)))
    return *ended;
  if (!WriteAll(temporary, splice.insert, from))
    return Filled::No;
  if (const std::optional<Filled> ended =
          copied(CopyRange(target.fd.Get(), to, size - to, temporary, from + inserted))) {
    return *ended;
  }
  return ::fsync(temporary) == 0 ? Filled::Yes : Filled::No;
}

[[nodiscard]] Outcome WriteOnce(const FilePlace& place, const EditPlanner& plan,
                                const WriteSteps& steps) {
  // The file is only looked at, not opened, until the write has its turn: on FAT through FUSE
  // (fusefat) a file that one process opens, even just to read, while another renames a new
  // file over it reads back as zeros from then on.
  struct stat named {};
  mode_t othersWrite = 0;
  if (::fstatat(place.folder.Get(), place.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(named.st_mode))
      return Outcome::Failed;
    othersWrite = named.st_mode & kOthersWriteBits;
  } else if (errno != ENOENT) {
    return Outcome::Failed;
  }
  Target target;
  // Left last, once the new file is in place and the folder flushed.
  Queue queue;
  const Queue::Joined joined = queue.Join(place, othersWrite, steps);
  if (joined == Queue::Joined::Failed || !OpenTarget(place, steps, target))
    return Outcome::Failed;
  if (joined == Queue::Joined::FolderRefuses)
    return WriteInPlace(place, target, plan, steps);
  const std::string name = TemporaryName(place.name);
  Descriptor temporary;
  switch (MakeTemporary(place, name, steps, temporary)) {
    case Made::Yes:
      break;
    case Made::FolderRefuses:
      return WriteInPlace(place, target, plan, steps);
    case Made::Failed:
      return Outcome::Failed;
  }
  const int folder = place.folder.Get();
  // From here on the temporary file is this write's: whatever ends the write removes it.
  const auto remove = [&](Outcome outcome) {
    ::unlinkat(folder, name.c_str(), 0);
    return outcome;
  };
  if (!LockTarget(place, steps, target, F_RDLCK))
    return remove(Outcome::Failed);
  // A killed write in place left its mark: it is finished in place before anything is copied.
  if (target.existed &&
      detail::HasMark(ReadAt, target.fd.Get(), static_cast<std::uint64_t>(target.status.st_size)))
    return remove(WriteInPlace(place, target, plan, steps));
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
      return remove(WriteInPlace(place, target, plan, steps));
    case Filled::Changed:
      return remove(Outcome::Changed);
    case Filled::No:
      return remove(Outcome::Failed);
  }
  if (!Unchanged(place, target))
    return remove(Outcome::Changed);
  // What is renamed must be the file that this write made, under no other name.
  struct stat made {};
  if (::fstat(temporary.Get(), &made) != 0 || made.st_nlink != 1 ||
      !StillNamed(folder, name, temporary.Get())) {
    return remove(Outcome::Failed);
  }
  if (steps.commit(folder, name, place.name) != 0) {
    // A folder that takes no rename by this user (the folder is sticky and the file
    // another's) leaves the file in place.
    if (detail::FolderRefusesNewFiles(errno))
      return remove(WriteInPlace(place, target, plan, steps));
    return remove(Outcome::Failed);
  }
  // The rename is only safe from a power loss once the folder is on disk; the next write has
  // its turn after that.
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
  // A write in place holds a write lock on the file while it changes it: the read waits for
  // it (a read lock), so that it never reads between the write's steps. A read never fails:
  // where the lock is not had in time, it reads all the same. Its size is asked again after.
  if (Lock(fd.Get(), F_RDLCK, kLockWait) && ::fstat(fd.Get(), &status) != 0)
    return false;
  detail::ScanFinished(ReadAt, fd.Get(), static_cast<std::uint64_t>(status.st_size), scan);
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
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const Outcome outcome = WriteOnce(*place, plan, steps);
    if (outcome != Outcome::Changed)
      return outcome == Outcome::Written;
  }
  return false;
}

}  // namespace radoz::ini
