#include "desktop.h"

#include <thread>

#include "base/wide_text.h"

namespace radoz::ui_test {

namespace {

constexpr std::chrono::milliseconds kPoll{10};
constexpr UINT kAnswerMilliseconds = 5000;
constexpr int kClassLength = 256;
constexpr LPARAM kKeyDown = 1;              // repeat count 1
constexpr LPARAM kKeyUp = 1 | (3LL << 30);  // repeat 1, was down, being released

struct Search {
  DWORD processId;
  const wchar_t* className;
  std::vector<HWND> found;
};

BOOL CALLBACK Collect(HWND window, LPARAM search) {
  auto& wanted = *reinterpret_cast<Search*>(search);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner == wanted.processId && ::IsWindowVisible(window) != FALSE &&
      ClassOf(window) == wanted.className) {
    wanted.found.push_back(window);
  }
  return TRUE;
}

LRESULT Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR answer = 0;
  if (::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kAnswerMilliseconds,
                            &answer) == 0) {
    return 0;
  }
  return static_cast<LRESULT>(answer);
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds patience) {
  const auto end = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) {
      return false;
    }
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

std::vector<HWND> TopLevelWindows(DWORD processId, const wchar_t* className) {
  Search search{processId, className, {}};
  ::EnumWindows(Collect, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[kClassLength] = {};
  const int length = ::GetClassNameW(window, name, kClassLength);
  return {name, static_cast<std::size_t>(length > 0 ? length : 0)};
}

std::string TextOf(HWND window) {
  const auto length = static_cast<std::size_t>(Ask(window, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(length + 1, L'\0');
  const auto copied = static_cast<std::size_t>(
      Ask(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(copied);
  return Utf8FromWide(text);
}

RECT PlaceOf(HWND child) {
  RECT place{};
  ::GetWindowRect(child, &place);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

SIZE OuterSizeOf(HWND window) {
  RECT outer{};
  ::GetWindowRect(window, &outer);
  return {outer.right - outer.left, outer.bottom - outer.top};
}

SIZE ClientSizeOf(HWND window) {
  RECT client{};
  ::GetClientRect(window, &client);
  return {client.right, client.bottom};
}

HWND FocusOf(DWORD threadId) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return ::GetGUIThreadInfo(threadId, &info) != FALSE ? info.hwndFocus : nullptr;
}

void PostKey(HWND window, UINT virtualKey) {
  const LPARAM scan = static_cast<LPARAM>(::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC)) << 16;
  // The receiving thread's TranslateMessage makes the key's character, as for a real key.
  ::PostMessageW(window, WM_KEYDOWN, virtualKey, kKeyDown | scan);
  ::PostMessageW(window, WM_KEYUP, virtualKey, kKeyUp | scan);
}

void PostText(HWND window, const std::wstring& text) {
  for (const wchar_t character : text) {
    ::PostMessageW(window, WM_CHAR, character, kKeyDown);
  }
}

void PostClick(HWND window) {
  const SIZE size = ClientSizeOf(window);
  const LPARAM middle = MAKELPARAM(size.cx / 2, size.cy / 2);
  ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, middle);
  ::PostMessageW(window, WM_LBUTTONUP, 0, middle);
}

void PostPress(HWND button) {
  ::PostMessageW(button, BM_CLICK, 0, 0);
}

bool Settle(HWND fence) {
  ::PostMessageW(fence, BM_SETSTATE, TRUE, 0);
  const bool settled =
      WaitUntil([fence] { return (Ask(fence, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; });
  Ask(fence, BM_SETSTATE, FALSE, 0);
  return settled;
}

}  // namespace radoz::ui_test
