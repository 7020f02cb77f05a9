/*
 * Appends copied values behind those already held.
 */
#include "graph/series_sink.h"

namespace radoz {

void ValueSeries::AddIndexed(std::span<const double> values, TColor color) {
  // The latest call's colour replaces the former, even for empty `values`.
  m_color = color;
  m_values.insert(m_values.end(), values.begin(), values.end());
}

}  // namespace radoz
