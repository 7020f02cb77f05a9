#pragma once

#include <exception>
#include <string>
#include <utility>

namespace radoz {

// The base of every failure the program reports to the user. Only the message reaches
// the user; ClassName() names the kind for tools and tests.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : m_message(std::move(message)) {}

  [[nodiscard]] const char* what() const noexcept override { return m_message.c_str(); }
  [[nodiscard]] const std::string& Message() const noexcept { return m_message; }
  [[nodiscard]] virtual const char* ClassName() const noexcept = 0;

 private:
  std::string m_message;
};

}  // namespace radoz
