#pragma once

// A wide curve as an ideal drawing covers it, for the pixel tests to measure the chart's own
// against: Qt's smooth painter strokes the polyline (bevel joins, flat ends) on an image some
// times finer, and each pixel is the mean of its fine pixels. Qt's smooth fill counts a part of
// the stroke's outline that overlaps another twice in a fine pixel it covers only in part, so
// the finer the drawing, the nearer it comes to covering the union once: measured against the
// union sampled 32 x 32 times a pixel, 4 times finer it stays within 0.5 % of the ink where
// segments are longer than a pixel, 16 times finer where they are shorter too. Independent of
// the chart's cover, which is exact across and sampled down each row.

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "chart/values/geometry.h"

namespace chart::testing {

// How many times finer the drawing is, across and down, for a chart's curve.
inline constexpr int kFine = 4;
// Qt strokes a long polyline the faster in pieces; where two meet, the fine pixels their ends
// share are drawn twice.
inline constexpr std::size_t kPiece = 1000;

// Red `width` device pixels wide through `points` (device pixels), within the device pixels of
// `deviceClip`, on white, into an image of `deviceSize` at `ratio`, drawn `fine` times finer.
[[nodiscard]] inline QImage WideReference(std::span<const QPointF> points, const Rect& deviceClip,
                                          QSize deviceSize, double ratio, double width,
                                          int fine = kFine) {
  QImage picture(deviceSize * fine, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::white);
  {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(QRect(deviceClip.left * fine, deviceClip.top * fine,
                              deviceClip.width * fine, deviceClip.height * fine));
    QPen pen(Qt::red);
    pen.setWidthF(width * fine);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::BevelJoin);
    painter.setPen(pen);
    std::vector<QPointF> scaled;
    scaled.reserve(points.size());
    for (const QPointF& p : points) {
      scaled.push_back(p * fine);
    }
    for (std::size_t first = 0; first + 1 < scaled.size(); first += kPiece - 1) {
      const std::size_t count = std::min(kPiece, scaled.size() - first);
      painter.drawPolyline(scaled.data() + first, static_cast<int>(count));
    }
  }
  QImage image(deviceSize, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      int green = 0;
      for (int fy = 0; fy < fine; ++fy) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y * fine + fy));
        for (int fx = 0; fx < fine; ++fx) {
          green += qGreen(row[x * fine + fx]);
        }
      }
      const int level = (green + fine * fine / 2) / (fine * fine);
      image.setPixel(x, y, qRgb(255, level, level));
    }
  }
  return image;
}

}  // namespace chart::testing
