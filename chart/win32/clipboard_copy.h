#pragma once

#include <windows.h>

#include <memory>

#include "chart/chart_copy.h"

namespace chart {
class SpanRaster;
}

namespace chart::win32 {

// The name of the clipboard format that programs take a PNG file in.
inline constexpr const wchar_t* kPngFormatName = L"PNG";

// A copy of the chart on the clipboard, owned by a window: the picture's pixels as CF_DIB (from
// which the system gives CF_DIBV5 and CF_BITMAP) and as a PNG file in the registered format
// "PNG", put there at once; the points as CF_UNICODETEXT with CR LF line ends, which the
// clipboard is told of at once and given when a program first asks for it (delayed rendering),
// written meanwhile on a thread of its own, so that the key does not wait for it. The owner
// hands the clipboard's messages for it on: WM_RENDERFORMAT, WM_RENDERALLFORMATS (before it
// goes, so that the copy outlives it) and WM_DESTROYCLIPBOARD (the clipboard holds another's
// now), after which the copy can go.
class ClipboardCopy final {
 public:
  // Puts the copy on the clipboard as `owner`'s, in place of what it held; null where another
  // program holds the clipboard open. Throws std::bad_alloc where the system has no memory for
  // it, std::system_error where it has no thread for the text; what it took is given back.
  [[nodiscard]] static std::unique_ptr<ClipboardCopy> Put(HWND owner, const SpanRaster& picture,
                                                          PointsCopy points);
  ~ClipboardCopy();
  ClipboardCopy(const ClipboardCopy&) = delete;
  ClipboardCopy& operator=(const ClipboardCopy&) = delete;

  // WM_RENDERFORMAT: hands the open clipboard the text, once written.
  void Render(UINT format) noexcept;
  // WM_RENDERALLFORMATS: opens the clipboard and hands it the text, where the copy still holds
  // it.
  void RenderAll() noexcept;

 private:
  ClipboardCopy(HWND owner, PointsCopy points);

  struct Data;
  std::unique_ptr<Data> m_data;
};

}  // namespace chart::win32
