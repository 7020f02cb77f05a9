#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "graph/memory_budget.h"
#include "graph/series_sink.h"

namespace radoz {

// The four parameter texts of one draw, as the window's fields hold them (UTF-8): read once,
// converted only by the generator.
struct ParameterTexts {
  std::string perioda;  // edtPerioda: P, the number of periods
  std::string res;      // edtRes: R, points per period
  std::string min;      // edtMin
  std::string max;      // edtMax
};

// The working values of one run. N = R * P wrapped to 32 bits is the last point's index.
struct WaveformRun {
  double dilek = 0;       // phase step, 2 pi / R
  std::int32_t peak = 0;  // last index of the rising half, (R * P) / 2 truncated
  double inkrement = 0;   // envelope step, (Max - Min) / ((P * R) / 2)
  double start = 0;       // the envelope before point 0: Min
  std::int32_t n = 0;     // index of the last point
};

// Converts the texts (R, P, Max, Min, each once, with the two divisions between) and computes
// the run's working values. Throws EConvertError, EZeroDivide or EInvalidOp in the order the
// texts and divisions come; returns nothing when N is negative (no points, no failure).
[[nodiscard]] std::optional<WaveformRun> PrepareRun(const ParameterTexts& texts);

// Runs whose points take at most this many bytes go ahead without asking the system for its
// memory: asking reads several files, which costs a small run more than making its points,
// and storage this small that is refused still fails the run with EOutOfMemory.
inline constexpr std::uint64_t kAdmittedWithoutBudget = std::uint64_t{16} << 20;

// The generator behind the window's VykresliGraf: clears `series` and fills it with the run's
// points: for i = 0..N the value sin(i * dilek) * envelope, labelled i, coloured clRed. Every
// failure comes before the first point. A run that leaves the series empty (a failure, or N
// negative) gives the series' storage back. A run whose points would take more than
// `memoryBudget` bytes fails with EOutOfMemory, as does one whose storage is refused. Without
// a budget given, DefaultMemoryBudget() is asked only for runs larger than
// kAdmittedWithoutBudget.
//
// The points are made on up to `threads` threads (0: one for each core the process may use),
// the caller's among them, and every one has ended when it returns; runs below a few hundred
// thousand points stay on the calling thread. The points are the same to the bit for any
// number of threads. The series hears every call on the calling thread, Written excepted.
void GenerateWaveform(const ParameterTexts& texts, SeriesSink& series,
                      std::optional<std::uint64_t> memoryBudget = std::nullopt,
                      unsigned threads = 0);

}  // namespace radoz
