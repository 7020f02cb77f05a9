#include "ui/message_rules.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <new>

#include "base/failure.h"
#include "graph/failures.h"
#include "settings/settings_path.h"

namespace radoz {

namespace {

constexpr char kFullStop = '.';
constexpr unsigned char kContinuationMask = 0xC0;
constexpr unsigned char kContinuation = 0x80;
constexpr const char* kUnknownFailure = "Unknown failure";

// The parts of the screen's free width that the box may take, narrowest first.
struct Part {
  int numerator;
  int denominator;
};
constexpr std::array<Part, 3> kBoxWidths{{{5, 8}, {3, 4}, {7, 8}}};

// The length in bytes of the UTF-8 character at the start of `text` (1 for a stray byte).
std::size_t FirstCharacterLength(std::string_view text) {
  std::size_t length = 1;
  while (length < text.size() &&
         (static_cast<unsigned char>(text[length]) & kContinuationMask) == kContinuation) {
    ++length;
  }
  return length;
}

}  // namespace

int BoxTextWidth(int freeWidth, int chromeWidth, const std::function<bool(int width)>& fits) {
  int width = 1;
  for (const Part& part : kBoxWidths) {
    const auto partOfFree =
        static_cast<int>(std::int64_t{freeWidth} * part.numerator / part.denominator);
    width = std::max(1, partOfFree - chromeWidth);
    if (fits(width)) {
      break;
    }
  }
  return width;
}

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  // The last byte decides: a text that ends outside ASCII ends in a byte of 0x80 or more and
  // in a UTF-16 code unit of 0x80 or more (a low surrogate beyond the first plane, U+FFFD
  // for a stray byte), both above the full stop; within ASCII byte and code unit are one.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > kFullStop) {
    text += kFullStop;
  }
  return text;
}

std::string CurrentFailureMessage() {
  try {
    throw;
  } catch (const Exception& failure) {
    return failure.Message();
  } catch (const std::bad_alloc&) {
    return EOutOfMemory().Message();
  } catch (const std::exception& failure) {
    return failure.what();
  } catch (...) {
    return kUnknownFailure;
  }
}

std::string ApplicationTitle(std::string_view executablePath, const LowerCase& lower) {
  std::string_view name = executablePath.substr(DirectoryPart(executablePath).size());
  name = name.substr(0, name.find(kFullStop));
  if (name.empty()) {
    return {};
  }
  const std::size_t first = FirstCharacterLength(name);
  return std::string(name.substr(0, first)) + lower(name.substr(first));
}

}  // namespace radoz
