#include "ui/win32/dpi.h"

namespace radoz::win32 {

namespace {

// The per-monitor calls, looked up once: an executable that imported them would not start
// on a system without them.
struct DpiCalls {
  UINT(WINAPI* dpiForWindow)(HWND) = nullptr;
  int(WINAPI* metricForDpi)(int, UINT) = nullptr;
  BOOL(WINAPI* parametersForDpi)(UINT, UINT, PVOID, UINT, UINT) = nullptr;
  BOOL(WINAPI* adjustForDpi)(LPRECT, DWORD, BOOL, DWORD, UINT) = nullptr;
};

template <typename Function>
void Look(HMODULE module, const char* name, Function& function) {
  // GetProcAddress's result is a function of another type, to be cast to the one it is.
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

const DpiCalls& Calls() {
  static const DpiCalls calls = [] {
    DpiCalls found;
    if (const HMODULE user = ::GetModuleHandleW(L"user32.dll")) {
      Look(user, "GetDpiForWindow", found.dpiForWindow);
      Look(user, "GetSystemMetricsForDpi", found.metricForDpi);
      Look(user, "SystemParametersInfoForDpi", found.parametersForDpi);
      Look(user, "AdjustWindowRectExForDpi", found.adjustForDpi);
    }
    return found;
  }();
  return calls;
}

UINT SystemDpi() noexcept {
  const HDC screen = ::GetDC(nullptr);
  if (screen == nullptr) {
    return kDesignDpi;
  }
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

}  // namespace

UINT WindowDpi(HWND window) noexcept {
  if (Calls().dpiForWindow != nullptr && window != nullptr) {
    if (const UINT dpi = Calls().dpiForWindow(window); dpi != 0) {
      return dpi;
    }
  }
  return SystemDpi();
}

int SystemMetric(int index, UINT dpi) noexcept {
  if (Calls().metricForDpi != nullptr) {
    return Calls().metricForDpi(index, dpi);
  }
  return ::MulDiv(::GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}

bool MessageFont(UINT dpi, LOGFONTW& font) noexcept {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (Calls().parametersForDpi != nullptr) {
    if (Calls().parametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi) ==
        FALSE) {
      return false;
    }
  } else {
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) == FALSE) {
      return false;
    }
    metrics.lfMessageFont.lfHeight = ::MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi),
                                              static_cast<int>(SystemDpi()));
  }
  font = metrics.lfMessageFont;
  return true;
}

RECT OuterForClient(const RECT& client, DWORD style, DWORD exStyle, UINT dpi) noexcept {
  RECT outer = client;
  if (Calls().adjustForDpi != nullptr) {
    Calls().adjustForDpi(&outer, style, FALSE, exStyle, dpi);
  } else {
    ::AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  }
  return outer;
}

int DevicePixels(int designPixels, UINT dpi) noexcept {
  return ::MulDiv(designPixels, static_cast<int>(dpi), static_cast<int>(kDesignDpi));
}

int DesignPixels(int devicePixels, UINT dpi) noexcept {
  return ::MulDiv(devicePixels, static_cast<int>(kDesignDpi), static_cast<int>(dpi));
}

}  // namespace radoz::win32
