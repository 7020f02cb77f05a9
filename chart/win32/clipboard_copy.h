#pragma once

#include <windows.h>

#include "chart/chart_copy.h"

namespace chart {
class SpanRaster;
}

namespace chart::win32 {

// The name of the clipboard format that programs take a PNG file in.
inline constexpr const wchar_t* kPngFormatName = L"PNG";

// Puts a copy of the chart on the clipboard, owned by `owner`, in place of what it held: the
// picture's pixels as CF_DIB (from which the system gives CF_DIBV5 and CF_BITMAP) and as a PNG
// file in the registered format "PNG", the points as CF_UNICODETEXT with CR LF line ends.
// Whether the clipboard took it: false where another program holds the clipboard open. Throws
// std::bad_alloc where the system has no memory for it.
bool PutOnClipboard(HWND owner, const SpanRaster& picture, const PointsCopy& points);

}  // namespace chart::win32
