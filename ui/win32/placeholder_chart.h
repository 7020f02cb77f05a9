#pragma once

// Stands for the chart window until the chart's own Win32 front end is there: a framed white
// area that takes the focus as the chart does, and a plain series.

#include <windows.h>

#include <span>
#include <vector>

#include "graph/series_sink.h"

namespace radoz::win32 {

class PlaceholderSeries final : public SeriesSink {
 public:
  void Clear() override { m_values.clear(); }
  void Release() noexcept override { std::vector<double>().swap(m_values); }
  [[nodiscard]] std::span<double> AppendIndexed(std::size_t count, TColor) override {
    m_values.resize(m_values.size() + count);
    return std::span<double>(m_values).last(count);
  }
  void Written(std::size_t, std::size_t) noexcept override {}
  void Reserve(std::size_t count) override { m_values.reserve(count); }
  [[nodiscard]] double BytesPerPoint() const override { return sizeof(double); }

 private:
  std::vector<double> m_values;
};

class PlaceholderChart final {
 public:
  PlaceholderChart(HWND parent, int id, HINSTANCE instance);
  [[nodiscard]] HWND Window() const noexcept { return m_window; }
  [[nodiscard]] SeriesSink& Series() noexcept { return m_series; }

 private:
  HWND m_window = nullptr;
  PlaceholderSeries m_series;
};

}  // namespace radoz::win32
