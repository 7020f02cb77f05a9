#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/form_view.h"
#include "ui/geometry.h"

namespace radoz {

class ErrorBox;
class TCustomIniFile;
class TForm1;

// Makes a settings-file object; each operation that touches the settings makes its own.
using IniFactory = std::function<std::unique_ptr<TCustomIniFile>()>;

// The program's settings: a new TIniFile on SettingsPath() at every call.
[[nodiscard]] IniFactory SettingsFileFactory();

// Makes the window on screen for `form`: loads the layout, with the native window hidden.
// It reports nothing to `form` while it is being made.
using ViewMaker = std::function<std::unique_ptr<FormView>(TForm1& form)>;

// The main window: its handlers and the order in which they run, over a view that a front
// end makes. Every event it is given runs its handler at a catch point: a failure that
// escapes is shown in the error box and goes no further.
class TForm1 final {
 public:
  // Form1 refers to the window first; then `makeView` makes the view. No handler runs.
  // Throws what `makeView` throws (Form1 is then null again). `box` and the settings serve
  // every handler; `title` captions the box.
  TForm1(const ViewMaker& makeView, ErrorBox& box, std::string title, IniFactory settings);
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  [[nodiscard]] FormView& View() noexcept { return *m_view; }

  // Once, after construction and before the window is first shown: the stored parameters
  // into the fields, the stored size applied, held within the screen's free area (each
  // dimension that changes fits the chart and stores the size at once), then the first draw.
  // Throws what its steps throw.
  void FormCreate();
  // Fits the chart to the window's size and stores the size (a maximised window's held within
  // the free area, where the system's frame hangs past it). Throws EIniFileException.
  void FormResize();
  // Draws, then stores the four fields if the draw succeeded.
  void Button1Click();
  // The stored parameters, or their defaults, into the four fields. Never fails.
  void GetParam();
  // The four field texts into the settings, as typed. Throws EIniFileException.
  void SetParam();
  // Redraws the series from the four fields; a failure leaves the series empty.
  void VykresliGraf();

  // The windowing system reports the window's size or state. A normal window larger than
  // the free area (the user dragged it past the screen) is held within it first. FormResize
  // runs at its catch point unless size and state are those it last ran for (or, before it
  // has run, those the window was made with): a front end may pass on every report it gets,
  // and a size that its own ApplyOuterSize reported at once is not run for again.
  void SizeReported() noexcept;
  // The same report, sent by the windowing system from inside its own handling of an event,
  // where a box's own event loop would wait on the very handling it runs in (Wine's X11
  // driver handles no event while it handles one): FormResize runs now, so the chart follows
  // at once, but a failure's box is held. True when a box is held: the front end then posts
  // itself a message at once that calls ShowHeldBoxes. A report that comes from the form's own
  // size change (inside FormCreate) is no such report: its box shows at once.
  [[nodiscard]] bool SizeImposed() noexcept;
  // The held boxes, one after another in the order their failures came; one held while they
  // show follows them. Every other event (SizeReported, Button1Clicked, Failed) shows them
  // first, so a held box shows before the next handler runs.
  void ShowHeldBoxes() noexcept;
  // Button1 was pressed, by the mouse or from the keyboard: Button1Click at its catch point.
  void Button1Clicked() noexcept;
  // A failure escaped any other event handling of the view (call only inside a catch block):
  // it is shown in the error box.
  void Failed() noexcept;

 private:
  void SetOuterWidth(int width);
  void SetOuterHeight(int height);
  // FormResize at its catch point unless the size and state are those it last ran for; a
  // normal window past the free area held within it first.
  void DeliverSize() noexcept;
  // The size the handlers read and store.
  [[nodiscard]] Size WindowSize() const;
  // A handler at its catch point; a failure that escapes it goes to Report.
  void Run(const std::function<void()>& handler) noexcept;
  // Shows the failure being handled (call only inside a catch block), or holds its box while
  // an imposed size runs.
  void Report() noexcept;

  std::unique_ptr<FormView> m_view;
  ErrorBox& m_box;
  std::string m_title;
  IniFactory m_settings;
  // The size and state FormResize last ran for, so that a repeated report runs nothing.
  Size m_deliveredSize;
  WindowState m_deliveredState = WindowState::Normal;
  // The texts of the boxes that wait for ShowHeldBoxes.
  std::deque<std::string> m_heldBoxes;
  // Inside SizeImposed: failures are held.
  int m_holding = 0;
  // While ShowHeldBoxes shows them.
  int m_showingHeld = 0;
  // Inside the form's own size change: a report then is the form's, not the system's.
  int m_applying = 0;
  // While a size past the free area is being held: the report that the hold brings is not
  // held again.
  int m_holdingSize = 0;
  // The size last held back, while the window has not come within the free area since.
  std::optional<Size> m_heldFrom;
};

// The main window; set before the window's view is made, so inside every handler it is the
// window whose event is handled.
extern TForm1* Form1;

// Creates the main window as the program starts it: the window is made (Form1 refers to it
// before its view is made), then FormCreate runs at its catch point (a failure is shown in
// the error box and the window is created all the same). The window is still hidden.
// Throws what the window's construction throws.
[[nodiscard]] std::unique_ptr<TForm1> CreateForm(const ViewMaker& makeView, ErrorBox& box,
                                                 std::string title,
                                                 IniFactory settings = SettingsFileFactory());

// CreateForm at the program's start, its own catch point: a failure of the window's making is
// shown in the box as every failure is, and gives no window (null), with which the program
// ends.
[[nodiscard]] std::unique_ptr<TForm1> CreateFormOrReport(
    const ViewMaker& makeView, ErrorBox& box, const std::string& title,
    IniFactory settings = SettingsFileFactory()) noexcept;

}  // namespace radoz
