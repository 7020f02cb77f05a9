// The mark of a write in place (detail/unfinished_write.h), the same on every system.
#include "settings/detail/unfinished_write.h"

#include <algorithm>
#include <array>

#include "base/fnv1a.h"

namespace radoz::ini::detail {

namespace {

constexpr std::string_view kMarkStart = ";radoz-unfinished-write ";
constexpr std::string_view kMarkEnd = ";radoz-end";
constexpr int kFields = 5;  // offset, length, final size, where the hexadecimal begins, checksum
constexpr int kHexPerField = kHexDigits;
constexpr int kBitsPerHexDigit = 4;
// The record: a blank, the fields, the end.
constexpr std::uint64_t kRecordUnits = 1 + kFields * kHexPerField + kMarkEnd.size();
constexpr std::uint64_t kLeadUnits = 2;  // a line end, where the file had none at its end
// New bytes handled at once.
constexpr std::size_t kChunk = std::size_t{64} * 1024;
constexpr std::uint64_t kLongestStart = 3;
constexpr std::uint64_t kPage = 4096;

[[nodiscard]] std::uint64_t UnitBytes(Encoding encoding) noexcept {
  return IsWide(encoding) ? 2 : 1;
}

[[nodiscard]] Encoding EncodingAt(ReadAt readAt, int fd, std::uint64_t size) {
  std::string start;
  if (!ReadExactly(readAt, fd, 0, static_cast<std::size_t>(std::min(kLongestStart, size)), start))
    return Encoding::Bytes;
  return EncodingOf(start);
}

// ASCII text in the file's own bytes.
[[nodiscard]] std::string Encoded(Encoding encoding, std::string_view text) {
  std::u16string units(text.begin(), text.end());
  return EncodeUnits(encoding, units);
}

// The file's bytes of ASCII text back to the text; nothing when a unit is no ASCII.
[[nodiscard]] std::optional<std::string> Decoded(Encoding encoding, std::string_view bytes) {
  const std::uint64_t unit = UnitBytes(encoding);
  std::string text;
  text.reserve(bytes.size() / unit);
  for (std::size_t at = 0; at + unit <= bytes.size(); at += unit) {
    char c = bytes[at];
    if (unit == 2) {
      const bool le = encoding == Encoding::Utf16Le;
      if (bytes[at + (le ? 1 : 0)] != '\0')
        return std::nullopt;
      c = bytes[at + (le ? 0 : 1)];
    }
    if ((static_cast<unsigned char>(c) & 0x80) != 0)
      return std::nullopt;
    text += c;
  }
  return text;
}

[[nodiscard]] int HexDigit(char c) noexcept {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

[[nodiscard]] std::string HexOfBytes(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text += "0123456789abcdef"[byte >> kBitsPerHexDigit];
    text += "0123456789abcdef"[byte & 0xF];
  }
  return text;
}

[[nodiscard]] std::optional<std::string> BytesOfHex(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t at = 0; at + 1 < text.size(); at += 2) {
    const int high = HexDigit(text[at]);
    const int low = HexDigit(text[at + 1]);
    if (high < 0 || low < 0)
      return std::nullopt;
    bytes += static_cast<char>(high << kBitsPerHexDigit | low);
  }
  return bytes;
}

// The checksum of a mark: its places, then its new bytes.
[[nodiscard]] Fnv1a StartHash(const Unfinished& mark) {
  Fnv1a hash;
  hash.AddBytes(HexOf(mark.offset) + HexOf(mark.length) + HexOf(mark.finalSize) +
                HexOf(mark.hexAt));
  return hash;
}

// The mark's new bytes [from, from + count) read back from its hexadecimal.
[[nodiscard]] std::optional<std::string> NewBytes(ReadAt readAt, int fd, const Unfinished& mark,
                                                  std::uint64_t from, std::size_t count) {
  const std::uint64_t unit = UnitBytes(mark.encoding);
  std::string hex;
  if (!ReadExactly(readAt, fd, static_cast<FileOffset>(mark.hexAt + from * 2 * unit),
                   static_cast<std::size_t>(count * 2 * unit), hex)) {
    return std::nullopt;
  }
  const std::optional<std::string> text = Decoded(mark.encoding, hex);
  return text ? BytesOfHex(*text) : std::nullopt;
}

// Writes the mark's new bytes in place and cuts the file to its new size.
[[nodiscard]] bool Finish(int fd, const Unfinished& mark, const WriteSteps& steps, ReadAt readAt,
                          int (*flush)(int fd)) {
  for (std::uint64_t at = 0; at < mark.length; at += kChunk) {
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, mark.length - at));
    const std::optional<std::string> bytes = NewBytes(readAt, fd, mark, at, count);
    if (!bytes || steps.writeAt(fd, {*bytes}, static_cast<FileOffset>(mark.offset + at)) != 0)
      return false;
  }
  return steps.truncate(fd, static_cast<FileOffset>(mark.finalSize)) == 0 && flush(fd) == 0;
}

[[nodiscard]] std::uint64_t HexAt(const InPlaceWrite& plan, std::uint64_t oldSize,
                                  std::uint64_t headerUnits, std::uint64_t unit) {
  return std::max(oldSize + headerUnits * unit, plan.finalSize);
}

}  // namespace

std::optional<Unfinished> FindUnfinished(ReadAt readAt, int fd, std::uint64_t size) {
  Unfinished mark;
  mark.encoding = EncodingAt(readAt, fd, size);
  const std::uint64_t unit = UnitBytes(mark.encoding);
  const std::uint64_t recordBytes = kRecordUnits * unit;
  std::string bytes;
  if (size < recordBytes || !ReadExactly(readAt, fd, static_cast<FileOffset>(size - recordBytes),
                                         static_cast<std::size_t>(recordBytes), bytes)) {
    return std::nullopt;
  }
  const std::optional<std::string> record = Decoded(mark.encoding, bytes);
  if (!record || !record->starts_with(' ') || !record->ends_with(kMarkEnd))
    return std::nullopt;
  std::array<std::uint64_t, kFields> fields{};
  for (int field = 0; field < kFields; ++field) {
    for (int digit = 0; digit < kHexPerField; ++digit) {
      const int value =
          HexDigit((*record)[1 + static_cast<std::size_t>(field * kHexPerField + digit)]);
      if (value < 0)
        return std::nullopt;
      fields[static_cast<std::size_t>(field)] = fields[static_cast<std::size_t>(field)]
                                                    << kBitsPerHexDigit |
                                                static_cast<unsigned>(value);
    }
  }
  mark.offset = fields[0];
  const std::uint64_t length = fields[1];
  mark.length = length;
  mark.finalSize = fields[2];
  mark.hexAt = fields[3];
  if (mark.offset > mark.finalSize || length > mark.finalSize - mark.offset ||
      mark.hexAt < mark.finalSize || mark.hexAt > size ||
      (size - mark.hexAt) != length * 2 * unit + recordBytes) {
    return std::nullopt;
  }
  Fnv1a hash = StartHash(mark);
  for (std::uint64_t at = 0; at < length; at += kChunk) {
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, length - at));
    const std::optional<std::string> piece = NewBytes(readAt, fd, mark, at, count);
    if (!piece)
      return std::nullopt;
    hash.AddBytes(*piece);
  }
  if (hash.Value() != fields[4])
    return std::nullopt;
  return mark;
}

std::optional<std::uint64_t> FindTornMark(ReadAt readAt, int fd, std::uint64_t size) {
  // A mark is torn only where a kill can have cut it: between the pages that the kernel
  // copies (its calls end there too), asked first as it needs no read. Elsewhere, or with
  // another old size than the one that would put it where it begins, it is a comment of the
  // file's own.
  if (size % kPage != 0)
    return std::nullopt;
  const Encoding encoding = EncodingAt(readAt, fd, size);
  const std::uint64_t unit = UnitBytes(encoding);
  const std::uint64_t first = MarkOf(encoding).size();
  if (size <= first)
    return std::nullopt;
  // A mark cut in the middle of a unit ends in half of it.
  const std::uint64_t whole = first + (size - first) / unit * unit;
  // The last line's beginning: after the last line end, found a piece at a time from the end.
  std::uint64_t lineStart = first;
  std::string piece;
  for (std::uint64_t end = whole; end > first;) {
    const std::uint64_t from = std::max(first, end - std::min<std::uint64_t>(end - first, kChunk));
    if (!ReadExactly(readAt, fd, static_cast<FileOffset>(from),
                     static_cast<std::size_t>(end - from), piece)) {
      return std::nullopt;
    }
    bool found = false;
    for (std::uint64_t at = end - from; at >= unit && !found; at -= unit) {
      const std::uint64_t u = at - unit;
      const char c = unit == 1 ? piece[u] : piece[u + (encoding == Encoding::Utf16Le ? 0 : 1)];
      const char other = unit == 1 ? '\0' : piece[u + (encoding == Encoding::Utf16Le ? 1 : 0)];
      if ((c == '\r' || c == '\n') && other == '\0') {
        lineStart = from + u + unit;
        found = true;
      }
    }
    if (found)
      break;
    end = from;
  }
  if (lineStart >= whole)
    return std::nullopt;
  const std::uint64_t wanted = kMarkStart.size() + kHexPerField;
  const auto units =
      static_cast<std::size_t>(std::min<std::uint64_t>(wanted, (whole - lineStart) / unit));
  std::string bytes;
  if (!ReadExactly(readAt, fd, static_cast<FileOffset>(lineStart), units * unit, bytes))
    return std::nullopt;
  const std::optional<std::string> text = Decoded(encoding, bytes);
  const std::size_t start = std::min<std::size_t>(units, kMarkStart.size());
  if (!text || text->substr(0, start) != kMarkStart.substr(0, start))
    return std::nullopt;
  if (units == wanted) {
    std::uint64_t oldSize = 0;
    for (std::size_t at = kMarkStart.size(); at < wanted; ++at) {
      const int digit = HexDigit((*text)[at]);
      if (digit < 0)
        return std::nullopt;
      oldSize = oldSize << kBitsPerHexDigit | static_cast<unsigned>(digit);
    }
    if (oldSize != lineStart && oldSize + kLeadUnits * unit != lineStart)
      return std::nullopt;
  }
  return lineStart;
}

void ScanFinished(ReadAt readAt, int fd, std::uint64_t size,
                  const std::function<void(ByteSource)>& scan) {
  const std::optional<Unfinished> mark = FindUnfinished(readAt, fd, size);
  if (!mark) {
    // A torn mark is no part of the file's lines either.
    const std::uint64_t end = FindTornMark(readAt, fd, size).value_or(size);
    CountingSource plain{readAt, fd};
    ByteSource source = plain.Source();
    std::uint64_t given = 0;
    scan([&](char* buffer, std::size_t wanted) -> std::ptrdiff_t {
      const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, end - given));
      if (count == 0)
        return 0;
      const std::ptrdiff_t got = source(buffer, count);
      if (got > 0)
        given += static_cast<std::uint64_t>(got);
      return got;
    });
    return;
  }
  // The bytes before the new ones from the file, the new ones from the mark, and after them
  // the file's own again up to its new size.
  std::uint64_t at = 0;
  std::string pending;
  std::size_t pendingAt = 0;
  const std::uint64_t newEnd = mark->offset + mark->length;
  scan([&](char* buffer, std::size_t wanted) -> std::ptrdiff_t {
    if (at >= mark->finalSize || wanted == 0)
      return 0;
    if (at < mark->offset || at >= newEnd) {
      const std::uint64_t stop = at < mark->offset ? mark->offset : mark->finalSize;
      const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, stop - at));
      const std::ptrdiff_t got = readAt(fd, buffer, count, static_cast<FileOffset>(at));
      if (got <= 0)
        return -1;
      at += static_cast<std::uint64_t>(got);
      return got;
    }
    if (pendingAt == pending.size()) {
      const std::uint64_t from = at - mark->offset;
      const auto count =
          static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, mark->length - from));
      std::optional<std::string> bytes = NewBytes(readAt, fd, *mark, from, count);
      if (!bytes)
        return -1;
      pending = std::move(*bytes);
      pendingAt = 0;
    }
    const std::size_t count = std::min(wanted, pending.size() - pendingAt);
    std::copy_n(pending.data() + pendingAt, count, buffer);
    pendingAt += count;
    at += count;
    return static_cast<std::ptrdiff_t>(count);
  });
}

bool HasMark(ReadAt readAt, int fd, std::uint64_t size) {
  return FindUnfinished(readAt, fd, size) || FindTornMark(readAt, fd, size);
}

bool Repair(int fd, std::uint64_t size, const WriteSteps& steps, ReadAt readAt,
            int (*flush)(int fd)) {
  if (const std::optional<Unfinished> mark = FindUnfinished(readAt, fd, size))
    return Finish(fd, *mark, steps, readAt, flush);
  if (const std::optional<std::uint64_t> torn = FindTornMark(readAt, fd, size))
    return steps.truncate(fd, static_cast<FileOffset>(*torn)) == 0 && flush(fd) == 0;
  return true;
}

std::uint64_t MarkedSize(const InPlaceWrite& plan, std::uint64_t oldSize, Encoding encoding) {
  const std::uint64_t unit = UnitBytes(encoding);
  // With the line end before it, which a file that ends in one goes without.
  const std::uint64_t header = kLeadUnits + kMarkStart.size() + kHexPerField;
  const std::uint64_t length = plan.insert.size() + plan.tailLength;
  // Past both the old size and the new (HexAt), and so past every state of the plan's own.
  return HexAt(plan, oldSize, header, unit) + (length * 2 + kRecordUnits) * unit;
}

bool RunMarked(int fd, const InPlaceWrite& plan, std::uint64_t oldSize, Encoding encoding,
               const WriteSteps& steps, ReadAt readAt, int (*flush)(int fd)) {
  const std::uint64_t unit = UnitBytes(encoding);
  const std::uint64_t length = plan.insert.size() + plan.tailLength;
  // Nothing to write but the cut, which a kill cannot leave half done.
  if (length == 0)
    return steps.truncate(fd, static_cast<FileOffset>(plan.finalSize)) == 0 && flush(fd) == 0;
  // A line end first where the old file has none at its end, so that the mark is a line of
  // its own.
  const std::uint64_t first = MarkOf(encoding).size();
  std::string last;
  bool endsWithLineEnd = oldSize <= first;
  if (!endsWithLineEnd) {
    if (!ReadExactly(readAt, fd, static_cast<FileOffset>(oldSize - unit),
                     static_cast<std::size_t>(unit), last)) {
      return false;
    }
    const std::optional<std::string> text = Decoded(encoding, last);
    endsWithLineEnd = text && (*text == "\r" || *text == "\n");
  }
  std::string header = endsWithLineEnd ? "" : "\r\n";
  // The old size tells a torn mark from a comment that only looks like one.
  header += std::string(kMarkStart) + HexOf(oldSize);
  Unfinished mark;
  mark.encoding = encoding;
  mark.offset = plan.offset;
  mark.length = length;
  mark.finalSize = plan.finalSize;
  mark.hexAt = HexAt(plan, oldSize, header.size(), unit);
  // Written at the end of what the plan leaves unchanged: past the old bytes and the new.
  if (plan.offset + length > plan.finalSize || plan.finalSize > mark.hexAt)
    return false;
  header.append(static_cast<std::size_t>((mark.hexAt - oldSize) / unit - header.size()), ' ');
  // Taken away again when the mark could not be written whole.
  const auto undo = [&] {
    static_cast<void>(steps.truncate(fd, static_cast<FileOffset>(oldSize)) == 0 && flush(fd) == 0);
    return false;
  };
  Fnv1a hash = StartHash(mark);
  std::uint64_t writeAt = oldSize;
  // Written in calls that each end at a page boundary, but the last (which ends with the
  // record): a kill between two calls leaves the file where a kill within one would, so that
  // a torn mark always ends at a page boundary.
  std::string pending;
  const auto append = [&](std::string_view newBytes, std::string prefix) {
    hash.AddBytes(newBytes);
    pending += Encoded(encoding, prefix + HexOfBytes(newBytes));
    const std::uint64_t end = writeAt + pending.size();
    const std::uint64_t boundary = end / kPage * kPage;
    if (pending.size() < kChunk || boundary <= writeAt)
      return true;
    const auto count = static_cast<std::size_t>(boundary - writeAt);
    if (steps.writeAt(fd, {std::string_view(pending).substr(0, count)},
                      static_cast<FileOffset>(writeAt)) != 0) {
      return false;
    }
    pending.erase(0, count);
    writeAt = boundary;
    return true;
  };
  // The header goes with the first new bytes, in one call.
  bool headed = false;
  for (std::size_t at = 0; at < plan.insert.size() || (!headed && plan.insert.empty());
       at += kChunk) {
    if (!append(plan.insert.substr(at, kChunk), headed ? "" : header))
      return undo();
    headed = true;
  }
  std::string piece;
  for (std::uint64_t at = 0; at < plan.tailLength; at += kChunk) {
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, plan.tailLength - at));
    if (!ReadExactly(readAt, fd, static_cast<FileOffset>(plan.tailFrom + at), count, piece) ||
        !append(piece, ""))
      return undo();
  }
  const std::string record =
      Encoded(encoding, " " + HexOf(mark.offset) + HexOf(length) + HexOf(mark.finalSize) +
                            HexOf(mark.hexAt) + HexOf(hash.Value()) + std::string(kMarkEnd));
  if (steps.writeAt(fd, {pending, record}, static_cast<FileOffset>(writeAt)) != 0 ||
      flush(fd) != 0) {
    return undo();
  }
  // The mark is whole: from here on the write is finished from it, now or by whoever comes
  // next.
  return Finish(fd, mark, steps, readAt, flush);
}

}  // namespace radoz::ini::detail
