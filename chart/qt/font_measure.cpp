#include "chart/qt/font_measure.h"

#include "chart/qt/conversions.h"

namespace chart::qt {

namespace {
constexpr std::size_t kKeptWidths = 4096;
}  // namespace

int FontMeasure::Height() const {
  return m_metrics.height();
}

int FontMeasure::Width(std::string_view text) const {
  const auto found = m_widths.find(text);
  if (found != m_widths.end()) {
    return found->second;
  }
  if (m_widths.size() >= kKeptWidths) {
    m_widths.clear();  // zooming through many points meets ever new labels
  }
  const int width = m_metrics.horizontalAdvance(ToQString(text));
  m_widths.emplace(text, width);
  return width;
}

}  // namespace chart::qt
