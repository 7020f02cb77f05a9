#include "chart/picture_file.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "chart/raster/span_raster.h"

namespace chart {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint8_t kBitDepth = 8;
constexpr std::uint8_t kTrueColour = 2;  // PNG colour type: RGB
constexpr std::size_t kChannels = 3;
constexpr std::uint8_t kNoFilter = 0;
// zlib: deflate with a 32 KiB window, no dictionary, the fastest level; the check bits make
// the header a multiple of 31.
constexpr std::array<std::uint8_t, 2> kZlibHeader{0x78, 0x01};
// Deflate's fixed codes (RFC 1951, 3.2.6): a match's shortest and longest length, the farthest
// it may reach back, and the symbol that ends a block.
constexpr std::size_t kShortestMatch = 3;
constexpr std::size_t kLongestMatch = 258;
constexpr std::size_t kWindow = 32768;
constexpr unsigned kEndOfBlock = 256;
constexpr std::uint32_t kAdlerBase = 65521;
constexpr std::uint32_t kCrcPolynomial = 0xedb88320U;  // reflected, as PNG's CRC-32
constexpr std::uint32_t kByte = 0xff;

constexpr std::uint32_t kDibHeaderBytes = 40;
constexpr std::uint16_t kDibBits = 24;
constexpr std::size_t kDibRowAlign = 4;

[[nodiscard]] std::array<std::uint32_t, 256> CrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < table.size(); ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) {
      c = (c & 1U) != 0 ? kCrcPolynomial ^ (c >> 1U) : c >> 1U;
    }
    table[n] = c;
  }
  return table;
}

[[nodiscard]] std::uint32_t Crc(const std::uint8_t* bytes, std::size_t count) {
  static const std::array<std::uint32_t, 256> table = CrcTable();
  std::uint32_t c = ~0U;
  for (std::size_t i = 0; i < count; ++i) {
    c = table[(c ^ bytes[i]) & kByte] ^ (c >> 8U);
  }
  return ~c;
}

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> static_cast<unsigned>(shift)));
  }
}

void PutLittle(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<std::uint8_t>(value >> (8U * static_cast<unsigned>(i))));
  }
}

// A chunk of `type` whose data the caller wrote after the returned offset; closes it with its
// length and CRC.
[[nodiscard]] std::size_t BeginChunk(std::vector<std::uint8_t>& out, std::string_view type) {
  PutBig32(out, 0);
  out.insert(out.end(), type.begin(), type.end());
  return out.size();
}

void EndChunk(std::vector<std::uint8_t>& out, std::size_t data) {
  const auto length = static_cast<std::uint32_t>(out.size() - data);
  for (int i = 0; i < 4; ++i) {
    out[data - 8 + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(length >> (8U * static_cast<unsigned>(3 - i)));
  }
  const std::size_t typed = data - 4;
  PutBig32(out, Crc(out.data() + typed, out.size() - typed));
}

// Bits into bytes, the first bit into a byte's lowest, as deflate packs them.
class BitWriter final {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : m_out(out) {}
  // The lowest `count` bits of `value`, lowest first (extra bits, block headers).
  void Put(std::uint32_t value, unsigned count) {
    m_bits |= static_cast<std::uint64_t>(value & ((1U << count) - 1U)) << m_count;
    m_count += count;
    while (m_count >= 8) {
      m_out.push_back(static_cast<std::uint8_t>(m_bits));
      m_bits >>= 8U;
      m_count -= 8;
    }
  }
  // A Huffman code of `count` bits, its highest bit first.
  void PutCode(std::uint32_t code, unsigned count) {
    std::uint32_t reversed = 0;
    for (unsigned i = 0; i < count; ++i) {
      reversed |= ((code >> i) & 1U) << (count - 1 - i);
    }
    Put(reversed, count);
  }
  void Flush() {
    if (m_count > 0) {
      m_out.push_back(static_cast<std::uint8_t>(m_bits));
    }
    m_bits = 0;
    m_count = 0;
  }

 private:
  std::vector<std::uint8_t>& m_out;
  std::uint64_t m_bits = 0;
  unsigned m_count = 0;
};

// A literal or length symbol in the fixed code.
void PutSymbol(BitWriter& bits, unsigned symbol) {
  constexpr unsigned kLastEight = 143, kLastNine = 255, kLastSeven = 279;
  if (symbol <= kLastEight) {
    bits.PutCode(0x30U + symbol, 8);
  } else if (symbol <= kLastNine) {
    bits.PutCode(0x190U + symbol - (kLastEight + 1), 9);
  } else if (symbol <= kLastSeven) {
    bits.PutCode(symbol - kEndOfBlock, 7);
  } else {
    bits.PutCode(0xc0U + symbol - (kLastSeven + 1), 8);
  }
}

[[nodiscard]] unsigned HighestBit(std::size_t value) {
  unsigned bit = 0;
  while ((value >> (bit + 1)) != 0) {
    ++bit;
  }
  return bit;
}

// A match of `length` bytes `distance` back: its length symbol with its extra bits, then its
// distance code (five bits) with its own.
void PutMatch(BitWriter& bits, std::size_t length, std::size_t distance) {
  constexpr unsigned kFirstLength = 257, kLongestSymbol = 285, kPlainLengths = 8;
  if (length == kLongestMatch) {
    PutSymbol(bits, kLongestSymbol);
  } else if (const std::size_t v = length - kShortestMatch; v < kPlainLengths) {
    PutSymbol(bits, kFirstLength + static_cast<unsigned>(v));
  } else {
    const unsigned high = HighestBit(v);
    const unsigned extra = high - 2;
    PutSymbol(bits, kFirstLength + 4 * (high - 1) + static_cast<unsigned>((v >> extra) & 3U));
    bits.Put(static_cast<std::uint32_t>(v), extra);
  }
  constexpr std::size_t kPlainDistances = 4;
  if (distance <= kPlainDistances) {
    bits.PutCode(static_cast<std::uint32_t>(distance - 1), 5);
    return;
  }
  const std::size_t v = distance - 1;
  const unsigned high = HighestBit(v);
  const unsigned extra = high - 1;
  bits.PutCode(2 * high + static_cast<unsigned>((v >> extra) & 1U), 5);
  bits.Put(static_cast<std::uint32_t>(v), extra);
}

// How many bytes from `at` repeat those `distance` before them, at most kLongestMatch.
[[nodiscard]] std::size_t MatchAt(const std::vector<std::uint8_t>& data, std::size_t at,
                                  std::size_t distance) {
  if (distance == 0 || distance > at || distance > kWindow) {
    return 0;
  }
  const std::size_t most = std::min(kLongestMatch, data.size() - at);
  std::size_t length = 0;
  while (length < most && data[at + length] == data[at + length - distance]) {
    ++length;
  }
  return length;
}

// `data` as one deflate block of the fixed codes. A chart is mostly runs of one colour and rows
// like the one above, so the only matches looked for are the pixel before (3 bytes back) and
// the pixel above (a row back): a few operations a byte, and a picture of the chart a few
// percent of its pixels' size.
void Deflate(const std::vector<std::uint8_t>& data, std::size_t row,
             std::vector<std::uint8_t>& out) {
  BitWriter bits(out);
  bits.Put(1, 1);  // the last block
  bits.Put(1, 2);  // of the fixed codes
  for (std::size_t at = 0; at < data.size();) {
    const std::size_t left = MatchAt(data, at, kChannels);
    const std::size_t above = MatchAt(data, at, row);
    const std::size_t length = std::max(left, above);
    if (length >= kShortestMatch) {
      PutMatch(bits, length, left >= above ? kChannels : row);
      at += length;
    } else {
      PutSymbol(bits, data[at]);
      ++at;
    }
  }
  PutSymbol(bits, kEndOfBlock);
  bits.Flush();
}

[[nodiscard]] std::uint8_t Red(std::uint32_t argb) {
  return (argb >> 16U) & kByte;
}
[[nodiscard]] std::uint8_t Green(std::uint32_t argb) {
  return (argb >> 8U) & kByte;
}
[[nodiscard]] std::uint8_t Blue(std::uint32_t argb) {
  return argb & kByte;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const SpanRaster& pixels) {
  const Size size = pixels.Extent();
  const auto width = static_cast<std::size_t>(std::max(size.width, 0));
  const auto height = static_cast<std::size_t>(std::max(size.height, 0));
  // The image data: each row its filter byte and its pixels.
  std::vector<std::uint8_t> raw;
  raw.reserve(height * (1 + width * kChannels));
  for (std::size_t y = 0; y < height; ++y) {
    raw.push_back(kNoFilter);
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint32_t p = pixels.At(static_cast<int>(x), static_cast<int>(y));
      raw.insert(raw.end(), {Red(p), Green(p), Blue(p)});
    }
  }

  std::vector<std::uint8_t> out(kPngSignature.begin(), kPngSignature.end());

  std::size_t chunk = BeginChunk(out, "IHDR");
  PutBig32(out, static_cast<std::uint32_t>(width));
  PutBig32(out, static_cast<std::uint32_t>(height));
  out.insert(out.end(), {kBitDepth, kTrueColour, 0, 0, 0});  // deflate, adaptive, no interlace
  EndChunk(out, chunk);

  chunk = BeginChunk(out, "IDAT");
  out.insert(out.end(), kZlibHeader.begin(), kZlibHeader.end());
  Deflate(raw, 1 + width * kChannels, out);
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  // Adler-32 over the data, its sums reduced often enough that 32 bits never overflow.
  constexpr std::size_t kAdlerRun = 5552;
  for (std::size_t from = 0; from < raw.size(); from += kAdlerRun) {
    const std::size_t to = std::min(raw.size(), from + kAdlerRun);
    for (std::size_t i = from; i < to; ++i) {
      a += raw[i];
      b += a;
    }
    a %= kAdlerBase;
    b %= kAdlerBase;
  }
  PutBig32(out, (b << 16U) | a);
  EndChunk(out, chunk);

  EndChunk(out, BeginChunk(out, "IEND"));
  return out;
}

std::vector<std::uint8_t> EncodeDib(const SpanRaster& pixels) {
  const Size size = pixels.Extent();
  const auto width = static_cast<std::size_t>(std::max(size.width, 0));
  const auto height = static_cast<std::size_t>(std::max(size.height, 0));
  const std::size_t row = (width * kChannels + kDibRowAlign - 1) / kDibRowAlign * kDibRowAlign;
  std::vector<std::uint8_t> out;
  out.reserve(kDibHeaderBytes + row * height);
  PutLittle(out, kDibHeaderBytes, 4);
  PutLittle(out, static_cast<std::uint32_t>(width), 4);
  PutLittle(out, static_cast<std::uint32_t>(height), 4);  // positive: bottom-up
  PutLittle(out, 1, 2);                                   // planes
  PutLittle(out, kDibBits, 2);
  PutLittle(out, 0, 4);  // BI_RGB
  PutLittle(out, static_cast<std::uint32_t>(row * height), 4);
  PutLittle(out, 0, 4);  // no resolution given, either way
  PutLittle(out, 0, 4);
  PutLittle(out, 0, 4);  // no palette
  PutLittle(out, 0, 4);
  for (std::size_t y = height; y-- > 0;) {
    const std::size_t start = out.size();
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint32_t p = pixels.At(static_cast<int>(x), static_cast<int>(y));
      out.insert(out.end(), {Blue(p), Green(p), Red(p)});
    }
    out.resize(start + row, 0);
  }
  return out;
}

}  // namespace chart
