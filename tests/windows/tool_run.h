#pragma once

// One of our tools run as a Windows program starts another: through CreateProcessW, its
// arguments on the UTF-16 command line, its output caught in files.

#include <windows.h>

#include <initializer_list>
#include <string>

#include "fixture_bytes.h"

namespace radoz::fixture {

struct ToolRun {
  DWORD exitCode = 1000;
  std::string out;
  std::string err;
};

// Runs the tool at `relative` (a path from the test program's folder) with `arguments`, each
// UTF-8 text quoted so that CommandLineToArgvW gives it back unchanged; its standard output
// and error go to files in `dir`, read back once it has ended. A tool that cannot be started
// is a test failure.
[[nodiscard]] ToolRun RunTool(const std::string& relative,
                              std::initializer_list<std::string> arguments, const TempDir& dir);

// The same with the standard output given as `out` (which the run does not close), such as a
// handle that cannot be written; `run.out` stays empty.
[[nodiscard]] ToolRun RunToolWithOutput(const std::string& relative,
                                        std::initializer_list<std::string> arguments,
                                        const TempDir& dir, HANDLE out);

}  // namespace radoz::fixture
