#include <benchmark/benchmark.h>

#include <QApplication>

// The chart's benchmarks paint widgets, so one application object lives for the whole run,
// made here and taken down before main returns (not among the static destructors, when parts
// of Qt are already gone).
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  const QApplication application(qtArgc, qtArgv);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
