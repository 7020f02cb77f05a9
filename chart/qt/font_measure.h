#pragma once

#include <QFont>
#include <QFontMetrics>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "chart/text_measure.h"

namespace chart::qt {

// A font's measures, with the widths of the texts measured lately kept: a zoom or scroll frame
// measures the same labels again and again.
class FontMeasure final : public TextMeasure {
 public:
  explicit FontMeasure(const QFont& font) : m_metrics(font) {}
  [[nodiscard]] int Height() const override;
  [[nodiscard]] int Width(std::string_view text) const override;

 private:
  struct Hash {
    using is_transparent = void;
    [[nodiscard]] std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  QFontMetrics m_metrics;
  mutable std::unordered_map<std::string, int, Hash, std::equal_to<>> m_widths;
};

}  // namespace chart::qt
