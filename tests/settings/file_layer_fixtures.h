#pragma once

// What the file layers' tests share on every system: planners that replace a file's bytes,
// the in-place cases, the checks that a state of the file between two steps holds only the
// old or the new lines and that a file holds each section and key once, and planted
// left-overs. Lines are split here by rules of the tests' own, not by the scanner under test.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fixture_bytes.h"
#include "settings/ini_file.h"
#include "settings/ini_store.h"
#include "settings/ini_text.h"

namespace radoz::fixture {

// A file's byte-order mark, if it has one of the three, and its text's units after it.
struct Units {
  std::string mark;
  std::u16string text;
};

inline Units UnitsOf(const std::string& bytes) {
  Units units;
  const bool le = bytes.starts_with("\xFF\xFE");
  const bool be = bytes.starts_with("\xFE\xFF");
  if (le || be) {
    units.mark = bytes.substr(0, 2);
    for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
      const auto first = static_cast<unsigned char>(bytes[at]);
      const auto second = static_cast<unsigned char>(bytes[at + 1]);
      units.text.push_back(static_cast<char16_t>(le ? first | second << 8 : second | first << 8));
    }
    return units;
  }
  const std::size_t from = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  units.mark = bytes.substr(0, from);
  for (std::size_t at = from; at < bytes.size(); ++at)
    units.text.push_back(static_cast<unsigned char>(bytes[at]));
  return units;
}

// The texts of a file's lines, each without its line end (LF, CR LF or a lone CR).
inline std::vector<std::u16string> LinesOf(const std::string& bytes) {
  const std::u16string text = UnitsOf(bytes).text;
  std::vector<std::u16string> lines;
  std::u16string line;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != u'\n' && text[at] != u'\r') {
      line += text[at];
      continue;
    }
    if (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n')
      ++at;
    lines.push_back(std::move(line));
    line.clear();
  }
  if (!line.empty())
    lines.push_back(std::move(line));
  return lines;
}

inline std::u16string WithoutTrailingBlanks(std::u16string line) {
  while (!line.empty() && (line.back() == u' ' || line.back() == u'\t'))
    line.pop_back();
  return line;
}

// Every line of `state` is a line of `before` or of `after`, but for blanks at its end or a
// line of blanks alone (which an in-place write killed before its cut leaves where the file
// gets shorter): nothing torn, nothing new; and the byte-order mark is kept.
inline ::testing::AssertionResult OnlyWholeLines(const std::string& state,
                                                 const std::string& before,
                                                 const std::string& after) {
  std::set<std::u16string> known = {u""};
  for (const std::string* file : {&before, &after}) {
    for (std::u16string& line : LinesOf(*file))
      known.insert(WithoutTrailingBlanks(std::move(line)));
  }
  for (const std::u16string& line : LinesOf(state)) {
    if (!known.contains(WithoutTrailingBlanks(line))) {
      return ::testing::AssertionFailure() << "a line in neither file, of " << line.size()
                                           << " units, in a state of " << state.size() << " bytes";
    }
  }
  if (!state.empty() && UnitsOf(state).mark != UnitsOf(before).mark)
    return ::testing::AssertionFailure() << "the byte-order mark is gone";
  return ::testing::AssertionSuccess();
}

inline std::u16string Trimmed(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t'))
    text.remove_prefix(1);
  return WithoutTrailingBlanks(std::u16string(text));
}

inline std::u16string Folded(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z')
      c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return text;
}

// No section header stands twice in the file, and no key twice within one section.
inline ::testing::AssertionResult EachSectionAndKeyOnce(const std::string& bytes) {
  std::set<std::u16string> sections;
  std::set<std::u16string> keys;
  for (const std::u16string& line : LinesOf(bytes)) {
    const std::u16string text = Trimmed(line);
    if (text.starts_with(u';'))
      continue;
    if (text.starts_with(u'[') && text.find(u']') != std::u16string::npos) {
      const std::u16string name = Folded(Trimmed(text.substr(1, text.find(u']') - 1)));
      if (!sections.insert(name).second)
        return ::testing::AssertionFailure() << "a section stands twice";
      keys.clear();
    } else if (!text.starts_with(u'[') && text.find(u'=') != std::u16string::npos) {
      if (!keys.insert(Folded(Trimmed(text.substr(0, text.find(u'='))))).second)
        return ::testing::AssertionFailure() << "a key stands twice in its section";
    }
  }
  return ::testing::AssertionSuccess();
}

// The file's bytes as every read of the program is given them (a write in place that was cut
// short finished, or its torn mark left out).
inline std::string ReadAsTheProgram(const std::string& path) {
  std::string bytes;
  static_cast<void>(ini::ScanFile(path, [&bytes](const ini::ByteSource& source) {
    char buffer[4096];
    for (std::ptrdiff_t got; (got = source(buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<std::size_t>(got));
  }));
  return bytes;
}

// How many of the keys that two writers A and B stored over `rounds` rounds ("A0" to "B<n>",
// in [Param]) the file at `path` lacks.
inline int LostKeys(const std::string& path, int rounds, std::string_view writers = "AB") {
  const TIniFile ini(path);
  int lost = 0;
  for (int round = 0; round < rounds; ++round) {
    for (const char name : writers)
      lost += ini.ReadString("Param", name + std::to_string(round), "lost") == "lost" ? 1 : 0;
  }
  return lost;
}

// A planner that reads all of the old bytes (into `seen`, when given) and replaces them by
// `bytes`.
inline ini::EditPlanner Replacing(std::string bytes, std::string* seen = nullptr) {
  return
      [bytes = std::move(bytes), seen](const ini::ByteSource& old) -> std::optional<ini::Splice> {
        std::string read;
        char buffer[4096];
        for (std::ptrdiff_t got; (got = old(buffer, sizeof buffer)) > 0;)
          read.append(buffer, static_cast<std::size_t>(got));
        if (seen != nullptr)
          *seen = read;
        return ini::Splice{0, read.size(), bytes};
      };
}

// A planner of the program's own: `value` under `key` in [Param].
inline ini::EditPlanner Storing(std::string key, std::string value) {
  return [key = std::move(key), value = std::move(value)](const ini::ByteSource& old) {
    return ini::PlanEdit(old, "Param", key, value);
  };
}

// Old and new contents that an in-place write must take one to the other: shorter, longer,
// the same length, a last line without its end, CR-only lines, both UTF-16 orders, a UTF-8
// mark, a change in the first line, and a file that ends just before a page boundary.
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
    {"SectionsAfter", "[Param]\r\nWidth=50000\r\n[Other]\r\nWidth=1\r\n[Last]\r\nx=2\r\n", "Width",
     "5"},
    // 4090 bytes: what a write in place appends crosses a page boundary at once.
    {"AcrossAPage", "[Param]\r\nWidth=500\r\n; " + std::string(4066, 'x') + "\r\n", "Width", "5"},
};

// The one name of the temporary file that a write to `target` uses, and beside it names that
// only look like it: another file's, one character longer, a folder. Returns the names of
// those that must stay; the temporary file itself holds `bytes`.
inline std::set<std::string> PlantLeftovers(const TempDir& dir, const std::string& target,
                                            std::string_view bytes = "x") {
  const std::string ours = ini::TemporaryName(target);
  const std::string others = ini::TemporaryName(dir.File("Other.ini"));
  WriteBytes(dir.File(ours), bytes);
  WriteBytes(dir.File(others), "x");
  WriteBytes(dir.File(ours + "g"), "x");
  std::filesystem::create_directory(dir.Path() / (ini::TemporaryPrefix(target) + "dir123"));
  return {others, ours + "g", ini::TemporaryPrefix(target) + "dir123"};
}

}  // namespace radoz::fixture
