#include "ui/series_adapter.h"

#include <gtest/gtest.h>

#include <array>

#include "chart/line_series.h"

namespace radoz {
namespace {

TEST(ToQColor, ReadsThePlatformsBlueGreenRedOrder) {
  EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
  EXPECT_EQ(ToQColor(0x00FF0000), QColor(0, 0, 255));
  EXPECT_EQ(ToQColor(0x00123456), QColor(0x56, 0x34, 0x12));
}

TEST(ChartSeriesSink, PassesEveryCallToTheLineSeries) {
  chart::LineSeries series;
  int changes = 0;
  series.SetChangedCallback([&changes] { ++changes; });
  ChartSeriesSink sink(series);
  EXPECT_EQ(sink.BytesPerPoint(), chart::LineSeries::BytesPerIndexedPoint());

  sink.Reserve(3);
  const std::array first{0.5, -1.0};
  const std::array second{2.0};
  sink.AddIndexed(first, clRed);
  sink.AddIndexed(second, clRed);
  ASSERT_EQ(series.Count(), 3U);
  for (std::size_t i = 0; i < series.Count(); ++i) {
    EXPECT_EQ(series.X(i), static_cast<double>(i));
    EXPECT_EQ(series.Label(i), QString::number(i));
    EXPECT_EQ(series.Color(i), QColor(Qt::red));
  }
  EXPECT_EQ(series.Y(1), -1.0);
  EXPECT_EQ(series.Y(2), 2.0);
  EXPECT_GT(changes, 0);

  sink.Clear();
  EXPECT_EQ(series.Count(), 0U);
}

}  // namespace
}  // namespace radoz
