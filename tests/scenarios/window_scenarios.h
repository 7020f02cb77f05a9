#pragma once

// The main window's scenarios, once for every driver: a settings file at the start, the
// steps of a user and of the windowing system, and the log each step leaves, in the core's
// words. The core's fake window sees the whole log; the Qt window and Radoz.exe each check
// the part they can see (the settings file's calls or bytes, the boxes, the window's and the
// chart's sizes, the fields, the drawn points). A row that a driver cannot run says why.
//
// Standard library only: the Windows tests build it too.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/form_view.h"
#include "ui/geometry.h"

namespace radoz::scenario {

using Log = std::vector<std::string>;
using Lines = std::vector<std::string>;

// What one driver's windowing system gives, in the window's measure (design pixels on
// Windows): the size the window is made with, the smallest window, the screen's free area
// (within which the handlers hold every size), and the maximised size (whose frame may hang
// past the free area).
struct Desk {
  Size made;
  Size smallest;
  Size screen;
  Size maximised;
  // The largest window the windowing system itself lets the window have, where it lets more
  // than the screen's free area (as Windows does); none: the free area.
  Size largest{};

  // `size` as the windowing system alone lets the window have it.
  [[nodiscard]] Size SystemHeld(Size size) const;

  // `size` as the windowing system lets the window have it: each dimension within the smallest
  // window and the screen, which gives way to the smallest.
  [[nodiscard]] Size Held(Size size) const;
};

enum class Kind {
  Start,  // the program starts (again, after Close, in the same folder)
  Show,   // the window is shown (the start shows it where the driver cannot wait)
  Type,   // `field` gets `text`, as typed
  Press,  // "Vykresli"
  Drag,   // the user drags the frame to `size`
  Minimise,
  Maximise,
  Restore,
  Close,         // the window's close button: the program ends
  Unwritable,    // a folder in the settings file's place: nothing reads, every write fails
  ReadOnly,      // the file reads, and every write to it fails
  FailWritesOf,  // from now on only writes of the key `text` fail
  DragWhileTheNextBoxIsOpen,  // the system imposes `size` while the next box is open
  EditFile,                   // the file is replaced behind the program's back by `lines`
  // The system imposes `size` from inside its own handling of an event (a Win32 window's
  // WM_SIZE): FormResize runs at once, a failure's box waits for the message the window posts.
  ImposedDrag,
  ImposedDragWhileTheNextBoxIsOpen,
  Posted,  // the message the window posted itself arrives
};

struct Step {
  Kind kind;
  Field field = Field::edtPerioda;
  std::string text{};
  Size size{};
  Lines lines{};
};

// A step and the log it leaves. Log entries:
//   "open", "close"                  a settings-file object made and released
//   "read Key", "write Key=value"    its calls (a write that fails is logged too)
//   "edtRes=text"                    a field given its text by the program
//   "apply WxH", "fit WxH"           the window's size asked for, the chart's size given
//   "busy", "idle, N points"         a draw, and the points the series holds after it
//   "box text (N points)"            the error box, and the points the series held as it showed
//   "post"                           the window posts itself the message for a held box
// "{path}" in a text stands for the settings file's full path.
struct Stage {
  Step step;
  Log log;
};

struct Scenario {
  std::string name;
  std::optional<Lines> file;  // at the start; nullopt: none
  std::vector<Stage> stages;
  Lines after;  // the file's lines at the end; none: no file (or a folder)
  Size window;  // the window's outer size at the end (before a last Close)
  // Why a driver cannot run the row; null where it can. The Qt window's on a screen under a
  // window manager, where only that fails.
  const char* notOnQt = nullptr;
  const char* notOnWindows = nullptr;
  const char* notOnQtUnderAWindowManager = nullptr;
};

// Every row, for a driver with `desk`.
[[nodiscard]] std::vector<Scenario> Scenarios(const Desk& desk);

// What can be read off a log.
[[nodiscard]] bool IsSettingsEntry(const std::string& entry);
[[nodiscard]] bool IsBoxEntry(const std::string& entry);
// The box's text in a box entry.
[[nodiscard]] std::string BoxText(const std::string& entry);
// The log entry of a box that shows `text` over `points` points.
[[nodiscard]] std::string BoxEntry(const std::string& text, std::size_t points);
// The chart's size a log leaves: its last "fit"; nullopt without one.
[[nodiscard]] std::optional<Size> LastFit(const Log& log);
// The size the log's last FormResize stored with both writes, nullopt without one.
[[nodiscard]] std::optional<Size> LastStoredSize(const Log& log);
// The points the series holds after the log's last draw; nullopt without one.
[[nodiscard]] std::optional<std::size_t> LastPoints(const Log& log);
// The texts of the four fields once the row has run: the layout's at creation, then what
// the program and the user gave them.
[[nodiscard]] std::vector<std::string> FieldsAfter(const Scenario& row);
// The field's control name in the layout.
[[nodiscard]] std::string_view NameOf(Field field);
// The step's kind and its place in the row, for a failure's message.
[[nodiscard]] std::string Describe(const Scenario& row, const Stage& stage);
[[nodiscard]] std::string Text(Size size);
// "{path}" replaced by `path`.
[[nodiscard]] std::string WithPath(std::string text, const std::string& path);
// `file` after the writes of `log` that succeed, as the program's settings file keeps them:
// a key's line replaced where section "Param" has it, else added at the section's end. The
// write that fails is the last of its settings-file object when a write failure's box (or the
// post for a held one) follows the object's close.
[[nodiscard]] Lines ApplyWrites(Lines file, const Log& log);
// The file as `stage` leaves `file`: replaced by an edit, gone for a folder in its place, and
// then its writes.
[[nodiscard]] Lines FileAfter(Lines file, const Stage& stage);
// The lines of a file's bytes split at CR LF.
[[nodiscard]] Lines SplitLines(const std::string& bytes);

}  // namespace radoz::scenario
