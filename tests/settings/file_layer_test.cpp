// The file layer's rules that hold on every system: the in-place plan keeps lines whole,
// and a write goes in place only where the folder refuses a new file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "file_layer_fixtures.h"
#include "fixture_bytes.h"
#include "settings/ini_store.h"
#include "settings/ini_text.h"

namespace {

using radoz::fixture::InPlaceCase;
using radoz::fixture::kInPlaceCases;
using radoz::fixture::kNewFile;
using radoz::fixture::kOldFile;
using radoz::fixture::OnlyWholeLines;
using radoz::fixture::ReadBytes;
using radoz::fixture::TempDir;
using radoz::fixture::WriteBytes;
namespace ini = radoz::ini;

// The plan itself: every state between its steps holds whole lines only, and the last is
// the new file.
TEST(PlanInPlace, EveryStateBetweenStepsHoldsWholeLines) {
  for (const InPlaceCase& row : kInPlaceCases) {
    const std::string after = ini::Edit(row.before, "Param", row.key, row.value);
    const ini::InPlaceWrite plan = ini::PlanInPlace(row.before, after);
    std::string written = row.before.substr(0, plan.offset);
    for (const std::string_view piece : plan.pieces)
      written += piece;
    ASSERT_GE(written.size(), std::min(row.before.size(), after.size())) << row.name;
    // After the one write: the written bytes over the old ones.
    const std::string state =
        written + (written.size() < row.before.size() ? row.before.substr(written.size()) : "");
    EXPECT_TRUE(OnlyWholeLines(state, row.before, after)) << row.name;
    EXPECT_EQ(state.substr(0, plan.finalSize), after) << row.name;
  }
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
    steps.makeTemporary = [&](std::string&) {
      errno = row.error;
      return -1;
    };
    EXPECT_EQ(ini::UpdateWholeFile(
                  path, [](std::string_view) { return std::string(kNewFile); }, steps),
              row.inPlace)
        << std::strerror(row.error);
    EXPECT_EQ(ReadBytes(path), row.inPlace ? kNewFile : kOldFile) << std::strerror(row.error);
  }
  EXPECT_EQ(dir.Names(), std::set<std::string>{"Setting.ini"});
}

}  // namespace
