#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <cstddef>
#include <optional>

class QPainter;

namespace chart {

struct CurveStrokes;
struct Scene;

// The highlighted segment, by its end in the scene's curve, in the colour of its end point.
struct Highlight {
  std::size_t end;
  QColor color;
};

// What the frame adds to its scene: the look that is not laid out, and what the pointer does.
struct Overlay {
  QFont font;
  QColor face;  // the background
  std::optional<Highlight> highlight;
  std::optional<QRect> rubberBand;  // the zoom rectangle being dragged
};

// Draws a scene whole onto `painter`, which may paint on any device (a widget, an image) at
// the device pixel ratio the scene was built for; never changes the scene.
void PaintScene(QPainter& painter, const Scene& scene, const Overlay& overlay);

// Draws the strokes of a curve, given in device pixels, anti-aliased with a pen one device
// pixel wide, inside `deviceClip`; `ratio` is the device pixels per unit of the painter.
void DrawStrokes(QPainter& painter, const CurveStrokes& strokes, double ratio, QRect deviceClip);

}  // namespace chart
