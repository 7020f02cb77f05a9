#pragma once

#include <vector>

#include "graph/waveform.h"

namespace radoz {

// One run computed the plain way: the ten conversions in their order, sinl of the extended
// phase for every point. Slow on purpose; tests and benchmarks measure against it.
struct ReferenceRun {
  std::vector<double> start;  // the envelope of each point
  std::vector<double> y;      // each point's value
};

// Throws exactly as GenerateWaveform does; a negative N gives an empty run.
[[nodiscard]] ReferenceRun ReferenceWaveform(const ParameterTexts& texts);

}  // namespace radoz
