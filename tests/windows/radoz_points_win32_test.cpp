// radoz-points on Windows: the four texts from the UTF-16 command line reach the conversion
// as typed, and its failure message shows them unchanged.
#include <gtest/gtest.h>

#include <string>

#include "base/wide_text.h"
#include "fixture_bytes.h"
#include "tool_run.h"

namespace {

using radoz::fixture::RunTool;
using radoz::fixture::TempDir;
using radoz::fixture::ToolRun;

// Czech letters, a blank and an emoji: none of them but the blank is in code page 1252, the
// emoji in no ANSI page.
constexpr const char* kText = "\u010dty\u0159i \U0001F600";

TEST(RadozPointsWindows, TextOutsideTheAnsiCodePageShownUnchangedInTheFailure) {
  const TempDir dir;
  struct Row {
    const char* name;
    std::string perioda, res, min, max;
  };
  const Row rows[] = {
      {"resolution, read first", "x", kText, "1", "2"},
      {"minimum, after the maximum", "2", "100", kText, "2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ToolRun run =
        RunTool(RADOZ_POINTS_RELATIVE, {row.perioda, row.res, row.min, row.max}, dir);
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.err,
              std::string("EConvertError: '") + kText + "' is not a valid integer value\r\n");
    EXPECT_EQ(run.out, "");
  }
}

// The points as the Linux build prints them from the chart's series, to the last digit of
// the shortest round-trip form: the same doubles.
TEST(RadozPointsWindows, PrintsThePointsAsOnLinux) {
  const TempDir dir;
  const ToolRun run = RunTool(RADOZ_POINTS_RELATIVE, {"1", "4", "0", "4"}, dir);
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(run.out,
            "0 0 0\r\n1 4 1\r\n2 7.347880794884119e-16 2\r\n3 -4 3\r\n"
            "4 -4.898587196589413e-16 4\r\n");
  const ToolRun summary = RunTool(RADOZ_POINTS_RELATIVE, {"--summary", "2", "100", "1", "2"}, dir);
  EXPECT_EQ(summary.out,
            "points=201 sum=9.327940903515541e-15 min=-1.7665073093180415 "
            "max=1.7665073093180415\r\n");
}

// An answer that cannot be written (here the output is a file opened for reading only) is a
// failure status with the reason, whether the answer is long or short.
TEST(RadozPointsWindows, AnswerThatCannotBeWrittenIsAFailureWithAMessage) {
  const TempDir dir;
  const std::string path = dir.File("unwritable");
  radoz::fixture::WriteBytes(path, "");
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  const HANDLE readOnly =
      ::CreateFileW(radoz::WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
  for (const std::initializer_list<std::string> arguments :
       {std::initializer_list<std::string>{"20", "10000", "1", "2"},
        std::initializer_list<std::string>{"--summary", "2", "100", "1", "2"}}) {
    const ToolRun run =
        radoz::fixture::RunToolWithOutput(RADOZ_POINTS_RELATIVE, arguments, dir, readOnly);
    EXPECT_EQ(run.exitCode, 1u) << *arguments.begin();
    EXPECT_TRUE(
        run.err.starts_with("radoz-points: the answer could not be written to the standard output"))
        << run.err;
  }
  ::CloseHandle(readOnly);
}

}  // namespace
