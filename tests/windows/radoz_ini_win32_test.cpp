// radoz-ini on Windows: arguments from the UTF-16 command line, output in UTF-8, so that a
// text outside the ANSI code page goes through unchanged.
#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>
#include <string>

#include "base/wide_text.h"
#include "settings/settings_path.h"
#include "temp_dir.h"

namespace {

using radoz::WideFromUtf8;
using radoz::fixture::ReadBytes;
using radoz::fixture::TempDir;

// Czech letters and an emoji: none of them is in code page 1252, the emoji in no ANSI page.
constexpr const char* kText = "\u010dty\u0159i \U0001F600";

struct ToolRun {
  DWORD exitCode = 1000;
  std::string out;
  std::string err;
};

// Appends `text` as one argument in the quoting that CommandLineToArgvW undoes.
void AppendQuoted(std::wstring& line, const std::wstring& text) {
  line += L" \"";
  std::size_t backslashes = 0;
  for (const wchar_t c : text) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quotation mark are doubled, and the mark itself escaped.
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

[[nodiscard]] HANDLE InheritableFile(const std::string& path) {
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  return ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

class RadozIniWindows : public ::testing::Test {
 protected:
  [[nodiscard]] ToolRun Tool(std::initializer_list<std::string> arguments) const {
    const std::wstring tool =
        WideFromUtf8(radoz::DirectoryPart(radoz::ExecutablePath()) + RADOZ_INI_RELATIVE);
    // The program's name first, with no blank before it.
    std::wstring line = L'"' + tool + L'"';
    for (const std::string& argument : arguments)
      AppendQuoted(line, WideFromUtf8(argument));

    const std::string outPath = m_dir.File("stdout");
    const std::string errPath = m_dir.File("stderr");
    const HANDLE out = InheritableFile(outPath);
    const HANDLE err = InheritableFile(errPath);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    ToolRun run;
    if (::CreateProcessW(tool.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                         &startup, &process) != 0) {
      ::WaitForSingleObject(process.hProcess, INFINITE);
      ::GetExitCodeProcess(process.hProcess, &run.exitCode);
      ::CloseHandle(process.hThread);
      ::CloseHandle(process.hProcess);
    } else {
      ADD_FAILURE() << "cannot start " << radoz::Utf8FromWide(tool);
    }
    ::CloseHandle(out);
    ::CloseHandle(err);
    run.out = ReadBytes(outPath);
    run.err = ReadBytes(errPath);
    return run;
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

}  // namespace
