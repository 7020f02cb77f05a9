#pragma once

#include <QWidget>
#include <memory>

#include "chart/axis_range.h"

class QPainter;

namespace chart {

class LineSeries;
struct InteractionOutcome;
struct Scene;

// A two-dimensional line chart with one series: title, axis titles, a framed plotting area,
// axes that fit the points exactly unless a zoom or scroll has set them, and the mouse
// behaviours (left drag zooms, reverse drag unzooms, right drag scrolls, wheel scrolls the
// vertical axis while focused, the segment under the resting pointer is highlighted).
//
// The widget owns the series, the titles and the ranges; what a frame shows is laid out once
// into a scene (scene.h), kept until the data, a title, the size, the ranges, the locale or
// the device pixel ratio change, painted by chart_painter.h, and read by the mouse behaviours
// (interaction.h).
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

  // Sets both axes, as a zoom does; they keep these ranges until UndoZoom(). An axis given a
  // range of zero width or a non-finite one stays as it was.
  void ZoomTo(const AxisRange& bottom, const AxisRange& left);
  // Lets both axes fit the points again.
  void UndoZoom();

  // Draws the whole chart at the widget's size onto `painter`, as a repaint does; the painter
  // may paint on any device, such as an image, at its own device pixel ratio.
  void Paint(QPainter& painter);

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Data;
  // The scene for the widget's size at `ratio`, laid out anew only when something changed.
  [[nodiscard]] const Scene& CurrentScene(double ratio) const;
  [[nodiscard]] const Scene& CurrentScene() const;
  // Forgets the scene and the hovered segment found in it, and schedules a repaint.
  void Invalidate();
  // Carries out what a mouse or wheel event asked for; whether the event was the chart's.
  bool Apply(const InteractionOutcome& outcome);

  std::unique_ptr<Data> m_data;
};

}  // namespace chart
