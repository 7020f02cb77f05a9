#pragma once

#include <cstddef>
#include <span>
#include <thread>

namespace chart {

// A series' Y values: one block of memory that grows by Resize, or by doubling when appends
// outrun it. Unlike a vector it hands out room that is neither written nor touched (Grow),
// which the caller may then write from several threads, each finding its own pages. Large
// blocks are mapped from the system on their own (on Linux), so that giving them back
// returns them at once.
//
// A large block let go (by Release, or by a Resize that moves the values) is given back to
// the system by a thread of the store's own while the caller goes on; the store waits for
// that thread before it takes another large block, in Clear and when it is destroyed, so no
// memory it let go is still held once the next run asks what the system has left.
class ValueStore final {
 public:
  ValueStore() = default;
  ValueStore(const ValueStore&) = delete;
  ValueStore& operator=(const ValueStore&) = delete;
  ~ValueStore();

  [[nodiscard]] double* Data() const noexcept { return m_block.data; }
  [[nodiscard]] std::size_t Size() const noexcept { return m_size; }
  [[nodiscard]] std::size_t Capacity() const noexcept { return m_block.capacity; }
  [[nodiscard]] std::span<const double> Values() const noexcept { return {m_block.data, m_size}; }

  // Forgets the values; the room stays. Returns once every block let go before is back with
  // the system.
  void Clear() noexcept;

  // Forgets the values and gives every byte back (a large block in the background).
  void Release() noexcept;

  // Exactly `capacity` values of room (at least Size()), keeping the values. May throw
  // std::bad_alloc.
  void Resize(std::size_t capacity);

  // `count` more values, not yet written. May throw std::bad_alloc.
  [[nodiscard]] double* Grow(std::size_t count);

  // Waits until every block let go before is back with the system.
  void Settle() noexcept;

 private:
  // A block as allocated: `mapped` is its size in bytes when it came from the system on its
  // own, else 0.
  struct Block {
    double* data = nullptr;
    std::size_t capacity = 0;
    std::size_t mapped = 0;
  };

  [[nodiscard]] Block Allocate(std::size_t capacity);
  // Gives `block` back: a large one on the release thread, a small one at once.
  void LetGo(Block block) noexcept;

  Block m_block;
  std::size_t m_size = 0;
  std::thread m_releasing;  // gives back the last large block let go, while it runs
};

}  // namespace chart
