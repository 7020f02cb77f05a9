#include "ui/win32/window_font.h"

#include <cwchar>

#include "base/wide_text.h"
#include "ui/layout.h"
#include "ui/win32/dpi.h"

namespace radoz::win32 {

namespace {

constexpr int kFaceLength = LF_FACESIZE;

// A screen's device context with `font` chosen into it for as long as it lives.
class MeasuringContext final {
 public:
  explicit MeasuringContext(HFONT font)
      : m_dc(::CreateCompatibleDC(nullptr)), m_old(::SelectObject(m_dc, font)) {}
  ~MeasuringContext() {
    ::SelectObject(m_dc, m_old);
    ::DeleteDC(m_dc);
  }
  MeasuringContext(const MeasuringContext&) = delete;
  MeasuringContext& operator=(const MeasuringContext&) = delete;
  [[nodiscard]] HDC Handle() const noexcept { return m_dc; }

 private:
  HDC m_dc;
  HGDIOBJ m_old;
};

std::wstring FaceOf(HFONT font) {
  const MeasuringContext dc(font);
  wchar_t face[kFaceLength] = {};
  const int length = ::GetTextFaceW(dc.Handle(), kFaceLength, face);
  return {face, static_cast<std::size_t>(length > 0 ? length - 1 : 0)};
}

}  // namespace

WindowFont::WindowFont(UINT dpi) : WindowFont(dpi, WideFromUtf8(kWindowFontFamily)) {}

WindowFont::WindowFont(UINT dpi, const std::wstring& family) {
  // The layout's points at the window's resolution, as a character height (the negative form).
  const int height = -WindowFontPixels(static_cast<int>(dpi));
  LOGFONTW wanted{};
  wanted.lfHeight = height;
  wanted.lfCharSet = DEFAULT_CHARSET;
  wanted.lfQuality = DEFAULT_QUALITY;
  std::wcsncpy(wanted.lfFaceName, family.c_str(), LF_FACESIZE - 1);
  m_font = ::CreateFontIndirectW(&wanted);
  // The font mapper gives some font for any name: only a font of that name is the one asked
  // for. Otherwise the message font, at the same size.
  if (m_font != nullptr && _wcsicmp(FaceOf(m_font).c_str(), family.c_str()) != 0) {
    LOGFONTW message{};
    if (MessageFont(dpi, message)) {
      message.lfHeight = height;
      ::DeleteObject(m_font);
      m_font = ::CreateFontIndirectW(&message);
    }
  }
  m_owned = m_font != nullptr;
  if (m_font == nullptr) {
    m_font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  }
  m_face = FaceOf(m_font);
  const MeasuringContext dc(m_font);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc.Handle(), &metrics);
  m_textHeight = static_cast<int>(metrics.tmHeight);
}

WindowFont::~WindowFont() {
  if (m_owned) {
    ::DeleteObject(m_font);
  }
}

int WindowFont::TextWidth(const std::wstring& text) const {
  const MeasuringContext dc(m_font);
  SIZE extent{};
  ::GetTextExtentPoint32W(dc.Handle(), text.c_str(), static_cast<int>(text.size()), &extent);
  return static_cast<int>(extent.cx);
}

}  // namespace radoz::win32
