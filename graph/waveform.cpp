#include "graph/waveform.h"

#include <new>
#include <span>

#include "graph/detail/extended.h"
#include "graph/detail/sine.h"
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
constexpr std::size_t kBlock = 2048;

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
                      std::optional<std::uint64_t> memoryBudget) {
  series.Clear();
  std::optional<WaveformRun> prepared;
  std::uint64_t points = 0;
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
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory();
    }
  } catch (...) {
    series.Release();
    throw;
  }

  const WaveformRun& run = *prepared;
  double start = run.start;
  for (std::uint64_t first = 0; first < points; first += kBlock) {
    const std::size_t count =
        static_cast<std::size_t>(points - first < kBlock ? points - first : kBlock);
    const std::span<double> values = series.AppendIndexed(count, clRed);
    detail::SineWaveBlock(run.dilek, run.inkrement, run.peak, start,
                          static_cast<std::int64_t>(first), values.data(), count);
  }
}

}  // namespace radoz
