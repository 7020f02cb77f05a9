#pragma once

#include <array>
#include <string_view>

#include "ui/geometry.h"

namespace radoz {

// The main window as designed: a screen of 96 pixels per inch on which the window font
// measures kDesignTextHeight pixels high. Positions are in the client area. Texts are UTF-8.
inline constexpr int kDesignTextHeight = 13;
inline constexpr int kDesignDpi = 96;
inline constexpr Size kDesignClientSize{635, 484};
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

// One control of the window. A label's width and height come from its caption in the window
// font; the ones given here are those of the caption in the designed font.
struct ControlEntry {
  std::string_view name;
  Rect geometry;
  std::string_view text;  // the field's text at creation, the label's or button's caption
};

// In the order the window creates them, which is also the stacking order.
inline constexpr std::array<ControlEntry, 10> kControls{{
    {"Label2", {24, 35, 64, 13}, "Počet period:"},
    {"Label3", {24, 75, 45, 13}, "Rozlišení:"},
    {"Label4", {24, 115, 44, 13}, "Minimum:"},
    {"Label5", {24, 153, 48, 13}, "Maximum:"},
    {"Chart1", {208, 32, 400, 425}, ""},
    {"edtPerioda", {104, 32, 73, 21}, "2"},
    {"edtRes", {104, 72, 73, 21}, ""},
    {"Button1", {102, 203, 75, 25}, "Vykresli"},
    {"edtMin", {102, 112, 75, 21}, "edtMin"},
    {"edtMax", {102, 150, 75, 21}, "edtMax"},
}};

// Each label and the field it names; assistive technology reads the label as the field's name.
struct LabelFor {
  std::string_view label;
  std::string_view field;
};
inline constexpr std::array<LabelFor, 4> kFieldLabels{{
    {"Label2", "edtPerioda"},
    {"Label3", "edtRes"},
    {"Label4", "edtMin"},
    {"Label5", "edtMax"},
}};

// The controls that take the focus, in tab order; the chart is first and gets the focus
// when the window is first activated.
inline constexpr std::array<std::string_view, 6> kTabOrder{"Chart1",  "edtPerioda", "edtRes",
                                                           "Button1", "edtMin",     "edtMax"};

// The table's row for the control `name`. Throws std::out_of_range for a name it lacks.
[[nodiscard]] const ControlEntry& Control(std::string_view name);

// A design length scaled for a window font that measures `textHeight` pixels high, rounded
// half away from zero like the platform's MulDiv.
[[nodiscard]] int ScaleLength(int length, int textHeight) noexcept;
[[nodiscard]] Rect ScaleRect(const Rect& rect, int textHeight) noexcept;
[[nodiscard]] Size ScaleSize(const Size& size, int textHeight) noexcept;

// The window font's height in whole pixels on a screen of `logicalDpi` dots per inch: 8
// points, 11 pixels at 96 dpi, rounded half away from zero.
[[nodiscard]] int WindowFontPixels(int logicalDpi) noexcept;

}  // namespace radoz
