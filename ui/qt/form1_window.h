#pragma once

#include <QFont>
#include <QSize>
#include <QWidget>
#include <array>
#include <optional>
#include <string>

#include "ui/form1.h"
#include "ui/form_view.h"
#include "ui/layout.h"
#include "ui/qt/frame_extents.h"
#include "ui/series_adapter.h"
#include "ui/window_size.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScreen;

namespace chart {
class ChartView;
class LineSeries;
}  // namespace chart

namespace radoz {

// The window font for a screen of `logicalDpi` dots per inch: the layout's family and points,
// or the nearest font the system has. Its height is in whole pixels so that it measures the same
// wherever it is used.
[[nodiscard]] QFont WindowFont(int logicalDpi);

// The main window on Qt: four labelled fields, the "Vykresli" button and the chart, laid out
// from the layout table. It is TForm1's view and decides nothing: size reports, state changes
// and the button go to its TForm1.
//
// Its size, as read, applied, fitted and stored, is the outer size where the platform knows
// the frame of the hidden native window (Windows, X11 under a window manager that tells it
// before mapping, and Wayland, where Qt draws the decorations itself), and the client size
// elsewhere (other X11 window managers, offscreen). The frame is taken once, at creation, so that
// one measure serves all three and a start, close and start again gives the same window. TForm1
// holds the sizes it applies within the screen's free area; the window tells the windowing system
// the same limit for the client area, the frame taken off, so that no drag of the frame goes past
// it. A size that comes back rounded through device pixels is read as the size applied
// (AppliedSize).
class Form1Window final : public QWidget, public FormView {
  Q_OBJECT

 public:
  // `windowFont` stands in for the window font (tests use it to check the scaling rule).
  Form1Window(TForm1& form, const QFont& windowFont);
  Form1Window(const Form1Window&) = delete;
  Form1Window& operator=(const Form1Window&) = delete;

  // The controls, owned by the window; the designer's names.
  chart::ChartView* Chart1 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* edtPerioda = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* edtRes = nullptr;
  QPushButton* Button1 = nullptr;
  chart::LineSeries* Series1 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLineEdit* edtMin = nullptr;
  QLineEdit* edtMax = nullptr;

  [[nodiscard]] std::string FieldText(Field field) const override;
  void SetFieldText(Field field, const std::string& text) override;
  [[nodiscard]] Size OuterSize() const override;
  [[nodiscard]] WindowState State() const override;
  void ApplyOuterSize(Size size) override;
  // The screen's free area in logical pixels, what a fractional ratio's rounding may take
  // from it taken off.
  [[nodiscard]] Size FreeArea() const override;
  void FitChart(Size size) override;
  [[nodiscard]] SeriesSink& Series() override;
  void BeginBusy() override;
  void EndBusy() noexcept override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // A field's control, and the label that names it.
  [[nodiscard]] QLineEdit* Edit(Field field) const;
  [[nodiscard]] QLabel* Label(Field field) const;
  // The windowing system's limit for the client area: the free area less the frame, on
  // `screen` and whenever its free area changes.
  void FollowScreen(QScreen* screen);
  void HoldWithinFreeArea();
  // That limit in the normal state: the free area less the frame, never below the minimum.
  [[nodiscard]] QSize ClientLimit() const;

  TForm1& m_form;
  // Where Qt draws the decorations (Wayland): what they add and the compositor's room for a
  // window, asked at creation.
  std::optional<DrawnFrame> m_drawnFrame;
  // What the frame adds to the client size in the normal state, where the window's measure
  // is its outer size; fixed at creation.
  QSize m_frame{0, 0};
  AppliedSize m_applied;  // the client size last applied
  // Restored from maximised, the window keeps the maximised size until the window manager
  // gives back the normal one: the limit waits for that resize.
  bool m_holdAtResize = false;
  QMetaObject::Connection m_screenWatch;
  std::optional<ChartSeriesSink> m_series;  // over Series1, once the chart is made
  // The controls in the layout table's order, one for each row.
  std::array<QWidget*, kControls.size()> m_controls{};
};

// Makes the main window's Qt view, in the window font of the primary screen, or in
// `windowFont`.
[[nodiscard]] ViewMaker QtWindowMaker();
[[nodiscard]] ViewMaker QtWindowMaker(const QFont& windowFont);

// The Qt view of a window made by QtWindowMaker().
[[nodiscard]] Form1Window& Window(TForm1& form);

}  // namespace radoz
