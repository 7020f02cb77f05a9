#include "chart/win32/gdi_measure.h"

#include <string>

#include "base/wide_text.h"

namespace chart::win32 {

GdiMeasure::GdiMeasure() : m_dc(::CreateCompatibleDC(nullptr)) {}

GdiMeasure::~GdiMeasure() {
  if (m_dc != nullptr) {
    if (m_original != nullptr) {
      ::SelectObject(m_dc, m_original);
    }
    ::DeleteDC(m_dc);
  }
}

void GdiMeasure::SetFont(HFONT font, UINT dpi) {
  m_widths.Clear();
  m_dpi = dpi;
  m_height = 0;
  if (m_dc == nullptr || font == nullptr) {
    return;
  }
  const HGDIOBJ before = ::SelectObject(m_dc, font);
  if (m_original == nullptr) {
    m_original = before;
  }
  TEXTMETRICW metrics{};
  if (::GetTextMetricsW(m_dc, &metrics) != FALSE) {
    m_height = Logical(metrics.tmHeight);
  }
}

int GdiMeasure::Logical(int devicePixels) const noexcept {
  const auto dpi = static_cast<int>(m_dpi);
  return (devicePixels * USER_DEFAULT_SCREEN_DPI + dpi - 1) / dpi;
}

int GdiMeasure::Height() const {
  return m_height;
}

int GdiMeasure::Width(std::string_view text) const {
  return m_widths.Width(text, [this](std::string_view t) { return Measured(t); });
}

int GdiMeasure::Measured(std::string_view text) const {
  const std::wstring wide = radoz::WideFromUtf8(text);
  SIZE extent{};
  if (m_dc == nullptr || ::GetTextExtentPoint32W(m_dc, wide.c_str(), static_cast<int>(wide.size()),
                                                 &extent) == FALSE) {
    return 0;
  }
  return Logical(extent.cx);
}

}  // namespace chart::win32
