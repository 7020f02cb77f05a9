#pragma once

// The tools' command line and output, the same on every platform: arguments as UTF-8 texts,
// and UTF-8 text printed so that it shows unchanged.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace radoz::tools {

// The program's arguments after its own name, as UTF-8. On Windows they come from the UTF-16
// command line, so that a character outside the ANSI code page arrives as typed; elsewhere
// they are argv's bytes.
[[nodiscard]] std::vector<std::string> Arguments(int argc, char** argv);

// Writes UTF-8 `text` to `stream` (stdout or stderr). To a Windows console it goes as UTF-16,
// so that the console's code page cannot change it; to a file or pipe, and elsewhere, as its
// bytes. False when the text did not all go out.
bool Print(std::FILE* stream, std::string_view text);

// Collects a tool's answer on the standard output and tells whether all of it got there: a
// write that fails (a full disk, a closed or unwritable output) is remembered, and Finish()
// flushes and, on any failure, says so on the standard error with the system's reason.
class Output final {
 public:
  explicit Output(std::string_view tool) : m_tool(tool) {}
  void Print(std::string_view text);
  // 0 when all of the answer was written, else 1 after the message.
  [[nodiscard]] int Finish();

 private:
  std::string m_tool;
  bool m_failed = false;
  int m_error = 0;
};

}  // namespace radoz::tools
