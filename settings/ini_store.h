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
// UpdateWholeFile). The bytes are the file's as a write in place that was cut short would
// have left them finished (see UpdateWholeFile). On POSIX systems it waits, up to kLockWait,
// while a write in place holds the file, and then reads all the same. Memory: a fixed buffer.
// Changes nothing.
[[nodiscard]] bool ScanFile(const std::string& path, const std::function<void(ByteSource)>& scan);

// Makes a write's splice from the file's old bytes (none when the file is missing), read as a
// stream as far as it needs; nothing refuses the write.
using EditPlanner = std::function<std::optional<Splice>(const ByteSource& old)>;

// How long a write waits for another write to the same file that makes no progress before it
// fails.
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
  // Makes this write's temporary file at `path`, which must not exist, for this write alone
  // (default: CreateFileW that shares it with no other reader or writer).
  std::function<int(const std::string& path)> openTemporary;
  // Puts the finished temporary file in the target's place (default: MoveFileExW with
  // replace and write-through).
  std::function<int(const std::string& temporary, const std::string& target)> commit;
#else
  // Opens the existing file `name` in the folder `folder` to be read and written (default:
  // openat, which asks the system whether this process may write it).
  std::function<int(int folder, const std::string& name)> openTarget;
  // Opens this write's temporary file, or the queue's file, `name` in `folder` with open()'s
  // `flags` and `mode` (default: openat).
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
  // Told the ticket this write holds in the queue of writes to the file, as soon as it holds
  // it (default: none): on Windows only a lock taken can tell whether a byte is held, and a
  // lock taken to ask stands in the way of the ticket it asks about.
  std::function<void(std::uint64_t ticket)> ticketDrawn;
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
// The name of the file whose locks order the writes to `target`, made the same way.
[[nodiscard]] std::string TurnName(std::string_view target);

// Changes the file at `path` by the splice that `plan` makes of its old bytes (none when the
// file is missing; its folder must exist). Returns false, with the old file as it was and no
// temporary file left, when `plan` refuses or any step fails. What a write promises:
// - Writes of this program to the same file take turns in the order they came, and only a
//   process that may change the file can hold one up. The turns are a queue of tickets held
//   as open-file-description locks on an empty file beside the target (TurnName, made with the
//   old file's write permissions for others, not its read ones): a write draws a ticket one
//   above every ticket held and waits in the kernel until every write before it is done or
//   killed. A wait fails only when no turn is served for `lockWait` (a holder that makes no
//   progress); while the writes before it are served, it waits on. The last write to leave
//   removes the file, and a killed one's tickets go with it. While it has its turn, a write
//   holds a read lock on the old file too, which only a write in place (which takes a write
//   lock on it) contends for. No lock outlives its write.
// - The file is read once the turn is had. A file that changes meanwhile (its size, its
//   modification time, its identity, or fewer bytes read than its size) makes the write start
//   again, once; a file that changes again fails it. A write never commits a file built from
//   a read that was cut short.
// - The new bytes go to the temporary file (TemporaryName), made anew by this write once it
//   has its turn: a file of that name (what a killed write left, a hard link to any other
//   file) is unlinked first, never opened, so that no other file is written or cut through
//   it; the file renamed must still be that one, under no other name. It is flushed to disk
//   and renamed over the target, and the folder is flushed after the rename (where the folder
//   cannot be read, the whole file system is): the file is never seen half written, and once
//   the write has returned a power loss cannot bring the old file back.
// - The replacement keeps the old file's owner and group, its permission bits without the
//   set-user-ID, set-group-ID and sticky bits, and its extended attributes and ACLs (file
//   capabilities excepted). A new file gets what open() would give it. A file system that
//   keeps no owners, modes or attributes of a file's own (FAT) is no failure.
// - Only where the folder refuses a new file (no permission, read-only mount), or the owner
//   cannot be kept, or a killed write in place left its mark, is the file written in place,
//   under a write lock on the file itself (which a process that may read it can hold up with
//   a lock of its own): a mark holding the new bytes is appended and flushed, then the bytes
//   go in place and the file is cut (detail/unfinished_write.h). A process killed at any
//   moment leaves a file that every read (ScanFile) finds old or new, and the next write
//   finishes or removes what it left. A file of more than one name is not written in place.
//   Any other failure to make the temporary file (a full disk, no inodes) fails.
// - Every step happens in the one folder that the path leads to, found one part at a time: a
//   symbolic link anywhere in the path is followed as the kernel's protected-symlinks rule
//   would follow it, whatever the system's setting (in a sticky world-writable folder only a
//   link of this user or of the folder's owner); any other link fails the write. A link at
//   the end stays a link, and one that points nowhere gets its target made.
// - The target must be a regular file that this process may write and read.
// Memory: fixed buffers (about 2 MiB at most) and the splice's insert, whatever the file's size.
// On Windows the same, with the system's own means and these differences:
// - The queue's tickets are LockFileEx locks on the turn file, each wait blocking on a thread
//   and a handle of its own (the last write to leave deletes the file). The temporary file
//   is made anew once the turn is had (a file of that name that no write holds is deleted
//   first) and held open with no sharing but deletion; a write of a program that takes no
//   ticket is waited for by polling. The old
//   file is held open sharing reads and deletion only (a write in place holds it sharing
//   reads only); a process that holds the file open sharing no writing holds up a write in
//   place.
// - The rename is MoveFileExW with replace and write-through, which returns once it is on
//   the disk; the folder itself is not flushed (Windows has no such call).
// - The replacement keeps the hidden, system and not-indexed attributes and the old file's
//   access control list (not its owner); a read-only file is refused. Under Wine, which
//   keeps access as Unix permission bits and cannot give a new file every list, a file whose
//   list differs from a new file's is written in place instead.
// - A file that another program holds open so that the rename is refused, sharing its
//   writing, is written in place, as the private profile functions write it.
// - A symbolic link or junction at `path` is read through, but the rename replaces the link
//   itself with the file; the path is handed to the system whole.
// - In place, the pieces are joined for the one write.
[[nodiscard]] bool UpdateWholeFile(const std::string& path, const EditPlanner& plan,
                                   const WriteSteps& steps = SystemWriteSteps());

}  // namespace radoz::ini
