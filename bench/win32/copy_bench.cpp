// Ctrl+C on the chart's window on Windows, as the window has it (400 x 425 at the screen's
// resolution, painted once), for 10^6 points in view (every point listed) and 10^8 (the one
// line): the key alone, to the clipboard holding the picture (CF_DIB and PNG) and told of the
// text (CF_UNICODETEXT), whose writing the key starts; the key with a paste of the text at
// once, which waits for it; and a paste a moment after the key, once the text is written.
// Prints the medians of 15 copies each, after one not counted, and the text's size.
//
//   radoz-copy-bench.exe [COUNT...]    the point counts, 1000000 100000000 by default
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/ripple.h"
#include "bench/win32/chart_host.h"
#include "chart/win32/gdi_replay.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 425;
constexpr int kCopies = 15;
constexpr DWORD kBetweenCopies = 400;  // ms
constexpr const wchar_t* kHostClass = L"RadozCopyBenchHost";

// A press of Ctrl+C as the window's thread sees it: Ctrl down in the thread's key state.
void PressCopy(HWND window) {
  BYTE keys[256]{};
  ::GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  ::SetKeyboardState(keys);
  ::SendMessageW(window, WM_KEYDOWN, 'C', 1);
  keys[VK_CONTROL] = 0;
  ::SetKeyboardState(keys);
}

// A paste of the text, as another program's: what it holds, in bytes.
[[nodiscard]] std::size_t PasteText() {
  std::size_t bytes = 0;
  if (::OpenClipboard(nullptr) != FALSE) {
    if (const HANDLE text = ::GetClipboardData(CF_UNICODETEXT)) {
      bytes = ::GlobalSize(text);
    }
    ::CloseClipboard();
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::size_t> counts =
      radoz::bench::PointCounts(argc, argv, {1'000'000, 100'000'000});
  const radoz::bench::HostedChart hosted =
      radoz::bench::HostChart(kHostClass, 800, 600, RECT{0, 0, kWidth, kHeight});
  const HWND window = hosted.window;
  chart::ChartState* const chart = hosted.chart;
  if (chart == nullptr) {
    std::fprintf(stderr, "radoz-copy-bench: no window\n");
    return 1;
  }
  chart::win32::FrameBitmap target;
  target.Fit({kWidth, kHeight});
  for (const std::size_t count : counts) {
    radoz::bench::FillRipple(chart->Series(), count);
    ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(target.Dc()), PRF_CLIENT);
    PressCopy(window);
    std::size_t bytes = PasteText();
    // The key, then a paste of the text: at once after it, or a moment later; which of them
    // is timed.
    enum class Timed { kKey, kPasteAtOnce, kPasteLater };
    const auto median = [&](Timed timed) {
      std::vector<double> times;
      for (int i = 0; i < kCopies; ++i) {
        // The last copy's text written meanwhile, as a moment passes between two copies.
        ::Sleep(kBetweenCopies);
        auto before = std::chrono::steady_clock::now();
        PressCopy(window);
        if (timed == Timed::kPasteLater) {
          ::Sleep(kBetweenCopies);
          before = std::chrono::steady_clock::now();
        }
        if (timed != Timed::kKey) {
          bytes = PasteText();
        }
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before)
                .count());
      }
      std::sort(times.begin(), times.end());
      return times[kCopies / 2];
    };
    const double key = median(Timed::kKey);
    const double atOnce = median(Timed::kPasteAtOnce);
    const double later = median(Timed::kPasteLater);
    std::printf(
        "Win32Copy %10zu  medians: key %8.3f ms, key and paste at once %8.3f ms, paste later "
        "%8.3f ms; text %zu bytes\n",
        count, key, atOnce, later, bytes);
    std::fflush(stdout);
  }
  return 0;
}
