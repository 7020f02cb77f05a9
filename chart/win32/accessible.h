#pragma once

// What a window tells assistive technology through the system's accessibility interface
// (Microsoft Active Accessibility, IAccessible), where the system's own object for it falls
// short: the system's standard object for the window's client area (CreateStdAccessibleObject)
// answers everything, save the name, the value, the role and the description where the
// window gives its own. A screen reader asks for the object with WM_GETOBJECT
// (AccessibleObjectFromWindow), from its own process: the answer is read afresh at each question,
// so it is always current.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace chart::win32 {

struct AccessibleFacts {
  // Each read on every question; where left empty, the system's answer stands.
  std::function<std::wstring()> name;
  std::function<std::wstring()> value;
  std::function<std::wstring()> description;
  std::optional<long> role;  // a ROLE_SYSTEM_ constant
};

// The answer to WM_GETOBJECT (`wParam`, `lParam` as the message brings them) for `window`:
// for its client area (OBJID_CLIENT), its object with `facts`; 0 for any other object, or
// where no object can be made, so that the window passes the message on to the system.
// Joins the window's thread to COM's single-threaded apartment on the first question, for
// the rest of its life.
[[nodiscard]] LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam,
                                      const AccessibleFacts& facts) noexcept;

}  // namespace chart::win32
