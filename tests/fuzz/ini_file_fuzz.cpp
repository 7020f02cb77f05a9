// The file layer's write path in a fresh temporary folder: whatever stands where the settings
// file should be (nothing, a file, a symbolic link to one, a folder), with or without the
// set-user-ID and set-group-ID bits, whether a killed write left a temporary file behind, and
// whichever step of the replacement fails, a read changes nothing in the folder, and a write
// leaves either exactly the text layer's edit of the old bytes, with the old permission bits
// less those two, and the left-over temporary taken over (where the write went by rename), or,
// when it is refused, the folder as it was (but perhaps for the left-over temporary); never a
// temporary file of its own. A name that would not read back, or a text that the file's
// encoding cannot hold, is refused; so is a file to be made where the folder refuses one.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "ini_model.h"
#include "ini_request.h"
#include "settings/ini_file.h"
#include "settings/ini_store.h"
#include "settings/ini_text.h"
#include "tests/settings/fixture_bytes.h"  // WriteBytes, ReadBytes
#include "tests/support/temp_dir.h"

namespace {

namespace ini = radoz::ini;
using radoz::fuzz::Check;

enum class Standing { Nothing, File, Link, Folder };
// How the temporary file's making fails: refused by the folder (the write goes in place) or
// for want of space (the write fails); or the rename fails.
enum class FailingStep { None, TemporaryRefused, Commit, NoSpace };

constexpr mode_t kModes[] = {0600, 0644, 0664, 0640};
constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kSetIdBits = 06000;
constexpr mode_t kFolderMode = 0755;
constexpr const char* kFileName = "Setting.ini";
constexpr const char* kLinkedName = "linked.ini";
constexpr const char* kDefault =
    "\x01"
    "default";

struct Layout {
  Standing standing;
  mode_t mode;
  FailingStep failing;
  bool leftover;  // a temporary file that a killed write left
};

// Bits 0-1: what stands at the path; 2-3: the file's permission bits; 4-5: the failing step;
// 6: the set-user-ID and set-group-ID bits; 7: a left-over temporary file.
Layout ReadLayout(unsigned char byte) {
  constexpr unsigned kTwoBits = 3;
  constexpr unsigned kModeShift = 2;
  constexpr unsigned kStepShift = 4;
  constexpr unsigned kSetIdBit = 0x40;
  constexpr unsigned kLeftoverBit = 0x80;
  return {static_cast<Standing>(byte & kTwoBits),
          kModes[(byte >> kModeShift) & kTwoBits] | ((byte & kSetIdBit) != 0 ? kSetIdBits : 0),
          static_cast<FailingStep>((byte >> kStepShift) & kTwoBits), (byte & kLeftoverBit) != 0};
}

// What lies in the folder: each name's kind, permission bits and bytes (a link's target).
struct Entry {
  std::filesystem::file_type type;
  mode_t mode;
  std::string content;
  bool operator==(const Entry&) const = default;
};
using Snapshot = std::map<std::string, Entry>;

Snapshot Take(const radoz::test::TempDir& dir) {
  Snapshot snapshot;
  for (const auto& item : std::filesystem::directory_iterator(dir.Path())) {
    struct stat status {};
    if (::lstat(item.path().c_str(), &status) != 0)
      std::abort();
    Entry entry{item.symlink_status().type(), status.st_mode & kPermissionBits, {}};
    if (entry.type == std::filesystem::file_type::symlink)
      entry.content = std::filesystem::read_symlink(item.path()).string();
    else if (entry.type == std::filesystem::file_type::regular)
      entry.content = radoz::fixture::ReadBytes(item.path().string());
    snapshot[item.path().filename().string()] = entry;
  }
  return snapshot;
}

mode_t NewFileMode() {
  constexpr mode_t kCreateMode = 0666;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return kCreateMode & ~mask;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kHeader = 2;
  if (size < kHeader)
    return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const Layout layout = ReadLayout(data[0]);
  const radoz::fuzz::IniRequest request = radoz::fuzz::ReadRequest(input.substr(1));

  radoz::test::TempDir dir;
  const std::string path = dir.File(kFileName);
  // The file whose bytes a write changes: the settings file, or the file its link names.
  const std::string targetName = layout.standing == Standing::Link ? kLinkedName : kFileName;
  const std::string target = dir.File(targetName);
  switch (layout.standing) {
    case Standing::Nothing:
      break;
    case Standing::Link:
      std::filesystem::create_symlink(kLinkedName, path);
      [[fallthrough]];
    case Standing::File:
      radoz::fixture::WriteBytes(target, request.file);
      std::filesystem::permissions(target, static_cast<std::filesystem::perms>(layout.mode));
      break;
    case Standing::Folder:
      std::filesystem::create_directory(path);
      std::filesystem::permissions(path, static_cast<std::filesystem::perms>(kFolderMode));
      break;
  }
  // A killed write's temporary file: the name that every write to the target uses.
  const std::string leftover = ini::TemporaryName(target);
  if (layout.leftover)
    radoz::fixture::WriteBytes(dir.File(leftover), "[Param]\r\nWidth=1\r\n");
  const bool hasFile = layout.standing == Standing::File || layout.standing == Standing::Link;
  const std::string old = hasFile ? std::string(request.file) : std::string();
  const Snapshot before = Take(dir);

  radoz::TIniFile file(path);
  const std::string key(request.key);
  const std::string section(request.section);
  const std::string value(request.value);
  const std::string read = file.ReadString(section, key, kDefault);
  Check(read == (hasFile ? ini::LookUp(old, section, key).value_or(kDefault) : kDefault),
        "the file layer's read differs from the text layer's", input);
  Check(Take(dir) == before, "a read changed the folder", input);

  const radoz::fuzz::ModelText oldText = radoz::fuzz::ModelDecode(old);
  const bool storable =
      radoz::fuzz::ModelStorable(value) && radoz::fuzz::ModelSectionReadsBack(section) &&
      radoz::fuzz::ModelKeyReadsBack(key) && radoz::fuzz::ModelEncodingHolds(oldText, section) &&
      radoz::fuzz::ModelEncodingHolds(oldText, key) &&
      radoz::fuzz::ModelEncodingHolds(oldText, value);
  bool written = false;
  if (layout.failing == FailingStep::None || !storable) {
    try {
      file.WriteString(section, key, value);
      written = true;
    } catch (const radoz::EIniFileException& e) {
      Check(e.Message() == "Unable to write to " + path, "the refusal's message", input);
    }
  } else {
    ini::WriteSteps steps = ini::SystemWriteSteps();
    const auto failWith = [](int error) {
      return [error](auto&&...) {
        errno = error;
        return -1;
      };
    };
    if (layout.failing == FailingStep::TemporaryRefused)
      steps.openTemporary = failWith(EACCES);
    else if (layout.failing == FailingStep::NoSpace)
      steps.openTemporary = failWith(ENOSPC);
    else
      steps.commit = failWith(EIO);
    written = ini::UpdateWholeFile(
        path,
        [&](const ini::ByteSource& bytes) { return ini::PlanEdit(bytes, section, key, value); },
        steps);
  }

  // Where the folder refuses a temporary file the file is written in place (a missing one
  // cannot be made there); a temporary file that cannot be made for want of space, or a
  // refused rename, refuses the write.
  const bool inPlace = layout.failing == FailingStep::TemporaryRefused;
  const bool writable = storable && layout.standing != Standing::Folder &&
                        layout.failing != FailingStep::Commit &&
                        layout.failing != FailingStep::NoSpace && (hasFile || !inPlace);
  Check(written == writable, "a write that should succeed was refused, or the other way", input);
  Snapshot expected = before;
  Snapshot now = Take(dir);
  if (writable) {
    if (!hasFile)
      expected[targetName] = {std::filesystem::file_type::regular, NewFileMode(), {}};
    expected[targetName].content = *ini::Edit(old, section, key, value);
    expected[targetName].mode &= ~kSetIdBits;
    if (!inPlace)
      expected.erase(leftover);
  } else if (!now.contains(leftover)) {
    expected.erase(leftover);
  }
  Check(now == expected,
        written ? "the folder after a write is not the old one with the file edited"
                : "a refused write changed the folder",
        input);
  return 0;
}
