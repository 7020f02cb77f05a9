/*
 * Draws the icon from geometry at each size asked for, so small sizes get their own strokes
 * instead of a shrunken picture. PaintIcon scales the fractions below by the size and paints tile,
 * axis and wave in that order, each over the last. MainIcon calls it for each entry of kIconSizes
 * and collects the results in one QIcon.
 */
#include "app/icon.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace radoz {

namespace {

// Proportions of the picture, as fractions of its size.
constexpr double kTileMargin = 1.0 / 32;
constexpr double kTileRadius = 3.0 / 16;
constexpr double kTileBorder = 1.0 / 32;
constexpr double kWaveInset = 5.0 / 32;
constexpr double kWaveAmplitude = 0.34;
constexpr double kWavePen = 1.0 / 12;
constexpr double kAxisPen = 1.0 / 48;
// In pixels, not a fraction: at size 16 the axis would be 16/48 of a pixel wide, and is raised to
// 1.
constexpr double kMinimumPen = 1.0;
constexpr int kWavePeriods = 2;
constexpr int kWaveSteps = 96;
constexpr double kEnvelopeFloor = 0.35;  // the wave's height at its ends, against 1 at the middle

const QColor kTileColour(0xf6, 0xf6, 0xf2);
const QColor kBorderColour(0x70, 0x70, 0x78);
const QColor kAxisColour(0xa0, 0xa0, 0xa8);
const QColor kWaveColour(0xe0, 0x10, 0x10);

}  // namespace

QImage PaintIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);

  const double s = size;
  const double border = std::max(kMinimumPen, s * kTileBorder);
  // The pen straddles the rectangle's edge, so half its width is added to keep the border's outer
  // side at kTileMargin: at 256, 8 + 4 = 12.
  const double margin = s * kTileMargin + border / 2;
  const QRectF tile(margin, margin, s - 2 * margin, s - 2 * margin);
  painter.setPen(QPen(kBorderColour, border));
  painter.setBrush(kTileColour);
  painter.drawRoundedRect(tile, s * kTileRadius, s * kTileRadius);

  const double left = s * kWaveInset;
  const double right = s - left;
  const double middle = s / 2;
  painter.setPen(QPen(kAxisColour, std::max(kMinimumPen, s * kAxisPen)));
  painter.drawLine(QPointF(left, middle), QPointF(right, middle));

  // The program's own curve in small: a sine whose envelope climbs to the middle and falls.
  QPainterPath wave;
  for (int step = 0; step <= kWaveSteps; ++step) {
    const double t = static_cast<double>(step) / kWaveSteps;
    // Gives 0.35 at t = 0, 0.675 at 0.25 and 1 at 0.5, then mirrors back.
    const double envelope = kEnvelopeFloor + (1 - kEnvelopeFloor) * (1 - std::abs(2 * t - 1));
    const double y = std::sin(2 * std::numbers::pi * kWavePeriods * t) * envelope;
    // Subtracted because image rows grow downward.
    const QPointF point(left + t * (right - left), middle - y * s * kWaveAmplitude);
    if (step == 0) {
      wave.moveTo(point);
    } else {
      wave.lineTo(point);
    }
  }
  QPen wavePen(kWaveColour, std::max(kMinimumPen, s * kWavePen));
  wavePen.setCapStyle(Qt::RoundCap);
  wavePen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(wavePen);
  // The tile's brush is still set and would fill the open path.
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(wave);
  painter.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

QIcon MainIcon() {
  QIcon icon;
  for (const int size : kIconSizes) {
    icon.addPixmap(QPixmap::fromImage(PaintIcon(size)));
  }
  return icon;
}

}  // namespace radoz
