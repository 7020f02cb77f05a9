#include "chart/data/value_store.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#if defined(__linux__) && defined(MADV_NOHUGEPAGE)
#define RADOZ_VALUE_STORE_MAPS 1
#endif

namespace chart {

namespace {

// Blocks from this size on are given back on the release thread: giving back hundreds of MiB
// takes the system tens of milliseconds, which the press that lets them go should not wait
// for. On Linux they are also mapped on their own and given back to the system whole.
constexpr std::size_t kLarge = std::size_t{8} << 20;

#ifdef RADOZ_VALUE_STORE_MAPS

// Mapped in the system's small pages, never in huge ones, even where the system would give
// them unasked. A virtual machine that hands memory freed in it back to its host (free page
// reporting) faults a huge page taken from such memory on the host too: 800 MiB took seconds
// to touch a few seconds after a free, where small pages take a few tenths of a second either
// way, and far less on several threads at once.
constexpr int kPageAdvice = MADV_NOHUGEPAGE;

// Giving small pages back costs the kernel about 0.7 us a page (150 ms for 800 MiB), work that
// threads can share: four pieces given back at once take a third of the time, and beyond four
// the kernel's own locks leave nothing to gain.
constexpr std::size_t kReleasePiece = std::size_t{64} << 20;
constexpr std::size_t kReleaseThreads = 4;

void Unmap(void* data, std::size_t bytes) noexcept {
  auto* const base = static_cast<char*>(data);
  const std::size_t pieces = std::min(kReleaseThreads, bytes / kReleasePiece);
  if (pieces > 1) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t piece = (bytes / pieces + page - 1) / page * page;
    const auto giveBack = [base, bytes, piece](std::size_t k) {
      const std::size_t first = k * piece;
      madvise(base + first, std::min(piece, bytes - first), MADV_DONTNEED);
    };
    std::vector<std::thread> helpers;
    std::size_t k = 1;
    try {
      helpers.reserve(pieces - 1);
      for (; k < pieces; ++k) {
        helpers.emplace_back(giveBack, k);
      }
    } catch (...) {
      // Without more threads, the unmapping below gives back what no thread did.
    }
    giveBack(0);
    for (std::thread& helper : helpers) {
      helper.join();
    }
  }
  munmap(data, bytes);
}
#endif

void FreeBlock(double* data, std::size_t mapped) noexcept {
#ifdef RADOZ_VALUE_STORE_MAPS
  if (mapped != 0) {
    Unmap(data, mapped);
    return;
  }
#else
  (void)mapped;
#endif
  ::operator delete(data);
}

// The release thread's work: at a lower priority on Linux (its helpers inherit it), so that
// where cores are few it takes the time the window's thread leaves rather than half of it.
void FreeInTheBackground(double* data, std::size_t mapped) noexcept {
#if defined(__linux__)
  constexpr int kReleaseNice = 10;
  setpriority(PRIO_PROCESS, 0, kReleaseNice);  // this thread alone; a refusal changes nothing
#endif
  FreeBlock(data, mapped);
}

}  // namespace

ValueStore::~ValueStore() {
  FreeBlock(m_block.data, m_block.mapped);
  Settle();
}

void ValueStore::Clear() noexcept {
  m_size = 0;
  Settle();
}

void ValueStore::Release() noexcept {
  LetGo(std::exchange(m_block, Block{}));
  m_size = 0;
}

void ValueStore::Resize(std::size_t capacity) {
  const Block fresh = Allocate(capacity);
  if (m_size > 0) {
    std::memcpy(fresh.data, m_block.data, m_size * sizeof(double));
  }
  LetGo(std::exchange(m_block, fresh));
}

double* ValueStore::Grow(std::size_t count) {
  if (Capacity() - m_size < count) {
    Resize(std::max(m_size + count, 2 * Capacity()));
  }
  double* added = m_block.data + m_size;
  m_size += count;
  return added;
}

void ValueStore::Settle() noexcept {
  if (m_releasing.joinable()) {
    m_releasing.join();
  }
}

ValueStore::Block ValueStore::Allocate(std::size_t capacity) {
  if (capacity > SIZE_MAX / sizeof(double)) {
    throw std::bad_alloc();
  }
  const std::size_t bytes = capacity * sizeof(double);
  if (bytes >= kLarge) {
    Settle();  // what was let go is back before more is asked for
  }
#ifdef RADOZ_VALUE_STORE_MAPS
  if (bytes >= kLarge) {
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
      throw std::bad_alloc();
    }
    madvise(mapped, bytes, kPageAdvice);  // advice only: a refusal changes nothing
    return {static_cast<double*>(mapped), capacity, bytes};
  }
#endif
  return {capacity == 0 ? nullptr : static_cast<double*>(::operator new(bytes)), capacity, 0};
}

void ValueStore::LetGo(Block block) noexcept {
  if (block.data == nullptr) {
    return;
  }
  if (block.capacity >= kLarge / sizeof(double)) {
    Settle();
    try {
      m_releasing = std::thread(FreeInTheBackground, block.data, block.mapped);
      return;
    } catch (...) {
      // Without a thread, the caller gives the block back itself.
    }
  }
  FreeBlock(block.data, block.mapped);
}

}  // namespace chart
