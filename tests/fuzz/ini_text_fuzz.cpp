// One write into any file's bytes (8-bit text or an encoding the reader knows by its mark;
// long lines, NULs and stray CRs included), checked against what a write must keep: the
// written key reads back as the value written, every other name reads as before, and every
// line but the one written survives byte for byte; an added key line goes to the end of its
// section, and a line the write adds or rewrites takes the file's line end. The reader sees
// the bytes a few at a time as well and must find the same, and a read that fails part way
// must fail rather than find something else. Names that would not read back are refused.
#include <algorithm>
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
    const std::optional<std::u16string> first = radoz::fuzz::TextUnits(file, a);
    const std::optional<std::u16string> second = radoz::fuzz::TextUnits(file, b);
    return a == b || (first && second && SameNameIgnoringCase(*first, *second));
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
// or the key's own line replaced by "<its name>=<value>" with its own line end (the file's
// when it had none); or an unfinished last line finished with the file's line end and lines
// added after it. Added lines end with the file's line end (see addedEnd).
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

  const std::u16string lineEnd = radoz::fuzz::FileLineEnd(before);
  const std::u16string header = u"[" + section + u"]" + lineEnd;
  // The end of an added key line at `index` of the lines after: the file's, but CR LF where a
  // lone CR would stand before an empty LF line and read as one CR LF with it.
  const auto addedEnd = [&](std::size_t index) {
    const bool wouldJoin =
        lineEnd == u"\r" && index + 1 < after.size() && after[index + 1].whole == u"\n";
    return wouldJoin ? std::u16string(kCrLf) : lineEnd;
  };
  // The name of a key line "<name>=<value><end>" for the written key, or nothing.
  const auto nameOfKeyLine = [&](std::u16string_view line,
                                 std::u16string_view end) -> std::optional<std::u16string_view> {
    const std::u16string ending = u"=" + value + std::u16string(end);
    if (!line.ends_with(ending))
      return std::nullopt;
    const std::u16string_view name = line.substr(0, line.size() - ending.size());
    if (!SameNameIgnoringCase(name, key))
      return std::nullopt;
    return name;
  };
  // Whether the lines after from `first` on, `count` of them, are one key line for the key
  // and at most one header of its section.
  const auto onlyNewLines = [&](std::size_t first, std::size_t count) {
    int keyLines = 0;
    int headers = 0;
    for (std::size_t i = first; i < first + count; ++i) {
      if (nameOfKeyLine(after[i].whole, addedEnd(i))) {
        ++keyLines;
      } else if (after[i].whole == header) {
        ++headers;
      } else {
        return false;
      }
    }
    return keyLines == 1 && headers <= 1;
  };

  // From `first` on: a last line that the write only finished is the file's own, even where it
  // reads as the key's line (outside any section, say).
  const auto checkAddedKeyLine = [&](std::size_t first) {
    for (std::size_t i = first; i < same + added.size(); ++i) {
      if (nameOfKeyLine(after[i].whole, addedEnd(i)))
        CheckPlace(after, i, section, input);
    }
  };

  if (removed.empty()) {
    Check(added.empty() || onlyNewLines(same, added.size()),
          "lines added by a write are not the key's line and its section's header, each with "
          "the file's line end",
          input);
    checkAddedKeyLine(same);
    return;
  }
  const ModelLine& was = removed.front();
  bool replaced = false;
  if (added.size() == 1) {
    const std::u16string_view ownEnd = was.Ending().empty() ? lineEnd : was.Ending();
    const std::optional<std::u16string_view> name = nameOfKeyLine(added.front().whole, ownEnd);
    const std::size_t equals = was.content.find(u'=');
    replaced = name && equals != was.content.npos &&
               radoz::fuzz::Trim(was.content.substr(0, equals)) == *name;
  }
  const bool finished = !was.finished && !added.empty() &&
                        added.front().whole == std::u16string(was.content) + lineEnd &&
                        onlyNewLines(same + 1, added.size() - 1);
  Check(replaced || finished,
        "a changed line is neither the key's own line with the new value and its line end nor "
        "an unfinished last line finished with the file's",
        input);
  if (!replaced)
    checkAddedKeyLine(finished ? same + 1 : same);
}

// The file's bytes `piece` at a time, and from byte `failAt` on a read error.
ini::ByteSource Pieces(std::string_view bytes, std::size_t piece,
                       std::size_t failAt = std::string_view::npos) {
  return [bytes, piece, failAt, given = std::size_t{0}](
             char* buffer, std::size_t size) mutable -> std::ptrdiff_t {
    if (given >= failAt)
      return -1;
    const std::size_t count = std::min({size, piece, bytes.size() - given, failAt - given});
    std::copy_n(bytes.data() + given, count, buffer);
    given += count;
    return static_cast<std::ptrdiff_t>(count);
  };
}

// A read and a write's plan from the bytes in small pieces (a CR LF, a mark and a UTF-16
// unit falling across two of them) find what they find from the whole; where the source
// fails half way they fail, or find the same before they get there.
void CheckPieces(std::string_view file, const radoz::fuzz::IniRequest& request, bool storable,
                 std::string_view input) {
  constexpr std::size_t kPieceSizes[] = {1, 3};
  constexpr std::size_t kPieceBeforeFailure = 7;
  const std::optional<std::string> whole = ini::LookUp(file, request.section, request.key);
  const std::string edited =
      storable ? *ini::Edit(file, request.section, request.key, request.value) : std::string();
  for (const std::size_t piece : kPieceSizes) {
    Check(ini::LookUp(Pieces(file, piece), request.section, request.key) == whole,
          "a read from the bytes in pieces finds another value", input);
    if (storable) {
      const std::optional<ini::Splice> splice =
          ini::PlanEdit(Pieces(file, piece), request.section, request.key, request.value);
      Check(splice && ini::Apply(file, *splice) == edited,
            "a write planned from the bytes in pieces makes other bytes", input);
    }
  }
  const std::size_t failAt = file.size() / 2;
  try {
    Check(ini::LookUp(Pieces(file, kPieceBeforeFailure, failAt), request.section, request.key) ==
              whole,
          "a read whose source failed found another value", input);
  } catch (const ini::ReadFailure&) {
  }
  if (!storable)
    return;
  try {
    const std::optional<ini::Splice> splice = ini::PlanEdit(
        Pieces(file, kPieceBeforeFailure, failAt), request.section, request.key, request.value);
    Check(splice && ini::Apply(file, *splice) == edited,
          "a write planned from a source that failed makes other bytes", input);
  } catch (const ini::ReadFailure&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const radoz::fuzz::IniRequest request = radoz::fuzz::ReadRequest(input);
  const std::string_view file = request.file;

  Check(ini::IsStorable(request.value) == radoz::fuzz::ModelStorable(request.value),
        "a value is refused that keeps the lines, or the other way", input);
  Check(ini::IsStorableSection(request.section) ==
            radoz::fuzz::ModelSectionReadsBack(request.section),
        "a section name is refused that reads back, or the other way", input);
  Check(ini::IsStorableKey(request.key) == radoz::fuzz::ModelKeyReadsBack(request.key),
        "a key name is refused that reads back, or the other way", input);
  const ModelText old = radoz::fuzz::ModelDecode(file);
  const bool readsBack = radoz::fuzz::ModelStorable(request.value) &&
                         radoz::fuzz::ModelSectionReadsBack(request.section) &&
                         radoz::fuzz::ModelKeyReadsBack(request.key);
  // A text that the file's encoding cannot hold exactly refuses the write too.
  const bool held = radoz::fuzz::ModelEncodingHolds(old, request.section) &&
                    radoz::fuzz::ModelEncodingHolds(old, request.key) &&
                    radoz::fuzz::ModelEncodingHolds(old, request.value);
  if (readsBack) {
    Check(ini::Edit(file, request.section, request.key, request.value).has_value() == held,
          "a write is refused that the file's encoding holds, or the other way", input);
  }
  const bool storable = readsBack && held;
  CheckPieces(file, request, storable, input);
  if (!storable)
    return 0;

  const std::vector<Name> neighbours = Neighbours(old, request);
  std::vector<std::optional<std::string>> before;
  for (const Name& name : neighbours)
    before.push_back(ini::LookUp(file, name.section, name.key));
  const std::string edited = *ini::Edit(file, request.section, request.key, request.value);
  for (std::size_t i = 0; i < neighbours.size(); ++i) {
    Check(ini::LookUp(edited, neighbours[i].section, neighbours[i].key) == before[i],
          "a write changed what another name reads", input);
  }
  const ModelText now = radoz::fuzz::ModelDecode(edited);
  const std::optional<std::u16string> section = radoz::fuzz::TextUnits(old, request.section);
  const std::optional<std::u16string> key = radoz::fuzz::TextUnits(old, request.key);
  Check(now.form == old.form && now.tail == old.tail,
        "a write changed the encoding's mark or the bytes after the last unit", input);

  // A value that is no UTF-8 under a UTF-8 mark is kept as its bytes, which the model does not
  // count in UTF-16 units: for it only the other names' reads are checked.
  const std::optional<std::u16string> value = radoz::fuzz::TextUnits(old, request.value);
  if (!section || !key || !value)
    return 0;
  const std::optional<std::string> back = ini::LookUp(edited, request.section, request.key);
  Check(back.has_value(), "the key just written is not found", input);
  Check(radoz::fuzz::TextUnits(now, *back) == radoz::fuzz::ModelRead(old, *value),
        "the value read back is not the value written", input);
  CheckLines(old, now, *section, *key, *value, input);
  return 0;
}
