#pragma once

// How the INI targets read their input: one byte that picks the section and key, the value up
// to the first LF, and after it the file's bytes. The names are the program's own, a few that
// differ from them in letter case or lie outside ASCII, a few that would not read back under
// themselves once written, and, last, one that is no UTF-8, which a UTF-16 file cannot hold.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace radoz::fuzz {

// clang-format off
inline constexpr std::array<std::string_view, 8> kSections = {
    "Param", "param", "PARAM", "Other", "N\xC3\xA1zev", "", " Param", "Pa]ram"};
inline constexpr std::array<std::string_view, 15> kKeys = {
    "Width", "width", "Period", "PERIOD", "Min", "Max", "Name", "K", "N\xC3\xA1zev", "",
    "Max\t", "K=1", ";K", "[K", "K\xFF"};
// clang-format on

struct IniRequest {
  std::string_view section;
  std::string_view key;
  std::string_view value;
  std::string_view file;
};

// `input` must not be empty.
inline IniRequest ReadRequest(std::string_view input) {
  const auto pick = static_cast<unsigned char>(input.front());
  input.remove_prefix(1);
  IniRequest request;
  request.section = kSections[pick % kSections.size()];
  request.key = kKeys[pick / kSections.size() % kKeys.size()];
  const std::size_t end = input.find('\n');
  request.value = input.substr(0, end);
  request.file = end == input.npos ? std::string_view() : input.substr(end + 1);
  return request;
}

}  // namespace radoz::fuzz
