// The series' storage: what it keeps through a resize, what it takes from the system and
// what it gives back.
#include "chart/value_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <string>

#if defined(__linux__)
#include <unistd.h>
#endif

namespace chart {
namespace {

// Sizes on either side of where blocks are mapped on their own, and one large enough to be
// given back in pieces.
constexpr std::size_t kSmall = 1000;
constexpr std::size_t kMapped = std::size_t{2} << 20;     // 16 MiB of values
constexpr std::size_t kInPieces = std::size_t{20} << 20;  // 160 MiB

TEST(ValueStore, GrowsAndResizesKeepingTheValues) {
  for (const std::size_t size : {kSmall, kMapped}) {
    SCOPED_TRACE(size);
    ValueStore store;
    double* first = store.Grow(size);
    std::iota(first, first + size, 0.0);
    // Growth beyond the room doubles it.
    (void)store.Grow(1);
    EXPECT_EQ(store.Capacity(), 2 * size);
    EXPECT_EQ(store.Size(), size + 1);
    store.Resize(size + 1);
    EXPECT_EQ(store.Capacity(), size + 1);
    for (std::size_t i = 0; i < size; ++i) {
      ASSERT_EQ(store.Data()[i], static_cast<double>(i)) << i;
    }
    store.Clear();
    EXPECT_EQ(store.Size(), 0u);
    EXPECT_EQ(store.Capacity(), size + 1);
    store.Release();
    EXPECT_EQ(store.Capacity(), 0u);
    EXPECT_EQ(store.Data(), nullptr);
  }
}

#if defined(__linux__)
// The flags the kernel lists for the mapping that holds `address`.
std::string MappingFlags(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx", &begin, &end) == 2) {
      inside = begin <= at && at < end;
    } else if (inside && line.starts_with("VmFlags:")) {
      return line;
    }
  }
  return {};
}

TEST(ValueStore, LargeBlocksAreMappedInSmallPages) {
  ValueStore store;
  store.Resize(kMapped);
  const std::string flags = MappingFlags(store.Data());
  ASSERT_FALSE(flags.empty()) << "no mapping holds the values";
  EXPECT_NE(flags.find(" nh"), std::string::npos) << flags;
}

std::size_t ResidentBytes() {
  std::size_t size = 0;
  std::size_t resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%zu %zu", &size, &resident) != 2) {
      resident = 0;
    }
    std::fclose(statm);
  }
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

TEST(ValueStore, ReleaseGivesALargeWrittenBlockBack) {
  const std::size_t before = ResidentBytes();
  ValueStore store;
  double* values = store.Grow(kInPieces);
  std::fill(values, values + kInPieces, 1.0);
  const std::size_t bytes = kInPieces * sizeof(double);
  EXPECT_GE(ResidentBytes(), before + bytes * 9 / 10);
  store.Release();
  EXPECT_LT(ResidentBytes(), before + bytes / 10);
  // And it takes values again.
  *store.Grow(1) = 2.0;
  EXPECT_EQ(store.Values()[0], 2.0);
}
#endif

}  // namespace
}  // namespace chart
