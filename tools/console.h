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

}  // namespace radoz::tools
