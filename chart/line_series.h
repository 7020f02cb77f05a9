#pragma once

#include <QColor>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>

namespace chart {

// A line series: points in order, each with an X equal to its index (the number of points the
// series held before it was appended), a Y, a label text and a colour. Points added by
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

  // Removes every point.
  void Clear();
  // Appends one point and returns its index.
  std::size_t Add(double y, const QString& label, const QColor& color);
  // Appends one point per value, labelled with its own index in decimal, in `color`.
  void AddIndexed(std::span<const double> ys, const QColor& color);
  // Makes room for `count` points in all; may throw std::bad_alloc.
  void Reserve(std::size_t count);

  [[nodiscard]] std::size_t Count() const noexcept;
  [[nodiscard]] double X(std::size_t index) const noexcept;
  [[nodiscard]] double Y(std::size_t index) const noexcept;
  [[nodiscard]] QString Label(std::size_t index) const;
  [[nodiscard]] QColor Color(std::size_t index) const;

  // Memory one point added by AddIndexed costs, its share of the index included.
  [[nodiscard]] static double BytesPerIndexedPoint() noexcept;

  // Called after every change.
  void SetChangedCallback(std::function<void()> callback);

 private:
  struct Data;
  std::unique_ptr<Data> m_data;
};

}  // namespace chart
