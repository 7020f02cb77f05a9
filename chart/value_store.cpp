#include "chart/value_store.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__linux__) && defined(MADV_NOHUGEPAGE)
#define RADOZ_VALUE_STORE_MAPS 1
#endif

namespace chart {

namespace {

#ifdef RADOZ_VALUE_STORE_MAPS

// Blocks from this size on are mapped on their own and given back to the system whole.
constexpr std::size_t kMapFrom = std::size_t{8} << 20;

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

}  // namespace

ValueStore::~ValueStore() {
  Free();
}

void ValueStore::Release() noexcept {
  Free();
  m_data = nullptr;
  m_size = m_capacity = 0;
  m_mapped = 0;
}

void ValueStore::Resize(std::size_t capacity) {
  ValueStore fresh;
  fresh.Allocate(capacity);
  if (m_size > 0) {
    std::memcpy(fresh.m_data, m_data, m_size * sizeof(double));
  }
  fresh.m_size = m_size;
  Swap(fresh);
}

double* ValueStore::Grow(std::size_t count) {
  if (m_capacity - m_size < count) {
    Resize(std::max(m_size + count, 2 * m_capacity));
  }
  double* added = m_data + m_size;
  m_size += count;
  return added;
}

void ValueStore::Allocate(std::size_t capacity) {
  if (capacity > SIZE_MAX / sizeof(double)) {
    throw std::bad_alloc();
  }
  const std::size_t bytes = capacity * sizeof(double);
  m_capacity = capacity;
#ifdef RADOZ_VALUE_STORE_MAPS
  if (bytes >= kMapFrom) {
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
      throw std::bad_alloc();
    }
    madvise(mapped, bytes, kPageAdvice);  // advice only: a refusal changes nothing
    m_data = static_cast<double*>(mapped);
    m_mapped = bytes;
    return;
  }
#endif
  m_data = capacity == 0 ? nullptr : static_cast<double*>(::operator new(bytes));
  m_mapped = 0;
}

void ValueStore::Free() noexcept {
  if (m_data == nullptr) {
    return;
  }
#ifdef RADOZ_VALUE_STORE_MAPS
  if (m_mapped != 0) {
    Unmap(m_data, m_mapped);
    return;
  }
#endif
  ::operator delete(m_data);
}

void ValueStore::Swap(ValueStore& other) noexcept {
  std::swap(m_data, other.m_data);
  std::swap(m_size, other.m_size);
  std::swap(m_capacity, other.m_capacity);
  std::swap(m_mapped, other.m_mapped);
}

}  // namespace chart
