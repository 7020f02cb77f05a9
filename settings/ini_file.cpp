#include "settings/ini_file.h"

#include <optional>

#include "settings/ini_store.h"
#include "settings/ini_text.h"
#include "settings/settings_path.h"

namespace radoz {

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue) const {
  // A read never fails: whatever keeps the value from us gives the default.
  std::optional<std::string> value;
  try {
    static_cast<void>(ini::ScanFile(FileName(), [&](const ini::ByteSource& source) {
      value = ini::LookUp(source, section, ident);
    }));
  } catch (const std::exception&) {
    return defaultValue;
  }
  return value ? std::move(*value) : defaultValue;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident,
                           const std::string& value) {
  // Names that would not read back as themselves, and line breaks anywhere, are refused.
  bool written = !FileName().empty() && ini::IsStorableSection(section) &&
                 ini::IsStorableKey(ident) && ini::IsStorable(value);
  if (written) {
    try {
      written = ini::UpdateWholeFile(FileName(), [&](const ini::ByteSource& old) {
        return ini::PlanEdit(old, section, ident, value);
      });
    } catch (const std::exception&) {
      written = false;
    }
  }
  if (!written) {
    throw EIniFileException("Unable to write to " +
                            (FileName().empty() ? std::string(kSettingsFileName) : FileName()));
  }
}

}  // namespace radoz
