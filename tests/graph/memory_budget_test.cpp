/*
 * Checks how a memory budget follows from two optional figures, the available memory and the room
 * left in the process's memory group, and how Linux's files yield those figures. The budget is
 * tested as plain arithmetic on given facts. The reader is tested on temporary folders that take
 * the place of the file system's root, so those results do not depend on the machine; the last
 * test asks the machine itself. An absent figure sets no limit, whereas a figure of zero leaves no
 * room.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "graph/detail/memory_facts.h"
#include "tests/graph/fake_root.h"

namespace radoz {
namespace {

using detail::MemoryBudget;
using detail::MemoryFacts;
using detail::ReadLinuxMemoryFacts;
using detail::SystemMemoryFacts;

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

struct BudgetRow {
  const char* name;
  MemoryFacts facts;
  std::uint64_t budget;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name instead of
// its raw bytes.
void PrintTo(const BudgetRow& row, std::ostream* out) {
  *out << row.name;
}

class MemoryBudgetTest : public ::testing::TestWithParam<BudgetRow> {};

// With 13 GiB available and 2 GiB of group room, the lesser is 2 GiB and the budget 1536 MiB.
TEST_P(MemoryBudgetTest, ThreeQuartersOfTheLeastThatCanBeHad) {
  EXPECT_EQ(MemoryBudget(GetParam().facts), GetParam().budget);
}

// GroupFull shows that a room of 0 is a real limit, and NothingKnown that two absent facts give a
// fixed 4 GiB. The row names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, MemoryBudgetTest,
    ::testing::Values(
        // 13 GB free of 24 GB: a 12.6 GB run is no longer admitted.
        BudgetRow{"FreeMemory", {13 * kGiB, std::nullopt}, 9 * kGiB + 3 * kGiB / 4},
        BudgetRow{"GroupTighter", {13 * kGiB, 2 * kGiB}, 1536 * kMiB},
        BudgetRow{"FreeTighter", {1 * kGiB, 8 * kGiB}, 768 * kMiB},
        BudgetRow{"GroupOnly", {std::nullopt, 4 * kGiB}, 3 * kGiB},
        BudgetRow{"GroupFull", {13 * kGiB, 0}, 0}, BudgetRow{"NothingKnown", {}, 4 * kGiB}),
    [](const auto& info) { return std::string(info.param.name); });

// The facts read from a fake root.
class FakeRoot : public test::FakeRoot {
 public:
  explicit FakeRoot(const std::map<std::string, std::string>& files) : test::FakeRoot(files) {}
  [[nodiscard]] MemoryFacts Facts() const { return ReadLinuxMemoryFacts(Path()); }
};

// The kB of meminfo are 1024 bytes, so 13631488 kB is exactly 13 GiB. The other lines hold
// different amounts, so reading the wrong one would show.
constexpr const char* kMeminfo =
    "MemTotal:       25165824 kB\nMemFree:         1000000 kB\n"
    "MemAvailable:   13631488 kB\nBuffers:           20000 kB\n";

TEST(ReadLinuxMemoryFacts, AvailableMemoryWithoutAGroupLimit) {
  // The limit "max" means no limit, here at both levels, so the group room stays absent instead of
  // becoming a huge number.
  const FakeRoot root({{"proc/meminfo", kMeminfo},
                       {"proc/self/cgroup", "0::/user.slice/session-1.scope\n"},
                       {"sys/fs/cgroup/user.slice/session-1.scope/memory.max", "max\n"},
                       {"sys/fs/cgroup/user.slice/memory.max", "max\n"}});
  const MemoryFacts facts = root.Facts();
  EXPECT_EQ(facts.available, std::optional<std::uint64_t>(13 * kGiB));
  EXPECT_EQ(facts.groupRoom, std::nullopt);
}

// cgroup v2: the tightest room over the process's group and those above it.
TEST(ReadLinuxMemoryFacts, GroupRoomIsTheLeastOverTheGroupsAbove) {
  // Room is limit less usage: 4294967296 - 1073741824 is 3 GiB. The process's own group sets no
  // limit, so the one above it decides.
  const FakeRoot root({{"proc/meminfo", kMeminfo},
                       {"proc/self/cgroup", "0::/box/app\n"},
                       {"sys/fs/cgroup/box/app/memory.max", "max\n"},
                       {"sys/fs/cgroup/box/memory.max", "4294967296\n"},
                       {"sys/fs/cgroup/box/memory.current", "1073741824\n"}});
  EXPECT_EQ(root.Facts().groupRoom, std::optional<std::uint64_t>(3 * kGiB));
}

// A container shows its own group as the root, or only some of the folders above it: the
// folders that are there count.
TEST(ReadLinuxMemoryFacts, ContainerGroupAtTheMountRoot) {
  // Usage is 1 GiB above the limit; the room must be 0, not an unsigned difference wrapped round.
  // With no meminfo, the group is still read.
  const FakeRoot root({{"proc/self/cgroup", "0::/\n"},
                       {"sys/fs/cgroup/memory.max", "2147483648\n"},
                       {"sys/fs/cgroup/memory.current", "3221225472\n"}});
  const MemoryFacts facts = root.Facts();
  EXPECT_EQ(facts.available, std::nullopt);
  EXPECT_EQ(facts.groupRoom, std::optional<std::uint64_t>(0));
  // The folder of the group "gone" does not exist, so the limit of "api" above it counts, with
  // nothing used.
  const FakeRoot partial({{"proc/self/cgroup", "4:memory:/api/gone\n"},
                          {"sys/fs/cgroup/memory/api/memory.limit_in_bytes", "1073741824\n"},
                          {"sys/fs/cgroup/memory/api/memory.usage_in_bytes", "0\n"}});
  EXPECT_EQ(partial.Facts().groupRoom, std::optional<std::uint64_t>(kGiB));
}

TEST(ReadLinuxMemoryFacts, CgroupV1MemoryController) {
  // The memory controller has its own line and path, so /x of the line before must not be taken.
  // The huge limit at the root leaves the group's own in force: 1 GiB less 512 MiB.
  const FakeRoot root({{"proc/self/cgroup", "4:cpu,cpuacct:/x\n3:memory:/docker/abc\n"},
                       {"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"},
                       {"sys/fs/cgroup/memory/docker/abc/memory.limit_in_bytes", "1073741824\n"},
                       {"sys/fs/cgroup/memory/docker/abc/memory.usage_in_bytes", "536870912\n"}});
  EXPECT_EQ(root.Facts().groupRoom, std::optional<std::uint64_t>(512 * kMiB));
}

TEST(ReadLinuxMemoryFacts, MissingOrGarbledFilesTellNothing) {
  const FakeRoot empty({});
  EXPECT_EQ(empty.Facts().available, std::nullopt);
  EXPECT_EQ(empty.Facts().groupRoom, std::nullopt);
  // The valid group line after the nonsense leads on to memory.max, where -1 must not come out as
  // a huge unsigned limit.
  const FakeRoot garbled({{"proc/meminfo", "MemAvailable: lots\n"},
                          {"proc/self/cgroup", "nonsense\n0::/g\n"},
                          {"sys/fs/cgroup/g/memory.max", "-1\n"}});
  EXPECT_EQ(garbled.Facts().available, std::nullopt);
  EXPECT_EQ(garbled.Facts().groupRoom, std::nullopt);
}

// This machine tells at least its free memory, and the budget follows it.
TEST(SystemMemoryFacts, TellTheFreeMemoryAndTheBudgetStaysWithinIt) {
  const MemoryFacts facts = SystemMemoryFacts();
  // An assertion that ends the test, because the lines below dereference the value.
  ASSERT_TRUE(facts.available.has_value());
  EXPECT_GT(*facts.available, 0U);
  // Group room can only lower the budget, so this holds on a machine with a group limit as well.
  EXPECT_LE(MemoryBudget(facts), *facts.available);
}

}  // namespace
}  // namespace radoz
