// Writing one key of the settings file, as every run of the resize handler does twice, and
// reading and writing one of a settings file grown to 100 MB, or made of one 100 MB line: the
// time, and the memory that a read or a write adds at its peak.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

#include "settings/ini_file.h"
#include "settings/ini_text.h"
#include "tests/settings/fixture_bytes.h"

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

constexpr std::size_t kLargeFileBytes = std::size_t{100} << 20;
constexpr double kBytesPerMiB = 1024.0 * 1024.0;

// A figure of /proc/self/status, in bytes ("VmRSS", "VmHWM"), or 0.
double StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  constexpr double kBytesPerKiB = 1024.0;
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field + ":"))
      return std::stod(line.substr(field.size() + 1)) * kBytesPerKiB;
  }
  return 0;
}

// The resident memory that `run` adds at its peak: the process's high-water mark is set back
// to what is resident now, and read again afterwards.
double PeakAddedBytes(const std::function<void()>& run) {
  std::ofstream("/proc/self/clear_refs") << "5";
  const double before = StatusBytes("VmRSS");
  run();
  return std::max(0.0, StatusBytes("VmHWM") - before);
}

// 100 MB of short lines in another section, the program's section last, so that a read
// and a write pass through all of it.
std::string LargeFile() {
  std::string file = "[Other]\r\n";
  file.reserve(kLargeFileBytes + 64);
  for (int k = 0; file.size() < kLargeFileBytes; ++k) {
    file += 'k';
    file += std::to_string(k);
    file += "=v\r\n";
  }
  file += "[Param]\r\nWidth=500\r\n";
  return file;
}

// Reads of the key "Width" from a settings file of `content` (kLargeFileBytes of it counted):
// the time, and the memory a read adds at its peak.
void MeasureReads(benchmark::State& state, const std::string& content) {
  const radoz::fixture::TempDir folder;
  const std::string path = (folder.Path() / "Setting.ini").string();
  radoz::fixture::WriteBytes(path, content);
  const radoz::TIniFile ini(path);
  double peak = 0;
  for (auto _ : state) {
    peak = std::max(peak, PeakAddedBytes([&] {
                      benchmark::DoNotOptimize(ini.ReadString("Param", "Width", "0"));
                    }));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(kLargeFileBytes));
  state.counters["peak_added_MiB"] = peak / kBytesPerMiB;
}

// A read of the last key: the whole file streamed through a fixed buffer.
void BM_IniReadLarge(benchmark::State& state) {
  MeasureReads(state, LargeFile());
}
BENCHMARK(BM_IniReadLarge)->Unit(benchmark::kMillisecond);

// A read of a file that is one 100 MB key line: the line is streamed too, and of it only what
// the answer needs is kept.
void BM_IniReadLongLine(benchmark::State& state) {
  MeasureReads(state, "[Param]\r\nWidth=" + std::string(kLargeFileBytes, '5') + "\r\n");
}
BENCHMARK(BM_IniReadLongLine)->Unit(benchmark::kMillisecond);

// A write of the last key: read, edit, temporary file, fsync, rename, folder flush. The
// unchanged bytes are copied, not held.
void BM_IniWriteLarge(benchmark::State& state) {
  const radoz::fixture::TempDir folder;
  const std::string path = (folder.Path() / "Setting.ini").string();
  radoz::fixture::WriteBytes(path, LargeFile());
  radoz::TIniFile ini(path);
  const std::array<std::string, 2> widths = {"640", "500"};
  std::size_t turn = 0;
  double peak = 0;
  for (auto _ : state) {
    peak = std::max(peak, PeakAddedBytes([&] {
                      ini.WriteString("Param", "Width", widths[turn++ % widths.size()]);
                    }));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(kLargeFileBytes));
  state.counters["peak_added_MiB"] = peak / kBytesPerMiB;
}
BENCHMARK(BM_IniWriteLarge)->Unit(benchmark::kMillisecond);

}  // namespace
