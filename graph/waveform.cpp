#include "graph/waveform.h"

#include <array>
#include <new>

#include "graph/failures.h"
#include "graph/int_text.h"
#include "graph/sine.h"
#include "graph/stored_sum.h"

namespace radoz {

namespace {

// Quotients are rounded to the extended significand before they are stored as doubles (see
// stored_sum.h for where that holds).
using Extended = long double;

// 2 pi rounded to the extended significand: 6.2831853071795864770 (0xc.90fdaa22168c235p-1).
constexpr Extended kTwoPi = 6.28318530717958647692528676655900577L;
constexpr Extended kTwo = 2.0L;

// 32-bit two's complement product and difference, without signed overflow.
std::int32_t WrapMul(std::int32_t a, std::int32_t b) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

std::int32_t WrapSub(std::int32_t a, std::int32_t b) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// Points are made and handed to the series a block at a time.
constexpr std::size_t kBlock = 2048;

}  // namespace

std::optional<WaveformRun> PrepareRun(const ParameterSource& fields) {
  WaveformRun run;
  const std::int32_t r = StrToInt(fields.Text(Field::Res));
  if (r == 0)
    throw EZeroDivide();
  run.dilek = static_cast<double>(kTwoPi / static_cast<Extended>(r));

  const std::int32_t p = StrToInt(fields.Text(Field::Perioda));
  run.peak = WrapMul(r, p) / 2;

  const std::int32_t max = StrToInt(fields.Text(Field::Max));
  const std::int32_t min = StrToInt(fields.Text(Field::Min));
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

void AdvanceEnvelope(double& start, const WaveformRun& run, std::int64_t first,
                     std::span<double> out) noexcept {
  for (std::size_t j = 0; j < out.size(); ++j) {
    start =
        detail::EnvelopeStep(start, first + static_cast<std::int64_t>(j), run.peak, run.inkrement);
    out[j] = start;
  }
}

void VykresliGraf(const ParameterSource& fields, SeriesSink& series, std::uint64_t memoryBudget) {
  series.Clear();
  const std::optional<WaveformRun> prepared = PrepareRun(fields);
  if (!prepared)
    return;
  WaveformRun run = *prepared;

  const std::uint64_t points = static_cast<std::uint64_t>(run.n) + 1;
  if (static_cast<double>(points) * series.BytesPerPoint() > static_cast<double>(memoryBudget)) {
    throw EOutOfMemory();
  }
  try {
    series.Reserve(static_cast<std::size_t>(points));
  } catch (const std::bad_alloc&) {
    series.Clear();
    throw EOutOfMemory();
  }

  std::array<double, kBlock> block;
  double start = run.start;
  for (std::uint64_t first = 0; first < points; first += kBlock) {
    const std::size_t count =
        static_cast<std::size_t>(points - first < kBlock ? points - first : kBlock);
    const std::span<double> values(block.data(), count);
    SineWaveBlock(run.dilek, run.inkrement, run.peak, start, static_cast<std::int64_t>(first),
                  values.data(), count);
    series.AddIndexed(values, clRed);
  }
}

}  // namespace radoz
