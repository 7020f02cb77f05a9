// The INI file's contacts with the disk on Windows: the same promises as elsewhere, made
// with the Win32 file functions on UTF-16 paths.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "base/wide_text.h"
#include "settings/ini_store.h"

namespace radoz::ini {

namespace {

constexpr std::string_view kTemporaryPattern = "XXXXXX";
constexpr std::string_view kTemporarySuffix = ".XXXXXX";
constexpr std::string_view kNameCharacters = "abcdefghijklmnopqrstuvwxyz0123456789";
// Names tried before giving up on a folder full of taken names.
constexpr int kTemporaryAttempts = 100;
constexpr DWORD kReadChunk = 4096;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What a replaced file keeps of the old one's attributes (read-only is refused before).
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Owns an open handle; closes it when it goes out of scope unless Close() ran first.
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
  [[nodiscard]] bool IsOpen() const noexcept { return m_handle != INVALID_HANDLE_VALUE; }
  [[nodiscard]] bool Close() noexcept {
    const HANDLE handle = m_handle;
    m_handle = INVALID_HANDLE_VALUE;
    return handle != INVALID_HANDLE_VALUE && ::CloseHandle(handle) != 0;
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

  [[nodiscard]] bool IsOpen() const noexcept { return m_fd >= 0; }
  [[nodiscard]] HANDLE Get() const noexcept {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(m_fd));
  }
  [[nodiscard]] bool Close() noexcept {
    const int fd = m_fd;
    m_fd = -1;
    return fd >= 0 && ::_close(fd) == 0;
  }

 private:
  int m_fd;
};

[[nodiscard]] HANDLE OpenFile(const std::string& path, DWORD access, DWORD share,
                              DWORD disposition) {
  return ::CreateFileW(WideFromUtf8(path).c_str(), access, share, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

[[nodiscard]] bool WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), MAXDWORD));
    DWORD written = 0;
    if (::WriteFile(handle, bytes.data(), wanted, &written, nullptr) == 0 || written == 0)
      return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// From the start: the new content, cut to its length, flushed to disk.
[[nodiscard]] bool OverwriteAll(HANDLE handle, std::string_view bytes) {
  LARGE_INTEGER start{};
  return ::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) != 0 && WriteAll(handle, bytes) &&
         ::SetEndOfFile(handle) != 0 && ::FlushFileBuffers(handle) != 0;
}

// The fallback where the folder takes no new file: not safe against a crash in the middle,
// but the old bytes go back when a step fails.
[[nodiscard]] bool WriteInPlace(const std::string& target, std::string_view oldBytes,
                                std::string_view newBytes, bool existed) {
  Handle file(OpenFile(target, GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS));
  if (!file.IsOpen())
    return false;
  if (OverwriteAll(file.Get(), newBytes) && file.Close())
    return true;
  if (existed) {
    if (file.IsOpen())
      static_cast<void>(OverwriteAll(file.Get(), oldBytes));
  } else {
    static_cast<void>(file.Close());
    ::DeleteFileW(WideFromUtf8(target).c_str());
  }
  return false;
}

// Fills the pattern's last six characters with a fresh name and makes that file, which no
// other process may open while it is being written.
[[nodiscard]] int MakeTemporary(std::string& pathTemplate) {
  if (!pathTemplate.ends_with(kTemporaryPattern))
    return -1;
  static std::minstd_rand random(
      static_cast<std::uint_fast32_t>(::GetTickCount64() ^ ::GetCurrentProcessId()));
  std::uniform_int_distribution<std::size_t> pick(0, kNameCharacters.size() - 1);
  const std::size_t first = pathTemplate.size() - kTemporaryPattern.size();
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    for (std::size_t i = first; i < pathTemplate.size(); ++i)
      pathTemplate[i] = kNameCharacters[pick(random)];
    const HANDLE handle = OpenFile(pathTemplate, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    if (handle == INVALID_HANDLE_VALUE) {
      if (::GetLastError() == ERROR_FILE_EXISTS)
        continue;
      return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (fd < 0)
      ::CloseHandle(handle);
    return fd;
  }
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

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
  // Others may go on reading, writing and even renaming it meanwhile, as with any reader.
  Handle file(OpenFile(path, GENERIC_READ, kShareAll, OPEN_EXISTING));
  // A directory does not open without backup semantics; a device or pipe is no file.
  if (!file.IsOpen() || ::GetFileType(file.Get()) != FILE_TYPE_DISK)
    return std::nullopt;
  std::string bytes;
  char chunk[kReadChunk];
  for (;;) {
    DWORD got = 0;
    if (::ReadFile(file.Get(), chunk, sizeof(chunk), &got, nullptr) == 0)
      return std::nullopt;
    if (got == 0)
      return bytes;
    bytes.append(chunk, got);
  }
}

WriteSteps SystemWriteSteps() {
  WriteSteps steps;
  steps.checkWritable = [](const std::string& path) {
    // The read-only attribute is asked for itself: where the system does not enforce it (Wine
    // run by root) a rename would still replace the file.
    const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0)
      return -1;
    // Opening for appending asks the system (the file's access rights, a read-only volume)
    // and changes nothing.
    Handle file(OpenFile(path, FILE_APPEND_DATA, kShareAll, OPEN_EXISTING));
    return file.IsOpen() ? 0 : -1;
  };
  steps.makeTemporary = MakeTemporary;
  steps.commit = [](const std::string& temporary, const std::string& target) {
    // One rename on the same volume: the old file stays whole unless it succeeds.
    return ::MoveFileExW(WideFromUtf8(temporary).c_str(), WideFromUtf8(target).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0
               ? 0
               : -1;
  };
  return steps;
}

bool UpdateWholeFile(const std::string& path,
                     const std::function<std::string(std::string_view)>& edit,
                     const WriteSteps& steps) {
  std::string oldBytes;
  bool existed = false;
  const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    // A rename would replace even a file we may not write, so ask first.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || steps.checkWritable(path) != 0)
      return false;
    std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes)
      return false;
    oldBytes = std::move(*bytes);
    existed = true;
  } else if (const DWORD error = ::GetLastError();
             error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
    return false;
  }
  const std::string newBytes = edit(oldBytes);

  std::string temporary = path + std::string(kTemporarySuffix);
  Descriptor fd(steps.makeTemporary(temporary));
  if (!fd.IsOpen())
    return WriteInPlace(path, oldBytes, newBytes, existed);
  bool written = WriteAll(fd.Get(), newBytes) && ::FlushFileBuffers(fd.Get()) != 0 &&
                 (!existed || KeepAttributes(fd.Get(), attributes));
  written = fd.Close() && written;
  if (written && steps.commit(temporary, path) == 0)
    return true;
  ::DeleteFileW(WideFromUtf8(temporary).c_str());
  return false;
}

}  // namespace radoz::ini
