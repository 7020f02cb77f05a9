// radoz-ini on Windows: arguments from the UTF-16 command line, output in UTF-8, so that a
// text outside the ANSI code page goes through unchanged.
#include <gtest/gtest.h>

#include <future>
#include <initializer_list>
#include <string>
#include <vector>

#include "fixture_bytes.h"
#include "tool_run.h"

namespace {

using radoz::fixture::ReadBytes;
using radoz::fixture::RunTool;
using radoz::fixture::TempDir;
using radoz::fixture::ToolRun;

// Czech letters and an emoji: none of them is in code page 1252, the emoji in no ANSI page.
constexpr const char* kText = "\u010dty\u0159i \U0001F600";

class RadozIniWindows : public ::testing::Test {
 protected:
  [[nodiscard]] ToolRun Tool(std::initializer_list<std::string> arguments) const {
    return RunTool(RADOZ_INI_RELATIVE, arguments, m_dir);
  }

  TempDir m_dir;
};

TEST_F(RadozIniWindows, TextOutsideTheAnsiCodePageWrittenAndPrintedAsTyped) {
  const std::string path = m_dir.File("Setting.ini");
  const ToolRun written = Tool({"write", path, "Param", kText, kText});
  EXPECT_EQ(written.exitCode, 0u) << written.err;
  EXPECT_EQ(ReadBytes(path), std::string("[Param]\r\n") + kText + "=" + kText + "\r\n");

  const ToolRun read = Tool({"read", path, "param", kText, "2"});
  EXPECT_EQ(read.exitCode, 0u);
  EXPECT_EQ(read.out, std::string(kText) + "\r\n");
  const ToolRun missing = Tool({"read", path, "Param", "Period", kText});
  EXPECT_EQ(missing.out, std::string(kText) + "\r\n");
}

TEST_F(RadozIniWindows, FailureMessageShowsThePathUnchanged) {
  const std::string path = m_dir.File(kText) + "\\Setting.ini";
  const ToolRun run = Tool({"write", path, "Param", "Width", "500"});
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_EQ(run.err, "Unable to write to " + path + "\r\n");
  EXPECT_EQ(run.out, "");
}

// Eight programs writing one file at once, each its own keys: every write succeeds while the
// others are served, and no key is lost.
TEST_F(RadozIniWindows, EightWritersAtOnceNoneFailsNoKeyLost) {
  constexpr int kWriters = 8;
  constexpr int kKeys = 3;
  const std::string path = m_dir.File("Setting.ini");
  std::vector<std::future<std::string>> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.push_back(std::async(std::launch::async, [&path, w] {
      const TempDir output;  // each run's own stdout and stderr
      std::string failures;
      for (int key = 0; key < kKeys; ++key) {
        const std::string name = "W" + std::to_string(w) + "_" + std::to_string(key);
        const ToolRun run =
            RunTool(RADOZ_INI_RELATIVE, {"write", path, "Param", name, "1"}, output);
        if (run.exitCode != 0)
          failures += name + ": " + run.err;
      }
      return failures;
    }));
  }
  for (auto& writer : writers)
    EXPECT_EQ(writer.get(), "");
  for (int w = 0; w < kWriters; ++w) {
    for (int key = 0; key < kKeys; ++key) {
      const std::string name = "W" + std::to_string(w) + "_" + std::to_string(key);
      EXPECT_EQ(Tool({"read", path, "Param", name, "lost"}).out, "1\r\n") << name;
    }
  }
}

}  // namespace
