#include "graph/waveform.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <span>
#include <thread>
#include <vector>

#include "graph/detail/envelope_run.h"
#include "graph/detail/extended.h"
#include "graph/detail/sine.h"
#include "graph/detail/usable_cores.h"
#include "graph/failures.h"
#include "graph/int_text.h"

namespace radoz {

namespace {

using detail::Extended;

constexpr Extended kTwo = 2.0L;

// 32-bit two's complement product and difference, without signed overflow.
std::int32_t WrapMul(std::int32_t a, std::int32_t b) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

std::int32_t WrapSub(std::int32_t a, std::int32_t b) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// Points are made and written into the series a block at a time: small enough that a block
// stays in the first-level cache until the series' index reads it.
constexpr std::size_t kBlock = kWrittenBlock;
// A thread takes the run's points a share at a time (about half a millisecond of work), so
// that a thread the system holds back leaves its work to the others. A run of fewer than two
// shares stays on the calling thread: starting a thread would cost more than it saves.
constexpr std::size_t kShare = 64 * kBlock;

// The envelope where each share of a run of `points` points begins: the steps before it taken
// from the run's start, many at once where they round alike.
std::vector<double> ShareStarts(const WaveformRun& run, std::size_t points) {
  const std::size_t shares = (points + kShare - 1) / kShare;
  std::vector<double> starts(shares);
  double start = run.start;
  for (std::size_t share = 0; share < shares; ++share) {
    starts[share] = start;
    const auto first = static_cast<std::int64_t>(share * kShare);
    const auto end = static_cast<std::int64_t>(std::min(points, (share + 1) * kShare));
    start = detail::EnvelopeAfter(start, first, end, run.peak, run.inkrement);
  }
  return starts;
}

// Fills `values`, the run's points, on up to `threads` threads, the caller's among them; every
// thread has ended when it returns. Each share begins at its start from ShareStarts, so any
// number of threads gives the same points to the bit.
void FillRun(const WaveformRun& run, const std::vector<double>& starts, std::span<double> values,
             SeriesSink& series, unsigned threads) noexcept {
  const std::size_t points = values.size();
  const std::size_t shares = starts.size();
  std::atomic<std::size_t> nextShare{0};
  const auto work = [&] {
    for (std::size_t share; (share = nextShare.fetch_add(1, std::memory_order_relaxed)) < shares;) {
      double envelope = starts[share];
      const std::size_t end = std::min(points, (share + 1) * kShare);
      for (std::size_t first = share * kShare; first < end; first += kBlock) {
        const std::size_t count = std::min(kBlock, end - first);
        detail::SineWaveBlock(run.dilek, run.inkrement, run.peak, envelope,
                              static_cast<std::int64_t>(first), values.data() + first, count);
        series.Written(first, count);
      }
    }
  };
  {
    std::vector<std::jthread> helpers;
    const std::size_t wanted = std::min<std::size_t>(threads, shares);
    try {
      helpers.reserve(wanted - 1);
      while (helpers.size() + 1 < wanted) {
        helpers.emplace_back(work);
      }
    } catch (...) {
      // No more threads to be had: the ones there are, the caller's too, do the rest.
    }
    work();
  }
}

}  // namespace

std::optional<WaveformRun> PrepareRun(const ParameterTexts& texts) {
  WaveformRun run;
  const std::int32_t r = StrToInt(texts.res);
  if (r == 0)
    throw EZeroDivide();
  run.dilek = static_cast<double>(detail::kTwoPi / static_cast<Extended>(r));

  const std::int32_t p = StrToInt(texts.perioda);
  run.peak = WrapMul(r, p) / 2;

  const std::int32_t max = StrToInt(texts.max);
  const std::int32_t min = StrToInt(texts.min);
  const std::int32_t difference = WrapSub(max, min);

  const Extended halfProduct = static_cast<Extended>(WrapMul(p, r)) / kTwo;
  if (halfProduct == 0) {
    if (difference != 0)
      throw EZeroDivide();
    throw EInvalidOp();
  }
  run.inkrement = static_cast<double>(static_cast<Extended>(difference) / halfProduct);
  run.start = static_cast<double>(min);
  run.n = WrapMul(r, p);
  if (run.n < 0)
    return std::nullopt;
  return run;
}

void GenerateWaveform(const ParameterTexts& texts, SeriesSink& series,
                      std::optional<std::uint64_t> memoryBudget, unsigned threads) {
  series.Clear();
  std::optional<WaveformRun> prepared;
  std::uint64_t points = 0;
  std::vector<double> starts;
  try {
    prepared = PrepareRun(texts);
    if (!prepared) {
      series.Release();
      return;
    }
    points = static_cast<std::uint64_t>(prepared->n) + 1;
    const double bytes = static_cast<double>(points) * series.BytesPerPoint();
    if (memoryBudget || bytes > static_cast<double>(kAdmittedWithoutBudget)) {
      const std::uint64_t budget = memoryBudget ? *memoryBudget : DefaultMemoryBudget();
      if (bytes > static_cast<double>(budget))
        throw EOutOfMemory();
    }
    try {
      series.Reserve(static_cast<std::size_t>(points));
      starts = ShareStarts(*prepared, static_cast<std::size_t>(points));
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory();
    }
  } catch (...) {
    series.Release();
    throw;
  }

  // Asking the system for its cores costs more than a small run takes.
  if (points < 2 * kShare) {
    threads = 1;
  } else if (threads == 0) {
    threads = detail::UsableCores();
  }
  FillRun(*prepared, starts, series.AppendIndexed(static_cast<std::size_t>(points), clRed), series,
          threads);
}

}  // namespace radoz
