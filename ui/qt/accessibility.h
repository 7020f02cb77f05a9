#pragma once

namespace radoz {

// The window for assistive technology (AT-SPI through Qt), where Qt's own interfaces fall
// short; installed with Qt once, by the first main window made:
// - the main window is a frame named by its caption, not a filler;
// - each field answers every request for a piece of its text (a character, word, sentence,
//   line or the whole, at, before or after any offset, ui/text_boundaries.h) from its text
//   itself. Qt 6.4's own answer (QAccessibleTextInterface::textAtOffset, seen with Qt 6.4.2 as
//   Debian 12 ships it) loops for good inside QTextBoundaryFinder when asked for a word at the
//   end of the text or before its start, which a screen reader asks whenever the caret stands
//   after a word: the program would hang. No report of it turned up in Qt's public trackers,
//   so no version is known to be free of it: the program answers itself on every Qt.
// - a field's text is one run of attributes (Qt's own answers an empty run at every offset,
//   which a screen reader reads as a line one character short).
// The rest of each field's interface is Qt's own.
void InstallWindowAccessibility();

}  // namespace radoz
