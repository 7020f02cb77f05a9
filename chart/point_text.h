#pragma once

#include <cstddef>
#include <string>

namespace chart {

// A point's numbers as text that any program reads back alike, whatever the locale: an index
// in plain decimal, a value in its shortest form that reads back as the same double, with "."
// as the decimal point (std::to_chars). What radoz-points prints and a copy of the chart holds.
void AppendIndex(std::string& out, std::size_t index);
void AppendValue(std::string& out, double value);

}  // namespace chart
