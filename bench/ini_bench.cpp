// Writing one key of the settings file, as every run of the resize handler does twice.
#include <benchmark/benchmark.h>

#include <array>
#include <fstream>
#include <string>

#include "settings/ini_file.h"
#include "settings/ini_text.h"
#include "tests/settings/temp_dir.h"

namespace {

constexpr int kOtherSections = 4;
constexpr int kKeysPerSection = 8;
constexpr int kRepetitions = 15;

// A file of a few dozen lines: the program's own section among others, with comments.
std::string SampleFile() {
  std::string file =
      "; Radoz\r\n[Param]\r\nWidth=500\r\nHeight=400\r\nPeriod=2\r\n"
      "Resolution=100\r\nMin=1\r\nMax=2\r\n";
  for (int s = 0; s < kOtherSections; ++s) {
    file += "\r\n; section " + std::to_string(s) + "\r\n[Other" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < kKeysPerSection; ++k) {
      file +=
          "Key" + std::to_string(k) + "=value " + std::to_string(s * kKeysPerSection + k) + "\r\n";
    }
  }
  return file;
}

// The whole write: read, edit, temporary file, fsync, rename.
void BM_IniWrite(benchmark::State& state) {
  const radoz::fixture::TempDir folder;
  const std::string path = (folder.Path() / "Setting.ini").string();
  std::ofstream(path, std::ios::binary) << SampleFile();
  radoz::TIniFile ini(path);
  const std::array<std::string, 2> widths = {"640", "500"};
  std::size_t turn = 0;
  for (auto _ : state) {
    ini.WriteString("Param", "Width", widths[turn++ % widths.size()]);
  }
}
BENCHMARK(BM_IniWrite)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// The same change in memory only: the INI code's own share of the write.
void BM_IniEdit(benchmark::State& state) {
  const std::string file = SampleFile();
  for (auto _ : state) {
    benchmark::DoNotOptimize(radoz::ini::Edit(file, "Param", "Width", "640"));
  }
}
BENCHMARK(BM_IniEdit)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

}  // namespace
