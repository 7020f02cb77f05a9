#pragma once

// The INI file's few contacts with the disk: reading it whole, and replacing it whole so that
// no failure leaves it half written.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace radoz::ini {

// The file's bytes, or nothing when it is missing or cannot be read. Changes nothing.
[[nodiscard]] std::optional<std::string> ReadWholeFile(const std::string& path);

// The steps of a write that touch the file system in ways a test may need to refuse. Each
// returns 0 on success and -1 on failure, as the system calls behind the defaults do.
struct WriteSteps {
  // Whether the existing file may be written (default: it opens for appending).
  std::function<int(const std::string& path)> checkWritable;
  // Makes and opens a new file from a mkstemp template, which it fills in; returns the
  // descriptor (default: mkstemp).
  std::function<int(std::string& pathTemplate)> makeTemporary;
  // Puts the finished temporary file in the target's place (default: rename).
  std::function<int(const std::string& temporary, const std::string& target)> commit;
};

// The system calls themselves.
[[nodiscard]] WriteSteps SystemWriteSteps();

// Replaces the file at `path` by edit(old bytes), old bytes being empty when the file is
// missing (its folder must exist). The new bytes go to a temporary file beside the target,
// with the target's permission bits, which is flushed to disk and then renamed over it, so
// the file is never seen half written; a symbolic link to a file is followed, so the link
// stays. Where no temporary file can be made beside it, the file is written in place (and
// on failure the old bytes are written back). Returns false, with the old file intact and no
// temporary file left, when the target is no regular file, may not be written or cannot be
// read, or when any step fails.
[[nodiscard]] bool UpdateWholeFile(const std::string& path,
                                   const std::function<std::string(std::string_view)>& edit,
                                   const WriteSteps& steps = SystemWriteSteps());

}  // namespace radoz::ini
