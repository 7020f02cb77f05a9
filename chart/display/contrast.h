#pragma once

#include "chart/values/color.h"

namespace chart {

// How far two opaque colours stand apart in lightness, as WCAG 2 measures it: from 1 (the
// same) to 21 (black on white).
[[nodiscard]] double ContrastRatio(Argb a, Argb b) noexcept;

// The least contrast the chart's focus frame keeps with the face: WCAG's enhanced contrast,
// well above the 3 : 1 it asks of a focus indicator, so that the frame shows at least as
// clearly as the toolkits' own marks of a focused field.
inline constexpr double kFocusContrast = 7;

// The colour of the focus frame on `face`: the platform's `accent` (its highlight), darkened
// on a light face or lightened on a dark one, in steps, until it keeps kFocusContrast with the
// face (black or white at the last, on a face where no colour reaches it).
[[nodiscard]] Argb FocusFrameColor(Argb face, Argb accent) noexcept;

}  // namespace chart
