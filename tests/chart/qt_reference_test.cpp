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

}  // namespace
}  // namespace chart
