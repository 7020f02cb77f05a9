#include "chart/data/minmax_index.h"

#include <algorithm>
#include <array>
#include <limits>

namespace chart {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Independent running extremes per block, so that the compiler keeps them in vector registers.
constexpr std::size_t kLanes = 8;
static_assert(MinMaxIndex::kFanOut % kLanes == 0);

[[nodiscard]] constexpr std::size_t BlocksFor(std::size_t count) noexcept {
  return (count + MinMaxIndex::kFanOut - 1) / MinMaxIndex::kFanOut;
}

// Written as "a < b ? a : b" so that NaN never wins and the compiler may use min/max
// instructions, which behave the same way.
[[nodiscard]] inline double Least(double value, double least) noexcept {
  return value < least ? value : least;
}
[[nodiscard]] inline double Greatest(double value, double greatest) noexcept {
  return value > greatest ? value : greatest;
}

struct Range {
  double least;
  double greatest;
};

[[nodiscard]] Range FullBlock(const double* values) noexcept {
  std::array<double, kLanes> least;
  std::array<double, kLanes> greatest;
  least.fill(kInfinity);
  greatest.fill(-kInfinity);
  for (std::size_t k = 0; k < MinMaxIndex::kFanOut; k += kLanes) {
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      least[lane] = Least(values[k + lane], least[lane]);
      greatest[lane] = Greatest(values[k + lane], greatest[lane]);
    }
  }
  Range range{kInfinity, -kInfinity};
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    range.least = Least(least[lane], range.least);
    range.greatest = Greatest(greatest[lane], range.greatest);
  }
  return range;
}

[[nodiscard]] Range PartBlock(const double* values, std::size_t count) noexcept {
  Range range{kInfinity, -kInfinity};
  for (std::size_t k = 0; k < count; ++k) {
    range.least = Least(values[k], range.least);
    range.greatest = Greatest(values[k], range.greatest);
  }
  return range;
}

}  // namespace

void MinMaxIndex::Clear() noexcept {
  for (auto& level : m_levels) {
    level.clear();
  }
  m_count = 0;
}

void MinMaxIndex::Reserve(std::size_t points) {
  std::size_t below = points;
  for (std::size_t level = 0; below > 0; ++level) {
    const std::size_t blocks = BlocksFor(below);
    if (level == m_levels.size()) {
      m_levels.emplace_back();
    }
    m_levels[level].reserve(blocks);
    if (blocks <= kFanOut) {
      break;
    }
    below = blocks;
  }
}

void MinMaxIndex::Extend(std::span<const double> values) {
  const std::size_t oldCount = std::min(m_count, values.size());
  m_count = values.size();
  if (m_count == 0) {
    Clear();
    return;
  }

  // Level 0 from the values: the last block may have been partial, so it is done again.
  if (m_levels.empty()) {
    m_levels.emplace_back();
  }
  std::vector<Block>& base = m_levels[0];
  const std::size_t changed = oldCount / kFanOut;
  base.resize(BlocksFor(m_count));
  IndexBlocks(values, changed * kFanOut, m_count - changed * kFanOut);
  ExtendLevels(changed);
}

void MinMaxIndex::BeginBlocks(std::size_t count) {
  if (m_levels.empty()) {
    m_levels.emplace_back();
  }
  m_levels[0].resize(BlocksFor(count));
}

void MinMaxIndex::IndexBlocks(std::span<const double> values, std::size_t first,
                              std::size_t size) noexcept {
  Block* base = m_levels[0].data();
  const std::size_t end = first + size;
  for (std::size_t at = first; at < end; at += kFanOut) {
    const std::size_t count = std::min(kFanOut, end - at);
    const Range range =
        count == kFanOut ? FullBlock(values.data() + at) : PartBlock(values.data() + at, count);
    base[at / kFanOut] = {range.least, range.greatest};
  }
}

void MinMaxIndex::EndBlocks(std::span<const double> values) {
  const std::size_t changed = m_count / kFanOut;
  m_count = values.size();
  if (m_count == 0) {
    Clear();
    return;
  }
  ExtendLevels(changed);
}

void MinMaxIndex::ExtendLevels(std::size_t changed) {
  // Each higher level from the one below, while the level below is too long to scan.
  std::size_t level = 0;
  for (; m_levels[level].size() > kFanOut; ++level) {
    if (level + 1 == m_levels.size()) {
      m_levels.emplace_back();
    }
    const std::vector<Block>& below = m_levels[level];
    std::vector<Block>& above = m_levels[level + 1];
    // A level that did not exist before is built whole.
    const std::size_t from = above.empty() ? 0 : changed / kFanOut;
    above.resize(BlocksFor(below.size()));
    for (std::size_t block = from; block < above.size(); ++block) {
      const std::size_t first = block * kFanOut;
      const std::size_t last = std::min(first + kFanOut, below.size());
      Block merged{kInfinity, -kInfinity};
      for (std::size_t k = first; k < last; ++k) {
        merged.least = Least(below[k].least, merged.least);
        merged.greatest = Greatest(below[k].greatest, merged.greatest);
      }
      above[block] = merged;
    }
    changed = from;
  }
  for (++level; level < m_levels.size(); ++level) {
    m_levels[level].clear();
  }
}

MinMaxIndex::Extremes MinMaxIndex::Find(std::span<const double> values, std::size_t first,
                                        std::size_t last) const {
  // The best candidates so far, as an entry of a level; level -1 stands for the values.
  struct Candidate {
    double value = 0;
    int level = -1;
    std::size_t entry = Extremes::npos;
  };
  Candidate least;
  Candidate greatest;
  const auto take = [&](int level, std::size_t entry) {
    double low = 0;
    double high = 0;
    if (level < 0) {
      low = high = values[entry];
      if (low != low) {
        return;  // NaN
      }
    } else {
      const Block& block = m_levels[static_cast<std::size_t>(level)][entry];
      if (block.least > block.greatest) {
        return;  // only NaN below
      }
      low = block.least;
      high = block.greatest;
    }
    if (least.entry == Extremes::npos || low < least.value) {
      least = {low, level, entry};
    }
    if (greatest.entry == Extremes::npos || high > greatest.value) {
      greatest = {high, level, entry};
    }
  };

  // Walk up from both ends: single entries until the range is aligned to whole blocks of the
  // level above, then go up one level.
  std::size_t low = first;
  std::size_t high = last + 1;
  int level = -1;
  while (low < high) {
    const auto above = static_cast<std::size_t>(level + 1);
    if (above >= m_levels.size() || m_levels[above].empty()) {
      for (std::size_t entry = low; entry < high; ++entry) {
        take(level, entry);
      }
      break;
    }
    while (low < high && low % kFanOut != 0) {
      take(level, low++);
    }
    while (low < high && high % kFanOut != 0) {
      take(level, --high);
    }
    low /= kFanOut;
    high /= kFanOut;
    ++level;
  }

  // Go down from the winning block to the value it took its extreme from.
  const auto descend = [&](Candidate candidate, bool wantLeast) {
    while (candidate.level >= 0) {
      const int below = candidate.level - 1;
      const std::size_t begin = candidate.entry * kFanOut;
      const std::size_t end = std::min(
          begin + kFanOut, below < 0 ? m_count : m_levels[static_cast<std::size_t>(below)].size());
      std::size_t found = begin;
      for (std::size_t entry = begin; entry < end; ++entry) {
        double value = 0;
        if (below < 0) {
          value = values[entry];
        } else {
          const Block& block = m_levels[static_cast<std::size_t>(below)][entry];
          value = wantLeast ? block.least : block.greatest;
        }
        if (value == candidate.value) {
          found = entry;
          break;
        }
      }
      candidate.level = below;
      candidate.entry = found;
    }
    return candidate.entry;
  };

  Extremes extremes;
  if (least.entry != Extremes::npos) {
    extremes.least = descend(least, true);
    extremes.greatest = descend(greatest, false);
  }
  return extremes;
}

}  // namespace chart
