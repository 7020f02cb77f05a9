#pragma once

#include <QString>

#include "chart/scene.h"

namespace chart::testing {

// Texts 13 pixels high and 6 wide per character, as 8-point Arial's digits nearly are, with no
// font behind them.
class FixedMeasure final : public TextMeasure {
 public:
  [[nodiscard]] int Height() const override { return 13; }
  [[nodiscard]] int Width(const QString& text) const override {
    return 6 * static_cast<int>(text.size());
  }
};

}  // namespace chart::testing
