#include "ui/series_adapter.h"

#include <gtest/gtest.h>

#include "chart/data/line_series.h"
#include "graph/failures.h"
#include "graph/waveform.h"

namespace radoz {
namespace {

TEST(ToArgb, ReadsThePlatformsBlueGreenRedOrder) {
  EXPECT_EQ(ToArgb(clRed).value, 0xFFFF0000U);
  EXPECT_EQ(ToArgb(0x00FF0000).value, 0xFF0000FFU);
  EXPECT_EQ(ToArgb(0x00123456).value, 0xFF563412U);
  // The platform's top byte is no alpha: every colour is opaque.
  EXPECT_EQ(ToArgb(0xAB000000).value, 0xFF000000U);
}

// The generator into the chart's own series: a run that leaves it empty, by a failure or by
// a negative count, leaves no storage behind it; a run after it fills it again.
TEST(ChartSeriesSink, RunThatLeavesTheSeriesEmptyGivesItsStorageBack) {
  struct Case {
    const char* name;
    ParameterTexts texts;
    std::uint64_t budget;
    bool fails;
  };
  const ParameterTexts large{"10", "100000", "1", "2"};
  const Case cases[] = {
      {"out of memory", large, 1000, true},
      {"not an integer", {"10", "100000", "1", "x"}, DefaultMemoryBudget(), true},
      {"zero periods", {"0", "100000", "1", "2"}, DefaultMemoryBudget(), true},
      {"negative count", {"10", "-100000", "1", "2"}, DefaultMemoryBudget(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chart::LineSeries series;
    ChartSeriesSink sink(series);
    GenerateWaveform(large, sink);
    ASSERT_EQ(series.Count(), 1'000'001U);
    EXPECT_EQ(series.Color(0), chart::Argb::Opaque(255, 0, 0));
    if (c.fails) {
      EXPECT_THROW(GenerateWaveform(c.texts, sink, c.budget), Exception);
    } else {
      GenerateWaveform(c.texts, sink, c.budget);
    }
    EXPECT_EQ(series.Count(), 0U);
    EXPECT_EQ(series.Capacity(), 0U);

    GenerateWaveform(large, sink);
    EXPECT_EQ(series.Count(), 1'000'001U);
  }
}

}  // namespace
}  // namespace radoz
