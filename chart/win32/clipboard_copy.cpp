#include "chart/win32/clipboard_copy.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/utf.h"
#include "chart/picture_file.h"
#include "chart/span_raster.h"

namespace chart::win32 {

namespace {

// Another program may have the clipboard open for a moment: tries again this often, this far
// apart.
constexpr int kOpenTries = 10;
constexpr DWORD kOpenPause = 10;  // ms

// Movable global memory holding `bytes`, which the clipboard takes over; throws
// std::bad_alloc where there is none.
[[nodiscard]] HGLOBAL GlobalCopy(const void* bytes, std::size_t count) {
  const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, count);
  void* target = memory != nullptr ? ::GlobalLock(memory) : nullptr;
  if (target == nullptr) {
    if (memory != nullptr) {
      ::GlobalFree(memory);
    }
    throw std::bad_alloc();
  }
  std::memcpy(target, bytes, count);
  ::GlobalUnlock(memory);
  return memory;
}

// The clipboard open for the time of a copy.
class OpenClipboard final {
 public:
  explicit OpenClipboard(HWND owner) noexcept {
    for (int i = 0; i < kOpenTries && !m_open; ++i) {
      m_open = ::OpenClipboard(owner) != FALSE;
      if (!m_open) {
        ::Sleep(kOpenPause);
      }
    }
  }
  ~OpenClipboard() {
    if (m_open) {
      ::CloseClipboard();
    }
  }
  OpenClipboard(const OpenClipboard&) = delete;
  OpenClipboard& operator=(const OpenClipboard&) = delete;
  [[nodiscard]] bool IsOpen() const noexcept { return m_open; }

 private:
  bool m_open = false;
};

// Hands `memory` to the open clipboard as `format`; frees it where the clipboard refuses it.
void Put(UINT format, HGLOBAL memory) noexcept {
  if (::SetClipboardData(format, memory) == nullptr) {
    ::GlobalFree(memory);
  }
}

}  // namespace

bool PutOnClipboard(HWND owner, const SpanRaster& picture, const PointsCopy& points) {
  // Everything made before the clipboard is opened: no other program waits on it meanwhile.
  const std::vector<std::uint8_t> dib = EncodeDib(picture);
  const std::vector<std::uint8_t> png = EncodePng(picture);
  std::u16string text = radoz::Utf8ToUtf16(points.Text(LineEnd::kCrLf));
  text.push_back(u'\0');
  const HGLOBAL dibMemory = GlobalCopy(dib.data(), dib.size());
  HGLOBAL pngMemory = nullptr;
  HGLOBAL textMemory = nullptr;
  try {
    pngMemory = GlobalCopy(png.data(), png.size());
    textMemory = GlobalCopy(text.data(), text.size() * sizeof(char16_t));
  } catch (...) {
    ::GlobalFree(dibMemory);
    if (pngMemory != nullptr) {
      ::GlobalFree(pngMemory);
    }
    throw;
  }
  const OpenClipboard clipboard(owner);
  if (!clipboard.IsOpen() || ::EmptyClipboard() == FALSE) {
    ::GlobalFree(dibMemory);
    ::GlobalFree(pngMemory);
    ::GlobalFree(textMemory);
    return false;
  }
  Put(CF_DIB, dibMemory);
  const UINT pngFormat = ::RegisterClipboardFormatW(kPngFormatName);
  if (pngFormat != 0) {
    Put(pngFormat, pngMemory);
  } else {
    ::GlobalFree(pngMemory);
  }
  Put(CF_UNICODETEXT, textMemory);
  return true;
}

}  // namespace chart::win32
