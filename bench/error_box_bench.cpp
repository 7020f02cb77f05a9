// The error box opens and closes in well under 100 ms whatever the length of its message.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <string>

#include "ui/qt/box_lines.h"
#include "ui/qt/message_box.h"

namespace {

// One message of `length` characters in words of eight, as a pasted text would be; or, not
// `spaced`, one word, as a pasted path without spaces would be: broken between its
// characters, the costliest way the box breaks lines.
QString Message(qsizetype length, bool spaced = true) {
  QString text;
  text.reserve(length);
  for (qsizetype i = 0; i < length; ++i) {
    text += (spaced && i % 9 == 8) ? QChar(u' ') : QChar(u'a' + static_cast<char16_t>(i % 26));
  }
  return text;
}

// From Show to its return: the box is built, shown, and closed by the event loop's first turn.
// The text comes in UTF-8, as every catch point hands it over.
void ShowAndClose(benchmark::State& state, const std::string& text) {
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

void BM_ErrorBoxShowAndClose(benchmark::State& state) {
  ShowAndClose(state, Message(state.range(0)).toStdString());
}
BENCHMARK(BM_ErrorBoxShowAndClose)
    ->Arg(2047)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond);

void BM_ErrorBoxShowAndCloseOneWord(benchmark::State& state) {
  ShowAndClose(state, Message(state.range(0), false).toStdString());
}
BENCHMARK(BM_ErrorBoxShowAndCloseOneWord)->Arg(2047)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_BoxLines(benchmark::State& state) {
  const QString text = Message(state.range(0));
  const QFont font = QApplication::font();
  for (auto _ : state) {
    benchmark::DoNotOptimize(radoz::BoxLines(text, font, 480, 40));
  }
}
BENCHMARK(BM_BoxLines)->Arg(2047)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_BoxLinesOneWord(benchmark::State& state) {
  const QString text = Message(state.range(0), false);
  const QFont font = QApplication::font();
  for (auto _ : state) {
    benchmark::DoNotOptimize(radoz::BoxLines(text, font, 480, 40));
  }
}
BENCHMARK(BM_BoxLinesOneWord)->Arg(2047)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace
