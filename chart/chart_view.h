#pragma once

#include <QWidget>
#include <memory>

class QPainter;

namespace chart {

class LineSeries;

// A closed range of one axis.
struct AxisRange {
  double min = 0;
  double max = 0;
  friend bool operator==(const AxisRange&, const AxisRange&) = default;
};

// A two-dimensional line chart with one series: title, axis titles, a framed plotting area,
// axes that fit the points exactly unless a zoom or scroll has set them, and the mouse
// behaviours (left drag zooms, reverse drag unzooms, right drag scrolls, wheel scrolls the
// vertical axis while focused, the segment under the resting pointer is highlighted).
class ChartView : public QWidget {
  Q_OBJECT

 public:
  explicit ChartView(QWidget* parent = nullptr);
  ~ChartView() override;

  // The chart's single series; its changes repaint the chart later, never at once.
  [[nodiscard]] LineSeries& Series() noexcept;
  [[nodiscard]] const LineSeries& Series() const noexcept;

  void SetTitle(const QString& title);
  void SetBottomAxisTitle(const QString& title);
  void SetLeftAxisTitle(const QString& title);
  [[nodiscard]] QString Title() const;
  [[nodiscard]] QString BottomAxisTitle() const;
  [[nodiscard]] QString LeftAxisTitle() const;

  // The ranges the axes show now: fitted to the points, or set by a zoom or scroll.
  [[nodiscard]] AxisRange BottomRange() const;
  [[nodiscard]] AxisRange LeftRange() const;
  [[nodiscard]] bool IsZoomed() const noexcept;
  // The plotting area inside the widget, in widget pixels.
  [[nodiscard]] QRect PlotArea() const;

  // Sets both axes, as a zoom does; they keep these ranges until UndoZoom().
  void ZoomTo(const AxisRange& bottom, const AxisRange& left);
  // Lets both axes fit the points again.
  void UndoZoom();

  // Draws the whole chart at the widget's size onto `painter`, as a repaint does; the painter
  // may paint on any device, such as an image.
  void Paint(QPainter& painter);

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  struct Data;
  struct Layout;
  [[nodiscard]] Layout ComputeLayout() const;
  void SetHover(QPoint at);
  void ClearHover();

  std::unique_ptr<Data> m_data;
};

}  // namespace chart
