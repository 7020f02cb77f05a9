// radoz-ini read FILE SECTION KEY DEFAULT
// radoz-ini write FILE SECTION KEY VALUE
// radoz-ini where
// Reads or writes one key of an INI file through the same settings-file object the program
// uses: a read prints the value (or DEFAULT) and a newline; a failed write prints its message.
// "where" prints the settings path that the program would use if it lay where this tool
// lies (an empty line when it cannot be found).
#include <cstdio>
#include <string>
#include <string_view>

#include "settings/ini_file.h"
#include "settings/settings_path.h"

namespace {

constexpr int kFailed = 1;
constexpr int kBadUsage = 2;
constexpr int kArgumentCount = 6;
constexpr int kWhereArgumentCount = 2;

int Usage() {
  std::fputs(
      "usage: radoz-ini read FILE SECTION KEY DEFAULT\n"
      "       radoz-ini write FILE SECTION KEY VALUE\n"
      "       radoz-ini where\n",
      stderr);
  return kBadUsage;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == kWhereArgumentCount && std::string_view(argv[1]) == "where") {
    const std::string path = radoz::SettingsPath();
    std::fwrite(path.data(), 1, path.size(), stdout);
    std::fputc('\n', stdout);
    return std::fflush(stdout) == 0 ? 0 : kFailed;
  }
  if (argc != kArgumentCount)
    return Usage();
  const std::string_view verb = argv[1];
  if (verb != "read" && verb != "write")
    return Usage();

  radoz::TIniFile ini(argv[2]);
  try {
    if (verb == "read") {
      const std::string value = ini.ReadString(argv[3], argv[4], argv[5]);
      std::fwrite(value.data(), 1, value.size(), stdout);
      std::fputc('\n', stdout);
    } else {
      ini.WriteString(argv[3], argv[4], argv[5]);
    }
  } catch (const radoz::Exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return kFailed;
  }
  return std::fflush(stdout) == 0 ? 0 : kFailed;
}
