// radoz-ini read FILE SECTION KEY DEFAULT
// radoz-ini write FILE SECTION KEY VALUE
// radoz-ini where
// Reads or writes one key of an INI file through the same settings-file object the program
// uses: a read prints the value (or DEFAULT) and a newline; a failed write prints its message.
// "where" prints the settings path that the program would use if it lay where this tool
// lies (an empty line when it cannot be found). Whatever ends it with a failure status says
// why on the standard error.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "settings/ini_file.h"
#include "settings/settings_path.h"
#include "tools/console.h"

namespace {

constexpr int kFailed = 1;
constexpr int kBadUsage = 2;
constexpr std::size_t kArgumentCount = 5;
constexpr std::size_t kWhereArgumentCount = 1;

int Usage() {
  radoz::tools::Print(stderr,
                      "usage: radoz-ini read FILE SECTION KEY DEFAULT\n"
                      "       radoz-ini write FILE SECTION KEY VALUE\n"
                      "       radoz-ini where\n");
  return kBadUsage;
}

int Failed(const std::string& why) {
  radoz::tools::Print(stderr, why + "\n");
  return kFailed;
}

// Prints `text` and flushes it: the output is the tool's answer, so a failure to give it is
// the tool's failure.
int Answer(const std::string& text) {
  radoz::tools::Output output("radoz-ini");
  output.Print(text);
  return output.Finish();
}

int Run(const std::vector<std::string>& arguments) {
  if (arguments.size() == kWhereArgumentCount && arguments[0] == "where")
    return Answer(radoz::SettingsPath() + "\n");
  if (arguments.size() != kArgumentCount)
    return Usage();
  const std::string& verb = arguments[0];
  if (verb != "read" && verb != "write")
    return Usage();

  radoz::TIniFile ini(arguments[1]);
  if (verb == "read")
    return Answer(ini.ReadString(arguments[2], arguments[3], arguments[4]) + "\n");
  try {
    ini.WriteString(arguments[2], arguments[3], arguments[4]);
  } catch (const radoz::Exception& failure) {
    return Failed(failure.Message());
  }
  return Answer("");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(radoz::tools::Arguments(argc, argv));
  } catch (const std::exception& failure) {
    return Failed(std::string("radoz-ini: ") + failure.what());
  }
}
