#include "chart/line_series.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "chart/minmax_index.h"

namespace chart {

namespace {

constexpr int kDecimalBase = 10;
// Room beyond a run's needs that Reserve keeps rather than reallocating: half a MiB of values.
constexpr std::size_t kKeptSlack = std::size_t{1} << 16;

// Whether `label` is `index` in plain decimal, as a point added by AddIndexed is labelled.
[[nodiscard]] bool IsIndexLabel(const QString& label, std::size_t index) noexcept {
  qsizetype position = label.size();
  do {
    if (position == 0) {
      return false;
    }
    --position;
    const auto digit = static_cast<std::size_t>(label[position].unicode() - u'0');
    if (digit != index % kDecimalBase) {
      return false;
    }
    index /= kDecimalBase;
  } while (index != 0);
  return position == 0;
}

// From `first` on, points have `rgba` as colour, up to the next run's first point.
struct ColorRun {
  std::size_t first;
  QRgb rgba;
};

struct LabelEntry {
  std::size_t index;
  QString text;
};

}  // namespace

struct LineSeries::Data {
  std::vector<double> ys;
  // Ascending by first; a series in one colour has one run.
  std::vector<ColorRun> colorRuns;
  // Ascending by index; only the labels that are not their point's index.
  std::vector<LabelEntry> labels;
  MinMaxIndex index;
  std::function<void()> changed;

  void Changed() const {
    if (changed) {
      changed();
    }
  }

  void AppendColor(std::size_t first, QRgb rgba) {
    if (colorRuns.empty() || colorRuns.back().rgba != rgba) {
      colorRuns.push_back({first, rgba});
    }
  }

  [[nodiscard]] std::size_t RunOf(std::size_t point) const noexcept {
    const auto after =
        std::upper_bound(colorRuns.begin(), colorRuns.end(), point,
                         [](std::size_t value, const ColorRun& run) { return value < run.first; });
    return static_cast<std::size_t>(std::distance(colorRuns.begin(), after)) - 1;
  }
};

LineSeries::LineSeries() : m_data(std::make_unique<Data>()) {}

LineSeries::~LineSeries() = default;

void LineSeries::Clear() {
  Data& d = *m_data;
  // The storage stays for the next run, which mostly has the same size: taking fresh pages
  // from the system costs as much as making the points. Reserve gives back what a smaller
  // run does not need.
  d.ys.clear();
  d.colorRuns.clear();
  d.labels.clear();
  d.index.Clear();
  d.Changed();
}

std::size_t LineSeries::Add(double y, const QString& label, const QColor& color) {
  Data& d = *m_data;
  const std::size_t index = d.ys.size();
  d.ys.push_back(y);
  d.AppendColor(index, color.rgba());
  if (!IsIndexLabel(label, index)) {
    d.labels.push_back({index, label});
  }
  d.Changed();
  return index;
}

void LineSeries::AddIndexed(std::span<const double> ys, const QColor& color) {
  if (ys.empty()) {
    return;
  }
  Data& d = *m_data;
  d.AppendColor(d.ys.size(), color.rgba());
  d.ys.insert(d.ys.end(), ys.begin(), ys.end());
  d.Changed();
}

void LineSeries::Reserve(std::size_t count) {
  Data& d = *m_data;
  const std::size_t wanted = std::max(count, d.ys.size());
  if (d.ys.capacity() > 2 * wanted + kKeptSlack) {
    std::vector<double> fitted;
    fitted.reserve(wanted);
    fitted.assign(d.ys.begin(), d.ys.end());
    d.ys.swap(fitted);
    d.index = MinMaxIndex();
  } else {
    if (d.ys.empty() && d.ys.capacity() < wanted) {
      // Let the old storage go before the larger one is taken, not after.
      std::vector<double>().swap(d.ys);
    }
    d.ys.reserve(wanted);
  }
  d.index.Reserve(wanted);
}

std::size_t LineSeries::Count() const noexcept {
  return m_data->ys.size();
}

double LineSeries::X(std::size_t index) const noexcept {
  return static_cast<double>(index);
}

double LineSeries::Y(std::size_t index) const noexcept {
  return m_data->ys[index];
}

QString LineSeries::Label(std::size_t index) const {
  const auto& labels = m_data->labels;
  const auto found = std::lower_bound(
      labels.begin(), labels.end(), index,
      [](const LabelEntry& entry, std::size_t value) { return entry.index < value; });
  if (found != labels.end() && found->index == index) {
    return found->text;
  }
  return QString::number(static_cast<qulonglong>(index));
}

QColor LineSeries::Color(std::size_t index) const {
  return QColor::fromRgba(Rgba(index));
}

double LineSeries::BytesPerIndexedPoint() noexcept {
  return sizeof(double) + MinMaxIndex::kBytesPerPoint;
}

void LineSeries::SetChangedCallback(std::function<void()> callback) {
  m_data->changed = std::move(callback);
}

std::span<const double> LineSeries::Values() const noexcept {
  return m_data->ys;
}

QRgb LineSeries::Rgba(std::size_t index) const noexcept {
  const auto& runs = m_data->colorRuns;
  if (runs.size() == 1) {
    return runs.front().rgba;
  }
  return runs[m_data->RunOf(index)].rgba;
}

bool LineSeries::IsOneColor(std::size_t first, std::size_t last) const noexcept {
  const auto& runs = m_data->colorRuns;
  if (runs.size() <= 1) {
    return true;
  }
  const std::size_t run = m_data->RunOf(first);
  return run + 1 == runs.size() || runs[run + 1].first > last;
}

const MinMaxIndex& LineSeries::Index() const {
  Data& d = *m_data;
  if (d.index.IndexedCount() != d.ys.size()) {
    d.index.Extend(d.ys);
  }
  return d.index;
}

}  // namespace chart
