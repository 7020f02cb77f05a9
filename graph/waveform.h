#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "graph/memory_budget.h"
#include "graph/series_sink.h"

namespace radoz {

// The four parameter fields, named after the window's edit fields.
enum class Field { Perioda, Res, Min, Max };

// Where the generator takes the parameter texts from: the window's fields, or plain strings.
class ParameterSource {
 public:
  virtual ~ParameterSource() = default;
  [[nodiscard]] virtual std::string Text(Field field) const = 0;
};

// The working values of one run. N = R * P wrapped to 32 bits is the last point's index.
struct WaveformRun {
  double dilek = 0;       // phase step, 2 pi / R
  std::int32_t peak = 0;  // last index of the rising half, (R * P) / 2 truncated
  double inkrement = 0;   // envelope step, (Max - Min) / ((P * R) / 2)
  double start = 0;       // the envelope before point 0: Min
  std::int32_t n = 0;     // index of the last point
};

// Converts the fields (R, P, Max, Min, each once, with the two divisions between) and
// computes the run's working values. Throws EConvertError, EZeroDivide or EInvalidOp in the
// order the fields and divisions come; returns nothing when N is negative (no points, no
// failure).
[[nodiscard]] std::optional<WaveformRun> PrepareRun(const ParameterSource& fields);

// The envelope of points first, first + 1, ...: before each point `start` moves by one step,
// up while the index is at most run.peak and down after it. Each sum is rounded to the
// extended significand and then stored as a double, and `start` carries the running sum.
void AdvanceEnvelope(double& start, const WaveformRun& run, std::int64_t first,
                     std::span<double> out) noexcept;

// VykresliGraf: clears `series` and fills it with the run's points: for i = 0..N the value
// sin(i * dilek) * envelope, labelled i, coloured clRed. Every failure comes before the first
// point, so a failed run leaves the series empty. A run whose points would take more than
// `memoryBudget` bytes fails with EOutOfMemory.
void VykresliGraf(const ParameterSource& fields, SeriesSink& series,
                  std::uint64_t memoryBudget = DefaultMemoryBudget());

}  // namespace radoz
