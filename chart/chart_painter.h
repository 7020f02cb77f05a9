#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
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
  // The scene's curve as RenderStrokes drew it, kept from an earlier frame; drawn afresh where
  // none is given.
  const QImage* curve = nullptr;
};

// Draws a scene whole onto `painter`, which may paint on any device (a widget, an image) at
// the device pixel ratio the scene was built for; never changes the scene.
void PaintScene(QPainter& painter, const Scene& scene, const Overlay& overlay);

// The strokes of a curve, given in device pixels, drawn anti-aliased with a pen one device pixel
// wide into a transparent layer that covers `deviceClip`: the curve's pixels, to be blended
// onto a frame (Overlay::curve) as often as the scene stays.
[[nodiscard]] QImage RenderStrokes(const CurveStrokes& strokes, QRect deviceClip);
// Draws the strokes straight onto `painter`, through a layer only where spans need one.
void DrawStrokes(QPainter& painter, const CurveStrokes& strokes, double ratio, QRect deviceClip);

}  // namespace chart
