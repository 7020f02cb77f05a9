#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace radoz {

// A colour in the platform's encoding: 0x00BBGGRR.
using TColor = std::uint32_t;
inline constexpr TColor clRed = 0x0000FF;

// What the generator needs of the series it fills. A point's X is the number of points the
// series held before it was appended. Implementations mark their chart for repainting and
// never paint from these calls.
class SeriesSink {
 public:
  virtual ~SeriesSink() = default;

  // Removes every point.
  virtual void Clear() = 0;

  // Appends one point per value, in order, each labelled with its own X in decimal and
  // coloured `color`: the same as one Add per value, without a label text per point.
  virtual void AddIndexed(std::span<const double> values, TColor color) = 0;

  // Makes room for `count` points in all; may throw std::bad_alloc.
  virtual void Reserve(std::size_t count) = 0;

  // Bytes that one point added by AddIndexed costs, for the run-size budget.
  [[nodiscard]] virtual double BytesPerPoint() const = 0;
};

}  // namespace radoz
