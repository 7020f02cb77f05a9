#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "chart/display/display_list.h"
#include "chart/values/geometry.h"

namespace chart {

// What a back end gives the frame cache: its frame's pixels, which stay as drawn from one frame
// to the next, a kept copy of them, and the drawing of commands. Nothing here decides.
class FramePixels {
 public:
  virtual ~FramePixels() = default;
  // Draws `list.commands[from, to)` onto the frame's pixels.
  virtual void Draw(const DisplayList& list, std::size_t from, std::size_t to) = 0;
  // Copies the frame's pixels inside `device` into the kept copy, which covers the frame.
  virtual void CopyOut(const Rect& device) = 0;
  // Copies the kept copy's pixels inside `device` back onto the frame.
  virtual void CopyBack(const Rect& device) = 0;
};

// How a frame's base came to be on the frame's pixels.
enum class FrameStep {
  kKeep,     // the pixels already showed it, with nothing drawn over it
  kRestore,  // copied back from the kept copy where the last overlay had drawn
  kRedraw,   // drawn anew
};

// Decides, frame by frame, whether the base a display list brings is kept, restored or drawn
// anew on a back end's pixels, and draws the overlay over it. A frame's base is known by its
// list's baseKey, its size and ratio and a key of the back end's own (what else its pixels are
// drawn with, such as its fonts). The base is copied out where the next frame is likely to
// begin the same (this one draws an overlay over it, or the last one had the same base), and
// where the last frame's overlay had drawn over it, only those pixels are copied back.
class FrameCache final {
 public:
  FrameStep Replay(FramePixels& pixels, const DisplayList& list, std::uint64_t backEndKey = 0);
  // The frame's pixels no longer show the last frame (the back end gave them up or drew over
  // them); the kept copy stays.
  void ForgetFrame() noexcept;
  // Neither the frame nor the kept copy holds a base any more.
  void Forget() noexcept;

 private:
  std::optional<std::uint64_t> m_shown;  // the base the frame's pixels show
  std::vector<Rect> m_drawnOver;         // where the last overlay drew over it
  std::optional<std::uint64_t> m_kept;   // the base in the kept copy
  std::optional<std::uint64_t> m_last;   // the last frame's base
};

}  // namespace chart
