#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace radoz {

// The box's text for a failure's message (UTF-8): a "." is appended when the last UTF-16
// code unit is above the full stop (a letter, a digit, ":", "?", any character outside
// ASCII), and nothing otherwise.
[[nodiscard]] std::string ErrorBoxText(std::string_view message);

// The width the error box wraps its text to, as the desktop's own message box chooses it: the
// box may take 5/8, 3/4 or 7/8 of the screen's free width (`freeWidth`), and `chromeWidth` of
// that is the box's besides its text; the narrowest at which `fits` says the text's lines fit
// on the screen, or the widest where none does. A short text is narrower than any of them by
// itself, since the box is only as wide as its longest line.
[[nodiscard]] int BoxTextWidth(int freeWidth, int chromeWidth,
                               const std::function<bool(int width)>& fits);

// The message the user sees for the failure being handled (call only inside a catch block):
// the program's failures give their message, running out of memory "Out of memory", another
// standard exception its what(), anything else "Unknown failure".
[[nodiscard]] std::string CurrentFailureMessage();

// Puts a UTF-8 text in lower case, the platform's way.
using LowerCase = std::function<std::string(std::string_view)>;

// The application title for the executable at `executablePath` (UTF-8): its file name cut
// before the first ".", every character after the first put in lower case by `lower`
// ("AbcDef.Gh.exe" gives "Abcdef"). The first character is kept as it is, whatever its
// length in bytes.
[[nodiscard]] std::string ApplicationTitle(std::string_view executablePath, const LowerCase& lower);

}  // namespace radoz
