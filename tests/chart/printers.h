#pragma once

#include <ostream>

#include "chart/values/color.h"
#include "chart/values/geometry.h"

// How the tests show the core's plain values in a failure.
namespace chart {

inline void PrintTo(const Point& p, std::ostream* out) {
  *out << "(" << p.x << ", " << p.y << ")";
}
inline void PrintTo(const PointF& p, std::ostream* out) {
  *out << "(" << p.x << ", " << p.y << ")";
}
inline void PrintTo(const Size& s, std::ostream* out) {
  *out << s.width << " x " << s.height;
}
inline void PrintTo(const Rect& r, std::ostream* out) {
  *out << r.width << " x " << r.height << " at (" << r.left << ", " << r.top << ")";
}
inline void PrintTo(const Argb& c, std::ostream* out) {
  *out << "0x" << std::hex << c.value << std::dec;
}

}  // namespace chart
