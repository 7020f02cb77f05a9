#pragma once

#include <string>

#include "ui/geometry.h"

namespace radoz {

class SeriesSink;

// The four edit fields, by the window's names for them.
enum class Field { edtPerioda, edtRes, edtMin, edtMax };

// The state the windowing system reports with the window's size.
enum class WindowState { Normal, Minimised, Maximised };

// What TForm1's handlers need of the window on screen; each front end makes one. It decides
// nothing: the window's events go to TForm1 (SizeReported or SizeImposed, Button1Clicked),
// which decides. Texts are UTF-8.
class FormView {
 public:
  virtual ~FormView() = default;

  // A field's text, read or replaced as a whole; a replaced text is what the field shows.
  [[nodiscard]] virtual std::string FieldText(Field field) const = 0;
  virtual void SetFieldText(Field field, const std::string& text) = 0;

  // The window's size as the handlers read, apply and store it (the outer size, frame and
  // caption bar included, where the platform knows the frame): while minimised its size in
  // the normal state, while maximised the maximised size.
  [[nodiscard]] virtual Size OuterSize() const = 0;
  [[nodiscard]] virtual WindowState State() const = 0;
  // Asks for an outer size; the windowing system may hold it within its limits. A front end
  // may report the change (TForm1::SizeReported or SizeImposed) before this returns, or not
  // at all.
  virtual void ApplyOuterSize(Size size) = 0;
  // The free area (the desktop less its panels) of the screen the window is on, in the
  // window's measure: the largest outer size that, applied, lies within it.
  [[nodiscard]] virtual Size FreeArea() const = 0;

  // Gives the chart this size, never below zero (TForm1 holds it so); its left and top edges
  // stay.
  virtual void FitChart(Size size) = 0;
  // The chart's series, for the generator to fill. Changes to it mark the chart for
  // repainting; it is painted after the running handler has returned.
  [[nodiscard]] virtual SeriesSink& Series() = 0;

  // The busy cursor, from BeginBusy until EndBusy: nothing repaints while a draw runs, and
  // only the cursor tells the user that a long run is under way.
  virtual void BeginBusy() = 0;
  virtual void EndBusy() noexcept = 0;
};

}  // namespace radoz
