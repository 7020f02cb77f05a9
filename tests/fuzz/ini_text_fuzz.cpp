// One write into any file's bytes (8-bit text or an encoding the reader knows by its mark;
// long lines, NULs and stray CRs included), checked against what a write must keep: the
// written key reads back as the value written, every other name reads as before, and every
// line but the one written survives byte for byte; an added key line goes to the end of its
// section.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "ini_model.h"
#include "ini_request.h"
#include "settings/ini_text.h"

namespace {

namespace ini = radoz::ini;
using radoz::fuzz::Check;
using radoz::fuzz::kCrLf;
using radoz::fuzz::kKeys;
using radoz::fuzz::kSections;
using radoz::fuzz::ModelLine;
using radoz::fuzz::ModelText;
using radoz::fuzz::SameNameIgnoringCase;

// The names whose reads a write must leave alone: every other key of the written section,
// and the written key in every other section.
struct Name {
  std::string_view section;
  std::string_view key;
};

std::vector<Name> Neighbours(const ModelText& file, const radoz::fuzz::IniRequest& request) {
  const auto same = [&](std::string_view a, std::string_view b) {
    return SameNameIgnoringCase(*radoz::fuzz::TextUnits(file, a), *radoz::fuzz::TextUnits(file, b));
  };
  std::vector<Name> names;
  for (const std::string_view key : kKeys) {
    if (!same(key, request.key))
      names.push_back({request.section, key});
  }
  for (const std::string_view section : kSections) {
    if (!same(section, request.section))
      names.push_back({section, request.key});
  }
  return names;
}

// An added key line stands in the first section of its name, right after that section's last
// key line (or its header, when it has none).
void CheckPlace(const std::vector<ModelLine>& lines, std::size_t added, std::u16string_view section,
                std::string_view input) {
  using radoz::fuzz::Classify;
  using radoz::fuzz::ModelKind;
  std::size_t header = added;
  while (header > 0 && Classify(lines[header - 1].content).kind != ModelKind::Section)
    --header;
  Check(header > 0 && SameNameIgnoringCase(Classify(lines[header - 1].content).name, section),
        "an added key line is not in its section", input);
  for (std::size_t i = 0; i + 1 < header; ++i) {
    const radoz::fuzz::Classified line = Classify(lines[i].content);
    Check(line.kind != ModelKind::Section || !SameNameIgnoringCase(line.name, section),
          "an added key line is not in the first section of its name", input);
  }
  const ModelKind before = Classify(lines[added - 1].content).kind;
  Check(before == ModelKind::Key || before == ModelKind::Section,
        "an added key line does not follow a key line or its section's header", input);
  for (std::size_t i = added + 1; i < lines.size(); ++i) {
    const ModelKind kind = Classify(lines[i].content).kind;
    if (kind == ModelKind::Section)
      break;
    Check(kind != ModelKind::Key, "an added key line is not after its section's last key line",
          input);
  }
}

// The lines before and after differ in one stretch only: nothing; or lines added (one key
// line for the key with the value, and the section's header when the section was missing);
// or the key's own line replaced by "<its name>=<value>" CR LF; or an unfinished last line
// finished with CR LF and lines added after it.
void CheckLines(const ModelText& old, const ModelText& now, const std::u16string& section,
                const std::u16string& key, const std::u16string& value, std::string_view input) {
  const std::vector<ModelLine> before = radoz::fuzz::ModelLines(old.units);
  const std::vector<ModelLine> after = radoz::fuzz::ModelLines(now.units);
  std::size_t same = 0;
  while (same < before.size() && same < after.size() && before[same].whole == after[same].whole)
    ++same;
  std::size_t sameAtEnd = 0;
  while (sameAtEnd < before.size() - same && sameAtEnd < after.size() - same &&
         before[before.size() - 1 - sameAtEnd].whole == after[after.size() - 1 - sameAtEnd].whole) {
    ++sameAtEnd;
  }
  const std::span<const ModelLine> removed(before.data() + same, before.size() - same - sameAtEnd);
  const std::span<const ModelLine> added(after.data() + same, after.size() - same - sameAtEnd);
  Check(removed.size() <= 1, "a write changed or removed more than one of the file's lines", input);

  const std::u16string header = u"[" + section + u"]" + std::u16string(kCrLf);
  const std::u16string ending = u"=" + value + std::u16string(kCrLf);
  const auto nameOfKeyLine = [&](std::u16string_view line) -> std::optional<std::u16string_view> {
    if (!line.ends_with(ending))
      return std::nullopt;
    const std::u16string_view name = line.substr(0, line.size() - ending.size());
    if (!SameNameIgnoringCase(name, key))
      return std::nullopt;
    return name;
  };
  const auto onlyNewLines = [&](std::span<const ModelLine> lines) {
    int keyLines = 0;
    int headers = 0;
    for (const ModelLine& line : lines) {
      if (nameOfKeyLine(line.whole)) {
        ++keyLines;
      } else if (line.whole == header) {
        ++headers;
      } else {
        return false;
      }
    }
    return keyLines == 1 && headers <= 1;
  };

  const auto checkAddedKeyLine = [&] {
    for (std::size_t i = 0; i < added.size(); ++i) {
      if (nameOfKeyLine(added[i].whole))
        CheckPlace(after, same + i, section, input);
    }
  };

  if (removed.empty()) {
    Check(added.empty() || onlyNewLines(added),
          "lines added by a write are not the key's line and its section's header", input);
    checkAddedKeyLine();
    return;
  }
  const ModelLine& was = removed.front();
  bool replaced = false;
  if (added.size() == 1) {
    const std::optional<std::u16string_view> name = nameOfKeyLine(added.front().whole);
    const std::size_t equals = was.content.find(u'=');
    replaced = name && equals != was.content.npos &&
               radoz::fuzz::Trim(was.content.substr(0, equals)) == *name;
  }
  const bool finished =
      !was.finished && !added.empty() &&
      added.front().whole == std::u16string(was.content) + std::u16string(kCrLf) &&
      onlyNewLines(added.subspan(1));
  Check(replaced || finished,
        "a changed line is neither the key's own line with the new value nor an unfinished last "
        "line finished",
        input);
  if (!replaced)
    checkAddedKeyLine();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const radoz::fuzz::IniRequest request = radoz::fuzz::ReadRequest(input);
  const std::string_view file = request.file;

  Check(ini::Encode(ini::Decode(file)) == file, "decoding and encoding again changes the bytes",
        input);
  if (!ini::IsStorable(request.value))
    return 0;

  const ModelText old = radoz::fuzz::ModelDecode(file);
  const std::vector<Name> neighbours = Neighbours(old, request);
  std::vector<std::optional<std::string>> before;
  for (const Name& name : neighbours)
    before.push_back(ini::LookUp(file, name.section, name.key));
  const std::string edited = ini::Edit(file, request.section, request.key, request.value);
  for (std::size_t i = 0; i < neighbours.size(); ++i) {
    Check(ini::LookUp(edited, neighbours[i].section, neighbours[i].key) == before[i],
          "a write changed what another name reads", input);
  }
  const ModelText now = radoz::fuzz::ModelDecode(edited);
  const std::optional<std::u16string> section = radoz::fuzz::TextUnits(old, request.section);
  const std::optional<std::u16string> key = radoz::fuzz::TextUnits(old, request.key);
  Check(now.form == old.form && now.tail == old.tail,
        "a write changed the encoding's mark or the bytes after the last unit", input);

  // A value that is no UTF-8 where the file wants UTF-8 is stored with replacement characters
  // in a form of the writer's choosing: for it only the other names' reads are checked.
  const std::optional<std::u16string> value = radoz::fuzz::TextUnits(old, request.value);
  if (!value)
    return 0;
  const std::optional<std::string> back = ini::LookUp(edited, request.section, request.key);
  Check(back.has_value(), "the key just written is not found", input);
  const bool sixteenBit = old.form && old.form->unitBytes == 2;
  Check(radoz::fuzz::TextUnits(now, *back) == radoz::fuzz::ModelRead(*value, sixteenBit),
        "the value read back is not the value written", input);
  CheckLines(old, now, *section, *key, *value, input);
  return 0;
}
