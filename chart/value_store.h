#pragma once

#include <cstddef>
#include <span>

namespace chart {

// A series' Y values: one block of memory that grows by Resize, or by doubling when appends
// outrun it. Unlike a vector it hands out room that is neither written nor touched (Grow),
// which the caller may then write from several threads, each finding its own pages. Large
// blocks are mapped from the system on their own (on Linux), so that giving them back
// returns them at once.
class ValueStore final {
 public:
  ValueStore() = default;
  ValueStore(const ValueStore&) = delete;
  ValueStore& operator=(const ValueStore&) = delete;
  ~ValueStore();

  [[nodiscard]] double* Data() const noexcept { return m_data; }
  [[nodiscard]] std::size_t Size() const noexcept { return m_size; }
  [[nodiscard]] std::size_t Capacity() const noexcept { return m_capacity; }
  [[nodiscard]] std::span<const double> Values() const noexcept { return {m_data, m_size}; }

  // Forgets the values; the room stays.
  void Clear() noexcept { m_size = 0; }

  // Forgets the values and gives every byte back.
  void Release() noexcept;

  // Exactly `capacity` values of room (at least Size()), keeping the values. May throw
  // std::bad_alloc.
  void Resize(std::size_t capacity);

  // `count` more values, not yet written. May throw std::bad_alloc.
  [[nodiscard]] double* Grow(std::size_t count);

 private:
  void Allocate(std::size_t capacity);
  void Free() noexcept;
  void Swap(ValueStore& other) noexcept;

  double* m_data = nullptr;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;
  std::size_t m_mapped = 0;  // bytes mapped when the block came from the system, else 0
};

}  // namespace chart
