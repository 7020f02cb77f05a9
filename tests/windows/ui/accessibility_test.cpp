// The main window as a screen reader finds it through the system's accessibility interface,
// from its own process: the accessible object of each window (AccessibleObjectFromWindow)
// and its name, role and description, the chart's kept current as it draws.
#include <windows.h>
// After windows.h, which they build on.
#include <gtest/gtest.h>
#include <oleacc.h>

#include <optional>
#include <string>
#include <vector>

#include "base/wide_text.h"
#include "desktop.h"
#include "expected.h"
#include "radoz_run.h"

namespace radoz::ui_test {
namespace {

// The accessible object of a window's client area, as a screen reader gets it.
class Accessible final {
 public:
  explicit Accessible(HWND window) {
    m_result =
        AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&m_object));
    if (FAILED(m_result)) {
      m_object = nullptr;
    }
  }
  ~Accessible() {
    if (m_object != nullptr) {
      m_object->Release();
    }
  }
  Accessible(const Accessible&) = delete;
  Accessible& operator=(const Accessible&) = delete;

  [[nodiscard]] bool Found() const noexcept { return m_object != nullptr; }
  // What the system said when asked for the object.
  [[nodiscard]] HRESULT Result() const noexcept { return m_result; }
  [[nodiscard]] std::optional<std::string> Name() const { return Text(&IAccessible::get_accName); }
  [[nodiscard]] std::optional<std::string> Value() const {
    return Text(&IAccessible::get_accValue);
  }
  [[nodiscard]] std::optional<std::string> Description() const {
    return Text(&IAccessible::get_accDescription);
  }
  [[nodiscard]] std::optional<long> Role() const {
    VARIANT role;
    VariantInit(&role);
    if (m_object == nullptr || FAILED(m_object->get_accRole(Self(), &role)) || role.vt != VT_I4) {
      VariantClear(&role);
      return std::nullopt;
    }
    return role.lVal;
  }

 private:
  static VARIANT Self() {
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
  }
  using Getter = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, BSTR*);
  [[nodiscard]] std::optional<std::string> Text(Getter getter) const {
    BSTR text = nullptr;
    if (m_object == nullptr || FAILED((m_object->*getter)(Self(), &text))) {
      return std::nullopt;
    }
    std::string utf8 =
        text != nullptr ? Utf8FromWide(std::wstring(text, SysStringLen(text))) : std::string();
    SysFreeString(text);
    return utf8;
  }

  IAccessible* m_object = nullptr;
  HRESULT m_result = E_FAIL;
};

// The description changes of the chart that the system tells a screen reader of, heard from
// this process as a screen reader hears them (an out-of-context event hook).
class DescriptionChanges final {
 public:
  DescriptionChanges(DWORD process, HWND chart) {
    s_chart = chart;
    s_heard = 0;
    m_hook = SetWinEventHook(EVENT_OBJECT_DESCRIPTIONCHANGE, EVENT_OBJECT_DESCRIPTIONCHANGE,
                             nullptr, &Heard, process, 0, WINEVENT_OUTOFCONTEXT);
  }
  ~DescriptionChanges() {
    if (m_hook != nullptr) {
      UnhookWinEvent(m_hook);
    }
  }
  DescriptionChanges(const DescriptionChanges&) = delete;
  DescriptionChanges& operator=(const DescriptionChanges&) = delete;

  [[nodiscard]] bool Hooked() const noexcept { return m_hook != nullptr; }
  // How many have come, the events waiting for this thread delivered first.
  [[nodiscard]] static int Heard() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      DispatchMessageW(&message);
    }
    return s_heard;
  }

 private:
  static void CALLBACK Heard(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD,
                             DWORD) {
    if (window == s_chart && object == OBJID_CLIENT && child == CHILDID_SELF) {
      ++s_heard;
    }
  }

  static inline HWND s_chart = nullptr;
  static inline int s_heard = 0;
  HWINEVENTHOOK m_hook = nullptr;
};

class AccessibilityTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  static void TearDownTestSuite() { CoUninitialize(); }

  void SetUp() override {
    m_run.Start();
    m_main = m_run.WaitForMainWindow();
    ASSERT_NE(m_main, nullptr);
    m_controls = Children(m_main);
    ASSERT_EQ(m_controls.size(), kControlCount);
  }

  [[nodiscard]] std::string ChartDescription() const {
    return Accessible(m_controls[kChart]).Description().value_or("");
  }

  RadozRun m_run;
  HWND m_main = nullptr;
  std::vector<HWND> m_controls;
};

TEST_F(AccessibilityTest, TheWindowIsNamedByItsCaption) {
  const Accessible window(m_main);
  ASSERT_TRUE(window.Found()) << std::hex << window.Result();
  EXPECT_EQ(window.Name(), "Radoz");
}

TEST_F(AccessibilityTest, EachFieldIsNamedByItsLabel) {
  const struct {
    std::size_t field;
    const char* label;
  } rows[] = {
      {kPerioda, "Počet period:"}, {kRes, "Rozlišení:"}, {kMin, "Minimum:"}, {kMax, "Maximum:"}};
  for (const auto& row : rows) {
    const Accessible field(m_controls[row.field]);
    ASSERT_TRUE(field.Found()) << row.label;
    EXPECT_EQ(field.Name(), row.label);
    EXPECT_EQ(field.Role(), ROLE_SYSTEM_TEXT) << row.label;
    EXPECT_EQ(field.Value(), TextOf(m_controls[row.field])) << row.label;
  }
  SetWindowTextW(m_controls[kMin], L"Čas -1");
  EXPECT_EQ(Accessible(m_controls[kMin]).Value(), "Čas -1");
  // The button is the system's own (Wine's object calls it a client area, Windows' a push
  // button), named by its caption.
  const Accessible button(m_controls[kButton]);
  ASSERT_TRUE(button.Found());
  EXPECT_EQ(button.Name(), "Vykresli");
}

TEST_F(AccessibilityTest, TheChartIsAChartThatTellsWhatItShows) {
  const Accessible chart(m_controls[kChart]);
  ASSERT_TRUE(chart.Found());
  EXPECT_EQ(chart.Role(), ROLE_SYSTEM_CHART);
  EXPECT_EQ(chart.Name(), "Zkušební graf");
  const std::string drawn = chart.Description().value_or("");
  EXPECT_TRUE(drawn.starts_with("201 bodů. Vodorovně od 0 do 200. Nejnižší hodnota ")) << drawn;
  EXPECT_EQ(drawn.find("Přiblíženo"), std::string::npos) << drawn;
}

// After each draw the description is the new one's, asked again or of the object asked for
// before the draw, and the system tells of the change: nothing a screen reader keeps grows
// stale.
TEST_F(AccessibilityTest, TheChartsDescriptionFollowsEachDraw) {
  const Accessible kept(m_controls[kChart]);
  ASSERT_TRUE(kept.Found());
  DWORD process = 0;
  GetWindowThreadProcessId(m_main, &process);
  const DescriptionChanges changes(process, m_controls[kChart]);
  ASSERT_TRUE(changes.Hooked());
  SetWindowTextW(m_controls[kPerioda], L"3");
  PostPress(m_controls[kButton]);
  EXPECT_TRUE(WaitUntil([&] {
    return ChartDescription().starts_with("301 bodů. Vodorovně od 0 do 300.");
  })) << ChartDescription();
  EXPECT_EQ(kept.Description(), ChartDescription());
  // Told once the chart shows it.
  EXPECT_TRUE(WaitUntil([] { return DescriptionChanges::Heard() >= 1; }));

  // A draw that fails leaves the chart empty, and says so; the box is closed again.
  SetWindowTextW(m_controls[kPerioda], L"x");
  PostPress(m_controls[kButton]);
  const std::optional<Box> box = m_run.WaitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(ChartDescription(), "Graf je prázdný, nemá žádné body.");
  m_run.PressOk(*box);
}

}  // namespace
}  // namespace radoz::ui_test
