// The series' storage: what it keeps through a resize, what it takes from the system and
// what it gives back.
#include "chart/data/value_store.h"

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

// A store holding kInPieces values, every one written.
void FillLarge(ValueStore& store) {
  double* values = store.Grow(kInPieces);
  std::fill(values, values + kInPieces, 1.0);
}

// However a large written block is let go, it is back with the system once the store has
// settled: after Settle, after Clear, before the store takes another large block, and when
// the store is destroyed.
TEST(ValueStore, ALargeBlockLetGoIsBackOnceTheStoreSettles) {
  constexpr std::size_t kBytes = kInPieces * sizeof(double);
  struct Case {
    const char* name;
    void (*letGoAndSettle)(ValueStore& store);
  };
  const Case cases[] = {
      {"released, then settled",
       [](ValueStore& store) {
         store.Release();
         store.Settle();
       }},
      {"released, then cleared",
       [](ValueStore& store) {
         store.Release();
         store.Clear();
       }},
      {"resized small with a value kept, then settled",
       [](ValueStore& store) {
         store.Clear();
         *store.Grow(1) = 3.0;
         store.Resize(kSmall);
         EXPECT_EQ(store.Capacity(), kSmall);
         ASSERT_EQ(store.Size(), 1u);
         EXPECT_EQ(store.Values()[0], 3.0);
         store.Settle();
       }},
      // The new block is not touched yet, so what is resident is the old one if it is left.
      {"released, then a large block taken",
       [](ValueStore& store) {
         store.Release();
         (void)store.Grow(kInPieces);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = ResidentBytes();
    ValueStore store;
    FillLarge(store);
    EXPECT_GE(ResidentBytes(), before + kBytes * 9 / 10);
    c.letGoAndSettle(store);
    EXPECT_LT(ResidentBytes(), before + kBytes / 10);
  }

  const std::size_t before = ResidentBytes();
  {
    ValueStore store;
    FillLarge(store);
    store.Release();
  }
  EXPECT_LT(ResidentBytes(), before + kBytes / 10) << "destroyed";
}

// Storage let go is no hindrance to the next run: a cleared store keeps its room and hands it
// out again, and a released one takes values at once.
TEST(ValueStore, RoomIsKeptThroughClearAndTakenAgainAfterRelease) {
  ValueStore store;
  FillLarge(store);
  const double* room = store.Data();
  store.Clear();
  EXPECT_EQ(store.Capacity(), kInPieces);
  EXPECT_EQ(store.Grow(kInPieces), room);

  store.Release();
  *store.Grow(1) = 2.0;
  EXPECT_EQ(store.Values()[0], 2.0);
  store.Release();
  FillLarge(store);
  EXPECT_EQ(store.Values()[kInPieces - 1], 1.0);
}
#endif

}  // namespace
}  // namespace chart
