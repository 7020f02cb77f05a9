#pragma once

// Where a path leads on a POSIX system, found one part at a time from one folder opened once,
// so that every step of a read or a write happens in that folder and no link is followed
// that the protected-symlinks rule would not follow. Private to settings/ and its tests.

#ifndef RADOZ_SETTINGS_DETAIL
#error "settings/detail/ is private to settings/ and its tests"
#endif

#include <optional>
#include <string>
#include <string_view>

namespace radoz::ini::detail {

// Owns an open descriptor; closes it when it goes out of scope unless Close() ran first.
class Descriptor final {
 public:
  explicit Descriptor(int fd = -1) noexcept : m_fd(fd) {}
  ~Descriptor();
  Descriptor(Descriptor&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  void Reset(int fd = -1) noexcept;
  [[nodiscard]] int Get() const noexcept { return m_fd; }
  [[nodiscard]] bool IsOpen() const noexcept { return m_fd >= 0; }
  // Closes now; a failed close may mean the data never reached the file.
  [[nodiscard]] bool Close() noexcept;

 private:
  int m_fd;
};

// A file's place: its folder, opened for paths only (O_PATH: it needs no permission to read
// the folder), and its name in that folder, which is no link. The file itself need not exist.
struct FilePlace {
  Descriptor folder;
  std::string name;
};

// Follows `path` one part at a time, from the root or the working folder. A symbolic link,
// wherever it stands in the path, is followed as the kernel's protected-symlinks rule would
// follow it, whatever the system's own setting: in a sticky, world-writable folder only a link
// of this process's user or of the folder's owner; any other link, more than 40 links in a
// row, a part that is missing or no folder, or a last part that names a folder ("", ".",
// "..") gives nothing. A link at the end is followed too, and one that points nowhere gives
// the place it points to.
[[nodiscard]] std::optional<FilePlace> FindPlace(std::string_view path);

}  // namespace radoz::ini::detail
