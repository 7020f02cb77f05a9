// The reference scene drawn by Qt's painter as the Linux chart draws it, against the pictures
// of it kept in the repository, which the Windows build's comparison under Wine
// (wine_pixels_test.cpp) reads. A change of the look on purpose takes the new pictures from
// the build tree's screenshots folder into tests/chart/pictures.
#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <string>
#include <variant>
#include <vector>

#include "chart/chart_state.h"
#include "chart/qt/painter_replay.h"
#include "fixed_measure.h"
#include "reference_scene.h"

namespace chart {
namespace {

using testing::kReferenceFace;
using testing::kReferenceSize;

TEST(QtReference, DrawsTheReferenceSceneAsTheKeptPicturesAtEachRatio) {
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(RADOZ_SCREENSHOT_DIR)));
  testing::FixedMeasure measure;
  ChartState state(measure);
  testing::FillReference(state);
  QFont font;
  font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  font.setPointSize(8);
  for (const double ratio : testing::kReferenceRatios) {
    state.SetView(kReferenceSize, ratio);
    const DisplayList list = state.Frame(ratio, kReferenceFace);
    const Size device = testing::DeviceSizeOf(kReferenceSize, ratio);
    QImage image(device.width, device.height, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      qt::PainterReplay().Replay(painter, list, font);
    }
    testing::Picture picture{device, {}};
    for (int y = 0; y < device.height; ++y) {
      for (int x = 0; x < device.width; ++x) {
        picture.pixels.push_back(image.pixel(x, y));
      }
    }
    const std::string path =
        std::string(RADOZ_SCREENSHOT_DIR "/") + testing::PictureName("qt", ratio);
    const std::uint64_t key = testing::ListKey(list).Value();
    ASSERT_TRUE(testing::WritePicture(path, picture, key)) << path;
    const std::optional<testing::KeyedPicture> read = testing::ReadPicture(path);
    ASSERT_TRUE(read.has_value()) << path;
    EXPECT_EQ(read->key, key);
    EXPECT_EQ(read->picture.pixels, picture.pixels);
    ASSERT_TRUE(image.save(QStringLiteral(RADOZ_SCREENSHOT_DIR "/") +
                           QString::fromStdString(testing::KeptPictureName(ratio))));

    const std::string keptPath = RADOZ_KEPT_PICTURES "/" + testing::KeptPictureName(ratio);
    const QImage kept =
        QImage(QString::fromStdString(keptPath)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(kept.isNull()) << "no picture kept at " << keptPath;
    ASSERT_EQ(kept.width(), device.width) << keptPath;
    ASSERT_EQ(kept.height(), device.height) << keptPath;
    testing::Picture keptPicture{device, {}};
    for (int y = 0; y < device.height; ++y) {
      for (int x = 0; x < device.width; ++x) {
        keptPicture.pixels.push_back(kept.pixel(x, y));
      }
    }
    // The curve stands in the compared region: ink in it, as the kept picture has it.
    const Rect region = testing::ComparedRegion(state.SceneAt(ratio));
    const testing::Difference difference = testing::Compare(keptPicture, picture, region);
    EXPECT_GT(difference.ink, 0);
    EXPECT_LE(difference.largest, testing::kMostChannelDifference) << keptPath;
    EXPECT_LE(difference.apart, testing::kMostInkShare * difference.ink) << keptPath;
  }
}

// Every rectangle a frame fills (the face, the grid's dots, the frame, the axes and ticks, the
// focus frame in both looks, the zoom rectangle's dashes), replayed by Qt, against a plain fill
// of the same commands written here pixel by pixel: the pixels Windows fills too, since its
// replay fills the same commands through the same core fill.
TEST(QtReference, FillsTheFramesRectanglesAsAPlainFillDoes) {
  testing::FixedMeasure measure;
  for (const FocusLook look : {FocusLook::kFrame, FocusLook::kSystemDots}) {
    for (const double ratio : testing::kReferenceRatios) {
      SCOPED_TRACE(::testing::Message()
                   << "ratio " << ratio << ", look " << static_cast<int>(look));
      ChartState state(measure);
      testing::FillReference(state);
      state.SetView(kReferenceSize, ratio);
      state.SetFocused(true);
      const Rect area = state.PlotArea();
      state.Press(MouseButton::kLeft, {area.left + 30.0, area.top + 40.0});
      state.Move({area.left + 171.0, area.top + 133.0});
      const DisplayList frame = state.Frame(ratio, kReferenceFace, kDefaultAccent, look);
      DisplayList fills = frame;
      fills.commands.clear();
      for (std::size_t k = 0; k < frame.commands.size(); ++k) {
        if (std::holds_alternative<FillRect>(frame.commands[k])) {
          fills.commands.push_back(frame.commands[k]);
          fills.baseLength = k < frame.baseLength ? fills.commands.size() : fills.baseLength;
        }
      }
      ASSERT_GT(fills.commands.size(), fills.baseLength);  // the band's dashes

      std::vector<std::uint32_t> plain(
          static_cast<std::size_t>(frame.device.width * frame.device.height), 0);
      for (const DrawCommand& command : fills.commands) {
        const auto& fill = std::get<FillRect>(command);
        const Dashes& d = fill.dashes;
        for (int y = fill.rect.top; y < fill.rect.top + fill.rect.height; ++y) {
          for (int x = fill.rect.left; x < fill.rect.left + fill.rect.width; ++x) {
            const int along = fill.alongRow ? x - fill.rect.left : y - fill.rect.top;
            if (d.on == 0 || (along + d.phase) % (d.on + d.off) < d.on) {
              plain[static_cast<std::size_t>(y * frame.device.width + x)] = fill.color.value;
            }
          }
        }
      }

      QImage image(frame.device.width, frame.device.height, QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(ratio);
      image.fill(Qt::black);
      {
        QPainter painter(&image);
        qt::PainterReplay().Replay(painter, fills, QFont());
      }
      int differing = 0;
      for (int y = 0; y < frame.device.height; ++y) {
        for (int x = 0; x < frame.device.width; ++x) {
          differing +=
              image.pixel(x, y) != plain[static_cast<std::size_t>(y * frame.device.width + x)];
        }
      }
      EXPECT_EQ(differing, 0);
    }
  }
}

}  // namespace
}  // namespace chart
