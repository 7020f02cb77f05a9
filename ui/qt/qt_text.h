#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "chart/qt/conversions.h"

namespace radoz {

using chart::qt::ToQString;

// A UTF-8 text in lower case, by Qt's rules (a LowerCase for ApplicationTitle).
[[nodiscard]] inline std::string LowerCaseQt(std::string_view text) {
  return ToQString(text).toLower().toStdString();
}

}  // namespace radoz
