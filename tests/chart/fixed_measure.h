#pragma once

#include <string_view>

#include "chart/values/text_measure.h"

namespace chart::testing {

// Texts 13 pixels high and 6 wide per character, as 8-point Arial's digits nearly are, with no
// font behind them.
class FixedMeasure final : public TextMeasure {
 public:
  [[nodiscard]] int Height() const override { return 13; }
  [[nodiscard]] int Width(std::string_view text) const override {
    int characters = 0;
    for (const char c : text) {
      // A UTF-8 character has one byte that does not continue another.
      characters += (static_cast<unsigned char>(c) & 0xc0U) != 0x80U ? 1 : 0;
    }
    return 6 * characters;
  }
};

}  // namespace chart::testing
