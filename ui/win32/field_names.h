#pragma once

// The window's fields by their labels for assistive technology. The system names a field by
// the label that stands just before it in the stacking order, and the layout makes all four
// labels first: without a name of its own each field would go unnamed, or be named by
// whatever stands before it. Each is an editable text whose value is its text, as Windows'
// own object for a field says (Wine's calls it a client area of no value).

#include <windows.h>

#include <string>

namespace radoz::win32 {

// The field `field` answers the system's accessibility interface (WM_GETOBJECT) with the
// system's object for it, named `name`, an editable text of its text. False where the system
// refuses it.
bool NameField(HWND field, const std::wstring& name);

}  // namespace radoz::win32
