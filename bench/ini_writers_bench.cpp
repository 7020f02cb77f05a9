// Many copies of the program writing one settings file at once: N processes, started
// together, each storing four keys of its own as SetParam does. Counted: the writes that
// failed, the keys that are missing afterwards, the slowest write and the time until the last
// process was done.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "settings/ini_file.h"
#include "tests/settings/fixture_bytes.h"

namespace {

constexpr int kKeysPerWriter = 4;

using Clock = std::chrono::steady_clock;

// What each writer reports, in memory that the processes share.
struct Report {
  std::atomic<int> ready;
  std::atomic<int> go;
  struct Writer {
    std::int64_t slowestNs;
    int failed;
  } writers[1];
};

[[nodiscard]] std::string KeyOf(int writer, int key) {
  return "W" + std::to_string(writer) + "_" + std::to_string(key);
}

void BM_IniManyWriters(benchmark::State& state) {
  const int writers = static_cast<int>(state.range(0));
  const std::size_t bytes = sizeof(Report) + sizeof(Report::Writer) * writers;
  void* shared = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    state.SkipWithError("mmap");
    return;
  }
  auto* report = static_cast<Report*>(shared);
  double failed = 0;
  double lost = 0;
  double slowestMs = 0;
  double wallMs = 0;
  for (auto _ : state) {
    const radoz::fixture::TempDir folder;
    const std::string path = (folder.Path() / "Setting.ini").string();
    radoz::fixture::WriteBytes(path, "[Param]\r\nWidth=500\r\nHeight=400\r\n");
    report->ready = 0;
    report->go = 0;
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
      const pid_t child = ::fork();
      if (child == 0) {
        report->ready.fetch_add(1);
        while (report->go.load() == 0)
          ::usleep(100);
        Report::Writer& mine = report->writers[w];
        mine.slowestNs = 0;
        mine.failed = 0;
        radoz::TIniFile ini(path);
        for (int k = 0; k < kKeysPerWriter; ++k) {
          const Clock::time_point start = Clock::now();
          try {
            ini.WriteString("Param", KeyOf(w, k), std::to_string(w * kKeysPerWriter + k));
          } catch (const radoz::Exception&) {
            ++mine.failed;
          }
          const auto took =
              std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
          mine.slowestNs = std::max<std::int64_t>(mine.slowestNs, took.count());
        }
        ::_exit(0);
      }
      children.push_back(child);
    }
    while (report->ready.load() < writers)
      ::usleep(100);
    const Clock::time_point start = Clock::now();
    report->go = 1;
    for (const pid_t child : children)
      ::waitpid(child, nullptr, 0);
    wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    state.SetIterationTime(wallMs / 1000.0);
    const radoz::TIniFile ini(path);
    failed = 0;
    lost = 0;
    slowestMs = 0;
    for (int w = 0; w < writers; ++w) {
      failed += report->writers[w].failed;
      slowestMs = std::max(slowestMs, static_cast<double>(report->writers[w].slowestNs) / 1e6);
      for (int k = 0; k < kKeysPerWriter; ++k) {
        if (ini.ReadString("Param", KeyOf(w, k), "") != std::to_string(w * kKeysPerWriter + k))
          ++lost;
      }
    }
  }
  state.counters["failed"] = failed;
  state.counters["lost_keys"] = lost;
  state.counters["slowest_write_ms"] = slowestMs;
  state.counters["all_done_ms"] = wallMs;
  ::munmap(shared, bytes);
}
BENCHMARK(BM_IniManyWriters)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
