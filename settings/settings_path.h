#pragma once

#include <string>
#include <string_view>

namespace radoz {

// The name of the settings file, exactly in this letter case.
inline constexpr std::string_view kSettingsFileName = "Setting.ini";

// The running program's executable file, as the platform reports it for this process
// (UTF-8). Empty when the platform does not tell (on Linux: /proc is not mounted). On Linux
// it is found however long it is; on Windows it is taken through a buffer of 261 characters,
// and a longer one is empty too.
[[nodiscard]] std::string ExecutablePath();

// The characters that end a directory in a path on this platform: "/", or "\" and ":" on
// Windows.
#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "\\:";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif

// Everything up to and including the path's last separator ("/" here; "\" and ":" on
// Windows, whichever comes last); empty when there is none.
[[nodiscard]] std::string DirectoryPart(std::string_view path);

// The same with the given set of separators, so that either platform's rule can be checked.
[[nodiscard]] std::string DirectoryPart(std::string_view path, std::string_view separators);

// The settings file beside the executable: DirectoryPart(ExecutablePath()) + "Setting.ini".
// Built afresh by every call; independent of the working directory. Empty when the
// executable's folder cannot be found: never a bare name, which would be a file in the
// working directory.
[[nodiscard]] std::string SettingsPath();

// The settings file's one section, its keys and their defaults.
namespace settings_keys {
inline constexpr const char* kSection = "Param";
inline constexpr const char* kPeriod = "Period";
inline constexpr const char* kResolution = "Resolution";
inline constexpr const char* kMin = "Min";
inline constexpr const char* kMax = "Max";
inline constexpr const char* kWidth = "Width";
inline constexpr const char* kHeight = "Height";
inline constexpr const char* kPeriodDefault = "2";
inline constexpr const char* kResolutionDefault = "100";
inline constexpr const char* kMinDefault = "1";
inline constexpr const char* kMaxDefault = "2";
inline constexpr const char* kWidthDefault = "500";
inline constexpr const char* kHeightDefault = "400";
}  // namespace settings_keys

}  // namespace radoz
