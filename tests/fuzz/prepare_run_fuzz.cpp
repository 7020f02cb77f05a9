// Four field texts, one a line in the order periods, resolution, minimum, maximum (the last
// takes the rest): the parameter preparation must report the failure that comes first in the
// order of the rules, and otherwise the working values that the rules give.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "int_text_model.h"
#include "prepared_run.h"

namespace {

using radoz::fuzz::Check;
using radoz::fuzz::FieldTexts;
using radoz::fuzz::ModelStrToInt;
using radoz::fuzz::Prepared;

constexpr const char* kZeroDivide = "Floating point division by zero";
constexpr const char* kInvalidOp = "Invalid floating point operation";
// A quotient rounded to the extended significand and then stored may lie up to about one
// double ulp from the exact one.
const double kRelativeTolerance = std::ldexp(1.0, -52);
constexpr long double kTwoPi = 6.283185307179586476925286766559005768L;

FieldTexts Split(std::string_view input) {
  FieldTexts texts;
  for (std::string* field : {&texts.perioda, &texts.res, &texts.min}) {
    const std::size_t end = input.find('\n');
    *field = std::string(input.substr(0, end));
    input = end == input.npos ? std::string_view() : input.substr(end + 1);
  }
  texts.max = std::string(input);
  return texts;
}

// The 32-bit two's complement reading of a product or difference taken in 64 bits.
std::int32_t Low32(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

bool Near(double got, long double exact) {
  return std::fabs(static_cast<long double>(got) - exact) <= kRelativeTolerance * std::fabs(exact);
}

void ExpectFailure(const Prepared& got, const char* kind, const std::string& message,
                   std::string_view input) {
  Check(got.kind == kind, "another failure, or none, where the order gives this one", input);
  Check(got.message == message, "the failure's message", input);
  Check(!got.values, "working values beside a failure", input);
}

// Whether the model ran into a failure; reports it when it did.
bool ConversionFails(const Prepared& got, const std::string& text,
                     std::optional<std::int32_t>& value, std::string_view input) {
  value = ModelStrToInt(text);
  if (value)
    return false;
  ExpectFailure(got, "EConvertError", radoz::fuzz::ConversionMessage(text), input);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const FieldTexts texts = Split(input);
  const Prepared got = radoz::fuzz::Prepare(texts);

  // The rules in their order: resolution, its division, periods, maximum, minimum, then the
  // division by the half-product.
  std::optional<std::int32_t> r, p, max, min;
  if (ConversionFails(got, texts.res, r, input))
    return 0;
  if (*r == 0) {
    ExpectFailure(got, "EZeroDivide", kZeroDivide, input);
    return 0;
  }
  if (ConversionFails(got, texts.perioda, p, input) ||
      ConversionFails(got, texts.max, max, input) || ConversionFails(got, texts.min, min, input)) {
    return 0;
  }
  const std::int32_t product = Low32(std::int64_t{*p} * *r);
  if (product == 0) {
    ExpectFailure(got, *max != *min ? "EZeroDivide" : "EInvalidOp",
                  *max != *min ? kZeroDivide : kInvalidOp, input);
    return 0;
  }

  Check(got.kind.empty(), "a failure where the rules give none", input);
  if (product < 0) {
    Check(!got.values, "working values for a run with a negative N", input);
    return 0;
  }
  Check(got.values.has_value(), "no working values for a run that makes points", input);
  const radoz::fuzz::PreparedValues& v = *got.values;
  Check(v.n == product, "N is not R * P in 32 bits", input);
  Check(v.peak == product / 2, "Peak is not half of R * P", input);
  Check(v.start == static_cast<double>(*min), "Start is not Min", input);
  Check(Near(v.dilek, kTwoPi / *r), "dilek is not 2 pi / R", input);
  const std::int32_t difference = Low32(std::int64_t{*max} - *min);
  const long double inkrement = static_cast<long double>(difference) / (product / 2.0L);
  Check(difference == 0 ? v.inkrement == 0 : Near(v.inkrement, inkrement),
        "Inkrement is not (Max - Min) / (P * R / 2)", input);
  return 0;
}
