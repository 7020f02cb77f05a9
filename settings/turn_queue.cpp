#include "settings/detail/turn_queue.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace radoz::ini::detail {

namespace {

// What a wait on a thread of its own shares with the write that waits.
struct ThreadWait {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  bool had = false;
  bool abandoned = false;
};

// The highest ticket that another holds, or the lowest below `limit`, found by halving;
// nothing when none. The lowest is looked for below this write's own ticket only: a test
// over one's own lock fails on Windows.
[[nodiscard]] std::optional<std::uint64_t> HeldTicket(TurnLocks& locks, bool highest,
                                                      std::uint64_t limit) {
  std::uint64_t low = 0;
  std::uint64_t high = limit;  // one is held in [low, high)
  if (limit == 0 || !locks.HeldByOther({kTicketBase, limit}))
    return std::nullopt;
  while (high - low > 1) {
    const std::uint64_t middle = low + (high - low) / 2;
    const bool upper = highest ? locks.HeldByOther({kTicketBase + middle, high - middle})
                               : !locks.HeldByOther({kTicketBase + low, middle - low});
    if (upper)
      low = middle;
    else
      high = middle;
  }
  return low;
}

}  // namespace

bool WaitOnThread(std::function<bool()> lock, std::function<void()> unlock,
                  std::chrono::milliseconds bound, const Progress& progress) {
  const auto wait = std::make_shared<ThreadWait>();
  try {
    std::thread([wait, lock = std::move(lock), unlock = std::move(unlock)] {
      const bool had = lock();
      bool abandoned = false;
      {
        const std::lock_guard<std::mutex> hold(wait->mutex);
        wait->done = true;
        wait->had = had;
        abandoned = wait->abandoned;
      }
      wait->ended.notify_one();
      if (had && abandoned)
        unlock();
    }).detach();
  } catch (const std::system_error&) {
    return false;
  }
  std::uint64_t seen = progress ? progress() : 0;
  std::unique_lock<std::mutex> hold(wait->mutex);
  for (;;) {
    if (wait->ended.wait_for(hold, bound, [&wait] { return wait->done; }))
      return wait->had;
    if (progress) {
      hold.unlock();
      const std::uint64_t now = progress();
      hold.lock();
      if (wait->done)
        return wait->had;
      if (now != seen) {
        seen = now;
        continue;
      }
    }
    wait->abandoned = true;
    return false;
  }
}

std::optional<std::uint64_t> DrawTicket(TurnLocks& locks, std::chrono::milliseconds bound) {
  const std::optional<std::uint64_t> highest = HeldTicket(locks, true, kTicketCount);
  const std::uint64_t ticket = highest ? *highest + 1 : 0;
  // Only a moment's question of another (where the system asks by taking the range) can
  // stand in the way of a ticket drawn with the first byte held.
  const LockRange own{kTicketBase + ticket, 1};
  const bool held = ticket < kTicketCount && (locks.TryLock(own) || locks.Lock(own, bound, {}));
  locks.Unlock(kDrawLock);
  if (!held)
    return std::nullopt;
  return ticket;
}

bool AwaitTurn(TurnLocks& locks, std::uint64_t ticket, std::chrono::milliseconds bound) {
  if (ticket == 0)
    return true;
  // The ticket just below this one first, so that each write that ends wakes the one after
  // it alone; then all those below it, which holds at once unless one was killed while it
  // waited. The turns move on while the lowest ticket held rises.
  const auto served = [&locks, ticket] {
    const std::optional<std::uint64_t> lowest = HeldTicket(locks, false, ticket);
    return lowest ? *lowest : ticket;
  };
  const LockRange previous{kTicketBase + ticket - 1, 1};
  const LockRange before{kTicketBase, ticket - 1};
  if (!locks.Lock(previous, bound, served))
    return false;
  if (before.length > 0 && !locks.TryLock(before) && !locks.Lock(before, bound, served)) {
    locks.Unlock(previous);
    return false;
  }
  // Let go again, so that the lowest ticket held is this one while it has its turn.
  if (before.length > 0)
    locks.Unlock(before);
  locks.Unlock(previous);
  return true;
}

bool DrawAndAwaitTurn(TurnLocks& locks, std::chrono::milliseconds bound,
                      const std::function<void(std::uint64_t ticket)>& drawn,
                      std::optional<std::uint64_t>& ticket) {
  ticket = DrawTicket(locks, bound);
  if (ticket && drawn)
    drawn(*ticket);
  return ticket && AwaitTurn(locks, *ticket, bound);
}

bool EndTurn(TurnLocks& locks, std::optional<std::uint64_t> ticket,
             std::chrono::milliseconds bound) {
  if (ticket)
    locks.Unlock({kTicketBase + *ticket, 1});
  if (!locks.Lock(kDrawLock, bound, {}))
    return false;
  if (!locks.HeldByOther({kTicketBase, kTicketCount}))
    return true;
  locks.Unlock(kDrawLock);
  return false;
}

}  // namespace radoz::ini::detail
