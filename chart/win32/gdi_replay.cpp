#include "chart/win32/gdi_replay.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <variant>

#include "base/wide_text.h"
#include "chart/raster/span_raster.h"

namespace chart::win32 {

namespace {

// The chart's own font, not the window's.
constexpr const wchar_t* kFontFace = L"Arial";
constexpr int kFontPoints = 8;
constexpr int kPointsPerInch = 72;
constexpr int kUpwards = 900;  // tenths of a degree, counterclockwise
constexpr int kBytesPerPixel = 4;

[[nodiscard]] HFONT ChartFont(UINT dpi, int escapement) noexcept {
  // Turned text keeps its direction whatever the dc's mapping: CLIP_LH_ANGLES.
  const DWORD clipping =
      escapement != 0 ? CLIP_DEFAULT_PRECIS | CLIP_LH_ANGLES : CLIP_DEFAULT_PRECIS;
  return ::CreateFontW(-::MulDiv(kFontPoints, static_cast<int>(dpi), kPointsPerInch), 0, escapement,
                       escapement, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, clipping, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                       kFontFace);
}

[[nodiscard]] COLORREF ColorOf(Argb color) noexcept {
  return RGB(color.Red(), color.Green(), color.Blue());
}

// A text in the chart's font, in its box of device pixels.
void PutText(HDC dc, const Text& text, const ChartFonts& fonts) {
  const std::wstring wide = radoz::WideFromUtf8(text.text);
  if (wide.empty()) {
    return;
  }
  RECT box{text.device.left, text.device.top, text.device.left + text.device.width,
           text.device.top + text.device.height};
  ::SetTextColor(dc, ColorOf(text.color));
  const auto units = static_cast<int>(wide.size());
  if (!text.upwards) {
    const HGDIOBJ before = ::SelectObject(dc, fonts.Level());
    UINT format = DT_SINGLELINE | DT_NOPREFIX | (text.clip ? 0U : static_cast<UINT>(DT_NOCLIP));
    format |= text.horizontal == HAlign::kLeft    ? DT_LEFT
              : text.horizontal == HAlign::kRight ? DT_RIGHT
                                                  : DT_CENTER;
    format |= text.vertical == VAlign::kTop      ? DT_TOP
              : text.vertical == VAlign::kBottom ? DT_BOTTOM
                                                 : DT_VCENTER;
    ::DrawTextW(dc, wide.c_str(), units, &box, format);
    ::SelectObject(dc, before);
    return;
  }
  // Turned a quarter: the text runs up the box's height from its bottom, the tops of its
  // letters towards the box's left edge, where GDI's reference point (TA_TOP | TA_LEFT) is.
  const HGDIOBJ before = ::SelectObject(dc, fonts.Upwards());
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, wide.c_str(), units, &extent);
  const int along = box.bottom - box.top;
  const int across = box.right - box.left;
  int y = box.bottom;
  if (text.horizontal == HAlign::kCentre) {
    y -= (along - extent.cx) / 2;
  } else if (text.horizontal == HAlign::kRight) {
    y = box.top + extent.cx;
  }
  int x = box.left;
  if (text.vertical == VAlign::kCentre) {
    x += (across - extent.cy) / 2;
  } else if (text.vertical == VAlign::kBottom) {
    x = box.right - extent.cy;
  }
  const UINT align = ::SetTextAlign(dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
  ::ExtTextOutW(dc, x, y, text.clip ? ETO_CLIPPED : 0U, &box, wide.c_str(),
                static_cast<UINT>(units), nullptr);
  ::SetTextAlign(dc, align);
  ::SelectObject(dc, before);
}

void Delete(HFONT level, HFONT upwards) noexcept {
  for (const HFONT font : {level, upwards}) {
    if (font != nullptr) {
      ::DeleteObject(font);
    }
  }
}

}  // namespace

ChartFonts::ChartFonts(UINT dpi)
    : m_dpi(dpi), m_level(ChartFont(dpi, 0)), m_upwards(ChartFont(dpi, kUpwards)) {
  if (m_level == nullptr || m_upwards == nullptr) {
    Delete(m_level, m_upwards);
    throw std::bad_alloc();
  }
}

ChartFonts::~ChartFonts() {
  Delete(m_level, m_upwards);
}

FrameBitmap::FrameBitmap() : m_dc(::CreateCompatibleDC(nullptr)) {
  if (m_dc == nullptr) {
    throw std::bad_alloc();
  }
}

FrameBitmap::~FrameBitmap() {
  Drop();
  ::DeleteDC(m_dc);
}

void FrameBitmap::Fit(Size size) {
  if (m_bitmap != nullptr && size == m_size) {
    return;
  }
  Drop();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size.width;
  info.bmiHeader.biHeight = -size.height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  m_bitmap = ::CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (m_bitmap == nullptr || bits == nullptr) {
    Drop();
    throw std::bad_alloc();
  }
  m_bits = static_cast<std::uint32_t*>(bits);
  m_size = size;
  m_original = ::SelectObject(m_dc, m_bitmap);
}

SpanRaster FrameBitmap::Raster() const noexcept {
  return {m_bits, static_cast<std::ptrdiff_t>(m_size.width) * kBytesPerPixel, m_size, {0, 0}};
}

void FrameBitmap::Drop() noexcept {
  if (m_bitmap != nullptr) {
    ::SelectObject(m_dc, m_original);
    ::DeleteObject(m_bitmap);
  }
  m_bitmap = nullptr;
  m_bits = nullptr;
  m_size = {};
}

// The frame cache's view of the replay: the bitmap's pixels, a kept copy of them, and its
// drawing.
class GdiReplay::Pixels final : public FramePixels {
 public:
  Pixels(GdiReplay& replay, HDC dc, SpanRaster& frame, const ChartFonts& fonts) noexcept
      : m_replay(replay), m_dc(dc), m_frame(frame), m_fonts(fonts) {}
  void Draw(const DisplayList& list, std::size_t from, std::size_t to) override {
    m_replay.Draw(m_dc, m_frame, list, m_fonts, from, to);
  }
  void CopyOut(const Rect& device) override {
    const Size size = m_frame.Extent();
    if (m_replay.m_keptSize != size) {
      m_replay.m_kept.assign(
          static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), 0);
      m_replay.m_keptSize = size;
    }
    CopyPixels(m_frame, Kept(), device);
  }
  void CopyBack(const Rect& device) override { CopyPixels(Kept(), m_frame, device); }

 private:
  [[nodiscard]] SpanRaster Kept() noexcept {
    const Size size = m_replay.m_keptSize;
    return {m_replay.m_kept.data(),
            static_cast<std::ptrdiff_t>(size.width) * kBytesPerPixel,
            size,
            {0, 0}};
  }

  GdiReplay& m_replay;
  HDC m_dc;
  SpanRaster& m_frame;
  const ChartFonts& m_fonts;
};

void GdiReplay::Replay(HDC dc, SpanRaster& frame, const DisplayList& list,
                       const ChartFonts& fonts) {
  // What else the bitmap's pixels are drawn with: the fonts, and the bitmap itself.
  const auto fontKey = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(fonts.Level()));
  const auto pixelsKey =
      static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&frame.At(0, 0)));
  const std::uint64_t backEnd = (fontKey * 31U) ^ (pixelsKey << 1U) ^ fonts.Dpi();
  // GDI may hold back what it was asked to draw; the pixels are read and written here.
  ::GdiFlush();
  const HGDIOBJ brush = ::SelectObject(dc, ::GetStockObject(DC_BRUSH));
  ::SetBkMode(dc, TRANSPARENT);
  Pixels pixels(*this, dc, frame, fonts);
  m_cache.Replay(pixels, list, backEnd);
  ::GdiFlush();
  ::SelectObject(dc, brush);
  if (!UsesCurveLayer(list)) {
    m_curve.Forget();  // no frame of this kind needs the last layer again
  }
}

void GdiReplay::Draw(HDC dc, SpanRaster& frame, const DisplayList& list, const ChartFonts& fonts,
                     std::size_t from, std::size_t to) {
  // Set after GDI drew and before the pixels are written: what it held back goes first.
  bool pending = false;
  const auto pixels = [&pending]() {
    if (pending) {
      ::GdiFlush();
      pending = false;
    }
  };
  for (std::size_t i = from; i < to; ++i) {
    std::visit(
        [&](const auto& c) {
          using Command = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<Command, Text>) {
            PutText(dc, c, fonts);
            pending = true;
          } else if constexpr (std::is_same_v<Command, FillRect>) {
            pixels();
            FillDevicePixels(frame, c);
          } else {
            pixels();
            m_curve.Draw(frame, c);
          }
        },
        list.commands[i]);
  }
}

}  // namespace chart::win32
