#include "chart/line_series.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/minmax_index.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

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

// The Y values: one block of memory that grows by Reserve, or by doubling when appends outrun
// it. Unlike a vector it can hand out room that is not yet written, and it takes large blocks
// in huge pages where the system offers them.
class ValueStore final {
 public:
  ValueStore() = default;
  ValueStore(const ValueStore&) = delete;
  ValueStore& operator=(const ValueStore&) = delete;
  ~ValueStore() { Free(); }

  [[nodiscard]] double* Data() const noexcept { return m_data; }
  [[nodiscard]] std::size_t Size() const noexcept { return m_size; }
  [[nodiscard]] std::size_t Capacity() const noexcept { return m_capacity; }
  [[nodiscard]] std::span<const double> Values() const noexcept { return {m_data, m_size}; }

  void Clear() noexcept { m_size = 0; }

  // Gives every byte back.
  void Release() noexcept {
    Free();
    m_data = nullptr;
    m_size = m_capacity = 0;
    m_mapped = 0;
  }

  // Exactly `capacity` values of room (at least Size()), keeping the values.
  void Resize(std::size_t capacity) {
    ValueStore fresh;
    fresh.Allocate(capacity);
    if (m_size > 0) {
      std::memcpy(fresh.m_data, m_data, m_size * sizeof(double));
    }
    fresh.m_size = m_size;
    Swap(fresh);
  }

  // `count` more values, not yet written.
  [[nodiscard]] double* Grow(std::size_t count) {
    if (m_capacity - m_size < count) {
      Resize(std::max(m_size + count, 2 * m_capacity));
    }
    double* added = m_data + m_size;
    m_size += count;
    return added;
  }

 private:
  // Huge pages are 2 MiB on x86-64 and most arm64 systems; storage below a few of them gains
  // nothing from them.
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  static constexpr std::size_t kHugeFrom = 4 * kHugePage;

  void Allocate(std::size_t capacity) {
    if (capacity > SIZE_MAX / sizeof(double)) {
      throw std::bad_alloc();
    }
    const std::size_t bytes = capacity * sizeof(double);
    m_capacity = capacity;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kHugeFrom) {
      // Map one huge page more than needed, cut it to a 2 MiB boundary, and ask for huge
      // pages: the kernel then backs it with 2 MiB pages as it is first written.
      const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
      void* raw = mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (raw == MAP_FAILED) {
        throw std::bad_alloc();
      }
      const auto address = reinterpret_cast<std::uintptr_t>(raw);
      const std::uintptr_t aligned = (address + kHugePage - 1) / kHugePage * kHugePage;
      if (aligned > address) {
        munmap(raw, aligned - address);
      }
      const std::size_t after = address + rounded + kHugePage - (aligned + rounded);
      if (after > 0) {
        munmap(reinterpret_cast<void*>(aligned + rounded), after);
      }
      m_data = reinterpret_cast<double*>(aligned);
      m_mapped = rounded;
      madvise(m_data, rounded, MADV_HUGEPAGE);  // advice only: a refusal leaves small pages
      return;
    }
#endif
    m_data = capacity == 0 ? nullptr : static_cast<double*>(::operator new(bytes));
    m_mapped = 0;
  }

  void Free() noexcept {
    if (m_data == nullptr) {
      return;
    }
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (m_mapped != 0) {
      munmap(m_data, m_mapped);
      return;
    }
#endif
    ::operator delete(m_data);
  }

  void Swap(ValueStore& other) noexcept {
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_mapped, other.m_mapped);
  }

  double* m_data = nullptr;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;
  std::size_t m_mapped = 0;  // bytes mapped when the block came from mmap, else 0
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
  // The points handed out last time are written by now and still in the cache: indexing them
  // here spares the first paint a pass over every value.
  if (d.index.IndexedCount() < d.ys.Size()) {
    d.index.Extend(d.ys.Values());
  }
  if (count == 0) {
    return {};
  }
  double* added = d.ys.Grow(count);
  d.AppendColor(d.ys.Size() - count, color);
  d.Changed();
  return {added, count};
}

void LineSeries::Reserve(std::size_t count) {
  Data& d = *m_data;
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
  if (d.index.IndexedCount() != d.ys.Size()) {
    d.index.Extend(d.ys.Values());
  }
  return d.index;
}

}  // namespace chart
