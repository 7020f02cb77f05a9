#pragma once

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <cmath>
#include <string>
#include <string_view>

#include "chart/values/color.h"
#include "chart/values/geometry.h"

// The core's plain values as Qt's and back; both count rectangle edges inclusively.
namespace chart::qt {

[[nodiscard]] inline QRect ToQRect(const Rect& r) {
  return {r.left, r.top, r.width, r.height};
}
// The logical pixels that hold the device pixels `device` at `ratio`, for what takes logical
// ones (a widget's update()): rounded outward.
[[nodiscard]] inline QRect LogicalOutward(const Rect& device, double ratio) {
  const auto left = static_cast<int>(std::floor(device.left / ratio));
  const auto top = static_cast<int>(std::floor(device.top / ratio));
  const auto right = static_cast<int>(std::ceil((device.left + device.width) / ratio));
  const auto bottom = static_cast<int>(std::ceil((device.top + device.height) / ratio));
  return {left, top, right - left, bottom - top};
}
[[nodiscard]] inline QPointF ToQPointF(PointF p) {
  return {p.x, p.y};
}
[[nodiscard]] inline PointF FromQPointF(QPointF p) {
  return {p.x(), p.y()};
}
[[nodiscard]] inline QSize ToQSize(Size s) {
  return {s.width, s.height};
}
[[nodiscard]] inline Size FromQSize(QSize s) {
  return {s.width(), s.height()};
}
[[nodiscard]] inline QColor ToQColor(Argb color) {
  return QColor::fromRgba(color.value);
}
[[nodiscard]] inline Argb FromQColor(const QColor& color) {
  return Argb{color.rgba()};
}
[[nodiscard]] inline QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
[[nodiscard]] inline std::string FromQString(const QString& text) {
  return text.toStdString();
}

}  // namespace chart::qt
