// radoz-ini read FILE SECTION KEY DEFAULT
// radoz-ini write FILE SECTION KEY VALUE
// radoz-ini where
// Reads or writes one key of an INI file through the same settings-file object the program
// uses: a read prints the value (or DEFAULT) and a newline; a failed write prints its message.
// "where" prints the settings path that the program would use if it lay where this tool
// lies (an empty line when it cannot be found).
#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = radoz::tools::Arguments(argc, argv);
  if (arguments.size() == kWhereArgumentCount && arguments[0] == "where") {
    if (!radoz::tools::Print(stdout, radoz::SettingsPath() + "\n"))
      return kFailed;
    return std::fflush(stdout) == 0 ? 0 : kFailed;
  }
  if (arguments.size() != kArgumentCount)
    return Usage();
  const std::string& verb = arguments[0];
  if (verb != "read" && verb != "write")
    return Usage();

  radoz::TIniFile ini(arguments[1]);
  try {
    if (verb == "read") {
      if (!radoz::tools::Print(stdout,
                               ini.ReadString(arguments[2], arguments[3], arguments[4]) + "\n"))
        return kFailed;
    } else {
      ini.WriteString(arguments[2], arguments[3], arguments[4]);
    }
  } catch (const radoz::Exception& failure) {
    radoz::tools::Print(stderr, failure.Message() + "\n");
    return kFailed;
  }
  return std::fflush(stdout) == 0 ? 0 : kFailed;
}
