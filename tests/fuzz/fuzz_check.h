#pragma once

// What a fuzz target does when the code under test and its model disagree: say what and on
// which input, then abort, so that libFuzzer keeps the input as a crash.

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace radoz::fuzz {

// The bytes as a C string literal, to paste into a table test.
inline void PrintLiteral(std::string_view bytes) {
  constexpr int kFirstPrintable = 0x20;
  constexpr int kLastPrintable = 0x7E;
  std::fputc('"', stderr);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      std::fprintf(stderr, "\\%c", c);
    } else if (byte >= kFirstPrintable && byte <= kLastPrintable) {
      std::fputc(c, stderr);
    } else {
      // Closing the literal after the escape keeps a following hex digit out of it.
      std::fprintf(stderr, "\\x%02X\"\"", byte);
    }
  }
  std::fputs("\"\n", stderr);
}

inline void Check(bool holds, const char* what, std::string_view input) {
  if (holds)
    return;
  std::fprintf(stderr, "\n== model mismatch: %s\n== input (%zu bytes): ", what, input.size());
  PrintLiteral(input);
  std::abort();
}

}  // namespace radoz::fuzz
