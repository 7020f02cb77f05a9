#pragma once

#include "chart/values/geometry.h"

namespace radoz {

// The window's sizes and places are pixels as the chart's are.
using chart::Rect;
using chart::Size;

}  // namespace radoz
