#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace chart {

// The least and greatest value of every block of points, in levels: a level-0 block covers
// kFanOut points, a block of each higher level covers kFanOut blocks of the level below. The
// index answers "where are the least and the greatest value between two indices" by reading
// at most about 4 * kFanOut entries per level, so its cost does not grow with the range.
//
// It does not own the values: every call passes the same values it was built from, and a
// value once indexed must not change. NaN values are never a least or greatest value.
class MinMaxIndex final {
 public:
  static constexpr std::size_t kFanOut = 64;
  // The index's memory per point: two doubles per block at every level.
  static constexpr double kBytesPerPoint = 2.0 * sizeof(double) / static_cast<double>(kFanOut - 1);

  // Where the extremes of a range lie; npos where the range holds no number.
  struct Extremes {
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t least = npos;
    std::size_t greatest = npos;
  };

  // Forgets every point.
  void Clear() noexcept;
  // Makes room for an index of `points` points at once, without growth later.
  void Reserve(std::size_t points);
  // Indexes `values`, of which the first IndexedCount() are the values indexed before.
  void Extend(std::span<const double> values);
  [[nodiscard]] std::size_t IndexedCount() const noexcept { return m_count; }

  // For points written by several threads at once: BeginBlocks makes room for `count` points
  // in all (IndexedCount() of them indexed before, a multiple of kFanOut); IndexBlocks then
  // indexes values[first, first + size) from any thread, for ranges that share no block of
  // kFanOut points (first a multiple of kFanOut, and size too unless the range ends at
  // `count`); EndBlocks, once every one of them is indexed, completes the index over all
  // `count` values.
  void BeginBlocks(std::size_t count);
  void IndexBlocks(std::span<const double> values, std::size_t first, std::size_t size) noexcept;
  void EndBlocks(std::span<const double> values);

  // The extremes of values[first..last], both inclusive, last < IndexedCount(). Among equal
  // extremes any one may be reported.
  [[nodiscard]] Extremes Find(std::span<const double> values, std::size_t first,
                              std::size_t last) const;

 private:
  struct Block {
    double least;
    double greatest;
  };
  // The levels above level 0, from its block `changed` on.
  void ExtendLevels(std::size_t changed);
  std::vector<std::vector<Block>> m_levels;
  std::size_t m_count = 0;
};

}  // namespace chart
