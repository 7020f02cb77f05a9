// The frame cache over a fake back end whose pixels record which command drew them: each frame
// ends as the whole list drawn afresh would leave it, and the base is kept, restored or drawn
// anew as the frames before it allow.
#include "chart/display/frame_cache.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "printers.h"

namespace chart {
namespace {

constexpr Size kDevice{20, 10};

// Pixels as colours in a grid: a fill writes its colour over its rectangle.
class FakePixels final : public FramePixels {
 public:
  FakePixels() : m_frame(Count(), 0) {}

  void Draw(const DisplayList& list, std::size_t from, std::size_t to) override {
    for (std::size_t i = from; i < to; ++i) {
      ++m_drawn;
      const auto& fill = std::get<FillRect>(list.commands[i]);
      Each(fill.rect, [&](std::size_t at) { m_frame[at] = fill.color.value; });
    }
  }
  void CopyOut(const Rect& device) override {
    ++m_copiesOut;
    m_kept.resize(Count());
    Each(device, [&](std::size_t at) { m_kept[at] = m_frame[at]; });
  }
  void CopyBack(const Rect& device) override {
    Each(device, [&](std::size_t at) {
      ++m_copiedBack;
      m_frame[at] = m_kept.at(at);
    });
  }

  [[nodiscard]] const std::vector<std::uint32_t>& Frame() const { return m_frame; }
  // What the last replay did: commands drawn, copies out, pixels copied back.
  struct Work {
    int drawn = 0;
    int copiesOut = 0;
    int copiedBack = 0;
    friend bool operator==(const Work&, const Work&) = default;
  };
  Work Take() {
    const Work work{m_drawn, m_copiesOut, m_copiedBack};
    m_drawn = m_copiesOut = m_copiedBack = 0;
    return work;
  }

 private:
  static std::size_t Count() { return static_cast<std::size_t>(kDevice.width * kDevice.height); }
  template <typename Visit>
  static void Each(const Rect& r, Visit visit) {
    for (int y = std::max(r.top, 0); y < std::min(r.top + r.height, kDevice.height); ++y) {
      for (int x = std::max(r.left, 0); x < std::min(r.left + r.width, kDevice.width); ++x) {
        visit(static_cast<std::size_t>(y * kDevice.width + x));
      }
    }
  }

  std::vector<std::uint32_t> m_frame;
  std::vector<std::uint32_t> m_kept;
  int m_drawn = 0;
  int m_copiesOut = 0;
  int m_copiedBack = 0;
};

// A frame of two base commands (the face and a bar, coloured by the base's key) and an
// overlay of one rectangle, where there is one.
DisplayList FrameOf(std::uint64_t baseKey, std::optional<Rect> overlay) {
  DisplayList list;
  list.device = kDevice;
  const auto tint = static_cast<std::uint32_t>(baseKey);
  list.commands.emplace_back(FillRect{{0, 0, kDevice.width, kDevice.height}, Argb{tint}, {}, true});
  list.commands.emplace_back(FillRect{{2, 2, 16, 2}, Argb{tint + 100}, {}, true});
  list.baseLength = list.commands.size();
  list.baseKey = baseKey;
  if (overlay) {
    list.commands.emplace_back(FillRect{*overlay, Argb{0xffU}, {}, true});
  }
  return list;
}

struct Step {
  const char* name;
  std::uint64_t baseKey;
  std::optional<Rect> overlay;
  std::uint64_t backEnd;
  FrameStep expected;
  FakePixels::Work work;  // the base's two commands and the overlay's one count as drawn
};

TEST(FrameCache, KeepsRestoresOrRedrawsTheBaseAndEndsAsAFreshFrame) {
  constexpr Rect kFirst{1, 1, 3, 3};    // 9 pixels
  constexpr Rect kSecond{10, 5, 4, 2};  // 8 pixels
  const std::vector<Step> steps = {
      {"the first frame", 1, std::nullopt, 0, FrameStep::kRedraw, {2, 0, 0}},
      {"a repaint with nothing changed", 1, std::nullopt, 0, FrameStep::kKeep, {0, 0, 0}},
      {"a hover over the clean base, kept first", 1, kFirst, 0, FrameStep::kKeep, {1, 1, 0}},
      {"the hover moves: only its old place", 1, kSecond, 0, FrameStep::kRestore, {1, 0, 9}},
      {"the hover leaves", 1, std::nullopt, 0, FrameStep::kRestore, {0, 0, 8}},
      {"and nothing changes", 1, std::nullopt, 0, FrameStep::kKeep, {0, 0, 0}},
      {"another base with a hover", 2, kFirst, 0, FrameStep::kRedraw, {3, 1, 0}},
      {"the first base again, no longer kept", 1, std::nullopt, 0, FrameStep::kRedraw, {2, 0, 0}},
      {"twice in a row: kept for the next", 1, std::nullopt, 0, FrameStep::kKeep, {0, 0, 0}},
      {"the back end's fonts changed", 1, std::nullopt, 7, FrameStep::kRedraw, {2, 0, 0}},
      {"again: kept for the next", 1, std::nullopt, 7, FrameStep::kKeep, {0, 0, 0}},
      {"a hover over it", 1, kSecond, 7, FrameStep::kKeep, {1, 1, 0}},
      {"back to the other fonts", 1, kSecond, 0, FrameStep::kRedraw, {3, 1, 0}},
  };
  FrameCache cache;
  FakePixels pixels;
  for (const Step& step : steps) {
    const DisplayList list = FrameOf(step.baseKey, step.overlay);
    EXPECT_EQ(cache.Replay(pixels, list, step.backEnd), step.expected) << step.name;
    EXPECT_EQ(pixels.Take(), step.work) << step.name;
    FakePixels fresh;
    fresh.Draw(list, 0, list.commands.size());
    EXPECT_EQ(pixels.Frame(), fresh.Frame()) << step.name;
  }
}

// Pixels the back end gave up, or a list of a new size, show no base: it is restored whole from
// the kept copy where that has it, else drawn. (A cache serves one back end's pixels.)
TEST(FrameCache, RestoresTheWholeBaseOnPixelsThatNoLongerShowIt) {
  FakePixels pixels;
  FakePixels fresh;
  const DisplayList list = FrameOf(1, std::nullopt);
  fresh.Draw(list, 0, list.commands.size());
  FrameCache again;
  (void)again.Replay(pixels, FrameOf(1, Rect{1, 1, 3, 3}), 0);
  again.ForgetFrame();
  (void)pixels.Take();
  EXPECT_EQ(again.Replay(pixels, FrameOf(1, std::nullopt), 0), FrameStep::kRestore);
  EXPECT_EQ(pixels.Take(), (FakePixels::Work{0, 0, kDevice.width * kDevice.height}));
  EXPECT_EQ(pixels.Frame(), fresh.Frame());

  DisplayList larger = FrameOf(1, std::nullopt);
  larger.device = {kDevice.width, kDevice.height - 1};
  EXPECT_EQ(again.Replay(pixels, larger, 0), FrameStep::kRedraw);
}

}  // namespace
}  // namespace chart
