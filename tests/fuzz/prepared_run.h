#pragma once

// The order target's one contact with the generator: four field texts in, what the
// parameter preparation made of them out. Only prepared_run.cpp names the generator's own
// function and types, so a change of their form is mended there alone.

#include <cstdint>
#include <optional>
#include <string>

namespace radoz::fuzz {

struct FieldTexts {
  std::string perioda, res, min, max;
};

// The integer working values of a run that goes on to make points.
struct PreparedValues {
  std::int32_t peak = 0;
  std::int32_t n = 0;
  double start = 0;
  double dilek = 0;
  double inkrement = 0;
};

// The failure's kind and message (both empty when there was none), and the working values
// when the run makes points (nothing for a failure or a negative N).
struct Prepared {
  std::string kind;
  std::string message;
  std::optional<PreparedValues> values;
};

[[nodiscard]] Prepared Prepare(const FieldTexts& texts);

}  // namespace radoz::fuzz
