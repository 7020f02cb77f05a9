#include "ui/win32/form1_window.h"

#include <algorithm>
#include <string_view>
#include <system_error>

#include "base/wide_text.h"
#include "chart/chart_state.h"
#include "chart/win32/chart_window.h"
#include "ui/form1.h"
#include "ui/layout.h"
#include "ui/win32/dpi.h"
#include "ui/win32/field_names.h"
#include "ui/win32/window_font.h"
#include "ui/win32/window_text.h"

namespace radoz::win32 {

namespace {

constexpr const wchar_t* kClassName = L"TForm1";
constexpr const wchar_t* kMainIcon = L"MAINICON";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// Tab and the arrow keys move among the controls (IsDialogMessageW in the message loop).
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;
// Control ids are the layout's order from here on: clear of IDOK and IDCANCEL, which Enter
// and Esc in a field send to the window and which press nothing.
constexpr int kFirstControlId = 100;
// Posted by the window to itself when a size the system imposed left a box to show.
constexpr UINT kShowHeldBoxes = WM_APP + 1;

// The work area `work` of a monitor of `dpi` in design pixels, rounded down, so that the size
// shown again in device pixels lies within the area.
Size DesignFreeArea(const RECT& work, UINT dpi) {
  const auto design = [dpi](LONG device) {
    return static_cast<int>(device * static_cast<LONG>(kDesignDpi) / static_cast<LONG>(dpi));
  };
  return {design(work.right - work.left), design(work.bottom - work.top)};
}

int ControlId(std::size_t index) {
  return kFirstControlId + static_cast<int>(index);
}

void RegisterClassOnce(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW known{};
  known.cbSize = sizeof known;
  if (::GetClassInfoExW(instance, kClassName, &known) != FALSE) {
    return;
  }
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = ::LoadIconW(instance, kMainIcon);
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  // clBtnFace, the desktop's face colour of dialogs and buttons.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  if (::RegisterClassExW(&windowClass) == 0) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                            "RegisterClassExW");
  }
}

HWND MakeChild(const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle,
               HWND parent, int id, HINSTANCE instance) {
  const HWND child = ::CreateWindowExW(
      exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (child == nullptr) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                            "CreateWindowExW");
  }
  return child;
}

}  // namespace

Form1Window::Form1Window(TForm1& form, HINSTANCE instance) : m_form(form) {
  RegisterClassOnce(instance, &Form1Window::Procedure);
  // Made hidden, where the system places a new window; its size follows below.
  if (::CreateWindowExW(kExStyle, kClassName, WideFromUtf8(kCaption).c_str(), kStyle, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance,
                        this) == nullptr) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                            "CreateWindowExW");
  }
  try {
    MakeControls(instance);
    m_focus = Control(kTabOrder.front());
    ScaleFor(WindowDpi(m_window));
  } catch (...) {
    // No destructor runs for a window that was not made whole: the native window goes here,
    // and hears nothing more of this object.
    ::SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    ::DestroyWindow(m_window);
    throw;
  }
  const Size design = ScaleSize(kDesignClientSize, m_font->TextHeight(), static_cast<int>(m_dpi));
  const RECT client{0, 0, design.width, design.height};
  const RECT outer = OuterForClient(client, kStyle, kExStyle, m_dpi);
  ::SetWindowPos(m_window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_reporting = true;
}

Form1Window::~Form1Window() {
  if (m_window != nullptr) {
    m_reporting = false;
    ::DestroyWindow(m_window);
  }
  ::DestroyIcon(m_bigIcon);
  ::DestroyIcon(m_smallIcon);
}

void Form1Window::MakeControls(HINSTANCE instance) {
  for (std::size_t index = 0; index < kControls.size(); ++index) {
    const ControlEntry& entry = kControls[index];
    const std::wstring text = WideFromUtf8(entry.text);
    const int id = ControlId(index);
    const DWORD tabStop = TakesFocus(entry.kind) ? WS_TABSTOP : 0;
    switch (entry.kind) {
      case ControlKind::Label:
        // The captions have no keyboard shortcut: an "&" would show as it is.
        m_controls[index] =
            MakeChild(L"Static", text, tabStop | SS_LEFT | SS_NOPREFIX, 0, m_window, id, instance);
        break;
      case ControlKind::Chart: {
        const HWND chart = chart::win32::CreateChartWindow(m_window, id, instance);
        chart::ChartState* state = chart::win32::ChartStateOf(chart);
        if (state == nullptr) {
          throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                  "the chart's window");
        }
        m_controls[index] = chart;
        state->SetTitle(kChartTitle);
        state->SetBottomAxisTitle(kBottomAxisTitle);
        state->SetLeftAxisTitle(kLeftAxisTitle);
        m_series.emplace(state->Series());
        // A failure in the chart's own handling of a message goes where the window's go.
        chart::win32::SetChartFailureHandler(chart, [this] { m_form.Failed(); });
        break;
      }
      case ControlKind::Field:
        m_controls[index] = MakeChild(L"Edit", text, tabStop | ES_LEFT | ES_AUTOHSCROLL,
                                      WS_EX_CLIENTEDGE, m_window, id, instance);
        // No length limit of the field's own (the system's default would be 30000).
        ::SendMessageW(m_controls[index], EM_SETLIMITTEXT, 0, 0);
        break;
      case ControlKind::Button:
        // BS_NOTIFY: the window hears when the button takes and loses the focus.
        m_controls[index] = MakeChild(L"Button", text, tabStop | BS_PUSHBUTTON | BS_NOTIFY, 0,
                                      m_window, id, instance);
        break;
    }
  }
  for (const Field field : kFields) {
    NameField(m_controls[FieldIndex(field)], WideFromUtf8(kControls[LabelIndex(field)].text));
  }
}

void Form1Window::ScaleFor(UINT dpi) {
  m_dpi = dpi;
  // Before the chart is placed below, so that it takes its new size at the new resolution.
  chart::win32::SetChartDpi(Control("Chart1"), dpi);
  auto font = std::make_unique<WindowFont>(dpi);
  const int textHeight = font->TextHeight();
  for (std::size_t index = 0; index < kControls.size(); ++index) {
    const ControlEntry& entry = kControls[index];
    const HWND control = m_controls[index];
    const Size caption{font->TextWidth(WideFromUtf8(entry.text)), textHeight};
    Rect place =
        ControlPlace(entry, ScaleRect(entry.geometry, textHeight, static_cast<int>(dpi)), caption);
    if (entry.kind == ControlKind::Chart && m_chartSize.has_value()) {
      place.width = DevicePixels(m_chartSize->width, dpi);
      place.height = DevicePixels(m_chartSize->height, dpi);
    }
    if (UsesWindowFont(entry.kind)) {
      ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font->Handle()), FALSE);
    }
    ::SetWindowPos(control, nullptr, place.left, place.top, place.width, place.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The old font goes only now that no control uses it.
  m_font = std::move(font);
  SetIcons();
  ::InvalidateRect(m_window, nullptr, TRUE);
}

void Form1Window::SetIcons() {
  const auto instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(m_window, GWLP_HINSTANCE));
  const auto load = [&](int widthMetric, int heightMetric) {
    return static_cast<HICON>(::LoadImageW(instance, kMainIcon, IMAGE_ICON,
                                           SystemMetric(widthMetric, m_dpi),
                                           SystemMetric(heightMetric, m_dpi), 0));
  };
  const HICON big = load(SM_CXICON, SM_CYICON);
  const HICON small = load(SM_CXSMICON, SM_CYSMICON);
  ::SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  ::SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  ::DestroyIcon(m_bigIcon);
  ::DestroyIcon(m_smallIcon);
  m_bigIcon = big;
  m_smallIcon = small;
}

HWND Form1Window::Control(std::string_view name) const {
  // The window makes its controls in the layout's order, one handle for each row.
  return m_controls[ControlIndex(name)];
}

HWND Form1Window::Edit(Field field) const {
  return m_controls[FieldIndex(field)];
}

std::string Form1Window::FieldText(Field field) const {
  return Utf8FromWide(WindowText(Edit(field)));
}

void Form1Window::SetFieldText(Field field, const std::string& text) {
  ::SetWindowTextW(Edit(field), WideFromUtf8(text).c_str());
}

Size Form1Window::OuterSize() const {
  RECT outer{};
  if (::IsIconic(m_window) != FALSE) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    ::GetWindowPlacement(m_window, &placement);
    outer = placement.rcNormalPosition;
  } else {
    ::GetWindowRect(m_window, &outer);
  }
  return {DesignPixels(outer.right - outer.left, m_dpi),
          DesignPixels(outer.bottom - outer.top, m_dpi)};
}

WindowState Form1Window::State() const {
  if (::IsIconic(m_window) != FALSE) {
    return WindowState::Minimised;
  }
  return ::IsZoomed(m_window) != FALSE ? WindowState::Maximised : WindowState::Normal;
}

void Form1Window::ApplyOuterSize(Size size) {
  const int width = DevicePixels(size.width, m_dpi);
  const int height = DevicePixels(size.height, m_dpi);
  // Where the system put the window, moved back as far as it takes for the new size to
  // stand within the free area, as the system places a new window.
  RECT outer{};
  ::GetWindowRect(m_window, &outer);
  const RECT work = WorkArea();
  const auto within = [](LONG at, int length, LONG first, LONG end) {
    return std::max<LONG>(first, std::min<LONG>(at, end - length));
  };
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  if (::IsIconic(m_window) != FALSE || ::IsZoomed(m_window) != FALSE) {
    flags |= SWP_NOMOVE;
  }
  ::SetWindowPos(m_window, nullptr, within(outer.left, width, work.left, work.right),
                 within(outer.top, height, work.top, work.bottom), width, height, flags);
}

RECT Form1Window::WorkArea() const {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (::GetMonitorInfoW(::MonitorFromWindow(m_window, MONITOR_DEFAULTTONEAREST), &monitor) !=
      FALSE) {
    return monitor.rcWork;
  }
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

Size Form1Window::FreeArea() const {
  return DesignFreeArea(WorkArea(), m_dpi);
}

void Form1Window::FitChart(Size size) {
  m_chartSize = size;
  ::SetWindowPos(Control("Chart1"), nullptr, 0, 0, DevicePixels(m_chartSize->width, m_dpi),
                 DevicePixels(m_chartSize->height, m_dpi),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The chart follows the window in the same step: painted now, with what the window shows
  // around it, rather than after the settings are written. Wine's X11 driver puts what a
  // window painted on the screen only when its thread next waits; a wait for nothing, which
  // takes no event, does that now.
  ::RedrawWindow(m_window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  ::MsgWaitForMultipleObjectsEx(0, nullptr, 0, 0, 0);
}

SeriesSink& Form1Window::Series() {
  return *m_series;
}

void Form1Window::BeginBusy() {
  // Nothing is handled while a draw runs, so the cursor stays as set until it ends.
  m_idleCursor = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
}

void Form1Window::EndBusy() noexcept {
  ::SetCursor(m_idleCursor);
}

void Form1Window::Command(int id, WORD code) {
  const HWND button = Control("Button1");
  if (id != ::GetDlgCtrlID(button)) {
    return;
  }
  switch (code) {
    case BN_CLICKED:
      m_form.Button1Clicked();
      break;
    // The focused button is the default one, as in a dialog: it looks so, and Enter presses
    // it as Space does.
    case BN_SETFOCUS:
      ::SendMessageW(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      break;
    case BN_KILLFOCUS:
      ::SendMessageW(button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      break;
    default:
      break;
  }
}

LRESULT Form1Window::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // Every report goes on: the form runs FormResize only for a size or state it has not
      // run for. The system sends it from inside its own handling of a move or a configure
      // event, where no box may run its loop: one that is left goes to a posted message,
      // which comes before any input.
      if (m_reporting && m_form.SizeImposed()) {
        ::PostMessageW(m_window, kShowHeldBoxes, 0, 0);
      }
      return 0;
    case kShowHeldBoxes:
      m_form.ShowHeldBoxes();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      const UINT dpi = m_dpi != 0 ? m_dpi : WindowDpi(m_window);
      limits->ptMinTrackSize.x =
          std::max<LONG>(limits->ptMinTrackSize.x, DevicePixels(kMinimumWindowSize.width, dpi));
      limits->ptMinTrackSize.y =
          std::max<LONG>(limits->ptMinTrackSize.y, DevicePixels(kMinimumWindowSize.height, dpi));
      // A drag of the frame stops at the free area as TForm1 holds it to (a device pixel short
      // of the work area at some resolutions), so that it is not held back again. Not while
      // maximised: the system would hold the maximised window, whose frame lies past the free
      // area, to this too.
      if ((::GetWindowLongPtrW(m_window, GWL_STYLE) & WS_MAXIMIZE) == 0) {
        const Size free = DesignFreeArea(WorkArea(), dpi);
        limits->ptMaxTrackSize.x =
            std::max<LONG>(limits->ptMinTrackSize.x, DevicePixels(free.width, dpi));
        limits->ptMaxTrackSize.y =
            std::max<LONG>(limits->ptMinTrackSize.y, DevicePixels(free.height, dpi));
      }
      return 0;
    }
    case WM_COMMAND:
      // Only the controls' notifications: IDOK and IDCANCEL, which Enter and Esc in a field
      // send, come without a control and press nothing.
      if (lParam != 0) {
        Command(LOWORD(wParam), HIWORD(wParam));
      }
      return 0;
    case DM_GETDEFID: {
      // Enter presses the button only while it has the focus.
      const HWND button = Control("Button1");
      return ::GetFocus() == button ? MAKELRESULT(::GetDlgCtrlID(button), DC_HASDEFID) : 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        if (const HWND focus = ::GetFocus(); focus != nullptr && ::IsChild(m_window, focus)) {
          m_focus = focus;
        }
      } else if (m_focus != nullptr) {
        ::SetFocus(m_focus);
      }
      return 0;
    case WM_SETFOCUS:
      if (m_focus != nullptr) {
        ::SetFocus(m_focus);
      }
      return 0;
    case WM_DPICHANGED: {
      ScaleFor(HIWORD(wParam));
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      ::SetWindowPos(m_window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SETTINGCHANGE:
      // A child window hears of no change of the locale settings itself: the chart's labels
      // follow them.
      ::SendMessageW(Control("Chart1"), WM_SETTINGCHANGE, wParam, lParam);
      break;
    case WM_DESTROY:
      m_reporting = false;
      ::PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      const HWND window = m_window;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      m_window = nullptr;
      return ::DefWindowProcW(window, message, wParam, lParam);
    }
    default:
      break;
  }
  return ::DefWindowProcW(m_window, message, wParam, lParam);
}

LRESULT CALLBACK Form1Window::Procedure(HWND window, UINT message, WPARAM wParam,
                                        LPARAM lParam) noexcept {
  Form1Window* self = nullptr;
  if (message == WM_NCCREATE) {
    self = static_cast<Form1Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->m_window = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<Form1Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  }
  if (self == nullptr) {
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  // The catch point of every message the window handles: nothing may leave a window
  // procedure.
  try {
    return self->Handle(message, wParam, lParam);
  } catch (...) {
    self->m_form.Failed();
    return 0;
  }
}

}  // namespace radoz::win32
