#pragma once

// The main window on Windows: a native top-level window "Radoz" of the window class "TForm1"
// with the layout's four labels, four fields, the button and the chart, made in the layout's
// order (which is the tab order, each focusable control a tab stop) and scaled by the window
// font at the resolution of the monitor it stands on, again whenever that changes. It is
// TForm1's view and decides nothing: size reports and the button go to its TForm1, and a
// box that a size report leaves waiting is shown from a message the window posts itself.
//
// The sizes it reports and takes (the window's outer size, frame and caption bar included,
// and the chart's) are in the pixels of a 96-dpi screen, as a program that knows nothing of
// the screen's resolution sees them: a stored size gives the same window on any screen.

#include <windows.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "ui/form_view.h"
#include "ui/layout.h"
#include "ui/series_adapter.h"

namespace radoz {
class TForm1;
}

namespace radoz::win32 {

class WindowFont;

class Form1Window final : public FormView {
 public:
  // Makes the window, hidden, with the layout's client size for its monitor and the controls
  // with their texts at creation. Nothing is reported to `form` while it is being made.
  // Throws std::system_error when the system refuses a window.
  Form1Window(TForm1& form, HINSTANCE instance);
  ~Form1Window() override;
  Form1Window(const Form1Window&) = delete;
  Form1Window& operator=(const Form1Window&) = delete;

  [[nodiscard]] HWND Handle() const noexcept { return m_window; }

  [[nodiscard]] std::string FieldText(Field field) const override;
  void SetFieldText(Field field, const std::string& text) override;
  // While minimised, the size in the normal state; while maximised, the maximised size.
  [[nodiscard]] Size OuterSize() const override;
  [[nodiscard]] WindowState State() const override;
  // The system may hold the size within its limits and the window's smallest size; a change
  // is reported before this returns. A normal window is moved as far as it takes to stand
  // within the free area.
  void ApplyOuterSize(Size size) override;
  // The work area of the monitor the window stands on.
  [[nodiscard]] Size FreeArea() const override;
  void FitChart(Size size) override;
  [[nodiscard]] SeriesSink& Series() override;
  void BeginBusy() override;
  void EndBusy() noexcept override;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam,
                                    LPARAM lParam) noexcept;
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void MakeControls(HINSTANCE instance);
  // The font, the controls' places and the chart's size for `dpi`.
  void ScaleFor(UINT dpi);
  void SetIcons();
  // The work area of the window's monitor, device pixels.
  [[nodiscard]] RECT WorkArea() const;
  void Command(int id, WORD code);
  [[nodiscard]] HWND Control(std::string_view name) const;
  [[nodiscard]] HWND Edit(Field field) const;

  TForm1& m_form;
  HWND m_window = nullptr;
  std::array<HWND, kControls.size()> m_controls{};  // one for each row of the table
  // The generator's sink over the chart's series, once the chart is made.
  std::optional<ChartSeriesSink> m_series;
  UINT m_dpi = 0;
  std::unique_ptr<WindowFont> m_font;
  HICON m_bigIcon = nullptr;
  HICON m_smallIcon = nullptr;
  // The chart's size once it has been fitted; until then it has the layout's.
  std::optional<Size> m_chartSize;
  // The control that has the focus while the window is active, and gets it back when the
  // window is activated again: the first tab stop (the chart) at the start.
  HWND m_focus = nullptr;
  // The cursor a draw replaced with the busy one.
  HCURSOR m_idleCursor = nullptr;
  // Whether the window reports to its form: not while it is being made.
  bool m_reporting = false;
};

}  // namespace radoz::win32
