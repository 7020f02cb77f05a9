#pragma once

// The INI file's contacts with the disk, the one part of settings/ that differs between
// systems (ini_store_posix.cpp, ini_store_win32.cpp; what they share in ini_store.cpp). It
// knows nothing of INI text: a read hands the file's bytes to a scan as a stream, and a write
// changes the file by a splice that a planner makes from a stream of its old bytes.

#ifndef _WIN32
#include <sys/types.h>
#endif

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ini_lines.h"
#include "settings/ini_text.h"

namespace radoz::ini {

// Hands the file's bytes to `scan` through a ByteSource (which gives -1 on a read error)
// and returns true; returns false, without calling `scan`, when the file is missing, is no
// regular file or cannot be opened. The path is followed as a write follows it (see
// UpdateWholeFile). Memory: a fixed buffer. Changes nothing.
[[nodiscard]] bool ScanFile(const std::string& path, const std::function<void(ByteSource)>& scan);

// Makes a write's splice from the file's old bytes (none when the file is missing), read as a
// stream as far as it needs; nothing refuses the write.
using EditPlanner = std::function<std::optional<Splice>(const ByteSource& old)>;

// How long a write waits for another write to the same file before it fails.
inline constexpr std::chrono::milliseconds kLockWait{2000};

// A position or size in a file, 64 bits wide on every system.
using FileOffset = std::int64_t;

// The steps of a write that a test may need to refuse or to cut short, as a kill would.
// Each returns 0 (or a descriptor) on success and -1 with errno set on failure, as the calls
// behind the defaults do (on Windows the layer sets errno from the system's error: EACCES
// for a denied access, EROFS for a write-protected volume, EBUSY for a file that another
// holds). A descriptor is a C runtime one, on Windows over a Win32 handle.
struct WriteSteps {
#ifdef _WIN32
  // Whether the existing file may be written (default: no read-only attribute, and it opens
  // for appending).
  std::function<int(const std::string& path)> checkWritable;
  // Opens this write's temporary file at `path`, made when it is missing, for this write
  // alone (default: CreateFileW that shares it with no other reader or writer).
  std::function<int(const std::string& path)> openTemporary;
  // Puts the finished temporary file in the target's place (default: MoveFileExW with
  // replace and write-through).
  std::function<int(const std::string& temporary, const std::string& target)> commit;
#else
  // Opens the existing file `name` in the folder `folder` to be read and written (default:
  // openat, which asks the system whether this process may write it).
  std::function<int(int folder, const std::string& name)> openTarget;
  // Opens this write's temporary file `name` in `folder` with open()'s `flags` and `mode`
  // (default: openat).
  std::function<int(int folder, const std::string& name, int flags, mode_t mode)> openTemporary;
  // Gives the temporary file the old file's owner and group (default: fchown).
  std::function<int(int fd, uid_t owner, gid_t group)> changeOwner;
  // Puts the finished temporary file in the target's place (default: renameat).
  std::function<int(int folder, const std::string& temporary, const std::string& target)> commit;
#endif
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

// The beginning of the temporary file's name for `target`, and the whole name: hidden, in the
// target's folder, the same for every write to that file (on Windows, for every spelling of
// its name in other ASCII letter case), of a fixed length whatever the target's name, so that
// the next write finds what a killed one left without listing the folder.
[[nodiscard]] std::string TemporaryPrefix(std::string_view target);
[[nodiscard]] std::string TemporaryName(std::string_view target);
// The name of the file whose locks order the writes to `target` (POSIX), made the same way.
[[nodiscard]] std::string TurnName(std::string_view target);

// Changes the file at `path` by the splice that `plan` makes of its old bytes (none when the
// file is missing; its folder must exist). Returns false, with the old file as it was and no
// temporary file left, when `plan` refuses or any step fails. What a write promises:
// - Writes of this program to the same file take turns, and only a process that may change
//   the file can hold one up (at most `lockWait`, then it fails). The turn is this write's
//   temporary file (TemporaryName): made or opened by this write alone (with the old file's
//   write permissions for others, not its read ones), held under an open-file-description
//   write lock, and checked after the lock is had to be still the file of that name. While it
//   has the turn, a write holds a read lock on the old file too, which only a write in place
//   (which takes a write lock on it) contends for. No lock file is made, and no lock outlives
//   its write.
// - The file is read once the turn is had. A file that changes meanwhile (its size, its
//   modification time, its identity, or fewer bytes read than its size) makes the write start
//   again, once; a file that changes again fails it. A write never commits a file built from
//   a read that was cut short.
// - The new bytes go to the temporary file, flushed to disk and renamed over the target, and
//   the folder is flushed after the rename (where the folder cannot be read, the whole file
//   system is): the file is never seen half written, and once the write has returned a power
//   loss cannot bring the old file back. A temporary file that a killed write left is taken
//   over (or, when another user's, removed) by the next write.
// - The replacement keeps the old file's owner and group, its permission bits without the
//   set-user-ID, set-group-ID and sticky bits, and its extended attributes and ACLs (file
//   capabilities excepted). A new file gets what open() would give it.
// - Only where the folder refuses a new file (no permission, read-only mount), or the owner
//   cannot be kept, is the file written in place, in the steps of PlanInPlace, under a write
//   lock on the file itself (which a process that may read it can hold up with a lock of its
//   own), so that a process killed at any moment leaves the old or the new lines, at most
//   followed by blanks, and the next write leaves each section and key once. Any other
//   failure to make the temporary file (a full disk, no inodes) fails.
// - Every step happens in the one folder that the path leads to, found one part at a time: a
//   symbolic link anywhere in the path is followed as the kernel's protected-symlinks rule
//   would follow it, whatever the system's setting (in a sticky world-writable folder only a
//   link of this user or of the folder's owner); any other link fails the write. A link at
//   the end stays a link, and one that points nowhere gets its target made.
// - The target must be a regular file that this process may write and read.
// Memory: fixed buffers (about 2 MiB at most) and the splice's insert, whatever the file's size.
// On Windows the same, with the system's own means and these differences:
// - The turn is the temporary file held open with no sharing but deletion, and the old file
//   is held open sharing reads and deletion only (a write in place holds it sharing reads
//   only); a process that holds the file open sharing no writing holds up a write in place.
// - The rename is MoveFileExW with replace and write-through, which returns once it is on
//   the disk; the folder itself is not flushed (Windows has no such call).
// - The replacement keeps the hidden, system and not-indexed attributes; a read-only file
//   is refused. It does not keep the old file's owner or an ACL of the file's own: it gets
//   the writer as owner and the folder's inherited ACL. Nothing but a refused new file
//   leads to writing in place.
// - A symbolic link or junction at `path` is read through, but the rename replaces the link
//   itself with the file; the path is handed to the system whole.
// - In place, the pieces are joined for the one write.
[[nodiscard]] bool UpdateWholeFile(const std::string& path, const EditPlanner& plan,
                                   const WriteSteps& steps = SystemWriteSteps());

}  // namespace radoz::ini
