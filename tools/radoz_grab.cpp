// radoz-grab X Y WIDTH HEIGHT OUT.png
// Saves a rectangle of the screen (of the display the platform connects to) as PNG: the
// end-to-end test photographs the running program with it.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <cstdio>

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
  return 0;
}
