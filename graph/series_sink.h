#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace radoz {

// A colour in the platform's encoding: 0x00BBGGRR.
using TColor = std::uint32_t;
inline constexpr TColor clRed = 0x0000FF;

// The points of one report to SeriesSink::Written.
inline constexpr std::size_t kWrittenBlock = 2048;

// What the generator needs of the series it fills. A point's X is the number of points the
// series held before it was appended. Implementations mark their chart for repainting and
// never paint from these calls.
class SeriesSink {
 public:
  virtual ~SeriesSink() = default;

  // Removes every point; the storage may stay for the next run.
  virtual void Clear() = 0;

  // Removes every point and gives the storage back: for a run that leaves the series empty.
  virtual void Release() noexcept = 0;

  // Appends `count` points, each labelled with its own X in decimal and coloured `color`, and
  // returns their Y values for the caller to write in place before its next call to the
  // series, from as many threads as it likes: the same as one Add per value, without a label
  // text or a copy per point. Marks the chart for repainting once.
  [[nodiscard]] virtual std::span<double> AppendIndexed(std::size_t count, TColor color) = 0;

  // Tells that room[first, first + count) of the last AppendIndexed is written: from the
  // thread that wrote it, possibly at the same time as other writers, once for each range,
  // so that the series can take what it needs of the values while they are in that thread's
  // cache. The generator reports blocks of kWrittenBlock points from the room's start (the
  // last one shorter).
  virtual void Written(std::size_t first, std::size_t count) noexcept = 0;

  // Makes room for `count` points in all; may throw std::bad_alloc.
  virtual void Reserve(std::size_t count) = 0;

  // Bytes that one point added by AppendIndexed costs, for the run-size budget.
  [[nodiscard]] virtual double BytesPerPoint() const = 0;
};

}  // namespace radoz
