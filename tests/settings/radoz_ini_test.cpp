// radoz-ini as a user runs it: output, exit codes and messages.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "temp_dir.h"

namespace {

using radoz::fixture::ReadBytes;
using radoz::fixture::TempDir;
using radoz::fixture::WriteBytes;

struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Appends `text` for the shell as one word.
void AppendQuoted(std::string& command, std::string_view text) {
  command += " '";
  for (const char c : text) {
    if (c == '\'') {
      command += "'\\''";
    } else {
      command += c;
    }
  }
  command += '\'';
}

class RadozIniTool : public ::testing::Test {
 protected:
  [[nodiscard]] ToolRun Tool(std::initializer_list<std::string> arguments) const {
    std::string command;
    AppendQuoted(command, RADOZ_INI_PATH);
    for (const std::string& argument : arguments)
      AppendQuoted(command, argument);
    const std::string out = m_dir.File("stdout");
    const std::string err = m_dir.File("stderr");
    command += " >";
    AppendQuoted(command, out);
    command += " 2>";
    AppendQuoted(command, err);
    const int status = std::system(command.c_str());
    ToolRun run;
    if (WIFEXITED(status))
      run.exitCode = WEXITSTATUS(status);
    run.out = ReadBytes(out);
    run.err = ReadBytes(err);
    return run;
  }

  TempDir m_dir;
  const std::string m_path = m_dir.File("Setting.ini");
};

TEST_F(RadozIniTool, WritesAndReads) {
  const ToolRun missing = Tool({"read", m_path, "Param", "Period", "2"});
  EXPECT_EQ(missing.exitCode, 0);
  EXPECT_EQ(missing.out, "2\n");

  const ToolRun written = Tool({"write", m_path, "Param", "Period", "+03"});
  EXPECT_EQ(written.exitCode, 0);
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(ReadBytes(m_path), "[Param]\r\nPeriod=+03\r\n");

  const ToolRun reread = Tool({"read", m_path, "param", "PERIOD", "2"});
  EXPECT_EQ(reread.exitCode, 0);
  EXPECT_EQ(reread.out, "+03\n");
  EXPECT_EQ(reread.err, "");
}

TEST_F(RadozIniTool, FailedWriteShowsTheMessage) {
  const std::string path = m_dir.File("missing/Setting.ini");
  const ToolRun run = Tool({"write", path, "Param", "Width", "500"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Unable to write to " + path + "\n");
  EXPECT_EQ(run.out, "");
}

TEST_F(RadozIniTool, BadUsage) {
  for (const ToolRun& run : {Tool({}), Tool({"read", m_path, "Param", "Period"}),
                             Tool({"erase", m_path, "Param", "Period", "2"}),
                             Tool({"write", m_path, "Param", "Period", "3", "extra"})}) {
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("usage:"), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(m_path));
}

}  // namespace
