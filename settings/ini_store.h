#pragma once

// The INI file's contacts with the disk, the one part of settings/ that differs between
// systems (ini_store_posix.cpp, ini_store_win32.cpp; what they share in ini_store.cpp). It
// knows nothing of INI text: a read hands the file's bytes to a scan as a stream, and a
// write replaces the whole file by what an edit makes of its old bytes.

#ifndef _WIN32
#include <sys/types.h>
#endif

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ini_text.h"

namespace radoz::ini {

// Hands the file's bytes to `scan` through a ByteSource (which gives -1 on a read error)
// and returns true; returns false, without calling `scan`, when the file is missing, is no
// regular file or cannot be opened. Memory: a fixed buffer. Changes nothing.
[[nodiscard]] bool ScanFile(const std::string& path, const std::function<void(ByteSource)>& scan);

// How long a write waits for another write to the same folder before it fails.
inline constexpr std::chrono::milliseconds kLockWait{2000};

// A position or size in a file, 64 bits wide on every system.
using FileOffset = std::int64_t;

// The steps of a write that a test may need to refuse or to cut short, as a kill would.
// Each returns 0 on success and -1 with errno set on failure, as the calls behind the
// defaults do (on Windows the layer sets errno from the system's error: EACCES for a denied
// access, EROFS for a write-protected volume). A descriptor is a C runtime one, on Windows
// over a Win32 handle.
struct WriteSteps {
  // Whether the existing file may be written (default: it opens for appending).
  std::function<int(const std::string& path)> checkWritable;
  // Makes and opens a new file from a mkstemp template, which it fills in; returns the
  // descriptor (default: mkstemp).
  std::function<int(std::string& pathTemplate)> makeTemporary;
#ifndef _WIN32
  // Gives the temporary file the old file's owner and group (default: fchown).
  std::function<int(int fd, uid_t owner, gid_t group)> changeOwner;
#endif
  // Puts the finished temporary file in the target's place (default: rename; MoveFileExW
  // with replace and write-through on Windows).
  std::function<int(const std::string& temporary, const std::string& target)> commit;
  // In place: writes the pieces one after the other from `offset`, in one call
  // (default: pwritev; on Windows one WriteFile of the pieces joined).
  std::function<int(int fd, const std::vector<std::string_view>& pieces, FileOffset offset)>
      writeAt;
  // In place: cuts the file to `size` (default: ftruncate; SetEndOfFile on Windows).
  std::function<int(int fd, FileOffset size)> truncate;
  std::chrono::milliseconds lockWait = kLockWait;
};

// The system calls themselves.
[[nodiscard]] WriteSteps SystemWriteSteps();

// The beginning of the names of this program's temporary files for `target` in its folder:
// the same for every write to that file, of a fixed length whatever the target's name.
[[nodiscard]] std::string TemporaryPrefix(std::string_view target);

// Replaces the file at `path` by edit(old bytes), old bytes being empty when the file is
// missing (its folder must exist). Returns false, with the old file as it was and no
// temporary file left, when any step fails. What a write promises:
// - Another write to the same folder by this program waits (at most `lockWait`, then this
//   one fails): each write holds an exclusive flock on the target's folder from its read to
//   its replace, and nothing between writes. No lock file is made.
// - The new bytes go to a temporary file beside the target, flushed to disk and renamed
//   over it, and the folder is flushed after the rename: the file is never seen half
//   written, and once the write has returned a power loss cannot bring the old file back.
//   The temporary files that killed writes left for the same target (its TemporaryPrefix,
//   owned by this user) are removed.
// - The replacement keeps the old file's owner and group, its permission bits without the
//   set-user-ID, set-group-ID and sticky bits, and its extended attributes and ACLs (file
//   capabilities excepted). A new file gets what open() would give it.
// - Only where the folder refuses a new file (no permission, read-only mount), or the owner
//   cannot be kept, is the file written in place, in the steps of PlanInPlace, so that a
//   process killed at any moment leaves no line that was in neither the old nor the new
//   file. Any other failure to make the temporary file (a full disk, no inodes) fails.
// - A symbolic link is followed as the kernel's protected-symlinks rule would: in a sticky
//   world-writable folder only a link of this user or of the folder's owner; any other link
//   fails the write. The link stays a link, and one that points nowhere gets its target made.
// - The target must be a regular file that this process may write and read.
// Memory: the old and the new bytes.
// On Windows the same, with the system's own means and these differences:
// - The lock is a named mutex made from the folder's volume and file index, so that every
//   spelling of the folder meets it; it goes with the write (or with a killed writer).
// - The rename is MoveFileExW with replace and write-through, which returns once it is on
//   the disk; the folder itself is not flushed (Windows has no such call).
// - The replacement keeps the hidden, system and not-indexed attributes; a read-only file
//   is refused. It does not keep the old file's owner or an ACL of the file's own: it gets
//   the writer as owner and the folder's inherited ACL. Nothing but a refused new file
//   leads to writing in place.
// - A symbolic link or junction at `path` is read through, but the rename replaces the link
//   itself with the file.
// - Left-over temporaries are removed whoever made them, where the folder's ACL lets this
//   user delete them.
// - In place, the pieces are joined for the one write, a third copy of the bytes.
[[nodiscard]] bool UpdateWholeFile(const std::string& path,
                                   const std::function<std::string(std::string_view)>& edit,
                                   const WriteSteps& steps = SystemWriteSteps());

}  // namespace radoz::ini
