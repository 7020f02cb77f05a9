#pragma once

namespace chart {

// The mouse buttons the chart tells apart; a front end maps its toolkit's buttons onto these.
enum class MouseButton { kLeft, kRight, kMiddle, kOther };

}  // namespace chart
