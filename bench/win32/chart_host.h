#pragma once

// What the Windows chart benchmarks share: the point counts on their command line, and the
// chart's window in a host window of its own, titled as Radoz titles it.
#include <windows.h>

#include <cstddef>
#include <cstdlib>
#include <vector>

#include "chart/chart_state.h"
#include "chart/win32/chart_window.h"

namespace radoz::bench {

// The point counts given as arguments, else `defaults`.
[[nodiscard]] inline std::vector<std::size_t> PointCounts(int argc, char** argv,
                                                          std::vector<std::size_t> defaults) {
  std::vector<std::size_t> counts;
  for (int i = 1; i < argc; ++i) {
    counts.push_back(static_cast<std::size_t>(std::strtoull(argv[i], nullptr, 10)));
  }
  return counts.empty() ? defaults : counts;
}

struct HostedChart {
  HWND parent = nullptr;
  HWND window = nullptr;
  chart::ChartState* chart = nullptr;  // null where either window is missing
};

// A chart window of `chart` device pixels in a host window of class `hostClass`, `hostWidth`
// x `hostHeight` large, with Radoz's titles.
[[nodiscard]] inline HostedChart HostChart(const wchar_t* hostClass, int hostWidth, int hostHeight,
                                           const RECT& chart) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW host{};
  host.cbSize = sizeof host;
  host.lpfnWndProc = ::DefWindowProcW;
  host.hInstance = instance;
  host.lpszClassName = hostClass;
  ::RegisterClassExW(&host);
  HostedChart hosted;
  hosted.parent = ::CreateWindowExW(0, hostClass, L"Radoz", WS_OVERLAPPEDWINDOW, 0, 0, hostWidth,
                                    hostHeight, nullptr, nullptr, instance, nullptr);
  if (hosted.parent == nullptr) {
    return hosted;
  }
  hosted.window = chart::win32::CreateChartWindow(hosted.parent, 1, instance, chart);
  hosted.chart = chart::win32::ChartStateOf(hosted.window);
  if (hosted.chart != nullptr) {
    hosted.chart->SetTitle("Zkušební graf");
    hosted.chart->SetBottomAxisTitle("Perioda");
    hosted.chart->SetLeftAxisTitle("Amplituda");
  }
  return hosted;
}

}  // namespace radoz::bench
