// Any bytes as a field's text: the conversion must agree with the model on acceptance and
// value, fail with the whole text in its message, and read back what IntToStr writes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "graph/failures.h"
#include "graph/int_text.h"
#include "int_text_model.h"

using radoz::fuzz::Check;

// The model's answer is taken first and serves as the one reference for all three parts:
// TryStrToInt, StrToInt and the way back through IntToStr.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::int32_t> expected = radoz::fuzz::ModelStrToInt(text);

  std::int32_t value = 0;
  const bool accepted = radoz::TryStrToInt(text, value);
  Check(accepted == expected.has_value(),
        "TryStrToInt accepts what the model refuses or the other way", text);
  // A refused text has no model value to compare, and *expected is read only where one exists.
  if (accepted)
    Check(value == *expected, "TryStrToInt's value differs from the model's", text);

  try {
    const std::int32_t thrown = radoz::StrToInt(text);
    Check(expected.has_value(), "StrToInt accepts a text the model refuses", text);
    Check(thrown == *expected, "StrToInt's value differs from the model's", text);
  } catch (const radoz::EConvertError& e) {
    Check(!expected.has_value(), "StrToInt refuses a text the model accepts", text);
    // The expected message is built from the view's full length, NULs included, so a message cut
    // at a NUL fails here.
    Check(e.Message() == radoz::fuzz::ConversionMessage(text),
          "the failure's message is not the whole text in apostrophes", text);
  }

  // The text written need not be the input: "0xFFFFFFFF" gives the pattern 4294967295, which is -1
  // in 32 bits, so "-1" is what has to read back.
  if (expected) {
    const std::string written = radoz::IntToStr(*expected);
    Check(written == std::to_string(*expected), "IntToStr is not plain decimal", text);
    std::int32_t back = 0;
    Check(radoz::TryStrToInt(written, back) && back == *expected,
          "IntToStr's text does not read back", text);
  }
  return 0;
}
