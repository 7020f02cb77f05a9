#pragma once

// The main window on Windows: a native top-level window "Radoz" of the class "TForm1" with the
// layout's four labels, four fields, the button and the chart, made in the layout's order
// (which is the tab order, each focusable control a tab stop) and scaled by the window font at
// the resolution of the monitor it stands on, again whenever that changes.
//
// Sizes that it reports and takes (the window's outer size, frame and caption bar included,
// and the chart's) are in the pixels of a 96-dpi screen, as a program that knows nothing of
// the screen's resolution sees them: a stored size means the same window on any screen.
//
// It decides nothing: what the user does reaches its listener, which decides.

#include <windows.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace radoz::win32 {

class WindowFont;

// A size in the pixels of a 96-dpi screen.
struct DesignSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const DesignSize&, const DesignSize&) = default;
};

// The four fields, in the order of their controls.
enum class Field { Perioda, Res, Min, Max };

// What the window reports. Called inside the window's message handling; a failure that
// escapes goes to the listener's Failed() and no further.
class MainWindowListener {
 public:
  virtual ~MainWindowListener() = default;
  // The system reports a size or a state (normal, maximised, minimised): `stateChanged` when
  // the state is another than at the last report.
  virtual void SizeReported(bool stateChanged) = 0;
  // The button "Vykresli" was pressed, by the mouse or from the keyboard.
  virtual void ButtonPressed() = 0;
  // A failure escaped the window's handling of a message (call only inside a catch block).
  virtual void Failed() noexcept = 0;
};

// Makes a chart window, the child `id` of `parent`: the window class of the chart front end.
using ChartMaker = HWND (*)(HWND parent, int id, HINSTANCE instance);

class MainWindow final {
 public:
  // Makes the window, hidden, with the layout's client size for its monitor and the controls
  // with their texts at creation. Nothing is reported until Listen() is called. Throws
  // std::system_error when the system refuses a window.
  MainWindow(HINSTANCE instance, ChartMaker makeChart);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void Listen(MainWindowListener* listener) noexcept { m_listener = listener; }

  [[nodiscard]] HWND Handle() const noexcept { return m_window; }
  [[nodiscard]] HWND Chart() const noexcept { return m_controls[kChartIndex]; }
  [[nodiscard]] HWND Button() const noexcept { return m_controls[kButtonIndex]; }

  // A field's text (UTF-8), read or replaced whole.
  [[nodiscard]] std::string FieldText(Field field) const;
  void SetFieldText(Field field, const std::string& text);

  // The outer size; while the window is minimised the size it has in the normal state, while
  // maximised the maximised size.
  [[nodiscard]] DesignSize OuterSize() const;
  // Asks for an outer size; the system may hold it within its limits and the window's
  // smallest size. A change is reported (SizeReported) before this returns.
  void ApplyOuterSize(DesignSize size);
  // The chart's size (below zero it is none); its left and top edges stay.
  void FitChart(DesignSize size);

 private:
  static constexpr std::size_t kControlCount = 10;
  static constexpr std::size_t kChartIndex = 4;
  static constexpr std::size_t kButtonIndex = 7;

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam,
                                    LPARAM lParam) noexcept;
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void MakeControls(HINSTANCE instance, ChartMaker makeChart);
  // Font, controls' places and the chart's size for `dpi`.
  void ScaleFor(UINT dpi);
  void SetIcons();
  void Command(WORD id, WORD code);
  [[nodiscard]] HWND FieldWindow(Field field) const;

  HWND m_window = nullptr;
  std::array<HWND, kControlCount> m_controls{};
  UINT m_dpi = 0;
  std::unique_ptr<WindowFont> m_font;
  HICON m_bigIcon = nullptr;
  HICON m_smallIcon = nullptr;
  // The chart's size once it has been fitted; until then it has the layout's.
  std::optional<DesignSize> m_chartSize;
  // The control that has the focus while the window is active, and gets it back when the
  // window is activated again: the first tab stop (the chart) at the start.
  HWND m_focus = nullptr;
  WPARAM m_sizeState = SIZE_RESTORED;
  MainWindowListener* m_listener = nullptr;
};

}  // namespace radoz::win32
