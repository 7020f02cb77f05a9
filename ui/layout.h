#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "ui/form_view.h"
#include "ui/geometry.h"

namespace radoz {

// The main window as designed: a screen of 96 pixels per inch on which the window font
// measures kDesignTextHeight pixels high. Positions are in the client area. Texts are UTF-8.
inline constexpr int kDesignTextHeight = 13;
inline constexpr int kDesignDpi = 96;
inline constexpr Size kDesignClientSize{635, 484};
// The window font, which the labels, fields and button use (the chart draws in its own); where
// the system lacks the family, its nearest font of the same size serves, and the layout scales
// by how that measures.
inline constexpr int kWindowFontPoints = 8;
inline constexpr std::string_view kWindowFontFamily = "Tahoma";

inline constexpr std::string_view kCaption = "Radoz";
inline constexpr std::string_view kChartTitle = "Zkušební graf";
inline constexpr std::string_view kBottomAxisTitle = "Perioda";
inline constexpr std::string_view kLeftAxisTitle = "Amplituda";

// The smallest window the program allows, as the windowing systems it was made for do: a
// stored size of zero or less would otherwise open a window that is never mapped.
inline constexpr Size kMinimumWindowSize{120, 30};

// The chart follows the window: its size is the window's less these (its left and top stay).
inline constexpr int kChartWidthMargin = 251;
inline constexpr int kChartHeightMargin = 97;

// What a control is; each front end makes its own widget for each kind.
enum class ControlKind { Label, Chart, Field, Button };

// One control of the window. A label's width and height come from its caption in the window
// font (ControlPlace); the ones given here are those of the caption in the designed font.
struct ControlEntry {
  std::string_view name;
  ControlKind kind;
  Rect geometry;
  std::string_view text;  // the field's text at creation, the label's or button's caption
  // A field's own Field; for a label, the field it names (assistive technology reads the label
  // as the field's name). None for the chart and the button.
  std::optional<Field> field;
};

inline constexpr std::size_t kFieldCount = 4;
inline constexpr std::array<Field, kFieldCount> kFields{Field::edtPerioda, Field::edtRes,
                                                        Field::edtMin, Field::edtMax};

// In the order the window creates them, which is also the stacking order.
inline constexpr std::array<ControlEntry, 10> kControls{{
    {"Label2", ControlKind::Label, {24, 35, 64, 13}, "Počet period:", Field::edtPerioda},
    {"Label3", ControlKind::Label, {24, 75, 45, 13}, "Rozlišení:", Field::edtRes},
    {"Label4", ControlKind::Label, {24, 115, 44, 13}, "Minimum:", Field::edtMin},
    {"Label5", ControlKind::Label, {24, 153, 48, 13}, "Maximum:", Field::edtMax},
    {"Chart1", ControlKind::Chart, {208, 32, 400, 425}, "", std::nullopt},
    {"edtPerioda", ControlKind::Field, {104, 32, 73, 21}, "2", Field::edtPerioda},
    {"edtRes", ControlKind::Field, {104, 72, 73, 21}, "", Field::edtRes},
    {"Button1", ControlKind::Button, {102, 203, 75, 25}, "Vykresli", std::nullopt},
    {"edtMin", ControlKind::Field, {102, 112, 75, 21}, "edtMin", Field::edtMin},
    {"edtMax", ControlKind::Field, {102, 150, 75, 21}, "edtMax", Field::edtMax},
}};

// The controls that take the focus, in tab order; the first gets the focus when the window
// is first activated.
inline constexpr std::array<std::string_view, 6> kTabOrder{"Chart1",  "edtPerioda", "edtRes",
                                                           "Button1", "edtMin",     "edtMax"};

// Every control takes the focus and is a tab stop but a label.
[[nodiscard]] constexpr bool TakesFocus(ControlKind kind) noexcept {
  return kind != ControlKind::Label;
}

// Every control shows its text in the window font but the chart, which draws in a font of
// its own.
[[nodiscard]] constexpr bool UsesWindowFont(ControlKind kind) noexcept {
  return kind != ControlKind::Chart;
}

// Whether `order` names the controls of `controls` that take the focus, each once, in the
// order they are made. Windows tabs through a window's tab stops in their stacking order,
// which is the order they are made in; Qt is told `order` itself: the two agree only so.
[[nodiscard]] constexpr bool TabOrderIsCreationOrder(std::span<const ControlEntry> controls,
                                                     std::span<const std::string_view> order) {
  std::size_t next = 0;
  for (const ControlEntry& control : controls) {
    if (!TakesFocus(control.kind)) {
      continue;
    }
    if (next >= order.size() || order[next] != control.name) {
      return false;
    }
    ++next;
  }
  return next == order.size();
}
static_assert(TabOrderIsCreationOrder(kControls, kTabOrder));

// Whether `controls` holds each Field as exactly one field and names it by exactly one label,
// and every field and label, and nothing else, has a Field.
[[nodiscard]] constexpr bool EachFieldHasOneControlAndOneLabel(
    std::span<const ControlEntry> controls) {
  for (const Field field : kFields) {
    int fields = 0;
    int labels = 0;
    for (const ControlEntry& control : controls) {
      if (control.field == field) {
        // Another kind counts as a label here; the loop below refuses it.
        (control.kind == ControlKind::Field ? fields : labels) += 1;
      }
    }
    if (fields != 1 || labels != 1) {
      return false;
    }
  }
  for (const ControlEntry& control : controls) {
    const bool fieldOrLabel =
        control.kind == ControlKind::Field || control.kind == ControlKind::Label;
    if (fieldOrLabel != control.field.has_value()) {
      return false;
    }
  }
  return true;
}
static_assert(EachFieldHasOneControlAndOneLabel(kControls));

// The table's row for the control `name`, and its index in kControls. Throw
// std::out_of_range for a name the table lacks.
[[nodiscard]] const ControlEntry& Control(std::string_view name);
[[nodiscard]] std::size_t ControlIndex(std::string_view name);

// The index in kControls of the field `field`, and of the label that names it.
[[nodiscard]] std::size_t FieldIndex(Field field) noexcept;
[[nodiscard]] std::size_t LabelIndex(Field field) noexcept;

// Where the control `row` stands: at `scaled`, its designed place scaled for the window font,
// but a label is as wide as its caption and as high as a line of the font, its left and top
// kept. `caption` is the control's text measured in the window font (its advance width, the
// font's text height), in the pixels of `scaled`; only a label's place takes it.
[[nodiscard]] Rect ControlPlace(const ControlEntry& row, const Rect& scaled, Size caption) noexcept;

// A design length for a screen of `dpi` dots per inch on which the window font measures
// `textHeight` pixels high: scaled by the font's height as a 96-dpi screen shows it, then by
// the resolution, each step rounded half away from zero like the platform's MulDiv. Sizes
// kept in 96-dpi pixels (the window's, the chart's) take the same second step, so the chart
// ends as far from the window's edges on every screen. A toolkit that measures in 96-dpi
// pixels itself (Qt's logical pixels) gives 96, and the scale is the font's alone.
[[nodiscard]] int ScaleLength(int length, int textHeight, int dpi = kDesignDpi) noexcept;
[[nodiscard]] Rect ScaleRect(const Rect& rect, int textHeight, int dpi = kDesignDpi) noexcept;
[[nodiscard]] Size ScaleSize(const Size& size, int textHeight, int dpi = kDesignDpi) noexcept;

// The window font's height in whole pixels on a screen of `logicalDpi` dots per inch: 8
// points, 11 pixels at 96 dpi, rounded half away from zero.
[[nodiscard]] int WindowFontPixels(int logicalDpi) noexcept;

}  // namespace radoz
