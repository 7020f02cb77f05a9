// radoz-grab X Y WIDTH HEIGHT OUT.png
// Saves a rectangle of the screen (of the display the platform connects to) as PNG and prints
// what it shows, "WIDTHxHEIGHT red N dark M": the number of red pixels (the curve, the stop
// icon) and of dark ones (text). The end-to-end test photographs the running program with it
// and checks those numbers.
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <cstdio>

namespace {

constexpr int kRedAtLeast = 150;
constexpr int kOtherAtMost = 100;
constexpr int kDarkBelow = 110;

bool IsRed(QColor c) {
  return c.red() >= kRedAtLeast && c.green() <= kOtherAtMost && c.blue() <= kOtherAtMost;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr int kArguments = 6;
  if (argc != kArguments) {
    std::fputs("usage: radoz-grab X Y WIDTH HEIGHT OUT.png\n", stderr);
    return 2;
  }
  QGuiApplication application(argc, argv);
  const QStringList args = QGuiApplication::arguments();
  bool ok = true;
  int numbers[4] = {};
  for (int i = 0; i < 4; ++i) {
    bool parsed = false;
    numbers[i] = args.at(i + 1).toInt(&parsed);
    ok = ok && parsed;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!ok || screen == nullptr) {
    std::fputs("radoz-grab: bad rectangle or no screen\n", stderr);
    return 2;
  }
  const QPixmap shot = screen->grabWindow(0, numbers[0], numbers[1], numbers[2], numbers[3]);
  if (shot.isNull() || !shot.save(args.at(kArguments - 1), "PNG")) {
    std::fputs("radoz-grab: cannot grab or save\n", stderr);
    return 1;
  }
  const QImage image = shot.toImage();
  long red = 0;
  long dark = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      red += IsRed(c) ? 1 : 0;
      dark += c.lightness() < kDarkBelow ? 1 : 0;
    }
  }
  std::printf("%dx%d red %ld dark %ld\n", image.width(), image.height(), red, dark);
  return 0;
}
