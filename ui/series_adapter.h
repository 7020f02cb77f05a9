#pragma once

#include "chart/values/color.h"
#include "graph/series_sink.h"

namespace chart {
class LineSeries;
}

namespace radoz {

// A platform colour (0x00BBGGRR) as the chart's opaque ARGB colour.
[[nodiscard]] chart::Argb ToArgb(TColor color) noexcept;

// The generator's series sink over the chart's line series. Like the series itself it never
// paints: the chart repaints after the running handler returns.
class ChartSeriesSink final : public SeriesSink {
 public:
  explicit ChartSeriesSink(chart::LineSeries& series) noexcept : m_series(series) {}

  void Clear() override;
  void Release() noexcept override;
  [[nodiscard]] std::span<double> AppendIndexed(std::size_t count, TColor color) override;
  void Written(std::size_t first, std::size_t count) noexcept override;
  void Reserve(std::size_t count) override;
  [[nodiscard]] double BytesPerPoint() const override;

 private:
  chart::LineSeries& m_series;
};

}  // namespace radoz
