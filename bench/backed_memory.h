#pragma once

// Free memory that a virtual machine's host still backs, taken away from a timed run. A guest
// hands free memory back to its host only a while after it is freed, and slowly (here about
// 0.1 GiB a second), and a new allocation gets the memory freed last first: a run a few
// seconds after a free finds memory that the host still backs, where a user's run an hour
// later finds memory the host has taken back, and faults on the host as well. Taking the
// backed free memory first, and holding it while the run takes its own, leaves the run only
// memory the host has taken back.
//
// The taker touches free memory in small pages, a piece at a time, until pieces fault several
// times slower than memory just freed does (the host no longer backs them) or it holds its
// bound. The bound leaves the run and the rest of a shared machine their room.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#include "graph/memory_budget.h"

namespace radoz::bench {

class BackedMemoryTaker final {
 public:
  static constexpr std::size_t kPiece = std::size_t{64} << 20;
  // Never more than this, and never so much that less than kLeftToRun of the budget of a run
  // remains.
  static constexpr std::uint64_t kMostTaken = std::uint64_t{8} << 30;
  static constexpr std::uint64_t kLeftToRun = std::uint64_t{6} << 30;
  // A piece that takes this many times as long as memory just freed faults on the host; this
  // many such pieces in a row end the taking.
  static constexpr double kHostFaultRatio = 3;
  static constexpr int kSlowPiecesInARow = 2;

  BackedMemoryTaker() = default;
  ~BackedMemoryTaker() { GiveBack(); }
  BackedMemoryTaker(const BackedMemoryTaker&) = delete;
  BackedMemoryTaker& operator=(const BackedMemoryTaker&) = delete;

  // Takes pieces until the host's faults show or the bound is held.
  void Take() {
    GiveBack();
    const std::uint64_t budget = DefaultMemoryBudget();
    const std::uint64_t bound =
        std::min(kMostTaken, budget > kLeftToRun ? budget - kLeftToRun : std::uint64_t{0});
    const double backed = BackedPieceSeconds();
    int slow = 0;
    m_reachedUnbacked = false;
    while (Held() + kPiece <= bound) {
      void* piece = Allocate();
      if (piece == nullptr) {
        break;
      }
      m_pieces.push_back(piece);
      if (Touch(piece) > kHostFaultRatio * backed) {
        if (++slow == kSlowPiecesInARow) {
          m_reachedUnbacked = true;
          break;
        }
      } else {
        slow = 0;
      }
    }
  }

  void GiveBack() noexcept {
    for (void* piece : m_pieces) {
      Free(piece);
    }
    m_pieces.clear();
  }

  [[nodiscard]] std::uint64_t Held() const noexcept {
    return static_cast<std::uint64_t>(m_pieces.size()) * kPiece;
  }
  // Whether the last Take reached memory the host had taken back, rather than its bound.
  [[nodiscard]] bool ReachedUnbacked() const noexcept { return m_reachedUnbacked; }

 private:
  using Clock = std::chrono::steady_clock;

  static void* Allocate() noexcept {
#ifdef _WIN32
    return ::VirtualAlloc(nullptr, kPiece, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
    void* piece =
        ::mmap(nullptr, kPiece, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (piece == MAP_FAILED) {
      return nullptr;
    }
    // Small pages, as the series takes.
    ::madvise(piece, kPiece, MADV_NOHUGEPAGE);
    return piece;
#endif
  }
  static void Free(void* piece) noexcept {
#ifdef _WIN32
    ::VirtualFree(piece, 0, MEM_RELEASE);
#else
    ::munmap(piece, kPiece);
#endif
  }
  // Seconds to fault every small page of `piece` in.
  static double Touch(void* piece) noexcept {
    auto* bytes = static_cast<volatile unsigned char*>(piece);
    const Clock::time_point start = Clock::now();
    for (std::size_t at = 0; at < kPiece; at += kSmallPage) {
      bytes[at] = 1;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
  // What a piece of memory the host backs takes: one freed just before it is taken again.
  static double BackedPieceSeconds() noexcept {
    double least = 0;
    for (int round = 0; round < 3; ++round) {
      void* piece = Allocate();
      if (piece == nullptr) {
        break;
      }
      const double seconds = Touch(piece);
      Free(piece);
      least = round == 0 ? seconds : std::min(least, seconds);
    }
    return least;
  }

  static constexpr std::size_t kSmallPage = 4096;

  std::vector<void*> m_pieces;
  bool m_reachedUnbacked = false;
};

}  // namespace radoz::bench
