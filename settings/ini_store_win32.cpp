// The INI file's contacts with the disk on Windows: the Win32 file functions on UTF-16
// paths. What differs from the POSIX layer is said at UpdateWholeFile in ini_store.h.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>
#include <thread>

#include "base/wide_text.h"
#include "settings/detail/file_layer.h"
#include "settings/ini_store.h"
#include "settings/settings_path.h"

namespace radoz::ini {

namespace {

using detail::FolderRefusesNewFiles;
using detail::ReadAll;

constexpr std::string_view kNameCharacters = "abcdefghijklmnopqrstuvwxyz0123456789";
// Names tried before giving up on a folder full of taken names.
constexpr int kTemporaryAttempts = 100;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What a replaced file keeps of the old one's attributes (read-only is refused before).
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr std::chrono::milliseconds kLockPoll{10};
constexpr int kBitsPerHexDigit = 4;
constexpr int kBitsPerWord = 32;

// Owns an open handle; closes it when it goes out of scope.
class Handle final {
 public:
  explicit Handle(HANDLE handle) noexcept : m_handle(handle) {}
  ~Handle() {
    if (IsOpen())
      ::CloseHandle(m_handle);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  [[nodiscard]] HANDLE Get() const noexcept { return m_handle; }
  [[nodiscard]] bool IsOpen() const noexcept {
    return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr;
  }

 private:
  HANDLE m_handle;
};

// Owns a C runtime descriptor, the currency of WriteSteps, over a Win32 handle.
class Descriptor final {
 public:
  explicit Descriptor(int fd) noexcept : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0)
      ::_close(m_fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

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

// The errno of the system's last error, so that the shared rules can judge it.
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

[[nodiscard]] HANDLE OpenFile(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                              DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  return ::CreateFileW(WideFromUtf8(path).c_str(), access, share, nullptr, disposition, flags,
                       nullptr);
}

[[nodiscard]] ByteSource SourceOf(HANDLE handle) {
  return [handle](char* buffer, std::size_t size) -> std::ptrdiff_t {
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
    if (::ReadFile(handle, buffer, wanted, &got, nullptr) == 0)
      return -1;
    return static_cast<std::ptrdiff_t>(got);
  };
}

// Writes `bytes` from `offset`, in one WriteFile call unless it takes more than a call can.
[[nodiscard]] bool WriteAt(HANDLE handle, std::string_view bytes, FileOffset offset) {
  while (!bytes.empty()) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> kBitsPerWord);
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

// The folder of a path, as a path that names it ("." for a bare name).
[[nodiscard]] std::string FolderOf(const std::string& path) {
  std::string folder = DirectoryPart(path, detail::kFileSeparators);
  return folder.empty() ? std::string(".") : folder;
}

// The name of the lock of a folder: its volume and its file index, so that every spelling
// of the folder's path (letter case, short names, "..") meets the same lock. Empty when the
// folder cannot be opened for this: a missing one, or one whose attributes we may not read.
[[nodiscard]] std::wstring LockName(const std::string& folder, DWORD& error) {
  const Handle handle(
      OpenFile(folder, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!handle.IsOpen() || ::GetFileInformationByHandle(handle.Get(), &info) == 0) {
    error = ::GetLastError();
    return {};
  }
  std::wstring name = L"Global\\radoz-ini-folder-";
  for (const DWORD word : {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow}) {
    for (int shift = kBitsPerWord - kBitsPerHexDigit; shift >= 0; shift -= kBitsPerHexDigit)
      name += L"0123456789abcdef"[(word >> shift) & 0xF];
    name += L'-';
  }
  return name;
}

// An exclusive lock on a folder for as long as it lives, waited for at most `wait`: a
// named mutex, which goes with its last handle (also when its holder is killed), so that
// nothing is left in the folder. Where the folder's identity cannot be read for want of
// access, nothing is locked, as elsewhere for a folder that cannot be opened.
class FolderLock final {
 public:
  FolderLock(const std::string& folder, std::chrono::milliseconds wait) {
    DWORD error = ERROR_SUCCESS;
    const std::wstring name = LockName(folder, error);
    if (name.empty()) {
      m_held = error == ERROR_ACCESS_DENIED;
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      m_mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
      if (m_mutex != nullptr) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const DWORD waited = ::WaitForSingleObject(
            m_mutex, static_cast<DWORD>(std::max<std::int64_t>(left.count(), 0)));
        // An abandoned mutex was held by a write that was killed: it is ours now.
        m_held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
        return;
      }
      // Another user's write holds a lock we may not open: wait for it to go.
      if (::GetLastError() != ERROR_ACCESS_DENIED || std::chrono::steady_clock::now() >= deadline)
        return;
      std::this_thread::sleep_for(kLockPoll);
    }
  }
  ~FolderLock() {
    if (m_mutex == nullptr)
      return;
    if (m_held)
      ::ReleaseMutex(m_mutex);
    ::CloseHandle(m_mutex);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Whether the write may go on: the lock is held, or the folder cannot be locked at all.
  [[nodiscard]] bool Held() const noexcept { return m_held; }

 private:
  HANDLE m_mutex = nullptr;
  bool m_held = false;
};

// Removes what killed writes of this program left for the same target: its own names,
// plain files (no folders, no links). The folder lock keeps any live temporary out of the
// way; the folder's access rights decide which of them this user may delete.
void RemoveLeftovers(const std::string& target, const std::string& prefix) {
  const std::string folder = DirectoryPart(target, detail::kFileSeparators);
  WIN32_FIND_DATAW found{};
  const HANDLE search =
      ::FindFirstFileExW(WideFromUtf8(folder + prefix + "*").c_str(), FindExInfoBasic, &found,
                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE)
    return;
  do {
    const std::string name = Utf8FromWide(found.cFileName);
    if (detail::IsTemporaryName(name, prefix) &&
        (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
      ::DeleteFileW(WideFromUtf8(folder + name).c_str());
    }
  } while (::FindNextFileW(search, &found) != 0);
  ::FindClose(search);
}

// Fills the template's last six characters with a fresh name and makes that file, which no
// other process may open while it is being written.
[[nodiscard]] int MakeTemporary(std::string& pathTemplate) {
  if (!pathTemplate.ends_with(detail::kTemporaryXs)) {
    errno = EINVAL;
    return -1;
  }
  static std::minstd_rand random(
      static_cast<std::uint_fast32_t>(::GetTickCount64() ^ ::GetCurrentProcessId()));
  std::uniform_int_distribution<std::size_t> pick(0, kNameCharacters.size() - 1);
  const std::size_t first = pathTemplate.size() - detail::kTemporaryXs.size();
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    for (std::size_t i = first; i < pathTemplate.size(); ++i)
      pathTemplate[i] = kNameCharacters[pick(random)];
    const HANDLE handle = OpenFile(pathTemplate, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    if (handle == INVALID_HANDLE_VALUE) {
      if (::GetLastError() == ERROR_FILE_EXISTS)
        continue;
      return Failed();
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (fd < 0)
      ::CloseHandle(handle);
    return fd;
  }
  errno = EEXIST;
  return -1;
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

// The fallback where the folder takes no new file: the steps of PlanInPlace, with space
// for the longest state taken before the first.
[[nodiscard]] bool WriteInPlace(const std::string& target, std::string_view oldBytes,
                                std::string_view newBytes, bool existed, const WriteSteps& steps) {
  const HANDLE handle =
      OpenFile(target, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS);
  if (handle == INVALID_HANDLE_VALUE)
    return false;
  const int raw = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (raw < 0) {
    ::CloseHandle(handle);
    return false;
  }
  Descriptor fd(raw);
  const InPlaceWrite plan = PlanInPlace(oldBytes, newBytes);
  // Allocated without changing the size, so that a full disk fails here, before any change.
  FILE_ALLOCATION_INFO space{};
  space.AllocationSize.QuadPart = detail::LongestState(plan);
  const bool reserved =
      ::SetFileInformationByHandle(fd.Native(), FileAllocationInfo, &space, sizeof(space)) != 0 ||
      ErrnoOf(::GetLastError()) != ENOSPC;
  if (reserved && detail::RunInPlace(fd.Get(), plan, oldBytes, existed, steps, Flush) &&
      fd.Close()) {
    return true;
  }
  if (!existed) {
    static_cast<void>(fd.Close());
    ::DeleteFileW(WideFromUtf8(target).c_str());
  }
  return false;
}

}  // namespace

bool ScanFile(const std::string& path, const std::function<void(ByteSource)>& scan) {
  // Others may go on reading, writing and even renaming it meanwhile, as with any reader.
  const Handle file(OpenFile(path, GENERIC_READ, kShareAll, OPEN_EXISTING));
  // A directory does not open without backup semantics; a device or pipe is no file.
  if (!file.IsOpen() || ::GetFileType(file.Get()) != FILE_TYPE_DISK)
    return false;
  scan(SourceOf(file.Get()));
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
    const Handle file(OpenFile(path, FILE_APPEND_DATA, kShareAll, OPEN_EXISTING));
    return file.IsOpen() ? 0 : Failed();
  };
  steps.makeTemporary = MakeTemporary;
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
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    return ::SetFileInformationByHandle(Descriptor::NativeOf(fd), FileEndOfFileInfo, &end,
                                        sizeof(end)) != 0
               ? 0
               : Failed();
  };
  return steps;
}

bool UpdateWholeFile(const std::string& path,
                     const std::function<std::string(std::string_view)>& edit,
                     const WriteSteps& steps) {
  const FolderLock lock(FolderOf(path), steps.lockWait);
  if (!lock.Held())
    return false;

  std::string oldBytes;
  bool existed = false;
  const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    // A rename would replace even a file we may not write, so ask first.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || steps.checkWritable(path) != 0)
      return false;
    const Handle file(OpenFile(path, GENERIC_READ, kShareAll, OPEN_EXISTING));
    if (!file.IsOpen() || ::GetFileType(file.Get()) != FILE_TYPE_DISK)
      return false;
    std::optional<std::string> bytes = ReadAll(SourceOf(file.Get()));
    if (!bytes)
      return false;
    oldBytes = std::move(*bytes);
    existed = true;
  } else if (const DWORD error = ::GetLastError();
             error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
    return false;
  }
  const std::string newBytes = edit(oldBytes);

  RemoveLeftovers(path, TemporaryPrefix(path));
  std::string temporary = detail::TemporaryTemplate(path);
  Descriptor fd(steps.makeTemporary(temporary));
  if (!fd.IsOpen())
    return FolderRefusesNewFiles(errno) && WriteInPlace(path, oldBytes, newBytes, existed, steps);
  bool written = WriteAt(fd.Native(), newBytes, 0) && ::FlushFileBuffers(fd.Native()) != 0 &&
                 (!existed || KeepAttributes(fd.Native(), attributes));
  written = fd.Close() && written;
  if (written && steps.commit(temporary, path) == 0)
    return true;
  ::DeleteFileW(WideFromUtf8(temporary).c_str());
  return false;
}

}  // namespace radoz::ini
