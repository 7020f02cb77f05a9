#include "ui/layout.h"

#include <QString>
#include <cmath>
#include <cstdint>

namespace radoz {

namespace {
constexpr double kPointsPerInch = 72.0;
}

int ScaleLength(int length, int textHeight) noexcept {
  // MulDiv(length, textHeight, kDesignTextHeight): the exact quotient, halves away from zero.
  const std::int64_t product = static_cast<std::int64_t>(length) * textHeight;
  const std::int64_t half = kDesignTextHeight / 2;
  const std::int64_t rounded =
      product >= 0 ? (product + half) / kDesignTextHeight : (product - half) / kDesignTextHeight;
  return static_cast<int>(rounded);
}

QRect ScaleRect(const QRect& rect, int textHeight) noexcept {
  return {ScaleLength(rect.left(), textHeight), ScaleLength(rect.top(), textHeight),
          ScaleLength(rect.width(), textHeight), ScaleLength(rect.height(), textHeight)};
}

QSize ScaleSize(const QSize& size, int textHeight) noexcept {
  return {ScaleLength(size.width(), textHeight), ScaleLength(size.height(), textHeight)};
}

QFont WindowFont(int logicalDpi) {
  QFont font(QString::fromUtf8(kWindowFontFamily.data(), kWindowFontFamily.size()));
  font.setPixelSize(static_cast<int>(std::lround(kWindowFontPoints * logicalDpi / kPointsPerInch)));
  font.setStyleHint(QFont::SansSerif);
  return font;
}

}  // namespace radoz
