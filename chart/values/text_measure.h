#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace chart {

// How wide and high the chart's texts are, in logical pixels, in the font the front end draws
// them with. Texts are UTF-8.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  [[nodiscard]] virtual int Height() const = 0;
  [[nodiscard]] virtual int Width(std::string_view text) const = 0;
};

// The widths of the texts a front end's measure took lately: a zoom or scroll frame measures
// the same labels again and again, and the platform's measure is the costly part of a layout.
class KeptWidths final {
 public:
  // The width of `text`, taken from `measure(text)` only the first time.
  template <typename Measure>
  [[nodiscard]] int Width(std::string_view text, Measure&& measure) {
    const auto found = m_widths.find(text);
    if (found != m_widths.end()) {
      return found->second;
    }
    if (m_widths.size() >= kKept) {
      m_widths.clear();  // zooming through many points meets ever new labels
    }
    const int width = std::invoke(std::forward<Measure>(measure), text);
    m_widths.emplace(text, width);
    return width;
  }

  // Forgets every width, as a change of font must.
  void Clear() noexcept { m_widths.clear(); }

 private:
  static constexpr std::size_t kKept = 4096;
  struct Hash {
    using is_transparent = void;
    [[nodiscard]] std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::unordered_map<std::string, int, Hash, std::equal_to<>> m_widths;
};

}  // namespace chart
