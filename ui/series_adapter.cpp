#include "ui/series_adapter.h"

#include <cstdint>

#include "chart/data/line_series.h"

namespace radoz {

namespace {
constexpr unsigned kChannelBits = 8;
constexpr TColor kChannelMask = 0xFF;
}  // namespace

chart::Argb ToArgb(TColor color) noexcept {
  const auto channel = [color](unsigned index) {
    return static_cast<std::uint8_t>((color >> (index * kChannelBits)) & kChannelMask);
  };
  return chart::Argb::Opaque(channel(0), channel(1), channel(2));
}

void ChartSeriesSink::Clear() {
  m_series.Clear();
}

void ChartSeriesSink::Release() noexcept {
  m_series.Release();
}

std::span<double> ChartSeriesSink::AppendIndexed(std::size_t count, TColor color) {
  return m_series.AppendIndexed(count, ToArgb(color));
}

void ChartSeriesSink::Written(std::size_t first, std::size_t count) noexcept {
  m_series.IndexWritten(first, count);
}

void ChartSeriesSink::Reserve(std::size_t count) {
  m_series.Reserve(count);
}

double ChartSeriesSink::BytesPerPoint() const {
  return chart::LineSeries::BytesPerIndexedPoint();
}

}  // namespace radoz
