// The chart's frames on Windows, as the Linux benchmarks time them (BM_Paint, BM_HoverFrame in
// paint_bench.cpp): a chart of 1000 x 600 at the screen's resolution with a slow sine and a fast
// ripple of 10^3, 10^6 and 10^8 points. The first frame after a change (the scene laid out and
// the curve reduced anew, every pixel drawn) and a repaint with nothing changed are painted
// whole through the window into a bitmap (WM_PRINTCLIENT). A hover is timed as the window
// shows it: the pointer stepping to and fro between two places on the curve, each move
// highlighting another segment, and the window painting what the move invalidated (WM_PAINT),
// as the Linux benchmark has its window repaint the rectangles the move asked for; beside it,
// the system's paint of a few pixels with nothing changed.
// Each figure is the median of many frames, after one frame not counted.
//
//   radoz-chart-bench.exe [COUNT...]    the point counts, 1000 1000000 100000000 by default
#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <span>
#include <vector>

#include "bench/ripple.h"
#include "bench/win32/chart_host.h"
#include "chart/chart_state.h"
#include "chart/data/line_series.h"
#include "chart/values/geometry.h"
#include "chart/win32/gdi_replay.h"

namespace {

constexpr chart::Size kChartSize{1000, 600};
// Frames are timed for at least this long, and at least this many.
constexpr std::chrono::duration<double> kLeastTime{1.0};
constexpr int kLeastFrames = 20;
constexpr const wchar_t* kHostClass = L"RadozChartBenchHost";
constexpr int kFewPixels = 10;

using Clock = std::chrono::steady_clock;

void BeAwareOfTheResolution() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  const auto set = reinterpret_cast<SetContext>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, as Radoz's manifest declares.
  if (set == nullptr || set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))) == FALSE) {
    ::SetProcessDPIAware();
  }
}

// The median and the mean of a frame's time, in milliseconds.
void Report(const char* name, std::size_t count, const std::function<void()>& frame) {
  frame();  // the index is brought up to date on the first paint after a draw
  std::vector<double> times;
  const Clock::time_point start = Clock::now();
  while (Clock::now() - start < kLeastTime || static_cast<int>(times.size()) < kLeastFrames) {
    const Clock::time_point before = Clock::now();
    frame();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
  }
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0;
  for (const double t : times) {
    sum += t;
  }
  std::printf("%-26s %10zu  median %8.3f ms  mean %8.3f ms  %6zu frames\n", name, count,
              sorted[sorted.size() / 2], sum / static_cast<double>(times.size()), times.size());
  std::fflush(stdout);
}

[[nodiscard]] int Device(int logical, int dpi) noexcept {
  return ::MulDiv(logical, dpi, USER_DEFAULT_SCREEN_DPI);
}

// Where the curve passes through device column `x` of the frame in `dc`: its first red pixel
// there, or the middle of the plotting area where it has none.
POINT OnCurve(HDC dc, int x, const chart::Rect& area, int dpi) {
  for (int y = Device(area.top, dpi); y < Device(area.top + area.height, dpi); ++y) {
    const COLORREF pixel = ::GetPixel(dc, x, y);
    if (GetRValue(pixel) > 180 && GetGValue(pixel) < 150) {
      return {x, y};
    }
  }
  return {x, Device(area.top + area.height / 2, dpi)};
}

}  // namespace

int main(int argc, char** argv) {
  BeAwareOfTheResolution();
  const std::vector<std::size_t> counts =
      radoz::bench::PointCounts(argc, argv, {1000, 1000000, 100000000});
  const HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  const chart::Size device{::MulDiv(kChartSize.width, dpi, USER_DEFAULT_SCREEN_DPI),
                           ::MulDiv(kChartSize.height, dpi, USER_DEFAULT_SCREEN_DPI)};
  const radoz::bench::HostedChart hosted =
      radoz::bench::HostChart(kHostClass, 1200, 800, RECT{0, 0, device.width, device.height});
  const HWND parent = hosted.parent;
  const HWND window = hosted.window;
  chart::ChartState* const chart = hosted.chart;
  if (chart == nullptr) {
    std::fprintf(stderr, "radoz-chart-bench: no window\n");
    return 1;
  }
  // As the main window does: the chart lays out at the screen's resolution.
  chart::win32::SetChartDpi(window, static_cast<UINT>(dpi));
  // Shown, so that the system asks it to paint what a move invalidates.
  ::ShowWindow(parent, SW_SHOWNOACTIVATE);
  ::UpdateWindow(parent);
  std::printf("chart %d x %d at %d dpi\n", kChartSize.width, kChartSize.height, dpi);

  chart::win32::FrameBitmap target;
  target.Fit(device);
  const auto paint = [&] {
    ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(target.Dc()), PRF_CLIENT);
  };
  for (const std::size_t count : counts) {
    radoz::bench::FillRipple(chart->Series(), count);
    chart->UndoZoom();
    bool other = false;
    Report("Win32Paint", count, [&] {
      // The scene laid out anew, as after a new draw or a resize, and a frame that differs
      // from the last, so that nothing of it is kept from there.
      other = !other;
      chart->SetTitle(other ? "Zkušební graf" : "Zkušební graf ");
      paint();
    });
    chart->SetTitle("Zkušební graf");
    paint();
    const chart::Rect area = chart->PlotArea();
    const int column = area.left + area.width / 4;
    const std::array<POINT, 2> places{OnCurve(target.Dc(), Device(column, dpi), area, dpi),
                                      OnCurve(target.Dc(), Device(column + 40, dpi), area, dpi)};
    ::UpdateWindow(window);
    int step = 0;
    int repainted = 0;
    Report("Win32HoverFrame", count, [&] {
      const POINT at = places[static_cast<std::size_t>(step % 2)];
      ::SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
      repainted += ::GetUpdateRect(window, nullptr, FALSE) != FALSE ? 1 : 0;
      ::UpdateWindow(window);
      ++step;
    });
    std::printf("%-26s %10zu  %d of %d moves repainted\n", "Win32HoverFrame", count, repainted,
                step);
    Report("Win32Repaint", count, paint);
    // What the system's paint of the window costs beside the replay: a few pixels invalidated
    // and painted with nothing changed.
    Report("Win32PaintMessage", count, [&] {
      const RECT few{0, 0, kFewPixels, kFewPixels};
      ::InvalidateRect(window, &few, FALSE);
      ::UpdateWindow(window);
    });
  }
  chart->Series().Release();
  ::DestroyWindow(parent);
  return 0;
}
