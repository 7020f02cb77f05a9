#include "ui/layout.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace radoz {

namespace {

constexpr int kPointsPerInch = 72;

// MulDiv(value, numerator, denominator) for a positive denominator: the exact quotient,
// halves away from zero.
int MulDiv(int value, int numerator, int denominator) noexcept {
  const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
  const std::int64_t half = denominator / 2;
  const std::int64_t rounded =
      product >= 0 ? (product + half) / denominator : (product - half) / denominator;
  return static_cast<int>(rounded);
}

}  // namespace

const ControlEntry& Control(std::string_view name) {
  const auto* row = std::find_if(kControls.begin(), kControls.end(),
                                 [name](const ControlEntry& entry) { return entry.name == name; });
  if (row == kControls.end()) {
    throw std::out_of_range("no control " + std::string(name));
  }
  return *row;
}

std::size_t ControlIndex(std::string_view name) {
  return static_cast<std::size_t>(&Control(name) - kControls.data());
}

namespace {

// The index of the one row of `kind` that is or names `field`; the table holds one of each
// (EachFieldHasOneControlAndOneLabel).
std::size_t IndexOf(ControlKind kind, Field field) noexcept {
  const auto* row =
      std::find_if(kControls.begin(), kControls.end(), [kind, field](const ControlEntry& entry) {
        return entry.kind == kind && entry.field == field;
      });
  return static_cast<std::size_t>(row - kControls.begin());
}

}  // namespace

std::size_t FieldIndex(Field field) noexcept {
  return IndexOf(ControlKind::Field, field);
}

std::size_t LabelIndex(Field field) noexcept {
  return IndexOf(ControlKind::Label, field);
}

Rect ControlPlace(const ControlEntry& row, const Rect& scaled, Size caption) noexcept {
  if (row.kind != ControlKind::Label) {
    return scaled;
  }
  return {scaled.left, scaled.top, caption.width, caption.height};
}

int ScaleLength(int length, int textHeight, int dpi) noexcept {
  const int designTextHeight = MulDiv(textHeight, kDesignDpi, dpi);
  return MulDiv(MulDiv(length, designTextHeight, kDesignTextHeight), dpi, kDesignDpi);
}

Rect ScaleRect(const Rect& rect, int textHeight, int dpi) noexcept {
  return {ScaleLength(rect.left, textHeight, dpi), ScaleLength(rect.top, textHeight, dpi),
          ScaleLength(rect.width, textHeight, dpi), ScaleLength(rect.height, textHeight, dpi)};
}

Size ScaleSize(const Size& size, int textHeight, int dpi) noexcept {
  return {ScaleLength(size.width, textHeight, dpi), ScaleLength(size.height, textHeight, dpi)};
}

int WindowFontPixels(int logicalDpi) noexcept {
  return MulDiv(kWindowFontPoints, logicalDpi, kPointsPerInch);
}

}  // namespace radoz
