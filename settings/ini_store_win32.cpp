// The INI file's contacts with the disk on Windows: the Win32 file functions on UTF-16
// paths. What differs from the POSIX layer is said at UpdateWholeFile in ini_store.h.
// aclapi.h needs windows.h before it.
// clang-format off
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
// clang-format on

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

#include "base/wide_text.h"
#include "settings/detail/file_layer.h"
#include "settings/detail/turn_queue.h"
#include "settings/detail/unfinished_write.h"
#include "settings/ini_store.h"
#include "settings/settings_path.h"

namespace radoz::ini {

namespace {

using Clock = std::chrono::steady_clock;
using detail::Outcome;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The old file while a write by rename has its turn: others may read it, and the rename may
// replace it, but no one may write it meanwhile.
constexpr DWORD kShareWhileRenaming = FILE_SHARE_READ | FILE_SHARE_DELETE;
// What a replaced file keeps of the old one's attributes (read-only is refused before).
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr std::chrono::milliseconds kLockPoll{10};
constexpr int kBitsPerWord = 32;
constexpr std::size_t kCopyBuffer = 256 * 1024;
// A file that changed under a write makes it start again this many times in all.
constexpr int kAttempts = 2;

// Owns a C runtime descriptor, the currency of WriteSteps, over a Win32 handle.
class Descriptor final {
 public:
  explicit Descriptor(int fd = -1) noexcept : m_fd(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  void Reset(int fd = -1) noexcept {
    if (m_fd >= 0)
      ::_close(m_fd);
    m_fd = fd;
  }
  [[nodiscard]] int Get() const noexcept { return m_fd; }
  [[nodiscard]] bool IsOpen() const noexcept { return m_fd >= 0; }
  [[nodiscard]] HANDLE Native() const noexcept { return NativeOf(m_fd); }
  // Closes now; a failed close may mean the data never reached the file.
  [[nodiscard]] bool Close() noexcept {
    const int fd = m_fd;
    m_fd = -1;
    return fd >= 0 && ::_close(fd) == 0;
  }

  [[nodiscard]] static HANDLE NativeOf(int fd) noexcept {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  }

 private:
  int m_fd;
};

// The errno of the system's error, so that the shared rules can judge it.
[[nodiscard]] int ErrnoOf(DWORD error) noexcept {
  switch (error) {
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    default:
      return EIO;
  }
}

// -1 with errno set from the last error: how a failed step reports.
int Failed() noexcept {
  errno = ErrnoOf(::GetLastError());
  return -1;
}

// A C runtime descriptor over a new handle, or -1 with errno set.
[[nodiscard]] int Open(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
  const HANDLE handle = ::CreateFileW(WideFromUtf8(path).c_str(), access, share, nullptr,
                                      disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return Failed();
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(handle);
    errno = EMFILE;
  }
  return fd;
}

[[nodiscard]] OVERLAPPED At(FileOffset offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> kBitsPerWord);
  return at;
}

[[nodiscard]] std::ptrdiff_t ReadAt(int fd, char* buffer, std::size_t size, FileOffset offset) {
  OVERLAPPED at = At(offset);
  DWORD got = 0;
  const auto wanted = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
  if (::ReadFile(Descriptor::NativeOf(fd), buffer, wanted, &got, &at) == 0)
    return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  return static_cast<std::ptrdiff_t>(got);
}

// Writes `bytes` from `offset`, in one WriteFile call unless it takes more than a call can.
[[nodiscard]] bool WriteAt(HANDLE handle, std::string_view bytes, FileOffset offset) {
  while (!bytes.empty()) {
    OVERLAPPED at = At(offset);
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), MAXDWORD));
    DWORD written = 0;
    if (::WriteFile(handle, bytes.data(), wanted, &written, &at) == 0 || written == 0)
      return false;
    bytes.remove_prefix(written);
    offset += written;
  }
  return true;
}

[[nodiscard]] int Flush(int fd) {
  return ::FlushFileBuffers(Descriptor::NativeOf(fd)) != 0 ? 0 : Failed();
}

[[nodiscard]] bool Truncate(HANDLE handle, FileOffset size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = size;
  return ::SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof(end)) != 0;
}

// What a write tells of a file by: which file it is, its size and when its bytes last changed.
struct Seen {
  DWORD volume = 0;
  std::uint64_t index = 0;
  std::uint64_t size = 0;
  std::uint64_t written = 0;
  bool operator==(const Seen&) const = default;
};

[[nodiscard]] std::uint64_t Join(DWORD high, DWORD low) noexcept {
  return (static_cast<std::uint64_t>(high) << kBitsPerWord) | low;
}

[[nodiscard]] bool SeenOf(HANDLE handle, Seen& seen) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(handle, &info) == 0)
    return false;
  seen = {info.dwVolumeSerialNumber, Join(info.nFileIndexHigh, info.nFileIndexLow),
          Join(info.nFileSizeHigh, info.nFileSizeLow),
          Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)};
  return true;
}

// Whether two handles hold the same file.
[[nodiscard]] bool SameFile(HANDLE one, HANDLE other) {
  Seen a;
  Seen b;
  return SeenOf(one, a) && SeenOf(other, b) && a.volume == b.volume && a.index == b.index;
}

// Whether `path` still names the file that `handle` holds.
[[nodiscard]] bool StillNamed(const std::string& path, HANDLE handle) {
  const HANDLE named = ::CreateFileW(WideFromUtf8(path).c_str(), 0, kShareAll, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE)
    return false;
  const bool same = SameFile(named, handle);
  ::CloseHandle(named);
  return same;
}

// The file being written, as it stood when it was opened.
struct Target {
  Descriptor fd;
  Seen seen;
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  bool existed = false;
};

// Opens the file with `access`, sharing it as `share`, waiting while another write holds it in
// a way that stands in the way, until `deadline`; learns that it is missing, too. A file that
// may not be written, or no plain file, fails.
[[nodiscard]] bool OpenTarget(const std::string& path, const WriteSteps& steps, DWORD access,
                              DWORD share, Clock::time_point deadline, Target& target) {
  target.fd.Reset();
  target.existed = false;
  target.attributes = ::GetFileAttributesW(WideFromUtf8(path).c_str());
  if (target.attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  if ((target.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return false;
  // A rename would replace even a file we may not write, so ask first. Both the question and
  // the open wait while the write before this one still holds the file (its temporary file,
  // renamed, until it lets go).
  for (;;) {
    if (steps.checkWritable(path) == 0) {
      target.fd.Reset(Open(path, access, share, OPEN_EXISTING));
      if (target.fd.IsOpen())
        break;
    }
    if (errno != EBUSY || Clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(kLockPoll);
  }
  if (::GetFileType(target.fd.Native()) != FILE_TYPE_DISK ||
      !SeenOf(target.fd.Native(), target.seen))
    return false;
  target.existed = true;
  return true;
}

// A handle of its own, closed with it.
class Handle final {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) noexcept : m_handle(handle) {}
  ~Handle() { Reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  void Reset(HANDLE handle = INVALID_HANDLE_VALUE) noexcept {
    if (m_handle != INVALID_HANDLE_VALUE)
      ::CloseHandle(m_handle);
    m_handle = handle;
  }
  [[nodiscard]] HANDLE Get() const noexcept { return m_handle; }
  [[nodiscard]] bool IsOpen() const noexcept { return m_handle != INVALID_HANDLE_VALUE; }

 private:
  HANDLE m_handle;
};

// The turn file (detail/turn_queue.h), opened by every write sharing everything: its locks
// need reading or writing, and the last write to leave deletes it.
constexpr DWORD kTurnAccess = GENERIC_READ | GENERIC_WRITE | DELETE;

[[nodiscard]] HANDLE OpenTurnFile(const std::string& path, DWORD disposition) {
  return ::CreateFileW(WideFromUtf8(path).c_str(), kTurnAccess, kShareAll, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// An exclusive lock of `range` through `handle`.
[[nodiscard]] bool LockRange(HANDLE handle, detail::LockRange range, bool wait) {
  OVERLAPPED at = At(static_cast<FileOffset>(range.start));
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  return ::LockFileEx(handle, flags, 0, static_cast<DWORD>(range.length),
                      static_cast<DWORD>(range.length >> kBitsPerWord), &at) != 0;
}

void UnlockRange(HANDLE handle, detail::LockRange range) {
  OVERLAPPED at = At(static_cast<FileOffset>(range.start));
  static_cast<void>(::UnlockFileEx(handle, 0, static_cast<DWORD>(range.length),
                                   static_cast<DWORD>(range.length >> kBitsPerWord), &at));
}

// The queue's locks: LockFileEx on the turn file's handle. Windows has no question for who
// holds a lock, so HeldByOther takes the range for a moment and lets go. A wait runs on a
// thread of its own through a handle of its own (a synchronous file takes one call at a time,
// so a wait through the write's own handle would hold up its other calls; Wine does not finish
// a lock's wait through an overlapped one): it waits until the range is free, lets go at once,
// and the write then takes the range through its own handle, or waits again if another came
// between.
class Win32TurnLocks final : public detail::TurnLocks {
 public:
  Win32TurnLocks(const std::string& path, HANDLE handle) : m_path(path), m_handle(handle) {}
  bool TryLock(detail::LockRange range) override { return LockRange(m_handle, range, false); }
  bool Lock(detail::LockRange range, std::chrono::milliseconds bound,
            const detail::Progress& progress) override {
    for (;;) {
      if (TryLock(range))
        return true;
      if (::GetLastError() != ERROR_LOCK_VIOLATION)
        return false;
      auto waiter = std::make_shared<Handle>(OpenTurnFile(m_path, OPEN_EXISTING));
      if (!waiter->IsOpen() || !SameFile(waiter->Get(), m_handle))
        return false;
      if (!detail::WaitOnThread(
              [waiter, range] {
                if (!LockRange(waiter->Get(), range, true))
                  return false;
                UnlockRange(waiter->Get(), range);
                return true;
              },
              [] {}, bound, progress)) {
        return false;
      }
    }
  }
  void Unlock(detail::LockRange range) override { UnlockRange(m_handle, range); }
  bool HeldByOther(detail::LockRange range) override {
    if (!TryLock(range))
      return true;
    Unlock(range);
    return false;
  }

 private:
  const std::string& m_path;
  HANDLE m_handle;
};

// A write's place in the queue of the writes to its file.
class Queue final {
 public:
  enum class Joined { Yes, FolderRefuses, Failed };
  // Takes a ticket and waits for its turn (see detail::AwaitTurn for the bound).
  [[nodiscard]] Joined Join(const std::string& path, const WriteSteps& steps);
  // Ends the turn, and deletes the file when no other write holds a ticket.
  void Leave();
  ~Queue() { Leave(); }

 private:
  std::string m_path;
  std::chrono::milliseconds m_bound{};
  Handle m_file;
  std::optional<std::uint64_t> m_ticket;
};

// Marks the file that `handle` holds, under the name it was opened by, to go when its last
// handle closes.
[[nodiscard]] bool DeleteOnClose(HANDLE handle) {
  FILE_DISPOSITION_INFO gone{};
  gone.DeleteFile = TRUE;
  return ::SetFileInformationByHandle(handle, FileDispositionInfo, &gone, sizeof(gone)) != 0;
}

Queue::Joined Queue::Join(const std::string& path, const WriteSteps& steps) {
  m_path = path;
  m_bound = steps.lockWait;
  const Clock::time_point deadline = Clock::now() + steps.lockWait;
  for (bool first = true;; first = false) {
    if (!first && Clock::now() >= deadline)
      return Joined::Failed;
    m_file.Reset(OpenTurnFile(path, OPEN_ALWAYS));
    if (!m_file.IsOpen()) {
      const DWORD error = ::GetLastError();
      const bool exists =
          ::GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
      if (!exists && detail::FolderRefusesNewFiles(ErrnoOf(error)))
        return Joined::FolderRefuses;
      // Deleted by the last write to leave, and still held open by others that came
      // meanwhile: gone once they see it and let go.
      if (error != ERROR_ACCESS_DENIED)
        return Joined::Failed;
      std::this_thread::sleep_for(kLockPoll);
      continue;
    }
    Win32TurnLocks locks(m_path, m_file.Get());
    // The last write to leave may delete the file meanwhile (and a wait can then open it no
    // more): the file of that name as it is now.
    const bool drawing = locks.Lock(detail::kDrawLock, m_bound, {});
    if (!StillNamed(path, m_file.Get()))
      continue;
    if (!drawing)
      return Joined::Failed;
    // A name with another link, or no plain file, is none of ours: only the name goes.
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(m_file.Get()) != FILE_TYPE_DISK ||
        ::GetFileInformationByHandle(m_file.Get(), &info) == 0)
      return Joined::Failed;
    if (info.nNumberOfLinks != 1 ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      if (!DeleteOnClose(m_file.Get()))
        return Joined::Failed;
      continue;
    }
    return detail::DrawAndAwaitTurn(locks, m_bound, steps.ticketDrawn, m_ticket) ? Joined::Yes
                                                                                 : Joined::Failed;
  }
}

void Queue::Leave() {
  if (!m_file.IsOpen())
    return;
  Win32TurnLocks locks(m_path, m_file.Get());
  if (detail::EndTurn(locks, m_ticket, m_bound) && StillNamed(m_path, m_file.Get()))
    static_cast<void>(DeleteOnClose(m_file.Get()));
  m_file.Reset();
  m_ticket.reset();
}

// This write's temporary file, which is its turn among the writes to the same file: made anew
// by this write (never a file of that name opened and cut), and held sharing nothing but
// deletion (which the rename needs), so that no other write, nor any reader, can open it
// meanwhile.
enum class Turn { Had, FolderRefuses, Failed };

// A file of the temporary file's name that no write holds, left by a killed one or put there
// (a hard link to another file, say): its name is taken away, and with it nothing else. False
// while another write holds it.
[[nodiscard]] bool RemoveLeftOver(const std::string& temporary) {
  const HANDLE found = ::CreateFileW(WideFromUtf8(temporary).c_str(), DELETE, FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (found == INVALID_HANDLE_VALUE)
    return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  const bool removed = DeleteOnClose(found);
  ::CloseHandle(found);
  return removed;
}

// Which file holds the temporary file's name now (0 when none): each turn makes a new one.
[[nodiscard]] std::uint64_t TurnHolder(const std::string& temporary) {
  const HANDLE file = ::CreateFileW(WideFromUtf8(temporary).c_str(), 0, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return 0;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  return known ? Join(info.nFileIndexHigh, info.nFileIndexLow) : 0;
}

// Makes the temporary file once the queue has given this write its turn; it waits, polling,
// only while a write that took no ticket (a killed one's file aside) holds it. It fails only
// when the same write has held it for `lockWait`.
[[nodiscard]] Turn TakeTurn(const std::string& temporary, const WriteSteps& steps, Descriptor& fd) {
  Clock::time_point deadline = Clock::now() + steps.lockWait;
  std::uint64_t holder = 0;
  for (;;) {
    fd.Reset(steps.openTemporary(temporary));
    if (fd.IsOpen())
      return Turn::Had;
    if (detail::FolderRefusesNewFiles(errno))
      return Turn::FolderRefuses;
    if (errno != EEXIST && errno != EBUSY)
      return Turn::Failed;
    if (errno == EEXIST && RemoveLeftOver(temporary))
      continue;
    if (const std::uint64_t now = TurnHolder(temporary); now != holder) {
      holder = now;
      deadline = Clock::now() + steps.lockWait;
    } else if (Clock::now() >= deadline) {
      return Turn::Failed;
    }
    std::this_thread::sleep_for(kLockPoll);
  }
}

// Marks the temporary file to go when its handle closes: removed without giving up the turn
// first.
void RemoveOnClose(Descriptor& temporary) {
  static_cast<void>(DeleteOnClose(temporary.Native()));
  temporary.Reset();
}

// Copies exactly [offset, offset + length) of `from` to `to` at `at` through a fixed buffer;
// false when the file ends first or a call fails (`ended` tells which).
[[nodiscard]] bool CopyRange(int from, std::uint64_t offset, std::uint64_t length, HANDLE to,
                             std::uint64_t at, bool& ended) {
  std::string buffer;
  ended = false;
  while (length > 0) {
    buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(length, kCopyBuffer)));
    const std::ptrdiff_t got =
        ReadAt(from, buffer.data(), buffer.size(), static_cast<FileOffset>(offset));
    if (got <= 0) {
      ended = got == 0;
      return false;
    }
    const auto piece = static_cast<std::size_t>(got);
    if (!WriteAt(to, std::string_view(buffer).substr(0, piece), static_cast<FileOffset>(at)))
      return false;
    offset += piece;
    at += piece;
    length -= piece;
  }
  return true;
}

// Whether the target is still the file that the write read.
[[nodiscard]] bool Unchanged(const std::string& path, const Target& target) {
  if (!target.existed)
    return ::GetFileAttributesW(WideFromUtf8(path).c_str()) == INVALID_FILE_ATTRIBUTES;
  Seen now;
  return SeenOf(target.fd.Native(), now) && now == target.seen &&
         StillNamed(path, target.fd.Native());
}

// Gives the temporary file what the replaced one had of hidden, system and not indexed.
[[nodiscard]] bool KeepAttributes(HANDLE temporary, DWORD oldAttributes) {
  const DWORD kept = oldAttributes & kKeptAttributes;
  if (kept == 0)
    return true;
  FILE_BASIC_INFO info{};
  info.FileAttributes = kept;
  return ::SetFileInformationByHandle(temporary, FileBasicInfo, &info, sizeof(info)) != 0;
}

// The text of a file's access control list, or nothing.
[[nodiscard]] std::optional<std::wstring> AccessListOf(HANDLE file, PACL* dacl,
                                                       PSECURITY_DESCRIPTOR* descriptor) {
  if (::GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl,
                        nullptr, descriptor) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  LPWSTR text = nullptr;
  if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(
          *descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr) == 0) {
    return std::nullopt;
  }
  std::wstring result(text);
  ::LocalFree(text);
  return result;
}

// Whether the program runs under Wine, which keeps a file's access as Unix permission bits:
// an access control list set on a file gives the owner's rights to the file's group as well.
[[nodiscard]] bool UnderWine() {
  static const bool wine =
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

// Gives the temporary file the old one's access control list, as the system's own replace
// does, so that a file that only its owner may read stays so. Under Wine, which cannot give
// it every list (see UnderWine), a list that differs from the new file's own cannot be kept.
enum class Security { Kept, CannotKeep, Failed };

[[nodiscard]] Security KeepSecurity(HANDLE from, HANDLE to) {
  PSECURITY_DESCRIPTOR oldDescriptor = nullptr;
  PSECURITY_DESCRIPTOR newDescriptor = nullptr;
  PACL oldList = nullptr;
  PACL newList = nullptr;
  const std::optional<std::wstring> old = AccessListOf(from, &oldList, &oldDescriptor);
  const std::optional<std::wstring> made = AccessListOf(to, &newList, &newDescriptor);
  Security kept = Security::Failed;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (!old || !made) {
    kept = Security::Failed;
  } else if (*old == *made || oldList == nullptr) {
    kept = Security::Kept;
  } else if (UnderWine()) {
    kept = Security::CannotKeep;
  } else if (::GetSecurityDescriptorControl(oldDescriptor, &control, &revision) != 0) {
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                            : UNPROTECTED_DACL_SECURITY_INFORMATION);
    kept = ::SetSecurityInfo(to, SE_FILE_OBJECT, what, nullptr, nullptr, oldList, nullptr) ==
                   ERROR_SUCCESS
               ? Security::Kept
               : Security::Failed;
  }
  ::LocalFree(oldDescriptor);
  ::LocalFree(newDescriptor);
  return kept;
}

// Whether `handle` is the one file of that name: no other hard link to it.
[[nodiscard]] bool OnlyName(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileInformationByHandle(handle, &info) != 0 && info.nNumberOfLinks == 1;
}

// The fallback where the folder takes no new file, or another program holds the file open so
// that it cannot be replaced (sharing its writing, as the private profile functions do): the
// steps of the mark (detail/unfinished_write.h), under the file held open sharing reads only
// (and writing too where another holds it so), with space for the longest state taken first.
[[nodiscard]] Outcome WriteInPlace(const std::string& path, const EditPlanner& plan,
                                   const WriteSteps& steps, Clock::time_point deadline,
                                   DWORD share = FILE_SHARE_READ) {
  Target target;
  if (!OpenTarget(path, steps, GENERIC_READ | GENERIC_WRITE, share, deadline, target) ||
      !target.existed) {
    return Outcome::Failed;
  }
  const int fd = target.fd.Get();
  // Written in place, a file of more than one name would change under all of them; and what a
  // killed write in place left is finished, or taken away, first.
  if (!OnlyName(target.fd.Native()) ||
      !detail::Repair(fd, target.seen.size, steps, ReadAt, Flush) ||
      !SeenOf(target.fd.Native(), target.seen)) {
    return Outcome::Failed;
  }
  const std::uint64_t oldSize = target.seen.size;
  detail::InPlaceRead read;
  if (const std::optional<Outcome> ended = detail::ReadForInPlace(plan, ReadAt, fd, oldSize, read))
    return *ended;
  if (!Unchanged(path, target))
    return Outcome::Changed;
  // Allocated without changing the size, so that a full disk fails here, before any change.
  FILE_ALLOCATION_INFO space{};
  space.AllocationSize.QuadPart =
      static_cast<LONGLONG>(detail::MarkedSize(read.plan, oldSize, read.encoding));
  if (::SetFileInformationByHandle(target.fd.Native(), FileAllocationInfo, &space, sizeof(space)) ==
          0 &&
      ErrnoOf(::GetLastError()) == ENOSPC) {
    return Outcome::Failed;
  }
  return detail::RunInPlace(fd, read.plan, oldSize, read.encoding, steps, ReadAt, Flush) &&
                 target.fd.Close()
             ? Outcome::Written
             : Outcome::Failed;
}

[[nodiscard]] Outcome WriteOnce(const std::string& path, const EditPlanner& plan,
                                const WriteSteps& steps) {
  const std::string folder = DirectoryPart(path, detail::kFileSeparators);
  const std::string temporary = folder + TemporaryName(path);
  // Left last, once the temporary file is renamed or removed.
  Queue queue;
  switch (queue.Join(folder + TurnName(path), steps)) {
    case Queue::Joined::Yes:
      break;
    case Queue::Joined::FolderRefuses:
      return WriteInPlace(path, plan, steps, Clock::now() + steps.lockWait);
    case Queue::Joined::Failed:
      return Outcome::Failed;
  }
  Descriptor turn;
  const Turn taken = TakeTurn(temporary, steps, turn);
  // The other waits are bounded from the moment the turn is had.
  const Clock::time_point deadline = Clock::now() + steps.lockWait;
  switch (taken) {
    case Turn::Had:
      break;
    case Turn::FolderRefuses:
      return WriteInPlace(path, plan, steps, deadline);
    case Turn::Failed:
      return Outcome::Failed;
  }
  // From here on the temporary file is this write's: whatever ends the write removes it.
  const auto remove = [&](Outcome outcome) {
    RemoveOnClose(turn);
    return outcome;
  };
  Target target;
  if (!OpenTarget(path, steps, GENERIC_READ, kShareWhileRenaming, deadline, target))
    return remove(Outcome::Failed);
  // A killed write in place left its mark: it is finished in place before anything is copied.
  if (target.existed && detail::HasMark(ReadAt, target.fd.Get(), target.seen.size)) {
    target.fd.Reset();
    return remove(WriteInPlace(path, plan, steps, deadline));
  }
  bool changed = false;
  const std::optional<Splice> splice =
      detail::PlanFrom(plan, ReadAt, target.fd.Get(), target.existed,
                       target.existed ? target.seen.size : 0, changed);
  if (changed)
    return remove(Outcome::Changed);
  if (!splice)
    return remove(Outcome::Failed);
  const std::uint64_t size = target.existed ? target.seen.size : 0;
  const std::uint64_t inserted = splice->insert.size();
  bool ended = false;
  if (target.existed && (!CopyRange(target.fd.Get(), 0, splice->from, turn.Native(), 0, ended) ||
                         !CopyRange(target.fd.Get(), splice->to, size - splice->to, turn.Native(),
                                    splice->from + inserted, ended))) {
    return remove(ended ? Outcome::Changed : Outcome::Failed);
  }
  if (!WriteAt(turn.Native(), splice->insert, static_cast<FileOffset>(splice->from)) ||
      ::FlushFileBuffers(turn.Native()) == 0 ||
      (target.existed && !KeepAttributes(turn.Native(), target.attributes))) {
    return remove(Outcome::Failed);
  }
  if (!Unchanged(path, target))
    return remove(Outcome::Changed);
  // What is renamed must be the file that this write made, under no other name, and it keeps
  // the old file's access control list.
  if (!OnlyName(turn.Native()) || !StillNamed(temporary, turn.Native()))
    return remove(Outcome::Failed);
  if (target.existed) {
    switch (KeepSecurity(target.fd.Native(), turn.Native())) {
      case Security::Kept:
        break;
      case Security::CannotKeep:
        // Written in place, the file keeps all that it has.
        target.fd.Reset();
        return remove(WriteInPlace(path, plan, steps, deadline));
      case Security::Failed:
        return remove(Outcome::Failed);
    }
  }
  // Wine replaces no file that is open at all, whatever it shares: the old file is let go
  // just before the rename.
  target.fd.Reset();
  if (steps.commit(temporary, path) != 0) {
    // Another program holds the file open, so that it cannot be replaced: where it shares the
    // writing, the file is written in place, as the private profile functions do.
    if (target.existed && (errno == EBUSY || errno == EACCES))
      return remove(WriteInPlace(path, plan, steps, deadline, FILE_SHARE_READ | FILE_SHARE_WRITE));
    return remove(Outcome::Failed);
  }
  // The temporary file is the file now: let go at once, so that the next write finds it free.
  turn.Reset();
  return Outcome::Written;
}

}  // namespace

bool ScanFile(const std::string& path, const std::function<void(ByteSource)>& scan) {
  // Others may go on reading, writing and even renaming it meanwhile, as with any reader.
  const Descriptor fd(Open(path, GENERIC_READ, kShareAll, OPEN_EXISTING));
  // A directory does not open without backup semantics; a device or pipe is no file.
  Seen seen;
  if (!fd.IsOpen() || ::GetFileType(fd.Native()) != FILE_TYPE_DISK || !SeenOf(fd.Native(), seen))
    return false;
  detail::ScanFinished(ReadAt, fd.Get(), seen.size, scan);
  return true;
}

WriteSteps SystemWriteSteps() {
  WriteSteps steps;
  steps.checkWritable = [](const std::string& path) {
    // The read-only attribute is asked for itself: where the system does not enforce it (Wine
    // run by root) a rename would still replace the file.
    const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
      return Failed();
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      errno = EACCES;
      return -1;
    }
    // Opening for appending asks the system (the file's access rights, a read-only volume)
    // and changes nothing.
    const Descriptor file(Open(path, FILE_APPEND_DATA, kShareAll, OPEN_EXISTING));
    return file.IsOpen() ? 0 : -1;
  };
  steps.openTemporary = [](const std::string& path) {
    return Open(path, GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC, FILE_SHARE_DELETE,
                CREATE_NEW);
  };
  steps.commit = [](const std::string& temporary, const std::string& target) {
    // One rename on the same volume: the old file stays whole unless it succeeds, and
    // write-through returns only once the rename is on the disk.
    return ::MoveFileExW(WideFromUtf8(temporary).c_str(), WideFromUtf8(target).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0
               ? 0
               : Failed();
  };
  steps.writeAt = [](int fd, const std::vector<std::string_view>& pieces, FileOffset offset) {
    // Windows gathers writes only for unbuffered, page-aligned files: the pieces are joined,
    // so that the plan's one step stays one call.
    std::string joined;
    std::string_view bytes = pieces.empty() ? std::string_view() : pieces.front();
    if (pieces.size() > 1) {
      for (const std::string_view piece : pieces)
        joined += piece;
      bytes = joined;
    }
    return WriteAt(Descriptor::NativeOf(fd), bytes, offset) ? 0 : Failed();
  };
  steps.truncate = [](int fd, FileOffset size) {
    return Truncate(Descriptor::NativeOf(fd), size) ? 0 : Failed();
  };
  return steps;
}

bool UpdateWholeFile(const std::string& path, const EditPlanner& plan, const WriteSteps& steps) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const Outcome outcome = WriteOnce(path, plan, steps);
    if (outcome != Outcome::Changed)
      return outcome == Outcome::Written;
  }
  return false;
}

}  // namespace radoz::ini
