// The chart's repaint against the number of points, for a dense run and at device pixel ratio
// 2, its zoom and scroll frames, a hover in a window, the min/max index build, and the
// series' resident memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/ripple.h"
#include "chart/data/line_series.h"
#include "chart/data/minmax_index.h"
#include "chart/qt/chart_view.h"

namespace {

constexpr QSize kChartSize{1000, 600};
constexpr chart::Argb kRed{0xffff0000U};
constexpr std::size_t kBlock = 2048;  // points written per AppendIndexed, as the generator does
// The dense run: R 100 points per period under the generator's envelope from Min 1 to Max 2,
// so that with 10^8 points (P 10^6) every pixel column spans the envelope.
constexpr double kDensePeriod = 100;
constexpr double kEnvelopeMin = 1;
constexpr double kEnvelopeMax = 2;

enum class Shape { kRipple, kDense };

// A run's worth of points. The ripple: a slow sine with a fast ripple, so that every column
// has extremes. The dense run: the waveform's shape at R 100, a fast sine under an envelope
// that climbs to the middle and falls back.
void Fill(chart::LineSeries& series, std::size_t count, Shape shape) {
  if (shape == Shape::kRipple) {
    radoz::bench::FillRipple(series, count);
    return;
  }
  series.Clear();
  series.Reserve(count);
  const double half = static_cast<double>(count) / 2;
  for (std::size_t first = 0; first < count; first += kBlock) {
    const std::size_t size = std::min(kBlock, count - first);
    const std::span<double> block = series.AppendIndexed(size, kRed);
    for (std::size_t k = 0; k < size; ++k) {
      const auto i = static_cast<double>(first + k);
      const double climb = std::min(i, 2 * half - i) / half;
      block[k] = std::sin(2 * std::numbers::pi * i / kDensePeriod) *
                 (kEnvelopeMin + (kEnvelopeMax - kEnvelopeMin) * climb);
    }
  }
}

// One chart per point count and shape, filled once for all the benchmarks that use it.
chart::ChartView& ChartWith(std::size_t count, Shape shape = Shape::kRipple) {
  static std::map<std::pair<std::size_t, Shape>, std::unique_ptr<chart::ChartView>> charts;
  auto& chart = charts[{count, shape}];
  if (!chart) {
    chart = std::make_unique<chart::ChartView>();
    chart->resize(kChartSize);
    chart->SetTitle(QStringLiteral("Zkušební graf"));
    chart->SetBottomAxisTitle(QStringLiteral("Perioda"));
    chart->SetLeftAxisTitle(QStringLiteral("Amplituda"));
    Fill(chart->Series(), count, shape);
  }
  chart->UndoZoom();
  return *chart;
}

class Frame {
 public:
  explicit Frame(chart::ChartView& chart, double ratio = 1)
      : m_chart(chart), m_image(kChartSize * ratio, QImage::Format_ARGB32_Premultiplied) {
    m_image.setDevicePixelRatio(ratio);
  }
  void Paint() {
    QPainter painter(&m_image);
    m_chart.Paint(painter);
    benchmark::DoNotOptimize(m_image.constBits());
  }

 private:
  chart::ChartView& m_chart;
  QImage m_image;
};

void SendMouse(chart::ChartView& chart, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(at), chart.mapToGlobal(QPointF(at)), button, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(&chart, &event);
}

// A repaint with nothing changed since the last one.
void PaintRepeatedly(benchmark::State& state, Shape shape, double ratio) {
  chart::ChartView& chart = ChartWith(static_cast<std::size_t>(state.range(0)), shape);
  Frame frame(chart, ratio);
  frame.Paint();  // the index is brought up to date on the first paint after a draw
  for (auto _ : state) {
    frame.Paint();
  }
}

// The first repaint after a change: the scene laid out and the curve reduced anew.
void PaintAfterChange(benchmark::State& state, Shape shape, double ratio) {
  chart::ChartView& chart = ChartWith(static_cast<std::size_t>(state.range(0)), shape);
  Frame frame(chart, ratio);
  frame.Paint();
  for (auto _ : state) {
    chart.UndoZoom();  // marks the scene stale, as a new draw or a resize does
    frame.Paint();
  }
}

void BM_Paint(benchmark::State& state) {
  PaintAfterChange(state, Shape::kRipple, 1);
}
void BM_PaintDense(benchmark::State& state) {
  PaintAfterChange(state, Shape::kDense, 1);
}
void BM_PaintRatio2(benchmark::State& state) {
  PaintAfterChange(state, Shape::kDense, 2);
}
void BM_RepaintDense(benchmark::State& state) {
  PaintRepeatedly(state, Shape::kDense, 1);
}

// Each frame a different zoom window, a thousandth to a half of the points wide.
void BM_ZoomFrame(benchmark::State& state) {
  chart::ChartView& chart = ChartWith(static_cast<std::size_t>(state.range(0)));
  Frame frame(chart);
  frame.Paint();
  const double last = chart.BottomRange().max;
  const chart::AxisRange left = chart.LeftRange();
  int step = 0;
  for (auto _ : state) {
    const double width = last * std::pow(0.5, 1 + step % 10);
    const double from = (last - width) * (step % 7) / 7.0;
    chart.ZoomTo({from, from + width}, {left.min / 2, left.max / 2});
    frame.Paint();
    ++step;
  }
  chart.UndoZoom();
}

// A right-button drag, one pixel further each frame.
void BM_ScrollFrame(benchmark::State& state) {
  chart::ChartView& chart = ChartWith(static_cast<std::size_t>(state.range(0)));
  Frame frame(chart);
  frame.Paint();
  const QPoint start = chart.PlotArea().center();
  SendMouse(chart, QEvent::MouseButtonPress, start, Qt::RightButton, Qt::RightButton);
  int step = 0;
  for (auto _ : state) {
    const QPoint at = start + QPoint(step % 200 - 100, step % 50 - 25);
    SendMouse(chart, QEvent::MouseMove, at, Qt::NoButton, Qt::RightButton);
    frame.Paint();
    ++step;
  }
  SendMouse(chart, QEvent::MouseButtonRelease, start, Qt::RightButton, Qt::NoButton);
  chart.UndoZoom();
}

// Counts the paints of a widget.
class PaintCounter final : public QObject {
 public:
  explicit PaintCounter(QWidget& widget) : m_widget(widget) { widget.installEventFilter(this); }
  ~PaintCounter() override { m_widget.removeEventFilter(this); }
  PaintCounter(const PaintCounter&) = delete;
  PaintCounter& operator=(const PaintCounter&) = delete;
  [[nodiscard]] int Paints() const noexcept { return m_paints; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    m_paints += watched == &m_widget && event->type() == QEvent::Paint ? 1 : 0;
    return false;
  }

 private:
  QWidget& m_widget;
  int m_paints = 0;
};

// Where the curve passes through column `x` of a painted chart: its first red pixel there.
QPoint OnCurve(const QImage& image, int x, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const QRgb p = image.pixel(x, y);
    if (qRed(p) > 180 && qGreen(p) < 150) {
      return {x, y};
    }
  }
  return area.center();
}

// The pointer stepping to and fro between two places on the curve over the chart shown in a
// window (the offscreen platform's, where the benchmarks run): each move highlights another
// segment, and the window repaints what the move asked it to repaint and hands it to the
// screen, as it does before a user sees the highlight move.
void BM_HoverFrame(benchmark::State& state) {
  chart::ChartView& chart = ChartWith(static_cast<std::size_t>(state.range(0)));
  QImage image(kChartSize, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter painter(&image);
    chart.Paint(painter);
  }
  const QRect area = chart.PlotArea();
  const QPoint places[] = {OnCurve(image, area.left() + area.width() / 4, area),
                           OnCurve(image, area.left() + area.width() / 4 + 40, area)};
  chart.show();
  QApplication::processEvents();  // the first paint, in the window
  const PaintCounter counter(chart);
  int step = 0;
  for (auto _ : state) {
    SendMouse(chart, QEvent::MouseMove, places[step % 2], Qt::NoButton, Qt::NoButton);
    QApplication::processEvents();
    ++step;
  }
  // One when every move repaints.
  state.counters["paints_per_move"] = static_cast<double>(counter.Paints()) / step;
  chart.hide();
}

void BM_BuildIndex(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<double> values(count);
  for (std::size_t i = 0; i < count; ++i) {
    values[i] = std::sin(static_cast<double>(i));
  }
  chart::MinMaxIndex index;
  index.Reserve(count);
  for (auto _ : state) {
    index.Clear();
    index.Extend(values);
    benchmark::DoNotOptimize(index.IndexedCount());
  }
  state.counters["time_per_point"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(count),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

[[nodiscard]] double ResidentBytes() {
  long pages = 0;
  long resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
      resident = 0;
    }
    std::fclose(statm);
  }
  // statm counts pages of the system's own size.
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The resident memory that a series of this many points and its index add, once painted.
void BM_SeriesMemory(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    const double before = ResidentBytes();
    chart::ChartView chart;
    chart.resize(kChartSize);
    Fill(chart.Series(), count, Shape::kRipple);
    Frame frame(chart);
    frame.Paint();
    const double added = ResidentBytes() - before;
    state.counters["resident_MiB"] = added / (1024.0 * 1024.0);
    state.counters["bytes_per_point"] = added / static_cast<double>(count);
    state.counters["reported_per_point"] = chart::LineSeries::BytesPerIndexedPoint();
  }
}

}  // namespace

// First, before other benchmarks leave freed memory behind for it to reuse unseen.
BENCHMARK(BM_SeriesMemory)->Arg(100000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint)->Arg(1000)->Arg(1000000)->Arg(100000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintDense)->Arg(1000000)->Arg(100000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintRatio2)->Arg(100000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintDense)->Arg(100000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomFrame)->Arg(100000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollFrame)->Arg(100000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoverFrame)->Arg(100000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildIndex)->Arg(1000000)->Arg(100000000)->Unit(benchmark::kMillisecond);
