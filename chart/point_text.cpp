#include "chart/point_text.h"

#include <charconv>

namespace chart {

namespace {

// Room for the longest shortest form of a double ("-2.2250738585072014e-308") and of a
// 64-bit index.
constexpr std::size_t kNumberRoom = 32;

}  // namespace

void AppendIndex(std::string& out, std::size_t index) {
  char number[kNumberRoom];
  out.append(number, std::to_chars(number, number + sizeof number, index).ptr);
}

void AppendValue(std::string& out, double value) {
  char number[kNumberRoom];
  out.append(number, std::to_chars(number, number + sizeof number, value).ptr);
}

}  // namespace chart
