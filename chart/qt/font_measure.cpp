#include "chart/qt/font_measure.h"

#include "chart/qt/conversions.h"

namespace chart::qt {

int FontMeasure::Height() const {
  return m_metrics.height();
}

int FontMeasure::Width(std::string_view text) const {
  return m_widths.Width(
      text, [this](std::string_view t) { return m_metrics.horizontalAdvance(ToQString(t)); });
}

}  // namespace chart::qt
