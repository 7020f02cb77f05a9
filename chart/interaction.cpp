#include "chart/interaction.h"

#include "chart/scene/axis_scale.h"
#include "chart/scene/curve.h"
#include "chart/scene/scene.h"

namespace chart {

namespace {

// A drag shorter than this in both directions is a click.
constexpr int kMinDrag = 4;
// Pointer distance, in logical pixels, within which a segment counts as under it.
constexpr double kHoverRadius = 3;
// One wheel notch scrolls the vertical axis by this share of the plotting area's height.
constexpr double kWheelShare = 0.1;

// The range moved by `by`, where the axis can be moved at all.
[[nodiscard]] std::optional<AxisRange> Shifted(AxisRange range, double by) noexcept {
  if (!IsUsable(range)) {
    return std::nullopt;
  }
  return UsableRange({range.min + by, range.max + by});
}

}  // namespace

Interaction::Outcome Interaction::Press(const Scene& scene, MouseButton button, PointF at) {
  Outcome outcome;
  outcome.repaint = ForgetHover();
  if (button != MouseButton::kLeft && button != MouseButton::kRight) {
    return outcome;
  }
  outcome.handled = true;
  m_pressedAt = m_dragAt = Rounded(at);
  if (button == MouseButton::kLeft) {
    m_drag = Drag::kZoom;
  } else {
    m_drag = Drag::kScroll;
    m_scrollFrom = scene.mapping;
  }
  return outcome;
}

Interaction::Outcome Interaction::Move(const Scene& scene, PointF position) {
  Outcome outcome;
  outcome.handled = true;
  const Point at = Rounded(position);
  switch (m_drag) {
    case Drag::kZoom:
      outcome.repaint = at != m_dragAt;
      m_dragAt = at;
      break;
    case Drag::kScroll:
      if (at != m_dragAt && m_scrollFrom) {
        m_dragAt = at;
        const PlotMapping& from = *m_scrollFrom;
        // The point under the pointer at the press stays under it: the content follows.
        outcome.bottom = Shifted(from.BottomRange(),
                                 from.BottomValueAt(m_pressedAt.x) - from.BottomValueAt(at.x));
        outcome.left =
            Shifted(from.LeftRange(), from.LeftValueAt(m_pressedAt.y) - from.LeftValueAt(at.y));
        outcome.repaint = outcome.bottom || outcome.left;
      }
      break;
    case Drag::kNone: {
      std::optional<std::size_t> hovered;
      if (scene.Area().Contains(at)) {
        const double ratio = scene.mapping.Ratio();
        const PointF centre{at.x + kPixelCentre, at.y + kPixelCentre};
        hovered = SegmentNear(scene.curve, ratio * centre, kHoverRadius * ratio);
      }
      outcome.repaint = hovered != m_hovered;
      m_hovered = hovered;
      break;
    }
  }
  return outcome;
}

Interaction::Outcome Interaction::Release(const Scene& scene, MouseButton button, PointF position) {
  Outcome outcome;
  const Drag drag = m_drag;
  outcome.handled = (drag == Drag::kZoom && button == MouseButton::kLeft) ||
                    (drag == Drag::kScroll && button == MouseButton::kRight);
  if (!outcome.handled) {
    return outcome;
  }
  m_drag = Drag::kNone;
  m_scrollFrom.reset();
  outcome.repaint = true;
  if (drag != Drag::kZoom) {
    return outcome;
  }
  const Point at = Rounded(position);
  const int dx = at.x - m_pressedAt.x;
  const int dy = at.y - m_pressedAt.y;
  if (dx >= kMinDrag && dy >= kMinDrag) {
    const PlotMapping& mapping = scene.mapping;
    // An axis of zero width has nothing to zoom into, and keeps fitting the points.
    if (IsUsable(mapping.BottomRange())) {
      outcome.bottom = UsableRange({mapping.BottomValueAt(m_pressedAt.x + kPixelCentre),
                                    mapping.BottomValueAt(at.x + kPixelCentre)});
    }
    if (IsUsable(mapping.LeftRange())) {
      outcome.left = UsableRange({mapping.LeftValueAt(at.y + kPixelCentre),
                                  mapping.LeftValueAt(m_pressedAt.y + kPixelCentre)});
    }
  } else if (dx <= -kMinDrag || dy <= -kMinDrag) {
    // Toward the left or up undoes the zoom; a drag right or down too flat for a rectangle
    // does nothing, so a slip cannot throw a zoom away.
    outcome.undoZoom = true;
  }
  return outcome;
}

Interaction::Outcome Interaction::Wheel(const Scene& scene, double notches) {
  Outcome outcome;
  if (notches == 0) {
    return outcome;
  }
  outcome.handled = true;
  const PlotMapping& mapping = scene.mapping;
  const Rect& area = scene.Area();
  const double middle = area.Centre().y;
  const double by = mapping.LeftValueAt(middle - notches * kWheelShare * area.height) -
                    mapping.LeftValueAt(middle);
  outcome.left = Shifted(mapping.LeftRange(), by);
  outcome.repaint = ForgetHover() || outcome.left;
  return outcome;
}

Interaction::Outcome Interaction::Leave() {
  Outcome outcome;
  outcome.repaint = ForgetHover();
  return outcome;
}

bool Interaction::ForgetHover() noexcept {
  const bool had = m_hovered.has_value();
  m_hovered.reset();
  return had;
}

std::optional<Rect> Interaction::RubberBand() const {
  if (m_drag != Drag::kZoom || m_dragAt == m_pressedAt) {
    return std::nullopt;
  }
  return Rect::Spanning(m_pressedAt, m_dragAt);
}

}  // namespace chart
