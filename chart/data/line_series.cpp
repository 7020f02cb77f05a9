#include "chart/data/line_series.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/data/minmax_index.h"
#include "chart/data/value_store.h"

namespace chart {

namespace {

constexpr int kDecimalBase = 10;
// Room beyond a run's needs that Reserve keeps rather than reallocating: half a MiB of values.
constexpr std::size_t kKeptSlack = std::size_t{1} << 16;

// Whether `label` is `index` in plain decimal, as a point added by AddIndexed is labelled.
[[nodiscard]] bool IsIndexLabel(std::string_view label, std::size_t index) noexcept {
  std::size_t position = label.size();
  do {
    if (position == 0) {
      return false;
    }
    --position;
    const auto digit = static_cast<std::size_t>(static_cast<unsigned char>(label[position]) - '0');
    if (digit != index % kDecimalBase) {
      return false;
    }
    index /= kDecimalBase;
  } while (index != 0);
  return position == 0;
}

// From `first` on, points have `color`, up to the next run's first point.
struct ColorRun {
  std::size_t first;
  Argb color;
};

struct LabelEntry {
  std::size_t index;
  std::string text;
};

}  // namespace

struct LineSeries::Data {
  ValueStore ys;
  // Ascending by first; a series in one colour has one run.
  std::vector<ColorRun> colorRuns;
  // Ascending by index; only the labels that are not their point's index.
  std::vector<LabelEntry> labels;
  MinMaxIndex index;
  std::function<void()> changed;
  // The room the last AppendIndexed handed out, while its writers index it (IndexWritten):
  // where it begins, how many points it has, how many of them are indexed so far.
  bool roomIndexing = false;
  std::size_t roomFirst = 0;
  std::size_t roomSize = 0;
  std::atomic<std::size_t> roomIndexed{0};

  // Ends the indexing of the last room: complete once every block was reported, else the
  // points not indexed are left to the next Extend.
  void SettleIndex() {
    if (!roomIndexing) {
      return;
    }
    roomIndexing = false;
    if (roomIndexed.load(std::memory_order_acquire) == roomSize) {
      index.EndBlocks(ys.Values().first(roomFirst + roomSize));
    }
  }

  void Changed() const {
    if (changed) {
      changed();
    }
  }

  void AppendColor(std::size_t first, Argb color) {
    if (colorRuns.empty() || colorRuns.back().color != color) {
      colorRuns.push_back({first, color});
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
  d.roomIndexing = false;
  // The storage stays for the next run, which mostly has the same size: taking fresh pages
  // from the system costs as much as making the points. Reserve gives back what a smaller
  // run does not need.
  d.ys.Clear();
  d.colorRuns.clear();
  d.labels.clear();
  d.index.Clear();
  d.Changed();
}

std::size_t LineSeries::Add(double y, std::string_view label, Argb color) {
  Data& d = *m_data;
  d.SettleIndex();
  const std::size_t index = d.ys.Size();
  *d.ys.Grow(1) = y;
  d.AppendColor(index, color);
  if (!IsIndexLabel(label, index)) {
    d.labels.push_back({index, std::string(label)});
  }
  d.Changed();
  return index;
}

void LineSeries::AddIndexed(std::span<const double> ys, Argb color) {
  const std::span<double> added = AppendIndexed(ys.size(), color);
  std::copy(ys.begin(), ys.end(), added.begin());
}

std::span<double> LineSeries::AppendIndexed(std::size_t count, Argb color) {
  Data& d = *m_data;
  d.SettleIndex();
  // The points handed out last time and not reported are written by now and still in the
  // cache: indexing them here spares the first paint a pass over every value.
  if (d.index.IndexedCount() < d.ys.Size()) {
    d.index.Extend(d.ys.Values());
  }
  if (count == 0) {
    return {};
  }
  const std::size_t first = d.ys.Size();
  double* added = d.ys.Grow(count);
  d.AppendColor(first, color);
  if (first % MinMaxIndex::kFanOut == 0) {
    d.index.BeginBlocks(first + count);
    d.roomIndexing = true;
    d.roomFirst = first;
    d.roomSize = count;
    d.roomIndexed.store(0, std::memory_order_relaxed);
  }
  d.Changed();
  return {added, count};
}

void LineSeries::IndexWritten(std::size_t first, std::size_t count) noexcept {
  Data& d = *m_data;
  const bool aligned = first % MinMaxIndex::kFanOut == 0 &&
                       (count % MinMaxIndex::kFanOut == 0 || first + count == d.roomSize);
  if (!d.roomIndexing || !aligned || first + count > d.roomSize) {
    return;  // left to the next Extend
  }
  d.index.IndexBlocks(d.ys.Values(), d.roomFirst + first, count);
  d.roomIndexed.fetch_add(count, std::memory_order_release);
}

void LineSeries::Reserve(std::size_t count) {
  Data& d = *m_data;
  d.SettleIndex();
  const std::size_t wanted = std::max(count, d.ys.Size());
  if (d.ys.Capacity() > 2 * wanted + kKeptSlack) {
    d.ys.Resize(wanted);
    d.index = MinMaxIndex();
  } else if (d.ys.Capacity() < wanted) {
    if (d.ys.Size() == 0) {
      // Let the old storage go before the larger one is taken, not after.
      d.ys.Release();
    }
    d.ys.Resize(wanted);
  }
  d.index.Reserve(wanted);
}

void LineSeries::Release() noexcept {
  Data& d = *m_data;
  d.roomIndexing = false;
  d.ys.Release();
  d.colorRuns = {};
  d.labels = {};
  d.index = MinMaxIndex();
  d.Changed();
}

std::size_t LineSeries::Count() const noexcept {
  return m_data->ys.Size();
}

std::size_t LineSeries::Capacity() const noexcept {
  return m_data->ys.Capacity();
}

double LineSeries::X(std::size_t index) const noexcept {
  return static_cast<double>(index);
}

double LineSeries::Y(std::size_t index) const noexcept {
  return m_data->ys.Data()[index];
}

std::string LineSeries::Label(std::size_t index) const {
  const auto& labels = m_data->labels;
  const auto found = std::lower_bound(
      labels.begin(), labels.end(), index,
      [](const LabelEntry& entry, std::size_t value) { return entry.index < value; });
  if (found != labels.end() && found->index == index) {
    return found->text;
  }
  return std::to_string(index);
}

double LineSeries::BytesPerIndexedPoint() noexcept {
  return sizeof(double) + MinMaxIndex::kBytesPerPoint;
}

void LineSeries::SetChangedCallback(std::function<void()> callback) {
  m_data->changed = std::move(callback);
}

std::span<const double> LineSeries::Values() const noexcept {
  return m_data->ys.Values();
}

Argb LineSeries::Color(std::size_t index) const noexcept {
  const auto& runs = m_data->colorRuns;
  if (runs.size() == 1) {
    return runs.front().color;
  }
  return runs[m_data->RunOf(index)].color;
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
  d.SettleIndex();
  if (d.index.IndexedCount() != d.ys.Size()) {
    d.index.Extend(d.ys.Values());
  }
  return d.index;
}

std::size_t LineSeries::UnindexedCount() const noexcept {
  const Data& d = *m_data;
  if (d.roomIndexing && d.roomIndexed.load(std::memory_order_acquire) == d.roomSize) {
    return 0;  // only the levels above the reported blocks are left to build
  }
  return d.ys.Size() - std::min(d.index.IndexedCount(), d.ys.Size());
}

}  // namespace chart
