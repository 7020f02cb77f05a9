#pragma once

#include <cstdint>
#include <string_view>

namespace radoz {

// FNV-1a over 64 bits: a quick hash of bytes for names, checksums and keys, not a secure one.
// The values it gives are kept in files (temporary names, marks of unfinished writes), so the
// algorithm never changes.
class Fnv1a final {
 public:
  constexpr void AddByte(unsigned char byte) noexcept { m_hash = (m_hash ^ byte) * kPrime; }
  constexpr void AddBytes(std::string_view bytes) noexcept {
    for (const char c : bytes) {
      AddByte(static_cast<unsigned char>(c));
    }
  }
  // The eight bytes of `value`, the least significant first.
  constexpr void AddWord(std::uint64_t value) noexcept {
    constexpr int kBytes = 8;
    constexpr unsigned kByteBits = 8;
    for (int byte = 0; byte < kBytes; ++byte) {
      AddByte(static_cast<unsigned char>(value >> (kByteBits * static_cast<unsigned>(byte))));
    }
  }
  [[nodiscard]] constexpr std::uint64_t Value() const noexcept { return m_hash; }

 private:
  static constexpr std::uint64_t kOffset = 14695981039346656037ULL;
  static constexpr std::uint64_t kPrime = 1099511628211ULL;
  std::uint64_t m_hash = kOffset;
};

}  // namespace radoz
