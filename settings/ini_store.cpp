// The parts of the file layer that are the same on every system.
#include "settings/ini_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "base/fnv1a.h"
#include "settings/detail/file_layer.h"
#include "settings/detail/unfinished_write.h"

namespace radoz::ini {

namespace {

constexpr std::string_view kTemporaryTag = ".radoz-";
constexpr std::string_view kTemporaryEnd = "write";
constexpr std::string_view kTurnEnd = "turn";
constexpr int kBitsPerHexDigit = 4;
// What an in-place write holds of the old bytes at once: all that it covers, when they are no
// more, so that one call writes them and a failed one can be undone; else a piece at a time.
constexpr std::size_t kInPlaceBuffer = std::size_t{1} << 20;

// The letter case that Windows does not tell apart, folded so that every such spelling of a
// name meets the same temporary file.
[[nodiscard]] unsigned char NameByte(char c) noexcept {
#ifdef _WIN32
  if (c >= 'A' && c <= 'Z')
    return static_cast<unsigned char>(c - 'A' + 'a');
#endif
  return static_cast<unsigned char>(c);
}

// Moves the old bytes [from, from + length) to `to`, a piece at a time, in the order that
// never writes over a piece not yet read.
[[nodiscard]] bool MoveBytes(int fd, std::uint64_t from, std::uint64_t length, std::uint64_t to,
                             const WriteSteps& steps, detail::ReadAt readAt) {
  std::string piece;
  const std::uint64_t pieces = (length + kInPlaceBuffer - 1) / kInPlaceBuffer;
  for (std::uint64_t k = 0; k < pieces; ++k) {
    const std::uint64_t index = to < from ? k : pieces - 1 - k;
    const std::uint64_t at = index * kInPlaceBuffer;
    const auto size =
        static_cast<std::size_t>(std::min<std::uint64_t>(kInPlaceBuffer, length - at));
    if (!detail::ReadExactly(readAt, fd, static_cast<FileOffset>(from + at), size, piece) ||
        steps.writeAt(fd, {piece}, static_cast<FileOffset>(to + at)) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string TemporaryPrefix(std::string_view target) {
  // A hash of the name rather than the name, so that the temporary's name never grows
  // past what the folder takes.
  Fnv1a name;
  for (const char c : detail::BaseName(target))
    name.AddByte(NameByte(c));
  return std::string(kTemporaryTag) + detail::HexOf(name.Value()) + '-';
}

std::string TemporaryName(std::string_view target) {
  return TemporaryPrefix(target) + std::string(kTemporaryEnd);
}

std::string TurnName(std::string_view target) {
  return TemporaryPrefix(target) + std::string(kTurnEnd);
}

namespace detail {

std::string_view BaseName(std::string_view path) noexcept {
  const std::size_t last = path.find_last_of(kFileSeparators);
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

std::string HexOf(std::uint64_t value) {
  std::string text(kHexDigits, '0');
  for (int digit = kHexDigits - 1; digit >= 0; --digit) {
    text[static_cast<std::size_t>(digit)] = "0123456789abcdef"[value & 0xF];
    value >>= kBitsPerHexDigit;
  }
  return text;
}

bool FolderRefusesNewFiles(int error) noexcept {
  return error == EACCES || error == EPERM || error == EROFS;
}

bool ReadExactly(ReadAt readAt, int fd, FileOffset offset, std::size_t size, std::string& out) {
  out.resize(size);
  std::size_t got = 0;
  while (got < size) {
    const std::ptrdiff_t n =
        readAt(fd, out.data() + got, size - got, offset + static_cast<FileOffset>(got));
    if (n <= 0)
      return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

ByteSource CountingSource::Source() {
  return [this](char* buffer, std::size_t size) -> std::ptrdiff_t {
    const std::ptrdiff_t got = readAt(fd, buffer, size, static_cast<FileOffset>(given));
    if (got > 0)
      given += static_cast<std::uint64_t>(got);
    else if (got == 0)
      ended = true;
    return got;
  };
}

std::optional<Splice> PlanFrom(const EditPlanner& plan, ReadAt readAt, int fd, bool existed,
                               std::uint64_t size, bool& changed) {
  changed = false;
  if (!existed)
    return plan(SourceOf(std::string_view()));
  CountingSource counting{readAt, fd};
  std::optional<Splice> splice = plan(counting.Source());
  if ((counting.ended && counting.given != size) || (splice && splice->to > size))
    changed = true;
  return splice;
}

std::optional<Outcome> ReadForInPlace(const EditPlanner& plan, ReadAt readAt, int fd,
                                      std::uint64_t size, InPlaceRead& read) {
  bool changed = false;
  read.splice = PlanFrom(plan, readAt, fd, true, size, changed);
  if (changed)
    return Outcome::Changed;
  if (!read.splice)
    return Outcome::Failed;
  constexpr std::uint64_t kLongestMark = 3;
  std::string start;
  std::string atSplice;
  if (!ReadExactly(readAt, fd, 0, static_cast<std::size_t>(std::min(kLongestMark, size)), start) ||
      !ReadExactly(readAt, fd, static_cast<FileOffset>(read.splice->from),
                   static_cast<std::size_t>(std::min<std::uint64_t>(
                       {read.splice->insert.size(), size - read.splice->from, kInPlaceBuffer})),
                   atSplice)) {
    return Outcome::Changed;
  }
  read.encoding = EncodingOf(start);
  read.plan = PlanInPlace(size, read.encoding, *read.splice, atSplice);
  return std::nullopt;
}

bool RunInPlace(int fd, const InPlaceWrite& plan, std::uint64_t oldSize, Encoding encoding,
                const WriteSteps& steps, ReadAt readAt, int (*flush)(int fd)) {
  // A broken UTF-16 file, with half a unit at its end, would join that half to the mark's
  // first: it is written in one step and cut, as the plan says (which holds no blanks for it).
  if (!IsBrokenWide(oldSize, encoding))
    return RunMarked(fd, plan, oldSize, encoding, steps, readAt, flush);
  const std::uint64_t covered = oldSize - std::min(plan.offset, oldSize);
  if (covered <= kInPlaceBuffer) {
    std::string old;
    if (!ReadExactly(readAt, fd, plan.offset, static_cast<std::size_t>(covered), old))
      return false;
    std::vector<std::string_view> pieces = {plan.insert};
    if (plan.tailLength > 0) {
      pieces.push_back(
          std::string_view(old).substr(static_cast<std::size_t>(plan.tailFrom - plan.offset),
                                       static_cast<std::size_t>(plan.tailLength)));
    }
    if (steps.writeAt(fd, pieces, static_cast<FileOffset>(plan.offset)) == 0 &&
        steps.truncate(fd, static_cast<FileOffset>(plan.finalSize)) == 0 && flush(fd) == 0) {
      return true;
    }
    static_cast<void>(steps.writeAt(fd, {old}, static_cast<FileOffset>(plan.offset)) == 0 &&
                      steps.truncate(fd, static_cast<FileOffset>(oldSize)) == 0);
    return false;
  }
  // Too much to hold: the old bytes after the splice move first where the file grows (they
  // would be written over), after the insert where it shrinks.
  const std::uint64_t tailTo = plan.offset + plan.insert.size();
  const bool grows = tailTo > plan.tailFrom;
  if (grows && !MoveBytes(fd, plan.tailFrom, plan.tailLength, tailTo, steps, readAt))
    return false;
  if (!plan.insert.empty() &&
      steps.writeAt(fd, {plan.insert}, static_cast<FileOffset>(plan.offset)) != 0)
    return false;
  if (!grows && !MoveBytes(fd, plan.tailFrom, plan.tailLength, tailTo, steps, readAt))
    return false;
  return steps.truncate(fd, static_cast<FileOffset>(plan.finalSize)) == 0 && flush(fd) == 0;
}

}  // namespace detail

}  // namespace radoz::ini
