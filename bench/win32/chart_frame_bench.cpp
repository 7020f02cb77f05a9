// The chart's frames on Windows, as the Linux benchmarks time them (BM_Paint, BM_HoverFrame in
// paint_bench.cpp): a chart of 1000 x 600 at the screen's resolution with a slow sine and a fast
// ripple of 10^3, 10^6 and 10^8 points, painted through its window into a bitmap: the first
// frame after a change (the scene laid out and the curve reduced anew, every pixel drawn), the
// frames of a pointer moving along the curve's middle row (the segment under it found and
// highlighted), and a repaint with nothing changed.
// Each figure is the median of many frames, after one frame not counted.
//
//   radoz-chart-bench.exe [COUNT...]    the point counts, 1000 1000000 100000000 by default
#include <windows.h>

#include <algorithm>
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
#include "chart/geometry.h"
#include "chart/line_series.h"
#include "chart/win32/gdi_replay.h"

namespace {

constexpr chart::Size kChartSize{1000, 600};
// Frames are timed for at least this long, and at least this many.
constexpr std::chrono::duration<double> kLeastTime{1.0};
constexpr int kLeastFrames = 20;
constexpr const wchar_t* kHostClass = L"RadozChartBenchHost";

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
    const chart::Rect area = chart->PlotArea();
    int step = 0;
    Report("Win32HoverFrame", count, [&] {
      const int x = ::MulDiv(area.left + step % area.width, dpi, USER_DEFAULT_SCREEN_DPI);
      const int y = ::MulDiv(area.top + area.height / 2, dpi, USER_DEFAULT_SCREEN_DPI);
      ::SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
      paint();
      ++step;
    });
    Report("Win32Repaint", count, paint);
  }
  chart->Series().Release();
  ::DestroyWindow(parent);
  return 0;
}
