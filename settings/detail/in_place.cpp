#include "settings/detail/in_place.h"

#include <algorithm>

namespace radoz::ini::detail {

std::string_view BlankUnit(Encoding encoding) noexcept {
  static constexpr std::string_view kLe(" \0", 2);
  static constexpr std::string_view kBe("\0 ", 2);
  switch (encoding) {
    case Encoding::Utf16Le:
      return kLe;
    case Encoding::Utf16Be:
      return kBe;
    case Encoding::Bytes:
    case Encoding::Utf8:
      break;
  }
  return " ";
}

bool IsBrokenWide(std::uint64_t size, Encoding encoding) noexcept {
  const std::uint64_t mark = MarkOf(encoding).size();
  return IsWide(encoding) && size > mark && (size - mark) % 2 != 0;
}

InPlaceWrite PlanInPlace(std::uint64_t oldSize, Encoding encoding, const Splice& splice,
                         std::string_view oldAtSplice) {
  InPlaceWrite plan;
  const std::uint64_t removed = splice.to - splice.from;
  const std::uint64_t inserted = splice.insert.size();
  plan.finalSize = oldSize - removed + inserted;
  if (inserted != removed) {
    plan.tailFrom = splice.to;
    plan.tailLength = oldSize - splice.to;
  }
  if (plan.finalSize < oldSize && !IsBrokenWide(oldSize, encoding))
    plan.blanks = oldSize - plan.finalSize;
  const std::string_view insert = splice.insert;
  // Only within the bytes that the splice replaces: past them the old bytes move.
  const std::uint64_t shared = std::min<std::uint64_t>(
      removed, static_cast<std::uint64_t>(std::mismatch(insert.begin(), insert.end(),
                                                        oldAtSplice.begin(), oldAtSplice.end())
                                              .first -
                                          insert.begin()));
  plan.offset = splice.from + shared;
  plan.insert = insert.substr(shared);
  return plan;
}

std::uint64_t LongestState(const InPlaceWrite& plan) noexcept {
  return std::max(plan.offset + plan.insert.size() + plan.tailLength + plan.blanks, plan.finalSize);
}

}  // namespace radoz::ini::detail
