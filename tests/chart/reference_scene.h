#pragma once

// The chart both builds draw for the comparison of their pixels: the Linux build's through Qt's
// painter draws it as the pictures kept in tests/chart/pictures show it, and the Windows
// build's through GDI and the curve's rasteriser, under Wine, compares itself with them. The scene
// is laid out with the fixed text measure on both, so that only the glyphs of the texts differ, and
// its values need no library function, so that both builds lay out the very same frame.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/fnv1a.h"
#include "chart/chart_state.h"
#include "chart/data/line_series.h"
#include "chart/display/display_list.h"
#include "chart/scene/scene.h"
#include "chart/values/geometry.h"
#include "colors.h"
#include "fixed_measure.h"
#include "pictures.h"

namespace chart::testing {

// The layout's chart, 400 x 425, on white: a green channel darkened is ink, as in the curve's
// pixel tests.
inline constexpr Size kReferenceSize{400, 425};
inline constexpr Argb kReferenceFace{0xffffffffU};
inline constexpr int kReferencePoints = 201;
inline constexpr int kReferencePeriod = 100;

// The default run's shape, two periods under an envelope that climbs to the middle and falls
// back, with each half period a parabola rather than a sine: arithmetic alone, the same to the
// bit in both builds.
[[nodiscard]] inline std::vector<double> ReferenceRun() {
  std::vector<double> ys;
  for (int i = 0; i < kReferencePoints; ++i) {
    const double phase = static_cast<double>(i % kReferencePeriod) / kReferencePeriod;
    const double half = phase < 0.5 ? phase * 2 : phase * 2 - 1;
    const double wave = 4 * half * (1 - half) * (phase < 0.5 ? 1 : -1);
    const int climb = std::min(i, kReferencePoints - 1 - i);
    ys.push_back(wave * (1 + 0.01 * (climb + 1)));
  }
  return ys;
}

// A chart state with the reference scene's texts and points.
inline void FillReference(ChartState& state) {
  state.SetTitle("Zkušební graf");
  state.SetBottomAxisTitle("Perioda");
  state.SetLeftAxisTitle("Amplituda");
  state.Series().AddIndexed(ReferenceRun(), kRed);
}

// Device pixels of a frame at `ratio`.
[[nodiscard]] inline Size DeviceSizeOf(Size logical, double ratio) {
  return {static_cast<int>(std::lround(logical.width * ratio)),
          static_cast<int>(std::lround(logical.height * ratio))};
}

// What is compared: the plotting area with its frame and axis lines around it, in device
// pixels: the curve, the grid, the frame. The texts around it stand in each platform's own font.
[[nodiscard]] inline Rect ComparedRegion(const Scene& scene) {
  const Rect& device = scene.mapping.DeviceArea();
  const double ratio = scene.mapping.Ratio();
  const int frame = static_cast<int>(std::ceil((kFrameWidth + 1) * ratio));
  return device.Grown(frame, frame, frame, frame);
}

// FNV-1a over what the frame's geometry and texts are, so that a picture can be told to belong
// to the frame another build laid out. Positions count to 1/256 of a pixel.
class ListKey final {
 public:
  explicit ListKey(const DisplayList& list) {
    Add(list.size.width);
    Add(list.size.height);
    Add(list.ratio);
    for (const DrawCommand& command : list.commands) {
      Add(static_cast<std::int64_t>(command.index()));
      std::visit([this](const auto& c) { AddCommand(c); }, command);
    }
  }
  [[nodiscard]] std::uint64_t Value() const { return m_hash.Value(); }

 private:
  static constexpr double kSteps = 256;

  void Add(std::int64_t value) { m_hash.AddWord(static_cast<std::uint64_t>(value)); }
  void Add(double value) { Add(static_cast<std::int64_t>(std::llround(value * kSteps))); }
  void Add(const Rect& r) {
    Add(r.left);
    Add(r.top);
    Add(r.width);
    Add(r.height);
  }
  void Add(int value) { Add(static_cast<std::int64_t>(value)); }
  void Add(PointF p) {
    Add(p.x);
    Add(p.y);
  }
  void Add(Argb color) { Add(static_cast<std::int64_t>(color.value)); }
  void AddCommand(const FillRect& c) {
    Add(c.rect);
    Add(c.color);
    Add(c.dashes.on);
    Add(c.dashes.off);
    Add(c.dashes.phase);
    Add(c.alongRow ? 1 : 0);
  }
  void AddCommand(const SmoothLine& c) {
    Add(c.from);
    Add(c.to);
    Add(c.color);
    Add(c.width);
    Add(c.deviceClip);
  }
  void AddCommand(const Text& c) {
    Add(c.box);
    for (const char byte : c.text) {
      Add(static_cast<int>(static_cast<unsigned char>(byte)));
    }
  }
  void AddCommand(const Polyline& c) {
    for (const PointF& p : c.points) {
      Add(p);
    }
  }
  void AddCommand(const CurveLayer& c) {
    Add(c.deviceArea);
    if (c.strokes != nullptr) {
      for (const PointF& p : c.strokes->points) {
        Add(p);
      }
    }
  }

  radoz::Fnv1a m_hash;
};

// The ratios compared, and the file each build names its picture at that ratio by.
inline constexpr double kReferenceRatios[] = {1.0, 1.5, 2.0};
[[nodiscard]] inline std::string PictureName(const char* build, double ratio) {
  return std::string("chart-") + build + "-ratio" + std::to_string(std::lround(ratio * 10)) +
         ".ppm";
}

}  // namespace chart::testing
