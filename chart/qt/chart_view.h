#pragma once

#include <QFont>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <memory>

#include "chart/values/axis_range.h"
#include "chart/values/color.h"

class QPainter;

namespace chart {

class ChartState;
class LineSeries;

// The chart (chart_state.h) as a Qt widget: it forwards its size and pixel ratio as they change,
// the focus, the mouse and the wheel to the chart's state, measures texts with the chart's font,
// takes the number format from its locale, shows the wait cursor while the state says a frame is
// long, and replays each frame's display list onto a QPainter. The wheel belongs to the chart
// while the widget has the focus, which a click gives it, and which the style's focus frame
// shows. A hover repaints only the highlight's old and new places over the kept frame. The
// platform's copy keys (Ctrl+C, Ctrl+Insert) put its picture and points on the clipboard.
class ChartView : public QWidget {
  Q_OBJECT

 public:
  explicit ChartView(QWidget* parent = nullptr);
  ~ChartView() override;

  // The chart's single series; its changes repaint the chart later, never at once.
  [[nodiscard]] LineSeries& Series() noexcept;
  [[nodiscard]] const LineSeries& Series() const noexcept;

  // The title is the chart's accessible name too.
  void SetTitle(const QString& title);
  void SetBottomAxisTitle(const QString& title);
  void SetLeftAxisTitle(const QString& title);
  [[nodiscard]] QString Title() const;
  [[nodiscard]] QString BottomAxisTitle() const;
  [[nodiscard]] QString LeftAxisTitle() const;
  // What the chart shows, told in words; assistive technology hears of each change after the
  // frame that shows it (chart_accessible.h).
  [[nodiscard]] QString Description() const;

  // The ranges the axes show now: fitted to the points, or set by a zoom or scroll.
  [[nodiscard]] AxisRange BottomRange() const;
  [[nodiscard]] AxisRange LeftRange() const;
  [[nodiscard]] bool IsZoomed() const noexcept;
  // The plotting area inside the widget, in widget pixels, at the size the chart was last told
  // (a hidden widget hears of its size when it is shown or painted).
  [[nodiscard]] QRect PlotArea() const;

  // Sets both axes, as a zoom does; they keep these ranges until UndoZoom(). An axis given a
  // range of zero width or a non-finite one stays as it was.
  void ZoomTo(const AxisRange& bottom, const AxisRange& left);
  // Lets both axes fit the points again.
  void UndoZoom();

  // Draws the whole chart at the widget's size onto `painter`, as a repaint does; the painter
  // may paint on any device, such as an image, at its own device pixel ratio. Where `part` is
  // given, only that part is painted anew (a repaint of a region of the widget). The wait cursor
  // shows while a long frame paints.
  void Paint(QPainter& painter, const QRegion& part = QRegion());

  [[nodiscard]] QSize sizeHint() const override;
  // The chart's own font, in which its texts are measured and drawn.
  [[nodiscard]] static QFont Font();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // Tells the state the widget's size and pixel ratio, after either may have changed.
  void TellView();
  // The background: the palette's button face.
  [[nodiscard]] Argb Face() const;

  struct Data;
  std::unique_ptr<Data> m_data;
};

}  // namespace chart
