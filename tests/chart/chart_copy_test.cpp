// A copy of the chart: which points are in view, their text, what the picture leaves out, and
// the files the picture's pixels become.
#include "chart/chart_copy.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "chart/chart_state.h"
#include "chart/data/line_series.h"
#include "chart/picture_file.h"
#include "chart/raster/span_raster.h"
#include "chart/values/color.h"
#include "fixed_measure.h"

namespace chart {
namespace {

// Tests a copy of the chart in its two forms, text and picture. PointsInView turns the bottom
// range into a span of indexes, PointsCopy keeps those points and writes them as tab-separated
// lines, and CopyChart takes both forms from a ChartState. The last test goes one step on and
// reads the bytes EncodeDib makes of a raster. A PointSpan here is a first index and a count, not
// two ends.
constexpr Argb kRed{0xffff0000U};

struct ViewCase {
  const char* name;
  AxisRange bottom;
  std::size_t points;
  PointSpan expected;
};

// GoogleTest finds this by its name and arguments when it prints a case; without it the case would
// appear as raw bytes.
void PrintTo(const ViewCase& row, std::ostream* out) {
  *out << row.name;
}

class PointsInViewTest : public ::testing::TestWithParam<ViewCase> {};

TEST_P(PointsInViewTest, AreThoseWhoseIndexTheBottomAxisShows) {
  const ViewCase& row = GetParam();
  EXPECT_EQ(PointsInView(row.bottom, row.points), row.expected);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Both ends count when they fall on a point: 10..20 holds 11 points, while 10.5..20.5 starts at 11
// and holds 10. The huge and infinite ends fit no integer, so they must be limited to the points
// before being converted to an index.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PointsInViewTest,
    ::testing::Values(ViewCase{"Fitted", {0, 200}, 201, {0, 201}},
                      ViewCase{"Zoomed between points", {10.5, 20.5}, 201, {11, 10}},
                      ViewCase{"Ends on points", {10, 20}, 201, {10, 11}},
                      ViewCase{"Scrolled before the first", {-50.2, 3.9}, 201, {0, 4}},
                      ViewCase{"Scrolled past the last", {195.1, 400}, 201, {196, 5}},
                      ViewCase{"Wholly before", {-9, -1}, 201, {}},
                      ViewCase{"Wholly after", {200.5, 300}, 201, {}},
                      ViewCase{"Between two points", {3.2, 3.8}, 201, {}},
                      ViewCase{"One point", {0, 0}, 1, {0, 1}},
                      ViewCase{"No points", {0, 0}, 0, {}},
                      ViewCase{"Huge", {-1e300, 1e300}, 201, {0, 201}},
                      ViewCase{"Infinite", {-kInf, kInf}, 201, {0, 201}},
                      ViewCase{"Not a number", {kNaN, 5}, 201, {}},
                      ViewCase{"Reversed", {20, 10}, 201, {}}),
    [](const auto& info) {
      std::string name = info.param.name;
      // Test names may hold letters, digits and underscores, so the spaces go: "One point" becomes
      // "Onepoint". The names must still differ once they are gone.
      std::erase(name, ' ');
      return name;
    });

[[nodiscard]] std::vector<std::string> Lines(std::string_view text, std::string_view end) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t at = text.find(end);
    // EXPECT and not ASSERT, which returns without a value and so does not compile in a function
    // that returns one.
    EXPECT_NE(at, std::string_view::npos) << "the last line has no end";
    lines.emplace_back(text.substr(0, at));
    // Without an end the rest of the text is taken as one line, so the loop still finishes.
    text.remove_prefix(at == std::string_view::npos ? text.size() : at + end.size());
  }
  return lines;
}

TEST(PointsCopyTest, ListsEachPointInViewAsItsIndexAndAValueThatReadsBackTheSame) {
  LineSeries series;
  // Values whose shortest forms take every shape: whole, negative, tiny, huge, a third.
  const std::vector<double> ys{0.0,
                               -0.0,
                               1.0 / 3,
                               -2.5e-300,
                               1.7976931348623157e308,
                               1e21,
                               123456.0,
                               0.1,
                               std::nextafter(1.0, 2.0)};
  series.AddIndexed(ys, kRed);
  for (const LineEnd end : {LineEnd::kLf, LineEnd::kCrLf}) {
    const std::string_view endText = end == LineEnd::kLf ? "\n" : "\r\n";
    const PointsCopy copy(series, {2, 8});
    ASSERT_TRUE(copy.Listed());
    const std::vector<std::string> lines = Lines(copy.Text(end), endText);
    ASSERT_EQ(lines.size(), 1 + 7U);
    EXPECT_EQ(lines[0], "Index\tHodnota");
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::size_t index = i + 1;
      const std::string& line = lines[i];
      const std::size_t tab = line.find('\t');
      ASSERT_NE(tab, std::string::npos) << line;
      EXPECT_EQ(line.substr(0, tab), std::to_string(index));
      const std::string value = line.substr(tab + 1);
      EXPECT_EQ(value.find_first_not_of("0123456789.e+-"), std::string::npos) << line;
      double back = 0;
      const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), back);
      EXPECT_EQ(ec, std::errc()) << line;
      EXPECT_EQ(ptr, value.data() + value.size()) << line;
      // Exact equality, not a tolerance: the text must carry enough digits to give the same
      // double, as for 1.0 / 3 or the neighbour of 1.
      EXPECT_EQ(back, ys[index]) << line;
    }
  }
  // Compared as text because -0.0 == 0.0 holds, so reading the value back could not show a lost
  // sign. Index 1 alone lies in 0.5..1.5.
  EXPECT_EQ(PointsCopy(series, {0.5, 1.5}).Text(), "Index\tHodnota\n1\t-0\n");
}

TEST(PointsCopyTest, KeepsThePointsOfTheMomentItWasMade) {
  LineSeries series;
  series.AddIndexed(std::vector<double>{1, 2, 3}, kRed);
  const PointsCopy copy(series, {0, 2});
  // The text is asked for after the series has changed, so a copy that read the series at that
  // point would list 7.
  series.Clear();
  series.AddIndexed(std::vector<double>{7}, kRed);
  EXPECT_EQ(copy.Text(), "Index\tHodnota\n0\t1\n1\t2\n2\t3\n");
}

TEST(PointsCopyTest, AStopRequestedEndsTheTextEarly) {
  LineSeries series;
  series.AddIndexed(std::vector<double>(5000, 0.5), kRed);
  const PointsCopy copy(series, {0, 4999});
  std::stop_source stop;
  // A token without a request changes nothing; with a request made beforehand the heading still
  // comes, but no point.
  EXPECT_EQ(copy.Text(LineEnd::kLf, stop.get_token()).size(), copy.Text().size());
  stop.request_stop();
  EXPECT_EQ(copy.Text(LineEnd::kLf, stop.get_token()), "Index\tHodnota\n");
}

TEST(PointsCopyTest, TooManyPointsInViewSayHowManyInOneLine) {
  LineSeries series;
  constexpr std::size_t kTooMany = kMostCopiedPoints + 1;
  static_cast<void>(series.AppendIndexed(kTooMany, kRed));
  // Starting at index 1 leaves exactly the greatest number allowed, so the limit itself is still
  // listed; one point more, from index 0, is not.
  const PointsCopy most(series, {1, static_cast<double>(kMostCopiedPoints)});
  EXPECT_TRUE(most.Listed());
  EXPECT_EQ(most.Span(), (PointSpan{1, kMostCopiedPoints}));

  const PointsCopy all(series, {0, static_cast<double>(kTooMany - 1)});
  EXPECT_FALSE(all.Listed());
  // The UTF-8 bytes of a no-break space, joined on as a string of their own: within one literal
  // the hex escape would also take the digits that follow, as in 048.
  const std::string nbsp = "\xC2\xA0";
  const std::string line = "Graf zobrazuje 1" + nbsp + "048" + nbsp + "576 bodů. Jako text se " +
                           "zkopírují, až jich po přiblížení bude nejvýše 1" + nbsp + "048" + nbsp +
                           "575.";
  EXPECT_EQ(all.Text(), line + "\n");
  EXPECT_EQ(all.Text(LineEnd::kCrLf), line + "\r\n");
  EXPECT_EQ(TooManyPointsLine(100'000'000),
            "Graf zobrazuje 100" + nbsp + "000" + nbsp + "000 bodů. Jako text se zkopírují, až " +
                "jich po přiblížení bude nejvýše 1" + nbsp + "048" + nbsp + "575.");
}

TEST(ChartCopyTest, ThePictureIsTheFrameWithoutWhatOnlyTheScreenShows) {
  testing::FixedMeasure measure;
  ChartState chart(measure);
  std::vector<double> ys;
  for (int i = 0; i < 201; ++i) {
    ys.push_back(std::sin(i / 16.0));
  }
  chart.Series().AddIndexed(ys, kRed);
  chart.SetView({400, 425}, 1);
  const Argb face = Argb::Opaque(240, 240, 240);
  // Taken before the focus and the mouse come in, this frame is what the copy is compared with.
  const DisplayList plain = chart.Frame(1, face);
  // Focused, a segment hovered and a zoom rectangle being dragged.
  chart.SetFocused(true);
  const Rect area = chart.PlotArea();
  const PointF middle{area.left + area.width / 2.0, area.top + area.height / 2.0};
  chart.Move(middle);
  chart.Press(MouseButton::kLeft, middle);
  chart.Move({middle.x + 40, middle.y + 40});
  const DisplayList screen = chart.Frame(1, face);
  ASSERT_GT(screen.commands.size(), plain.commands.size() + 1);

  const ChartCopy copy = CopyChart(chart, 1, face);
  ASSERT_EQ(copy.picture.commands.size(), plain.commands.size());
  EXPECT_EQ(copy.picture.baseLength, plain.baseLength);
  // The screen's base without its focus frame: the plain frame's commands, one for one.
  ASSERT_EQ(copy.picture.baseLength, copy.picture.commands.size());
  EXPECT_EQ(copy.picture.baseKey, plain.baseKey);
  EXPECT_EQ(copy.points.Span(), (PointSpan{0, 201}));
  // Nothing the copy did changed the chart: the drag goes on.
  EXPECT_EQ(chart.Frame(1, face).commands.size(), screen.commands.size());
}

// Pixels whose colour says where they stand.
[[nodiscard]] std::uint32_t PixelAt(int x, int y) {
  // Red follows x, green y and blue their sum, so swapped channels, columns or rows show up. Pixel
  // (4, 2) gives 4 * 37 = 148, 2 * 91 = 182 and 6, or 0xff94b606.
  return 0xff000000U | (static_cast<std::uint32_t>(x * 37 % 256) << 16U) |
         (static_cast<std::uint32_t>(y * 91 % 256) << 8U) |
         static_cast<std::uint32_t>((x + y) % 256);
}

TEST(PictureFileTest, ADibIsABottomUpBitmapOfPaddedRows) {
  constexpr int kWidth = 5;  // rows of 15 bytes, padded to 16
  constexpr int kHeight = 3;
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      pixels.push_back(PixelAt(x, y) & 0x00ffffffU);  // the alpha byte is not read
    }
  }
  const SpanRaster raster(pixels.data(), kWidth * 4, {kWidth, kHeight}, {});
  const std::vector<std::uint8_t> dib = EncodeDib(raster);
  const auto word = [&](std::size_t at) {
    return static_cast<std::uint32_t>(dib[at] | dib[at + 1] << 8U | dib[at + 2] << 16U |
                                      dib[at + 3] << 24U);
  };
  ASSERT_EQ(dib.size(), 40U + 16 * kHeight);
  EXPECT_EQ(word(0), 40U);
  EXPECT_EQ(word(4), static_cast<std::uint32_t>(kWidth));
  EXPECT_EQ(word(8), static_cast<std::uint32_t>(kHeight));
  // Two 16-bit fields read as one word: the planes in the low half, the bits per pixel in the high
  // half.
  EXPECT_EQ(word(12), 1U | 24U << 16U);  // one plane, 24 bits
  EXPECT_EQ(word(16), 0U);               // BI_RGB
  EXPECT_EQ(word(20), 16U * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    // Row 0 of the picture comes last: with three rows it starts at 40 + 16 * 2 = 72, and row 2 at
    // 40, right after the header. Within a row the bytes run blue, green, red.
    const std::size_t row = 40 + 16 * static_cast<std::size_t>(kHeight - 1 - y);
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t p = PixelAt(x, y);
      const std::size_t at = row + 3 * static_cast<std::size_t>(x);
      EXPECT_EQ(dib[at], p & 0xffU);
      EXPECT_EQ(dib[at + 1], (p >> 8U) & 0xffU);
      EXPECT_EQ(dib[at + 2], (p >> 16U) & 0xffU);
    }
    EXPECT_EQ(dib[row + 15], 0);
  }
}

}  // namespace
}  // namespace chart
