#pragma once

// Fixture files for the settings tests: their bytes, in the encodings the reader knows.

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tests/support/temp_dir.h"

namespace radoz::fixture {

// The tests' temporary folder, under the name these tests have always used.
using TempDir = test::TempDir;

// A settings file before and after one write of its width: what the write path's tests
// change and check.
inline constexpr const char* kOldFile = "[Param]\r\nWidth=500\r\n";
inline constexpr const char* kNewFile = "[Param]\r\nWidth=640\r\n";

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush())
    throw std::runtime_error("cannot write " + path);
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes of a UTF-16LE file with its byte-order mark.
inline std::string Utf16File(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// The bytes of a UTF-16BE file with its byte-order mark.
inline std::string Utf16BeFile(std::u16string_view text) {
  std::string bytes = "\xFE\xFF";
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit >> 8));
    bytes.push_back(static_cast<char>(unit & 0xFF));
  }
  return bytes;
}

}  // namespace radoz::fixture
