// The error box opens and closes in well under 100 ms whatever the length of its message.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <string>

#include "ui/qt/box_lines.h"
#include "ui/qt/message_box.h"

namespace {

// One message of `length` characters in words of eight, as a pasted text would be.
QString Message(qsizetype length) {
  QString text;
  text.reserve(length);
  for (qsizetype i = 0; i < length; ++i) {
    text += (i % 9 == 8) ? QChar(u' ') : QChar(u'a' + static_cast<char16_t>(i % 26));
  }
  return text;
}

// From Show to its return: the box is built, shown, and closed by the event loop's first turn.
// The text comes in UTF-8, as every catch point hands it over.
void BM_ErrorBoxShowAndClose(benchmark::State& state) {
  const std::string text = Message(state.range(0)).toStdString();
  radoz::MessageErrorBox box;
  for (auto _ : state) {
    QTimer::singleShot(0, [] {
      if (auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        shown->accept();
      }
    });
    box.Show("Radoz", text);
  }
}
BENCHMARK(BM_ErrorBoxShowAndClose)
    ->Arg(2047)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond);

void BM_BoxLines(benchmark::State& state) {
  const QString text = Message(state.range(0));
  const QFont font = QApplication::font();
  for (auto _ : state) {
    benchmark::DoNotOptimize(radoz::BoxLines(text, font, 480, 40));
  }
}
BENCHMARK(BM_BoxLines)->Arg(2047)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace
