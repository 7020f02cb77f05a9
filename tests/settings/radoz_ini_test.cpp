// radoz-ini as a user runs it: output, exit codes and messages.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "fixture_bytes.h"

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

TEST_F(RadozIniTool, WhereIsBesideTheTool) {
  const ToolRun run = Tool({"where"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out,
            (std::filesystem::path(RADOZ_INI_PATH).parent_path() / "Setting.ini").string() + "\n");
}

// An executable deeper than PATH_MAX, which readlink of /proc/self/exe cannot tell: the
// folders are made, and the tool copied and run, one relative step at a time. The first
// folder's name is plain, or holds the four characters that the kernel's maps show for a line
// break, or a line break itself.
TEST_F(RadozIniTool, WhereFromAFolderDeeperThanPathMax) {
  namespace fs = std::filesystem;
  constexpr int kDepth = 24;
  const std::string name(200, 'd');
  const fs::path working = fs::current_path();
  for (const std::string first : {"plain", "x\\012y", "x\ny"}) {
    fs::current_path(m_dir.Path());
    std::string deep = m_dir.Path().string();
    for (int level = 0; level < kDepth; ++level) {
      const std::string folder = level == 0 ? first : name;
      fs::create_directory(folder);
      fs::current_path(folder);
      deep += "/" + folder;
    }
    EXPECT_GT(deep.size(), 4096u);
    WriteBytes("radoz-ini", ReadBytes(RADOZ_INI_PATH));
    fs::permissions("radoz-ini", fs::perms::owner_all);
    const std::string out = m_dir.File("stdout");
    std::string command = "./radoz-ini where >";
    AppendQuoted(command, out);
    const int status = std::system(command.c_str());
    // Taken down the same way, since a path this long cannot be named at once.
    fs::remove("radoz-ini");
    for (int level = kDepth - 1; level >= 0; --level) {
      fs::current_path("..");
      fs::remove(level == 0 ? first : name);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << first;
    EXPECT_EQ(ReadBytes(out), deep + "/Setting.ini\n") << first;
  }
  fs::current_path(working);
}

// A failure status always comes with its reason: here the answer cannot be written, to a full
// disk or to an output that is closed, by either tool, whether its answer is short (flushed at
// the end) or long (written on the way).
TEST_F(RadozIniTool, AnswerThatCannotBeWrittenIsAFailureWithAMessage) {
  struct Row {
    const char* tool;
    const char* arguments;
    const char* name;
  };
  const Row tools[] = {
      {RADOZ_INI_PATH, " where", "radoz-ini"},
      {RADOZ_INI_PATH, " read /nonexistent/Setting.ini Param Width 5", "radoz-ini"},
      {RADOZ_POINTS_PATH, " 20 10000 1 2", "radoz-points"},
      {RADOZ_POINTS_PATH, " 1 4 0 4", "radoz-points"},
      {RADOZ_POINTS_PATH, " --summary 20 10000 1 2", "radoz-points"},
  };
  const struct {
    const char* redirect;
    const char* reason;
  } outputs[] = {{" >/dev/full", "No space left on device"}, {" >&-", "Bad file descriptor"}};
  for (const Row& row : tools) {
    for (const auto& output : outputs) {
      SCOPED_TRACE(std::string(row.arguments) + output.redirect);
      std::string command;
      AppendQuoted(command, row.tool);
      command += row.arguments;
      command += output.redirect;
      command += " 2>";
      AppendQuoted(command, m_dir.File("stderr"));
      const int status = std::system(command.c_str());
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
      EXPECT_EQ(ReadBytes(m_dir.File("stderr")),
                std::string(row.name) + ": the answer could not be written to the standard " +
                    "output (" + output.reason + ")\n");
    }
  }
}

// Without /proc the folder cannot be found: the path is empty, never a bare file name.
TEST_F(RadozIniTool, WhereWithoutProcIsUnknown) {
  if (::geteuid() != 0 || std::system("unshare --mount true 2>/dev/null") != 0)
    GTEST_SKIP() << "needs root and unshare to hide /proc";
  // Only the output counts: a sanitized build's leak checker fails at exit without /proc.
  std::string command =
      "unshare --mount --propagation private "
      "sh -c 'umount -l /proc && \"$0\" where' ";
  AppendQuoted(command, RADOZ_INI_PATH);
  command += " >";
  AppendQuoted(command, m_dir.File("stdout"));
  command += " 2>/dev/null";
  static_cast<void>(std::system(command.c_str()));
  EXPECT_EQ(ReadBytes(m_dir.File("stdout")), "\n");
}

}  // namespace
