#pragma once

#include <windows.h>

#include <string_view>

#include "chart/values/text_measure.h"

namespace chart::win32 {

// The chart's texts measured by GDI in the font the chart draws them with, which is made for
// the window's resolution: its device pixels, given back in logical pixels (rounded up, so that
// a text laid out in its measure never runs over its box). The widths of the texts measured
// lately are kept: a zoom or scroll frame measures the same labels again and again.
class GdiMeasure final : public TextMeasure {
 public:
  GdiMeasure();
  ~GdiMeasure() override;
  GdiMeasure(const GdiMeasure&) = delete;
  GdiMeasure& operator=(const GdiMeasure&) = delete;

  // The font to measure with (the window keeps it), at `dpi` dots per inch.
  void SetFont(HFONT font, UINT dpi);

  [[nodiscard]] int Height() const override;
  [[nodiscard]] int Width(std::string_view text) const override;

 private:
  [[nodiscard]] int Logical(int devicePixels) const noexcept;
  [[nodiscard]] int Measured(std::string_view text) const;

  HDC m_dc = nullptr;
  HGDIOBJ m_original = nullptr;
  UINT m_dpi = USER_DEFAULT_SCREEN_DPI;
  int m_height = 0;
  mutable KeptWidths m_widths;
};

}  // namespace chart::win32
