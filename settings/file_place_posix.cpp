#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>
#include <utility>

#include "settings/detail/file_place.h"

namespace radoz::ini::detail {

namespace {

constexpr int kMostLinks = 40;  // as the kernel's own limit on links in a path
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The parts of a path between its slashes, empty ones and "." left out.
void PushParts(std::string_view path, std::deque<std::string>& parts) {
  std::deque<std::string> these;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".")
      these.emplace_back(part);
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
  }
  parts.insert(parts.begin(), these.begin(), these.end());
}

// Whether the kernel's protected-symlinks rule lets this process follow `link` in `folder`.
[[nodiscard]] bool MayFollow(const struct stat& folder, const struct stat& link) {
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// The text of the link `name` in `folder`.
[[nodiscard]] std::optional<std::string> LinkText(int folder, const std::string& name,
                                                  const struct stat& link) {
  std::string text(static_cast<std::size_t>(link.st_size) + 1, '\0');
  const ssize_t length = ::readlinkat(folder, name.c_str(), text.data(), text.size());
  if (length < 0 || static_cast<std::size_t>(length) >= text.size())
    return std::nullopt;
  text.resize(static_cast<std::size_t>(length));
  return text;
}

}  // namespace

Descriptor::~Descriptor() {
  Reset();
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    Reset(other.m_fd);
    other.m_fd = -1;
  }
  return *this;
}

void Descriptor::Reset(int fd) noexcept {
  if (m_fd >= 0)
    ::close(m_fd);
  m_fd = fd;
}

bool Descriptor::Close() noexcept {
  const int fd = m_fd;
  m_fd = -1;
  return fd >= 0 && ::close(fd) == 0;
}

std::optional<FilePlace> FindPlace(std::string_view path) {
  if (path.empty() || path.ends_with('/'))
    return std::nullopt;
  std::deque<std::string> parts;
  PushParts(path, parts);
  Descriptor folder(::open(path.starts_with('/') ? "/" : ".", kFolderFlags));
  int links = 0;
  while (folder.IsOpen() && !parts.empty()) {
    std::string part = std::move(parts.front());
    parts.pop_front();
    const bool last = parts.empty();
    if (part == "..") {
      if (last)
        return std::nullopt;
      folder.Reset(::openat(folder.Get(), "..", kFolderFlags));
      continue;
    }
    struct stat status {};
    if (::fstatat(folder.Get(), part.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      // A missing last part is the file that a write makes.
      if (last && errno == ENOENT)
        return FilePlace{std::move(folder), std::move(part)};
      return std::nullopt;
    }
    if (S_ISLNK(status.st_mode)) {
      struct stat here {};
      if (++links > kMostLinks || ::fstat(folder.Get(), &here) != 0 || !MayFollow(here, status))
        return std::nullopt;
      const std::optional<std::string> text = LinkText(folder.Get(), part, status);
      if (!text || text->empty())
        return std::nullopt;
      if (text->ends_with('/') && last)
        return std::nullopt;
      PushParts(*text, parts);
      if (text->starts_with('/'))
        folder.Reset(::open("/", kFolderFlags));
      continue;
    }
    if (last) {
      if (S_ISDIR(status.st_mode))
        return std::nullopt;
      return FilePlace{std::move(folder), std::move(part)};
    }
    // Opened without following, so that a link put in its place meanwhile fails here.
    folder.Reset(::openat(folder.Get(), part.c_str(), kFolderFlags));
  }
  return std::nullopt;
}

}  // namespace radoz::ini::detail
