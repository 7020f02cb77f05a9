#include "chart/win32/gdi_replay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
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

// Dash patterns, drawn and left out in turn, in pen widths (device pixels for a hairline).
constexpr std::array<int, 2> kDotPattern{1, 2};
constexpr std::array<int, 2> kDashPattern{4, 2};

[[nodiscard]] COLORREF ColorOf(Argb color) noexcept {
  return RGB(color.Red(), color.Green(), color.Blue());
}

// Device pixels of a frame at a ratio, as the core rounds filled rectangles.
class Device final {
 public:
  explicit Device(double ratio) noexcept : m_ratio(ratio) {}
  // Filled, logical pixels cover the device pixels whose middles lie in them.
  [[nodiscard]] RECT Of(const Rect& logical) const noexcept {
    const Rect device = DeviceRect(logical, m_ratio);
    return {device.left, device.top, device.left + device.width, device.top + device.height};
  }
  [[nodiscard]] double Ratio() const noexcept { return m_ratio; }

 private:
  double m_ratio;
};

class Painter final {
 public:
  Painter(HDC dc, const SpanRaster& frame, const Device& device) noexcept
      : m_dc(dc),
        m_frame(frame),
        m_device(device),
        m_brush(::SelectObject(dc, ::GetStockObject(DC_BRUSH))) {
    ::SetBkMode(dc, TRANSPARENT);
  }
  ~Painter() { ::SelectObject(m_dc, m_brush); }
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  void Fill(const RECT& r, Argb color) const noexcept {
    if (r.right <= r.left || r.bottom <= r.top) {
      return;
    }
    ::SetDCBrushColor(m_dc, ColorOf(color));
    ::PatBlt(m_dc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);
  }

  void Draw(const FillRect& fill) const noexcept { Fill(m_device.Of(fill.rect), fill.color); }

  // A line along a row or a column of logical pixels, both ends included, on the device
  // pixels the display list gives it.
  void Draw(const Line& line) const noexcept {
    const bool across = line.from.y == line.to.y;  // along a row
    if (!across && line.from.x != line.to.x) {
      DrawSlanted(line);
      return;
    }
    const Rect device = DeviceLineRect(line.from, line.to, line.width, m_device.Ratio());
    RECT r{device.left, device.top, device.left + device.width, device.top + device.height};
    if (line.clip) {
      const RECT clip = m_device.Of(*line.clip);
      r = {std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
           std::min(r.bottom, clip.bottom)};
    }
    Dashed(r, across, line.dash, DeviceLineWidth(line.width, m_device.Ratio()), line.color);
  }

  // The system's own focus rectangle, dotted, along the inside of the frame's rectangle.
  void Draw(const FocusFrame& frame) const noexcept {
    const RECT r = m_device.Of(frame.rect);
    ::DrawFocusRect(m_dc, &r);
  }

  void Draw(const RectOutline& outline) const noexcept {
    if (outline.rect.IsEmpty()) {
      return;
    }
    for (const auto& [from, to] : OutlineEdges(outline.rect)) {
      Draw(Line{from, to, outline.color, outline.width, outline.dash, false, std::nullopt});
    }
  }

  void Draw(const Text& text, const ChartFonts& fonts) const {
    const std::wstring wide = radoz::WideFromUtf8(text.text);
    if (wide.empty()) {
      return;
    }
    RECT box = m_device.Of(text.box);
    ::SetTextColor(m_dc, ColorOf(text.color));
    const auto units = static_cast<int>(wide.size());
    if (!text.upwards) {
      const HGDIOBJ before = ::SelectObject(m_dc, fonts.Level());
      UINT format = DT_SINGLELINE | DT_NOPREFIX | (text.clip ? 0U : static_cast<UINT>(DT_NOCLIP));
      format |= text.horizontal == HAlign::kLeft    ? DT_LEFT
                : text.horizontal == HAlign::kRight ? DT_RIGHT
                                                    : DT_CENTER;
      format |= text.vertical == VAlign::kTop      ? DT_TOP
                : text.vertical == VAlign::kBottom ? DT_BOTTOM
                                                   : DT_VCENTER;
      ::DrawTextW(m_dc, wide.c_str(), units, &box, format);
      ::SelectObject(m_dc, before);
      return;
    }
    // Turned a quarter: the text runs up the box's height from its bottom, the tops of its
    // letters towards the box's left edge, where GDI's reference point (TA_TOP | TA_LEFT) is.
    const HGDIOBJ before = ::SelectObject(m_dc, fonts.Upwards());
    SIZE extent{};
    ::GetTextExtentPoint32W(m_dc, wide.c_str(), units, &extent);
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
    const UINT align = ::SetTextAlign(m_dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
    ::ExtTextOutW(m_dc, x, y, text.clip ? ETO_CLIPPED : 0U, &box, wide.c_str(),
                  static_cast<UINT>(units), nullptr);
    ::SetTextAlign(m_dc, align);
    ::SelectObject(m_dc, before);
  }

 private:
  // `r` along a row (`across`) or a column, drawn in the dash's pattern from its start.
  void Dashed(const RECT& r, bool across, Dash dash, int penWidth, Argb color) const noexcept {
    if (dash == Dash::kSolid) {
      Fill(r, color);
      return;
    }
    const std::array<int, 2>& pattern = dash == Dash::kDot ? kDotPattern : kDashPattern;
    const int start = across ? r.left : r.top;
    const int end = across ? r.right : r.bottom;
    if ((across ? r.bottom - r.top : r.right - r.left) == 1 && penWidth == 1) {
      // A dotted or dashed hairline, written into the pixels: a grid line of hundreds of dots
      // would cost a call each, and GDI's styled cosmetic pens draw their dashes three times
      // as long under Wine as the style asks.
      ::GdiFlush();
      const Size extent = m_frame.Extent();
      const std::uint32_t pixel = Premultiplied(color.WithAlpha(0xff));
      const int period = pattern[0] + pattern[1];
      for (int at = start; at < end; ++at) {
        const int x = across ? at : r.left;
        const int y = across ? r.top : at;
        if ((at - start) % period < pattern[0] && x >= 0 && y >= 0 && x < extent.width &&
            y < extent.height) {
          m_frame.At(x, y) = pixel;
        }
      }
      return;
    }
    const int on = pattern[0] * penWidth;
    const int period = (pattern[0] + pattern[1]) * penWidth;
    for (int at = start; at < end; at += period) {
      const int stop = std::min(at + on, end);
      Fill(across ? RECT{at, r.top, stop, r.bottom} : RECT{r.left, at, r.right, stop}, color);
    }
  }

  // A line that is neither a row nor a column, which the chart does not draw unsmoothed: GDI's
  // own line, solid.
  void DrawSlanted(const Line& line) const noexcept {
    const double ratio = m_device.Ratio();
    const HPEN pen = ::CreatePen(PS_SOLID, DeviceLineWidth(line.width, ratio), ColorOf(line.color));
    const HGDIOBJ before = ::SelectObject(m_dc, pen);
    ::MoveToEx(m_dc, static_cast<int>(std::lround(line.from.x * ratio)),
               static_cast<int>(std::lround(line.from.y * ratio)), nullptr);
    ::LineTo(m_dc, static_cast<int>(std::lround(line.to.x * ratio)),
             static_cast<int>(std::lround(line.to.y * ratio)));
    ::SelectObject(m_dc, before);
    ::DeleteObject(pen);
  }

  HDC m_dc;
  const SpanRaster& m_frame;
  const Device& m_device;
  HGDIOBJ m_brush;
};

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

namespace {

// FNV-1a over plain values: what a frame's base is drawn from, so that frames whose bases have
// the same key draw the same pixels.
class BaseKey final {
 public:
  template <typename Value>
  void Add(const Value& value) noexcept {
    static_assert(std::is_trivially_copyable_v<Value> &&
                  std::has_unique_object_representations_v<Value>);
    Bytes(&value, sizeof value);
  }
  void Add(double value) noexcept { Bytes(&value, sizeof value); }
  [[nodiscard]] std::uint64_t Value() const noexcept { return m_hash; }

 private:
  static constexpr std::uint64_t kPrime = 1099511628211ULL;

  void Bytes(const void* bytes, std::size_t size) noexcept {
    const auto* at = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
      m_hash = (m_hash ^ at[i]) * kPrime;
    }
  }

  std::uint64_t m_hash = 14695981039346656037ULL;
};

// The frame's pixels into `kept`, or back from it.
void Keep(const SpanRaster& frame, std::vector<std::uint32_t>& kept) {
  const Size size = frame.Extent();
  const auto width = static_cast<std::size_t>(size.width);
  kept.resize(width * static_cast<std::size_t>(size.height));
  for (int y = 0; y < size.height; ++y) {
    std::memcpy(&kept[static_cast<std::size_t>(y) * width], &frame.At(0, y),
                width * sizeof(std::uint32_t));
  }
}

void Restore(const std::vector<std::uint32_t>& kept, const SpanRaster& frame) noexcept {
  const Size size = frame.Extent();
  const auto width = static_cast<std::size_t>(size.width);
  for (int y = 0; y < size.height; ++y) {
    std::memcpy(&frame.At(0, y), &kept[static_cast<std::size_t>(y) * width],
                width * sizeof(std::uint32_t));
  }
}

}  // namespace

void GdiReplay::Replay(HDC dc, SpanRaster& frame, const DisplayList& list,
                       const ChartFonts& fonts) {
  const std::size_t base = std::min(list.baseLength, list.commands.size());
  // The list's own key names its base's commands; the rest is what they are drawn with.
  BaseKey key;
  key.Add(list.baseKey);
  key.Add(list.ratio);
  key.Add(frame.Extent());
  key.Add(fonts.Dpi());
  key.Add(fonts.Level());
  const Size size = frame.Extent();
  const std::size_t pixels =
      static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
  m_layered = false;
  if (base > 0 && m_baseKey == key.Value() && m_base.size() == pixels) {
    ::GdiFlush();
    Restore(m_base, frame);
    m_layered = m_baseLayered;
  } else {
    Draw(dc, frame, list, fonts, 0, base);
    // Kept where the next frame is likely to begin the same: this one draws more over its base,
    // or the last one had the same base.
    if (base > 0 && (base < list.commands.size() || m_lastKey == key.Value())) {
      ::GdiFlush();
      Keep(frame, m_base);
      m_baseKey = key.Value();
      m_baseLayered = m_layered;
    }
  }
  m_lastKey = key.Value();
  Draw(dc, frame, list, fonts, base, list.commands.size());
  ::GdiFlush();
  if (!m_layered) {
    m_curve.Forget();  // no frame of this kind needs the last layer again
  }
}

void GdiReplay::Draw(HDC dc, SpanRaster& frame, const DisplayList& list, const ChartFonts& fonts,
                     std::size_t from, std::size_t to) {
  const Device device(list.ratio);
  const Painter painter(dc, frame, device);
  for (std::size_t i = from; i < to; ++i) {
    std::visit(
        [&](const auto& c) {
          using Command = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<Command, Text>) {
            painter.Draw(c, fonts);
          } else if constexpr (std::is_same_v<Command, Polyline> ||
                               std::is_same_v<Command, CurveLayer>) {
            // GDI may hold back what it was asked to draw; the raster writes the pixels now.
            ::GdiFlush();
            m_layered = m_layered || std::is_same_v<Command, CurveLayer>;
            m_curve.Draw(frame, c);
          } else if constexpr (std::is_same_v<Command, Line>) {
            if (c.smooth) {
              ::GdiFlush();
              m_curve.Draw(frame, c, list.ratio);
            } else {
              painter.Draw(c);
            }
          } else {
            painter.Draw(c);
          }
        },
        list.commands[i]);
  }
}

}  // namespace chart::win32
