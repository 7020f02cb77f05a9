#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace radoz {

// A UTF-8 text of the core as a QString.
[[nodiscard]] inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A UTF-8 text in lower case, by Qt's rules (a LowerCase for ApplicationTitle).
[[nodiscard]] inline std::string LowerCaseQt(std::string_view text) {
  return ToQString(text).toLower().toStdString();
}

}  // namespace radoz
