#pragma once

#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>

class QFont;
class QLabel;
class QLineEdit;
class QPushButton;

namespace chart {
class ChartView;
class LineSeries;
}  // namespace chart

namespace radoz {

class ErrorBox;
class TCustomIniFile;

// Makes a settings-file object; each operation that touches the settings makes its own.
using IniFactory = std::function<std::unique_ptr<TCustomIniFile>()>;

// The program's settings: a new TIniFile on SettingsPath() at every call.
[[nodiscard]] IniFactory SettingsFileFactory();

// The main window: four labelled fields, the "Vykresli" button and the chart.
//
// Its size, as read, applied, fitted and stored, is the outer size where the platform knows
// the frame of the hidden native window (Windows), and the client size elsewhere (X11 before
// mapping, Wayland, offscreen). The frame is taken once, at creation, so that one measure
// serves all three and a start, close and start again gives the same window.
//
// Every handler runs at a catch point: a failure that escapes it is shown in the error box
// and goes no further.
class TForm1 final : public QWidget {
  Q_OBJECT

 public:
  // `windowFont` stands in for the window font (tests use it to check the scaling rule).
  TForm1(ErrorBox& errorBox, IniFactory settings);
  TForm1(ErrorBox& errorBox, IniFactory settings, const QFont& windowFont);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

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

  // Once, after construction and before the window is first shown: the stored parameters
  // into the fields, the stored size applied (each dimension that changes fits the chart and
  // stores the size at once), then the first draw. Throws what its steps throw.
  void FormCreate();
  // Fits the chart to the window's size and stores the size. Throws EIniFileException.
  void FormResize();
  // Draws, then stores the four fields if the draw succeeded.
  void Button1Click();
  // The stored parameters, or their defaults, into the four fields. Never fails.
  void GetParam();
  // The four field texts into the settings, as typed. Throws EIniFileException.
  void SetParam();
  // Redraws Series1 from the four fields; a failure leaves the series empty.
  void VykresliGraf();

  // The size the handlers work with (see the class comment): the normal-state size while
  // minimised, the maximised size while maximised.
  [[nodiscard]] QSize OuterSize() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void SetOuterWidth(int width);
  void SetOuterHeight(int height);
  void ApplyOuterSize(const QSize& size);
  // The delivery of a size change: FormResize at its catch point.
  void DeliverResize();

  ErrorBox& m_errorBox;
  IniFactory m_settings;
  QSize m_frame{0, 0};    // what the frame adds to the client size; fixed at creation
  QSize m_deliveredSize;  // the size FormResize last ran for, so a repeated report runs nothing
};

// The main window; set before the window's construction begins, so inside every handler it
// is the window whose event is handled.
extern TForm1* Form1;

// Creates the main window as the program starts it: Form1 refers to it before its
// constructor runs, then FormCreate runs at its catch point (a failure is shown in the error
// box and the window is created all the same). The window is still hidden.
[[nodiscard]] std::unique_ptr<TForm1> CreateForm(ErrorBox& errorBox,
                                                 IniFactory settings = SettingsFileFactory());

}  // namespace radoz
