#include <benchmark/benchmark.h>

#include "tests/support/qt_application.h"

// The chart's and the error box's benchmarks show widgets, so one application object lives
// for the whole run, made as the tests make theirs and taken down before main returns. Qt is
// shown the program's name alone; the rest of the command line is the benchmark library's.
int main(int argc, char** argv) {
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  const std::unique_ptr<QApplication> application = radoz::test::MakeApplication(qtArgc, qtArgv);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
