// The parts of the file layer that are the same on every system.
#include "settings/ini_store.h"

#include <cerrno>
#include <cstdint>

#include "settings/detail/file_layer.h"
#include "settings/settings_path.h"

namespace radoz::ini {

namespace {

constexpr std::string_view kTemporaryTag = ".radoz-";
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::uint64_t kFnvOffset = 14695981039346656037ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;
constexpr int kHexDigits = 16;
constexpr int kBitsPerHexDigit = 4;

[[nodiscard]] std::string_view BaseName(std::string_view path) {
  const std::size_t last = path.find_last_of(detail::kFileSeparators);
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

}  // namespace

std::string TemporaryPrefix(std::string_view target) {
  // A hash of the name rather than the name, so that the temporary's name never grows
  // past what the folder takes.
  std::uint64_t hash = kFnvOffset;
  for (const char c : BaseName(target)) {
    hash ^= static_cast<unsigned char>(c);
    hash *= kFnvPrime;
  }
  std::string prefix(kTemporaryTag);
  for (int digit = kHexDigits - 1; digit >= 0; --digit)
    prefix += "0123456789abcdef"[(hash >> (digit * kBitsPerHexDigit)) & 0xF];
  prefix += '-';
  return prefix;
}

namespace detail {

std::string TemporaryTemplate(std::string_view target) {
  return DirectoryPart(target, kFileSeparators) + TemporaryPrefix(target) +
         std::string(kTemporaryXs);
}

bool IsTemporaryName(std::string_view name, std::string_view prefix) noexcept {
  return name.size() == prefix.size() + kTemporaryXs.size() && name.starts_with(prefix);
}

std::optional<std::string> ReadAll(const ByteSource& source) {
  std::string bytes;
  std::string chunk(kReadChunk, '\0');
  for (;;) {
    const std::ptrdiff_t got = source(chunk.data(), chunk.size());
    if (got < 0)
      return std::nullopt;
    if (got == 0)
      return bytes;
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
  }
}

bool FolderRefusesNewFiles(int error) noexcept {
  return error == EACCES || error == EPERM || error == EROFS;
}

FileOffset LongestState(const InPlaceWrite& plan) noexcept {
  auto longest = static_cast<FileOffset>(plan.offset);
  for (const std::string_view piece : plan.pieces)
    longest += static_cast<FileOffset>(piece.size());
  return longest;
}

bool RunInPlace(int fd, const InPlaceWrite& plan, std::string_view oldBytes, bool existed,
                const WriteSteps& steps, int (*flush)(int fd)) {
  if (steps.writeAt(fd, plan.pieces, static_cast<FileOffset>(plan.offset)) == 0 &&
      steps.truncate(fd, static_cast<FileOffset>(plan.finalSize)) == 0 && flush(fd) == 0) {
    return true;
  }
  if (existed) {
    static_cast<void>(steps.writeAt(fd, {oldBytes}, 0) == 0 &&
                      steps.truncate(fd, static_cast<FileOffset>(oldBytes.size())) == 0);
  }
  return false;
}

}  // namespace detail

}  // namespace radoz::ini
