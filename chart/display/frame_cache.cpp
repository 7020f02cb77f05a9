/*
 * Replays a display list in two parts, base then overlay, reusing base pixels whose key matches a
 * remembered one. Replay puts the base on the frame, copies it out if needed, then records the
 * areas the overlay covers so that the next call can repair them. The members hold keys, not
 * pixels, so lost pixels must be reported through ForgetFrame or Forget.
 */
#include "chart/display/frame_cache.h"

#include <algorithm>
#include <bit>

#include "base/fnv1a.h"

namespace chart {

FrameStep FrameCache::Replay(FramePixels& pixels, const DisplayList& list,
                             std::uint64_t backEndKey) {
  // What a base's pixels are drawn from.
  radoz::Fnv1a key;
  key.AddWord(list.baseKey);
  key.AddWord(static_cast<std::uint32_t>(list.device.width));
  key.AddWord(static_cast<std::uint32_t>(list.device.height));
  key.AddWord(std::bit_cast<std::uint64_t>(list.ratio));
  key.AddWord(backEndKey);
  const std::uint64_t base = key.Value();
  // With baseLength 3 and 5 commands, 0 to 2 are base and 3 to 4 overlay.
  const std::size_t length = std::min(list.baseLength, list.commands.size());
  const bool overlay = length < list.commands.size();
  const Rect whole{0, 0, list.device.width, list.device.height};

  FrameStep step = FrameStep::kRedraw;
  if (length > 0 && m_shown == base && m_drawnOver.empty()) {
    step = FrameStep::kKeep;
  } else if (length > 0 && m_kept == base) {
    step = FrameStep::kRestore;
    if (m_shown == base) {
      for (const Rect& area : m_drawnOver) {
        pixels.CopyBack(area);
      }
    } else {
      pixels.CopyBack(whole);
    }
  } else {
    pixels.Draw(list, 0, length);
    if (length > 0 && !overlay && m_last == base) {
      pixels.CopyOut(whole);
      m_kept = base;
    }
  }
  // Also reached after kKeep, when an overlay first appears.
  if (length > 0 && overlay && m_kept != base) {
    // The base stands clean on the frame: kept before the overlay draws over it.
    pixels.CopyOut(whole);
    m_kept = base;
  }
  // Set only after the comparison above has read the previous frame's key.
  m_last = base;
  m_shown = length > 0 ? std::optional(base) : std::nullopt;
  m_drawnOver.clear();
  for (std::size_t i = length; i < list.commands.size(); ++i) {
    if (const Rect r = BoundsOf(list.commands[i]); !r.IsEmpty()) {
      m_drawnOver.push_back(r);
    }
  }
  pixels.Draw(list, length, list.commands.size());
  return step;
}

// m_last survives, so redrawing the same base copies it out even without an overlay.
void FrameCache::ForgetFrame() noexcept {
  m_shown.reset();
  m_drawnOver.clear();
}

void FrameCache::Forget() noexcept {
  ForgetFrame();
  m_kept.reset();
  m_last.reset();
}

}  // namespace chart
