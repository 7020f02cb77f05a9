#pragma once

#include <string_view>

namespace chart {

// How wide and high the chart's texts are, in logical pixels, in the font the front end draws
// them with. Texts are UTF-8.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  [[nodiscard]] virtual int Height() const = 0;
  [[nodiscard]] virtual int Width(std::string_view text) const = 0;
};

}  // namespace chart
