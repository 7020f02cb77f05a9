#pragma once

#include <QFont>
#include <QFontMetrics>
#include <string_view>

#include "chart/values/text_measure.h"

namespace chart::qt {

// A font's measures, with the widths of the texts measured lately kept: a zoom or scroll frame
// measures the same labels again and again.
class FontMeasure final : public TextMeasure {
 public:
  explicit FontMeasure(const QFont& font) : m_metrics(font) {}
  [[nodiscard]] int Height() const override;
  [[nodiscard]] int Width(std::string_view text) const override;

 private:
  QFontMetrics m_metrics;
  mutable KeptWidths m_widths;
};

}  // namespace chart::qt
