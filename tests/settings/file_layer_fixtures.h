#pragma once

// What the file layers' tests share on every system: the in-place cases and the check that
// a state of the file between two steps holds only whole lines, and planted left-overs.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fixture_bytes.h"
#include "settings/ini_store.h"
#include "settings/ini_text.h"

namespace radoz::fixture {

// The texts of a file's lines, each without its line end.
inline std::vector<std::u16string> LinesOf(const std::string& bytes) {
  ini::LineScanner scanner(ini::SourceOf(bytes));
  std::vector<std::u16string> lines;
  ini::ScannedLine line;
  while (scanner.Next(line))
    lines.push_back(line.text);
  return lines;
}

// Every line of `state` is a line of `before` or of `after`: nothing torn, nothing new.
inline ::testing::AssertionResult OnlyWholeLines(const std::string& state,
                                                 const std::string& before,
                                                 const std::string& after) {
  // All three in one encoding: a state that lost its mark would read as other lines.
  std::set<std::u16string> known;
  for (const std::string* file : {&before, &after}) {
    for (std::u16string& line : LinesOf(*file))
      known.insert(std::move(line));
  }
  for (const std::u16string& line : LinesOf(state)) {
    if (!known.contains(line)) {
      return ::testing::AssertionFailure() << "a line in neither file, of " << line.size()
                                           << " units, in a state of " << state.size() << " bytes";
    }
  }
  if (!state.empty() && ini::LineScanner(ini::SourceOf(state)).GetEncoding() !=
                            ini::LineScanner(ini::SourceOf(before)).GetEncoding()) {
    return ::testing::AssertionFailure() << "the byte-order mark is gone";
  }
  return ::testing::AssertionSuccess();
}

// Old and new contents that an in-place write must take one to the other: shorter, longer,
// the same length, a last line without its end, CR-only lines, both UTF-16 orders, a UTF-8
// mark, and a change in the first line.
struct InPlaceCase {
  const char* name;
  std::string before;
  const char* key;
  const char* value;
};

inline const InPlaceCase kInPlaceCases[] = {
    {"Shorter", "[Param]\r\nWidth=500\r\nHeight=400\r\nPeriod=3\r\n", "Width", "5"},
    {"Longer", "[Param]\r\nWidth=500\r\nHeight=400\r\n", "Width", "1234567"},
    {"SameLength", "[Param]\r\nWidth=500\r\nHeight=400\r\n", "Width", "640"},
    {"NewKey", "[Param]\r\nWidth=500\r\n[Other]\r\nx=1\r\n", "Height", "400"},
    {"LastLineWithoutEnd", "[Param]\r\nWidth=500\r\nHeight=400", "Width", "5"},
    {"ShorterToTheLastLine", "[Param]\nWidth=50000\nMax=2", "Max", ""},
    {"CrOnly", "[Param]\rWidth=500\rHeight=400\r", "Width", "5"},
    {"Utf16Le", Utf16File(u"[Param]\r\nWidth=500\r\nHeight=400"), "Width", "5"},
    {"Utf16Be", Utf16BeFile(u"[Param]\nWidth=500\nHeight=400\n"), "Width", "5"},
    {"FirstLine", "Width=500\r\n[Param]\r\nWidth=500\r\n", "Width", "5"},
    {"Utf8Mark", "\xEF\xBB\xBF[Param]\r\nWidth=500\r\nHeight=400\r\n", "Width", "5"},
};

// Beside `target`: a left-over temporary of its own (which a write removes) and names that
// only look like one: another file's, one character longer, a folder. Returns the names of
// those that must stay.
inline std::set<std::string> PlantLeftovers(const TempDir& dir, const std::string& target) {
  const std::string ours = ini::TemporaryPrefix(target);
  const std::string others = ini::TemporaryPrefix(dir.File("Other.ini"));
  WriteBytes(dir.File(ours + "abcdef"), "x");
  WriteBytes(dir.File(others + "abcdef"), "x");
  WriteBytes(dir.File(ours + "abcdefg"), "x");
  std::filesystem::create_directory(dir.Path() / (ours + "dir123"));
  return {others + "abcdef", ours + "abcdefg", ours + "dir123"};
}

}  // namespace radoz::fixture
