#pragma once

// The queue of the writes to one file, the same on every system: its tickets are byte-range
// locks on an empty file beside the target (TurnName), and only the lock calls are the
// system's own (TurnLocks). Private to settings/ and its tests.

#ifndef RADOZ_SETTINGS_DETAIL
#error "settings/detail/ is private to settings/ and its tests"
#endif

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace radoz::ini::detail {

// A byte range of the turn file.
struct LockRange {
  std::uint64_t start = 0;
  std::uint64_t length = 0;
};

// The first byte is held just long enough to draw a ticket, one above every ticket held (or
// to see that no one holds any, when the last write removes the file); a ticket's own byte
// (kTicketBase + ticket) is held by its write until its turn is over; a write's turn comes
// when it can lock the bytes of every ticket below its own, that is when every write that
// came before it is done or killed. The file holds no bytes (FAT through FUSE does not show
// one process what another wrote through a file that both hold open).
inline constexpr std::uint64_t kTicketBase = std::uint64_t{1} << 40;
inline constexpr std::uint64_t kTicketCount = std::uint64_t{1} << 40;
inline constexpr LockRange kDrawLock{0, 1};

// How far the turns have gone: it moves while others are having their turns.
using Progress = std::function<std::uint64_t()>;

// Exclusive locks on the turn file, held by this write's own open file alone.
class TurnLocks {
 public:
  virtual ~TurnLocks() = default;
  // Without waiting; false while another holds a lock in the way.
  [[nodiscard]] virtual bool TryLock(LockRange range) = 0;
  // Waits in the system (never polling), and gives up after `bound` unless `progress`,
  // asked then, has moved on since, in which case it waits another `bound`.
  [[nodiscard]] virtual bool Lock(LockRange range, std::chrono::milliseconds bound,
                                  const Progress& progress) = 0;
  // Exactly a range that TryLock or Lock took.
  virtual void Unlock(LockRange range) = 0;
  // Whether another open file holds a lock on any byte of `range`.
  [[nodiscard]] virtual bool HeldByOther(LockRange range) = 0;
};

// Waits for `lock` (the system's blocking call) on a thread of its own, for `bound` at a
// time while `progress` moves (see TurnLocks::Lock). A thread that is left waiting runs
// `unlock` on what it gets at last; `lock` and `unlock` own what the thread needs (a
// duplicate of the file) and let go of it when they are destroyed. False also when no
// thread can be started.
[[nodiscard]] bool WaitOnThread(std::function<bool()> lock, std::function<void()> unlock,
                                std::chrono::milliseconds bound, const Progress& progress);

// Draws this write's ticket with the first byte held (which it lets go): nothing when none is
// left or it cannot be held.
[[nodiscard]] std::optional<std::uint64_t> DrawTicket(TurnLocks& locks,
                                                      std::chrono::milliseconds bound);
// Waits until every write before `ticket` is done; fails only after `bound` in which no turn
// was served.
[[nodiscard]] bool AwaitTurn(TurnLocks& locks, std::uint64_t ticket,
                             std::chrono::milliseconds bound);
// Draws a ticket into `ticket` before anything else (so that EndTurn lets go of it however the
// rest goes), tells `drawn` of it where it is set, and waits for its turn: false when no ticket
// was drawn or the wait failed.
[[nodiscard]] bool DrawAndAwaitTurn(TurnLocks& locks, std::chrono::milliseconds bound,
                                    const std::function<void(std::uint64_t ticket)>& drawn,
                                    std::optional<std::uint64_t>& ticket);
// Ends the turn of `ticket` (if one was drawn); true when no other write holds a ticket, with
// the first byte held so that none draws one until the caller has removed the file and let go
// of it.
[[nodiscard]] bool EndTurn(TurnLocks& locks, std::optional<std::uint64_t> ticket,
                           std::chrono::milliseconds bound);

}  // namespace radoz::ini::detail
