#include "chart/win32/chart_window.h"

#include <oleacc.h>
#include <windowsx.h>

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "base/wide_text.h"
#include "chart/chart_copy.h"
#include "chart/chart_state.h"
#include "chart/raster/span_raster.h"
#include "chart/win32/accessible.h"
#include "chart/win32/clipboard_copy.h"
#include "chart/win32/gdi_measure.h"
#include "chart/win32/gdi_replay.h"
#include "chart/win32/locale_format.h"

namespace chart::win32 {

namespace {

// SetChartDpi's message, the resolution in wParam: the class's own, from WM_USER on.
constexpr UINT kSetDpi = WM_USER;
constexpr std::size_t kClassNameRoom = 32;

[[nodiscard]] MouseButton ButtonOf(UINT message) noexcept {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return MouseButton::kLeft;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return MouseButton::kRight;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return MouseButton::kMiddle;
    default:
      return MouseButton::kOther;
  }
}

// Ends the paint however the painting ends: a paint left open is asked for again at once.
class PaintScope final {
 public:
  explicit PaintScope(HWND window) noexcept
      : m_window(window), m_dc(::BeginPaint(window, &m_paint)) {}
  ~PaintScope() { ::EndPaint(m_window, &m_paint); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  [[nodiscard]] HDC Dc() const noexcept { return m_dc; }

 private:
  HWND m_window;
  PAINTSTRUCT m_paint{};
  HDC m_dc;
};

// The wait cursor while it lives, where it is shown at all; then the cursor from before.
class WaitCursor final {
 public:
  explicit WaitCursor(bool shown) noexcept
      : m_shown(shown), m_before(shown ? ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT)) : nullptr) {}
  ~WaitCursor() {
    if (m_shown) {
      ::SetCursor(m_before);
    }
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool m_shown;
  HCURSOR m_before;
};

// Whether the system hides focus marks in `window` until the keyboard is used.
[[nodiscard]] bool FocusMarksHidden(HWND window) noexcept {
  return window != nullptr &&
         (static_cast<UINT>(::SendMessageW(window, WM_QUERYUISTATE, 0, 0)) & UISF_HIDEFOCUS) != 0;
}

class ChartWindow final {
 public:
  explicit ChartWindow(HWND window) : m_window(window) {}
  ChartWindow(const ChartWindow&) = delete;
  ChartWindow& operator=(const ChartWindow&) = delete;

  [[nodiscard]] ChartState& State() noexcept { return m_state; }
  void SetFailureHandler(std::function<void()> failed) { m_failed = std::move(failed); }
  void SetPaintWatch(std::function<void()> watch) { m_paintWatch = std::move(watch); }
  // Inside a catch block.
  void Failed() noexcept {
    if (m_failed) {
      try {
        m_failed();
      } catch (...) {  // the handler's own failure has nowhere further to go
      }
    }
  }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_CREATE:
        // A new child starts with its parent's rule for focus marks.
        m_hideFocus = FocusMarksHidden(::GetParent(m_window));
        FitDpi(m_dpi);
        TellView();
        m_state.SetNumberFormat(UserNumberFormat());
        m_state.SetRepaintCallback(
            [window = m_window] { ::InvalidateRect(window, nullptr, FALSE); });
        // A hover repaints the overlay's old and new places, given in device pixels as the
        // window takes them; the window keeps the rest.
        m_state.SetRepaintAreaCallback([window = m_window](const Rect& area) {
          const RECT device{area.left, area.top, area.left + area.width, area.top + area.height};
          ::InvalidateRect(window, &device, FALSE);
        });
        return 0;
      case WM_SIZE:
        TellView();
        return 0;
      case kSetDpi:
        FitDpi(static_cast<UINT>(wParam));
        TellView();
        return 0;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        ShowFocus();
        return 0;
      case WM_UPDATEUISTATE: {
        // The system's rule for focus marks (hidden until the keyboard is used, where the
        // user's setting says so), which the button follows too. Kept from the message as
        // well as asked of the system: Wine keeps no state sent to a child alone.
        const LRESULT result = ::DefWindowProcW(m_window, message, wParam, lParam);
        if ((HIWORD(wParam) & UISF_HIDEFOCUS) != 0) {
          switch (LOWORD(wParam)) {
            case UIS_SET:
              m_hideFocus = true;
              break;
            case UIS_CLEAR:
              m_hideFocus = false;
              break;
            default:
              m_hideFocus = FocusMarksHidden(m_window);
              break;
          }
        }
        ShowFocus();
        return result;
      }
      case WM_GETOBJECT:
        if (const LRESULT object = AnswerGetObject(m_window, wParam, lParam, Facts())) {
          return object;
        }
        break;
      case WM_PAINT:
        Paint();
        return 0;
      case WM_PRINTCLIENT:
        // The frame as it would be painted, into another dc (PrintWindow, a test's bitmap).
        Render(reinterpret_cast<HDC>(wParam));
        return 0;
      case WM_ERASEBKGND:
        return 1;  // the frame covers every pixel
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
        Press(ButtonOf(message), lParam);
        return 0;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_MBUTTONUP:
        Release(ButtonOf(message), lParam);
        return 0;
      case WM_MOUSEMOVE:
        Move(lParam);
        return 0;
      case WM_MOUSELEAVE:
        m_tracking = false;
        if (m_held == 0) {
          m_state.Leave();
        }
        return 0;
      case WM_CAPTURECHANGED:
        // Another window took the mouse in the middle of a drag: the drag ends where the
        // pointer was last.
        if (reinterpret_cast<HWND>(lParam) != m_window) {
          EndDrags();
        }
        return 0;
      case WM_KEYDOWN:
        if (IsCopyKey(wParam)) {
          Copy();
          return 0;
        }
        break;  // other keys change nothing in the chart
      case WM_RENDERFORMAT:
        if (m_copy) {
          m_copy->Render(static_cast<UINT>(wParam));
        }
        return 0;
      case WM_RENDERALLFORMATS:
        if (m_copy) {
          m_copy->RenderAll();
        }
        return 0;
      case WM_DESTROYCLIPBOARD:
        m_copy.reset();
        return 0;
      case WM_MOUSEWHEEL:
        // The wheel is the chart's only while it has the focus; otherwise it goes on to the
        // parent as the system passes it.
        if (::GetFocus() == m_window &&
            m_state.Wheel(static_cast<double>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA)) {
          return 0;
        }
        break;
      case WM_SETTINGCHANGE:
        m_state.SetNumberFormat(UserNumberFormat());
        return 0;
      case WM_SYSCOLORCHANGE:
        ::InvalidateRect(m_window, nullptr, FALSE);
        return 0;
      default:
        break;
    }
    return ::DefWindowProcW(m_window, message, wParam, lParam);
  }

 private:
  static constexpr unsigned Bit(MouseButton button) noexcept {
    return 1U << static_cast<unsigned>(button);
  }

  [[nodiscard]] double Ratio() const noexcept {
    return static_cast<double>(m_dpi) / USER_DEFAULT_SCREEN_DPI;
  }
  [[nodiscard]] Size DeviceSize() const noexcept {
    RECT client{};
    ::GetClientRect(m_window, &client);
    return {client.right - client.left, client.bottom - client.top};
  }
  // Tells the state the client area's size in logical pixels and the ratio, after either may
  // have changed. Rounded as the window rounds lengths between resolutions (MulDiv): halves
  // away from zero.
  void TellView() {
    const Size device = DeviceSize();
    const auto dpi = static_cast<int>(m_dpi);
    m_state.SetView({::MulDiv(device.width, USER_DEFAULT_SCREEN_DPI, dpi),
                     ::MulDiv(device.height, USER_DEFAULT_SCREEN_DPI, dpi)},
                    Ratio());
  }
  [[nodiscard]] PointF Logical(LPARAM lParam) const noexcept {
    const double scale = 1 / Ratio();
    return {GET_X_LPARAM(lParam) * scale, GET_Y_LPARAM(lParam) * scale};
  }

  // The fonts and the measure for a monitor of `dpi`.
  void FitDpi(UINT dpi) {
    if (dpi == 0 || (m_fonts && m_fonts->Dpi() == dpi)) {
      return;
    }
    // The measure lets go of the old font first: a font still selected into a dc is not
    // deleted.
    auto fonts = std::make_unique<ChartFonts>(dpi);
    m_measure.SetFont(fonts->Level(), dpi);
    m_fonts = std::move(fonts);
    m_dpi = dpi;
  }

  void Press(MouseButton button, LPARAM lParam) {
    if (::GetFocus() != m_window) {
      ::SetFocus(m_window);  // a click gives the chart the focus
    }
    m_last = Logical(lParam);
    if (m_held == 0) {
      ::SetCapture(m_window);
    }
    m_held |= Bit(button);
    m_state.Press(button, m_last);
  }
  void Release(MouseButton button, LPARAM lParam) {
    m_last = Logical(lParam);
    const bool held = (m_held & Bit(button)) != 0;
    m_held &= ~Bit(button);
    if (held) {
      m_state.Release(button, m_last);
    }
    if (m_held == 0 && ::GetCapture() == m_window) {
      ::ReleaseCapture();
    }
  }
  void Move(LPARAM lParam) {
    if (!m_tracking) {
      TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_window, 0};
      m_tracking = ::TrackMouseEvent(&track) != FALSE;
    }
    m_last = Logical(lParam);
    m_state.Move(m_last);
  }
  void EndDrags() {
    for (const MouseButton button :
         {MouseButton::kLeft, MouseButton::kRight, MouseButton::kMiddle}) {
      if ((m_held & Bit(button)) != 0) {
        m_held &= ~Bit(button);
        m_state.Release(button, m_last);
      }
    }
  }

  void Paint() {
    {
      const PaintScope paint(m_window);
      if (paint.Dc() != nullptr) {
        Render(paint.Dc());
      }
    }
    // A screen reader hears of each change of what the chart shows, after the frame that
    // shows it.
    if (m_state.DescriptionChanged()) {
      ::NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, m_window, OBJID_CLIENT, CHILDID_SELF);
    }
  }

  // The chart shows the focus while it has it and the system shows focus marks.
  void ShowFocus() { m_state.SetFocused(::GetFocus() == m_window && !m_hideFocus); }

  // What the chart tells assistive technology, read from the chart's state at each question.
  [[nodiscard]] AccessibleFacts Facts() const {
    const HWND window = m_window;
    const auto state = [window]() -> const ChartState* { return ChartStateOf(window); };
    AccessibleFacts facts;
    facts.name = [state] {
      const ChartState* chart = state();
      return chart != nullptr ? radoz::WideFromUtf8(chart->Title()) : std::wstring();
    };
    facts.description = [state] {
      const ChartState* chart = state();
      return chart != nullptr ? radoz::WideFromUtf8(chart->Description()) : std::wstring();
    };
    facts.role = ROLE_SYSTEM_CHART;
    return facts;
  }

  // The whole frame, drawn into the window's bitmap and copied to `target` in one piece.
  void Render(HDC target) {
    const Size device = DeviceSize();
    if (device.width <= 0 || device.height <= 0) {
      return;
    }
    const WaitCursor wait(m_state.NextFrameIsLong());
    // The system's own focus mark, as every control shows it.
    Draw(m_frame, m_replay, m_state.Frame(Ratio(), Face(), kDefaultAccent, FocusLook::kSystemDots),
         device);
    if (m_paintWatch) {
      m_paintWatch();
    }
    ::BitBlt(target, 0, 0, device.width, device.height, m_frame.Dc(), 0, 0, SRCCOPY);
  }

  // `list` drawn into `frame`, of the window's `device` size, on the face.
  void Draw(FrameBitmap& frame, GdiReplay& replay, const DisplayList& list, Size device) {
    frame.Fit(device);
    // The logical frame may fall a device pixel short of the window's at some ratios: the face
    // beyond it.
    const HDC dc = frame.Dc();
    const HGDIOBJ brush = ::SelectObject(dc, ::GetStockObject(DC_BRUSH));
    ::SetDCBrushColor(dc, ::GetSysColor(COLOR_BTNFACE));
    if (device.width > list.device.width) {
      ::PatBlt(dc, list.device.width, 0, device.width - list.device.width, device.height, PATCOPY);
    }
    if (device.height > list.device.height) {
      ::PatBlt(dc, 0, list.device.height, device.width, device.height - list.device.height,
               PATCOPY);
    }
    ::SelectObject(dc, brush);
    SpanRaster raster = frame.Raster();
    replay.Replay(dc, raster, list, *m_fonts);
  }

  [[nodiscard]] static Argb Face() noexcept {
    const COLORREF system = ::GetSysColor(COLOR_BTNFACE);
    return Argb::Opaque(GetRValue(system), GetGValue(system), GetBValue(system));
  }

  // The platform's copy keys: Ctrl+C and Ctrl+Insert, without Shift or Alt.
  [[nodiscard]] static bool IsCopyKey(WPARAM key) noexcept {
    const auto down = [](int modifier) { return ::GetKeyState(modifier) < 0; };
    return (key == 'C' || key == VK_INSERT) && down(VK_CONTROL) && !down(VK_SHIFT) &&
           !down(VK_MENU);
  }

  // The chart's picture, drawn as its frames are but apart from the screen's bitmap, and its
  // points, onto the clipboard.
  void Copy() {
    const Size device = DeviceSize();
    if (device.width <= 0 || device.height <= 0) {
      return;
    }
    ChartCopy copy = CopyChart(m_state, Ratio(), Face());
    FrameBitmap frame;
    GdiReplay replay;
    Draw(frame, replay, copy.picture, device);
    std::unique_ptr<ClipboardCopy> put =
        ClipboardCopy::Put(m_window, frame.Raster(), std::move(copy.points));
    if (put) {
      m_copy = std::move(put);  // after the clipboard let go of the last copy
    }
  }

  HWND m_window;
  // Before the measure, so that the measure's dc has let go of the font when it is deleted.
  std::unique_ptr<ChartFonts> m_fonts;
  GdiMeasure m_measure;
  ChartState m_state{m_measure};
  GdiReplay m_replay;
  FrameBitmap m_frame;
  std::unique_ptr<ClipboardCopy> m_copy;  // the copy on the clipboard, where it is this chart's
  UINT m_dpi = USER_DEFAULT_SCREEN_DPI;
  std::function<void()> m_failed;
  std::function<void()> m_paintWatch;
  bool m_tracking = false;
  unsigned m_held = 0;       // the buttons held down, a bit each
  bool m_hideFocus = false;  // the system hides focus marks until the keyboard is used
  PointF m_last;             // where the pointer was last, in logical pixels
};

[[nodiscard]] ChartWindow* ChartOf(HWND window) noexcept {
  std::array<wchar_t, kClassNameRoom> name{};
  if (window == nullptr ||
      ::GetClassNameW(window, name.data(), static_cast<int>(name.size())) == 0 ||
      std::wstring_view(name.data()) != kChartClassName) {
    return nullptr;
  }
  return reinterpret_cast<ChartWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  auto* chart = reinterpret_cast<ChartWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    try {
      chart = new ChartWindow(window);
    } catch (...) {
      return FALSE;  // the window is not made
    }
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(chart));
  }
  if (chart == nullptr) {
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    delete chart;
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  // No failure leaves a window procedure: the program's catch point hears of it.
  try {
    return chart->Handle(message, wParam, lParam);
  } catch (...) {
    chart->Failed();
    return message == WM_CREATE ? -1 : 0;
  }
}

}  // namespace

bool RegisterChartClass(HINSTANCE instance) noexcept {
  WNDCLASSEXW known{};
  known.cbSize = sizeof known;
  if (::GetClassInfoExW(instance, kChartClassName, &known) != FALSE) {
    return true;
  }
  WNDCLASSEXW chartClass{};
  chartClass.cbSize = sizeof chartClass;
  // Painted whole at every size: a frame is drawn in one piece, never erased first.
  chartClass.style = CS_HREDRAW | CS_VREDRAW;
  chartClass.lpfnWndProc = Procedure;
  chartClass.hInstance = instance;
  chartClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  chartClass.lpszClassName = kChartClassName;
  return ::RegisterClassExW(&chartClass) != 0;
}

HWND CreateChartWindow(HWND parent, int id, HINSTANCE instance, const RECT& place) noexcept {
  if (!RegisterChartClass(instance)) {
    return nullptr;
  }
  return ::CreateWindowExW(0, kChartClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, place.left,
                           place.top, place.right - place.left, place.bottom - place.top, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
}

HWND CreateChartWindow(HWND parent, int id, HINSTANCE instance) noexcept {
  return CreateChartWindow(parent, id, instance, RECT{});
}

ChartState* ChartStateOf(HWND chart) noexcept {
  ChartWindow* window = ChartOf(chart);
  return window != nullptr ? &window->State() : nullptr;
}

void SetChartDpi(HWND chart, UINT dpi) noexcept {
  if (ChartOf(chart) != nullptr) {
    ::SendMessageW(chart, kSetDpi, dpi, 0);
  }
}

void SetChartPaintWatch(HWND chart, std::function<void()> watch) {
  if (ChartWindow* window = ChartOf(chart)) {
    window->SetPaintWatch(std::move(watch));
  }
}

void SetChartFailureHandler(HWND chart, std::function<void()> failed) {
  if (ChartWindow* window = ChartOf(chart)) {
    window->SetFailureHandler(std::move(failed));
  }
}

}  // namespace chart::win32
