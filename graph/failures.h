#pragma once

#include "base/failure.h"

namespace radoz {

// A text that the integer text conversion does not accept.
class EConvertError final : public Exception {
 public:
  using Exception::Exception;
  [[nodiscard]] const char* ClassName() const noexcept override { return "EConvertError"; }
};

// A floating-point division of a non-zero value by zero.
class EZeroDivide final : public Exception {
 public:
  EZeroDivide() : Exception("Floating point division by zero") {}
  [[nodiscard]] const char* ClassName() const noexcept override { return "EZeroDivide"; }
};

// A floating-point operation without a result (0 / 0).
class EInvalidOp final : public Exception {
 public:
  EInvalidOp() : Exception("Invalid floating point operation") {}
  [[nodiscard]] const char* ClassName() const noexcept override { return "EInvalidOp"; }
};

// A run whose points cannot be held within the memory budget.
class EOutOfMemory final : public Exception {
 public:
  EOutOfMemory() : Exception("Out of memory") {}
  [[nodiscard]] const char* ClassName() const noexcept override { return "EOutOfMemory"; }
};

}  // namespace radoz
