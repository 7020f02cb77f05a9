#include "tool_run.h"

#include <gtest/gtest.h>

#include "base/wide_text.h"
#include "settings/settings_path.h"

namespace radoz::fixture {

namespace {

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

}  // namespace

ToolRun RunToolWithOutput(const std::string& relative, std::initializer_list<std::string> arguments,
                          const TempDir& dir, HANDLE out) {
  const std::wstring tool = WideFromUtf8(DirectoryPart(ExecutablePath()) + relative);
  // The program's name first, with no blank before it.
  std::wstring line = L'"' + tool + L'"';
  for (const std::string& argument : arguments)
    AppendQuoted(line, WideFromUtf8(argument));

  const std::string errPath = dir.File("stderr");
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
    ADD_FAILURE() << "cannot start " << Utf8FromWide(tool);
  }
  ::CloseHandle(err);
  run.err = ReadBytes(errPath);
  return run;
}

ToolRun RunTool(const std::string& relative, std::initializer_list<std::string> arguments,
                const TempDir& dir) {
  const std::string outPath = dir.File("stdout");
  const HANDLE out = InheritableFile(outPath);
  ToolRun run = RunToolWithOutput(relative, arguments, dir, out);
  ::CloseHandle(out);
  run.out = ReadBytes(outPath);
  return run;
}

}  // namespace radoz::fixture
