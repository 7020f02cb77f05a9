#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "chart/data/line_series.h"
#include "chart/scene/scene.h"
#include "colors.h"
#include "default_run.h"
#include "fixed_measure.h"

namespace chart::testing {

// The chart of the default window laid out without a font: the default run in red at the
// layout's 400 x 425, the window's titles, both axes fitted to the points.
class DefaultSceneTest : public ::testing::Test {
 protected:
  DefaultSceneTest() {
    const std::vector<double> ys = DefaultRun();
    m_series.AddIndexed(ys, kRed);
    const auto [least, greatest] = std::minmax_element(ys.begin(), ys.end());
    m_input.size = Size{400, 425};
    m_input.text = &m_measure;
    m_input.title = "Zkušební graf";
    m_input.bottomTitle = "Perioda";
    m_input.leftTitle = "Amplituda";
    m_input.series = &m_series;
    m_input.bottom = {0, kDefaultPoints - 1};
    m_input.left = {*least, *greatest};
  }

  FixedMeasure m_measure;
  LineSeries m_series;
  SceneInput m_input;
};

}  // namespace chart::testing
