#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "chart/values/color.h"

namespace chart {

class MinMaxIndex;

// A line series: points in order, each with an X equal to its index (the number of points the
// series held before it was appended), a Y, a label text (UTF-8) and a colour. Points added by
// AddIndexed, or by Add with their own index as label and the series' run colour, cost their
// Y alone; other labels and colours are kept only where they occur.
//
// No operation paints: each one calls the change callback, which the chart sets to its
// update(), so a draw of many points shows once, complete, after the running handler returns.
class LineSeries final {
 public:
  LineSeries();
  ~LineSeries();
  LineSeries(const LineSeries&) = delete;
  LineSeries& operator=(const LineSeries&) = delete;

  // Removes every point; keeps the storage for the next run (see Reserve).
  void Clear();
  // Appends one point and returns its index.
  std::size_t Add(double y, std::string_view label, Argb color);
  // Appends one point per value, labelled with its own index in decimal, in `color`.
  void AddIndexed(std::span<const double> ys, Argb color);
  // Appends `count` points as AddIndexed does and returns their Y values, for the caller to
  // write in place before its next call to the series (the values are not set before), from
  // as many threads as it likes. Needs no copy; within the room made by Reserve it never
  // allocates.
  [[nodiscard]] std::span<double> AppendIndexed(std::size_t count, Argb color);
  // Tells that room[first, first + count) of the last AppendIndexed is written, so that the
  // index takes those values while they are in the writer's cache: from the writing thread,
  // at the same time as other writers, once for each range. Ranges begin at multiples of the
  // index's fan-out from the room's start and are multiples of it long, the one that ends the
  // room excepted. Values never reported are indexed on first use, as those of Add are.
  void IndexWritten(std::size_t first, std::size_t count) noexcept;
  // Makes room for `count` points in all, index included; gives back storage far beyond that
  // (a large run followed by a small one). The room is not touched: its pages are found as it
  // is first written, by the threads that write it. May throw std::bad_alloc.
  void Reserve(std::size_t count);
  // Removes every point and gives all storage back, the index's too. Large storage goes back
  // to the system on a thread of the series' own, which Clear, a Reserve of more and the
  // series' destruction wait for.
  void Release() noexcept;

  [[nodiscard]] std::size_t Count() const noexcept;
  // Points the storage has room for without asking the system for more.
  [[nodiscard]] std::size_t Capacity() const noexcept;
  [[nodiscard]] double X(std::size_t index) const noexcept;
  [[nodiscard]] double Y(std::size_t index) const noexcept;
  [[nodiscard]] std::string Label(std::size_t index) const;
  [[nodiscard]] Argb Color(std::size_t index) const noexcept;

  // Memory one point added by AddIndexed costs, its share of the index included.
  [[nodiscard]] static double BytesPerIndexedPoint() noexcept;

  // Called after every change.
  void SetChangedCallback(std::function<void()> callback);

  // What the chart reads to draw. Every Y in order.
  [[nodiscard]] std::span<const double> Values() const noexcept;
  // Whether the points first..last (inclusive) all have one colour.
  [[nodiscard]] bool IsOneColor(std::size_t first, std::size_t last) const noexcept;
  // The least and greatest Y over ranges of points, brought up to date with the points on
  // first use after a change.
  [[nodiscard]] const MinMaxIndex& Index() const;
  // The points that the next use of Index() indexes first, which costs a pass over their
  // values: none once every point is indexed or reported written (IndexWritten).
  [[nodiscard]] std::size_t UnindexedCount() const noexcept;

 private:
  struct Data;
  std::unique_ptr<Data> m_data;
};

}  // namespace chart
