// The file layer's rules that hold on every system: the in-place plan keeps lines whole and
// leaves nothing that a later write would keep twice, and a write goes in place only where the
// folder refuses a new file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "file_layer_fixtures.h"
#include "fixture_bytes.h"
#include "settings/detail/in_place.h"
#include "settings/ini_store.h"
#include "settings/ini_text.h"

namespace {

using radoz::fixture::EachSectionAndKeyOnce;
using radoz::fixture::InPlaceCase;
using radoz::fixture::kInPlaceCases;
using radoz::fixture::kNewFile;
using radoz::fixture::kOldFile;
using radoz::fixture::OnlyWholeLines;
using radoz::fixture::ReadBytes;
using radoz::fixture::Replacing;
using radoz::fixture::TempDir;
using radoz::fixture::WriteBytes;
namespace ini = radoz::ini;
namespace detail = radoz::ini::detail;

// The file after the plan's one write, before its cut: made here from the plan's parts.
std::string AfterTheWrite(const std::string& before, const detail::InPlaceWrite& plan,
                          ini::Encoding encoding) {
  std::string written(plan.insert);
  written += before.substr(plan.tailFrom, plan.tailLength);
  for (std::uint64_t n = 0; n < plan.blanks; n += detail::BlankUnit(encoding).size())
    written += detail::BlankUnit(encoding);
  std::string state = before.substr(0, plan.offset) + written;
  if (state.size() < before.size())
    state += before.substr(state.size());
  return state;
}

// Every state between the plan's steps holds the old or the new lines only, reads as one of
// the two, the last is the new file, and a write after any of them leaves each section and
// key once.
TEST(PlanInPlace, EveryStateReadsAsOldOrNewAndTheNextWriteKeepsEachKeyOnce) {
  for (const InPlaceCase& row : kInPlaceCases) {
    const std::string after = *ini::Edit(row.before, "Param", row.key, row.value);
    const std::optional<ini::Splice> splice =
        ini::PlanEdit(ini::SourceOf(row.before), "Param", row.key, row.value);
    ASSERT_TRUE(splice) << row.name;
    const ini::Encoding encoding = ini::EncodingOf(row.before);
    const detail::InPlaceWrite plan = detail::PlanInPlace(
        row.before.size(), encoding, *splice, std::string_view(row.before).substr(splice->from));
    const std::string written = AfterTheWrite(row.before, plan, encoding);
    EXPECT_GE(detail::LongestState(plan), written.size()) << row.name;
    EXPECT_EQ(written.substr(0, plan.finalSize), after) << row.name;
    EXPECT_EQ(plan.finalSize, after.size()) << row.name;
    // Killed after the write, before the cut: every name reads as in the new file.
    for (const char* section : {"Param", "Other", "Last"}) {
      for (const char* key : {"Width", "Height", "Period", "Max", "x", row.key}) {
        EXPECT_EQ(ini::LookUp(written, section, key), ini::LookUp(after, section, key))
            << row.name << ": " << section << "/" << key;
      }
    }
    for (const std::string& state : {row.before, written, after}) {
      EXPECT_TRUE(OnlyWholeLines(state, row.before, after)) << row.name;
      for (const auto& [key, value] : {std::pair{"Width", "7"}, {"Zoom", "2"}, {row.key, "8"}}) {
        const std::optional<std::string> next = ini::Edit(state, "Param", key, value);
        ASSERT_TRUE(next) << row.name;
        EXPECT_TRUE(EachSectionAndKeyOnce(*next)) << row.name << ", then " << key;
        EXPECT_EQ(ini::LookUp(*next, "Param", key), value) << row.name << ", then " << key;
      }
    }
  }
}

// Where the old bytes there already are what the write would put, the write begins after
// them; where nothing changes, nothing is written.
TEST(PlanInPlace, WritesFromTheFirstByteThatDiffers) {
  const std::string before = "[Param]\r\nWidth=500\r\nHeight=400\r\n";
  const ini::Splice sameLength{9, 20, "Width=640\r\n"};
  const detail::InPlaceWrite plan =
      detail::PlanInPlace(before.size(), ini::Encoding::Bytes, sameLength, before.substr(9));
  EXPECT_EQ(plan.offset, 15u);
  EXPECT_EQ(plan.insert, "640\r\n");
  EXPECT_EQ(plan.tailLength, 0u) << "the lines after it stay where they are";
  EXPECT_EQ(plan.blanks, 0u);

  const ini::Splice same{9, 20, "Width=500\r\n"};
  const detail::InPlaceWrite none =
      detail::PlanInPlace(before.size(), ini::Encoding::Bytes, same, before.substr(9));
  EXPECT_TRUE(none.insert.empty());
  EXPECT_EQ(none.tailLength, 0u);

  // An added line that begins as the line after it does: those bytes move, so they are
  // written.
  const ini::Splice added{9, 9, "Width=5\r\n"};
  const detail::InPlaceWrite grows =
      detail::PlanInPlace(before.size(), ini::Encoding::Bytes, added, before.substr(9));
  EXPECT_EQ(grows.offset, 9u);
  EXPECT_EQ(grows.tailFrom, 9u);
  EXPECT_EQ(grows.tailLength, before.size() - 9);
}

// Blanks in the file's own units: two bytes in UTF-16, in its byte order. A broken UTF-16
// file, with half a unit at its end, gets none, since after that half unit they would read as
// other characters.
TEST(PlanInPlace, BlanksInTheFilesUnits) {
  const std::string le = radoz::fixture::Utf16File(u"[Param]\r\nWidth=500\r\n");
  const ini::Splice shorter{18, 40, radoz::fixture::Utf16File(u"Width=5\r\n").substr(2)};
  const detail::InPlaceWrite plan = detail::PlanInPlace(le.size(), ini::Encoding::Utf16Le, shorter,
                                                        std::string_view(le).substr(18));
  EXPECT_EQ(plan.blanks, 4u);
  EXPECT_EQ(detail::BlankUnit(ini::Encoding::Utf16Le), std::string(" \0", 2));
  EXPECT_EQ(detail::BlankUnit(ini::Encoding::Utf16Be), std::string("\0 ", 2));
  EXPECT_EQ(detail::BlankUnit(ini::Encoding::Utf8), " ");
  const std::string broken = le + "A";
  EXPECT_EQ(detail::PlanInPlace(broken.size(), ini::Encoding::Utf16Le, shorter,
                                std::string_view(broken).substr(18))
                .blanks,
            0u);
}

// In place only where the folder refuses a new file (no permission, a read-only volume); any
// other failure to make the temporary file fails the write and leaves the file alone.
TEST(UpdateWholeFile, InPlaceOnlyWhereTheFolderRefusesNewFiles) {
  const struct {
    int error;
    bool inPlace;
  } rows[] = {
      {EACCES, true},        {EPERM, true},   {EROFS, true}, {ENOSPC, false},
#ifdef EDQUOT
      {EDQUOT, false},
#endif
      {ENAMETOOLONG, false}, {EMFILE, false}, {EIO, false},
  };
  const TempDir dir;
  const std::string path = dir.File("Setting.ini");
  for (const auto& row : rows) {
    WriteBytes(path, kOldFile);
    ini::WriteSteps steps = ini::SystemWriteSteps();
    steps.openTemporary = [&](auto&&...) {
      errno = row.error;
      return -1;
    };
    EXPECT_EQ(ini::UpdateWholeFile(path, Replacing(kNewFile), steps), row.inPlace)
        << std::strerror(row.error);
    EXPECT_EQ(ReadBytes(path), row.inPlace ? kNewFile : kOldFile) << std::strerror(row.error);
  }
  EXPECT_EQ(dir.Names(), std::set<std::string>{"Setting.ini"});
}

// A planner that refuses refuses the write: nothing changes, nothing is left.
TEST(UpdateWholeFile, RefusedPlanChangesNothing) {
  const TempDir dir;
  const std::string path = dir.File("Setting.ini");
  WriteBytes(path, kOldFile);
  EXPECT_FALSE(ini::UpdateWholeFile(path, [](const ini::ByteSource&) { return std::nullopt; }));
  EXPECT_EQ(ReadBytes(path), kOldFile);
  EXPECT_EQ(dir.Names(), std::set<std::string>{"Setting.ini"});
}

}  // namespace
