// Where values land in the plotting area, in logical and in device pixels.
#include "chart/scene/plot_mapping.h"

#include <gtest/gtest.h>

#include <cmath>

namespace chart {
namespace {

TEST(PlotMapping, MapsValuesToPixelCentresOfTheArea) {
  const PlotMapping mapping(Rect{10, 20, 101, 51}, {0, 100}, {-1, 1});
  EXPECT_DOUBLE_EQ(mapping.XOfValue(0), 10.5);
  EXPECT_DOUBLE_EQ(mapping.XOfValue(100), 110.5);
  EXPECT_EQ(mapping.ColumnOf(100), 100);
  EXPECT_DOUBLE_EQ(mapping.YOf(-1), 70.5);
  EXPECT_DOUBLE_EQ(mapping.YOf(1), 20.5);
  EXPECT_DOUBLE_EQ(mapping.YOf(0), 45.5);
  EXPECT_DOUBLE_EQ(mapping.BottomValueAt(60.5), 50);
  EXPECT_DOUBLE_EQ(mapping.LeftValueAt(20.5), 1);
}

TEST(PlotMapping, PutsDevicePositionsAtTheRatioTimesTheLogicalOnes) {
  struct Case {
    double ratio;
    Rect deviceArea;
  };
  // 1000 points over 101 logical pixels: several points in every device column.
  const Rect area{10, 20, 101, 51};
  for (const Case& c : {Case{1, Rect{10, 20, 101, 51}}, Case{1.25, Rect{12, 25, 127, 64}},
                        Case{1.5, Rect{15, 30, 151, 76}}, Case{2, Rect{20, 40, 202, 102}}}) {
    const PlotMapping mapping(area, {0, 999}, {-1, 1}, c.ratio);
    EXPECT_EQ(mapping.DeviceArea(), c.deviceArea) << c.ratio;
    const AxisMap& device = mapping.DeviceBottom();
    for (const double value : {0.0, 1.0, 333.3, 500.0, 998.0, 999.0}) {
      EXPECT_DOUBLE_EQ(mapping.DeviceXOf(value), c.ratio * mapping.XOfValue(value));
      EXPECT_DOUBLE_EQ(mapping.DeviceYOf(value / 999), c.ratio * mapping.YOf(value / 999));
      EXPECT_EQ(device.Column(value),
                static_cast<std::int64_t>(std::floor(mapping.DeviceXOf(value))))
          << c.ratio << " at " << value;
    }
    // Every device column of the area holds the points whose device x falls in it.
    for (std::int64_t column = c.deviceArea.left; column <= c.deviceArea.Right(); ++column) {
      const std::size_t first = device.FirstIndexAtColumn(column, 1000);
      ASSERT_LT(first, 1000u);
      EXPECT_GE(mapping.DeviceXOf(static_cast<double>(first)), static_cast<double>(column));
      if (first > 0) {
        EXPECT_LT(mapping.DeviceXOf(static_cast<double>(first - 1)), static_cast<double>(column));
      }
    }
  }
}

}  // namespace
}  // namespace chart
