#include "ui/win32/field_names.h"

#include <commctrl.h>
#include <oleacc.h>

#include "chart/win32/accessible.h"
#include "ui/win32/window_text.h"

namespace radoz::win32 {

namespace {

constexpr UINT_PTR kSubclass = 1;

LRESULT CALLBACK Named(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                       DWORD_PTR data) noexcept {
  auto* name = reinterpret_cast<std::wstring*>(data);
  switch (message) {
    case WM_GETOBJECT: {
      chart::win32::AccessibleFacts facts;
      facts.name = [text = *name] { return text; };
      facts.value = [window] { return WindowText(window); };
      facts.role = ROLE_SYSTEM_TEXT;
      if (const LRESULT object = chart::win32::AnswerGetObject(window, wParam, lParam, facts)) {
        return object;
      }
      break;
    }
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(window, &Named, id);
      delete name;
      break;
    default:
      break;
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

bool NameField(HWND field, const std::wstring& name) {
  auto* kept = new std::wstring(name);
  if (::SetWindowSubclass(field, &Named, kSubclass, reinterpret_cast<DWORD_PTR>(kept)) == FALSE) {
    delete kept;
    return false;
  }
  return true;
}

}  // namespace radoz::win32
