#include "settings/ini_file.h"

#include <optional>

#include "settings/ini_store.h"
#include "settings/ini_text.h"

namespace radoz {

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue) const {
  // A read never fails: whatever keeps the value from us gives the default.
  try {
    const std::optional<std::string> bytes = ini::ReadWholeFile(FileName());
    if (!bytes)
      return defaultValue;
    std::optional<std::string> value = ini::LookUp(*bytes, section, ident);
    return value ? std::move(*value) : defaultValue;
  } catch (const std::exception&) {
    return defaultValue;
  }
}

void TIniFile::WriteString(const std::string& section, const std::string& ident,
                           const std::string& value) {
  // A line break or NUL in any of them would make new lines of the file or cut one short.
  bool written = ini::IsStorable(section) && ini::IsStorable(ident) && ini::IsStorable(value);
  if (written) {
    try {
      written = ini::UpdateWholeFile(FileName(), [&](std::string_view bytes) {
        return ini::Edit(bytes, section, ident, value);
      });
    } catch (const std::exception&) {
      written = false;
    }
  }
  if (!written)
    throw EIniFileException("Unable to write to " + FileName());
}

}  // namespace radoz
