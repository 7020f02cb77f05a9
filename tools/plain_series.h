#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "graph/series_sink.h"

namespace radoz::tools {

// The generator's series as plain Y values, for a tool built without the chart (the Windows
// cross build has no Qt). Every point is labelled with its own index and coloured with the
// run's one colour, so the values are all there is to keep.
class PlainSeries final : public SeriesSink {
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

  [[nodiscard]] std::span<const double> Values() const noexcept { return m_values; }

 private:
  std::vector<double> m_values;
};

}  // namespace radoz::tools
