#include "ui/form1.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "graph/int_text.h"
#include "graph/waveform.h"
#include "settings/ini_file.h"
#include "settings/settings_path.h"
#include "ui/catch_point.h"
#include "ui/error_box.h"
#include "ui/layout.h"
#include "ui/window_size.h"

namespace radoz {

TForm1* Form1 = nullptr;

namespace {

// The busy cursor for as long as a draw runs, also when it fails.
class Busy final {
 public:
  explicit Busy(FormView& view) : m_view(view) { m_view.BeginBusy(); }
  ~Busy() { m_view.EndBusy(); }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  FormView& m_view;
};

// Counts a step as under way for as long as it lives, also when the step fails.
class Counted final {
 public:
  explicit Counted(int& depth) : m_depth(depth) { ++m_depth; }
  ~Counted() { --m_depth; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;

 private:
  int& m_depth;
};

}  // namespace

IniFactory SettingsFileFactory() {
  return [] { return std::make_unique<TIniFile>(SettingsPath()); };
}

TForm1::TForm1(const ViewMaker& makeView, ErrorBox& box, std::string title, IniFactory settings)
    : m_box(box), m_title(std::move(title)), m_settings(std::move(settings)) {
  Form1 = this;
  try {
    m_view = makeView(*this);
  } catch (...) {
    Form1 = nullptr;
    throw;
  }
  m_deliveredSize = WindowSize();
  m_deliveredState = m_view->State();
}

TForm1::~TForm1() {
  if (Form1 == this) {
    Form1 = nullptr;
  }
}

void TForm1::FormCreate() {
  using namespace settings_keys;
  const std::unique_ptr<TCustomIniFile> ini = m_settings();
  GetParam();
  // Both are read and converted before either is applied, so a bad one applies neither.
  const std::int32_t width = StrToInt(ini->ReadString(kSection, kWidth, kWidthDefault));
  const std::int32_t height = StrToInt(ini->ReadString(kSection, kHeight, kHeightDefault));
  SetOuterWidth(width);
  SetOuterHeight(height);
  VykresliGraf();
}

void TForm1::FormResize() {
  using namespace settings_keys;
  // Below the margins the chart has no room at all.
  const Size outer = WindowSize();
  m_view->FitChart({std::max(0, outer.width - kChartWidthMargin),
                    std::max(0, outer.height - kChartHeightMargin)});
  const std::unique_ptr<TCustomIniFile> ini = m_settings();
  // Each dimension is read as the window reports it at its own step.
  ini->WriteString(kSection, kWidth, IntToStr(WindowSize().width));
  ini->WriteString(kSection, kHeight, IntToStr(WindowSize().height));
}

void TForm1::Button1Click() {
  VykresliGraf();
  SetParam();
}

void TForm1::GetParam() {
  using namespace settings_keys;
  const std::unique_ptr<TCustomIniFile> ini = m_settings();
  m_view->SetFieldText(Field::edtPerioda, ini->ReadString(kSection, kPeriod, kPeriodDefault));
  m_view->SetFieldText(Field::edtRes, ini->ReadString(kSection, kResolution, kResolutionDefault));
  m_view->SetFieldText(Field::edtMin, ini->ReadString(kSection, kMin, kMinDefault));
  m_view->SetFieldText(Field::edtMax, ini->ReadString(kSection, kMax, kMaxDefault));
}

void TForm1::SetParam() {
  using namespace settings_keys;
  const std::unique_ptr<TCustomIniFile> ini = m_settings();
  // Each text is taken just before its own write.
  ini->WriteString(kSection, kPeriod, m_view->FieldText(Field::edtPerioda));
  ini->WriteString(kSection, kResolution, m_view->FieldText(Field::edtRes));
  ini->WriteString(kSection, kMin, m_view->FieldText(Field::edtMin));
  ini->WriteString(kSection, kMax, m_view->FieldText(Field::edtMax));
}

void TForm1::VykresliGraf() {
  const Busy busy(*m_view);
  const ParameterTexts texts{m_view->FieldText(Field::edtPerioda), m_view->FieldText(Field::edtRes),
                             m_view->FieldText(Field::edtMin), m_view->FieldText(Field::edtMax)};
  GenerateWaveform(texts, m_view->Series());
}

void TForm1::SizeReported() noexcept {
  ShowHeldBoxes();
  DeliverSize();
}

bool TForm1::SizeImposed() noexcept {
  if (m_applying > 0) {
    SizeReported();
    return false;
  }
  const std::size_t held = m_heldBoxes.size();
  {
    // Boxes held before stay held: none may show from in here.
    const Counted holding(m_holding);
    DeliverSize();
  }
  return m_heldBoxes.size() > held;
}

void TForm1::ShowHeldBoxes() noexcept {
  // One box at a time: a box's own loop may deliver another size change and its held box,
  // which then follows this one rather than standing over it.
  if (m_holding > 0 || m_showingHeld) {
    return;
  }
  const Counted showing(m_showingHeld);
  while (!m_heldBoxes.empty()) {
    const std::string text = std::move(m_heldBoxes.front());
    m_heldBoxes.pop_front();
    try {
      m_box.Show(m_title, text);
    } catch (...) {
      // There is nothing left to show it in.
    }
  }
}

void TForm1::Button1Clicked() noexcept {
  ShowHeldBoxes();
  Run([this] { Button1Click(); });
}

void TForm1::Failed() noexcept {
  Report();
}

void TForm1::DeliverSize() noexcept {
  if (m_holdingSize == 0 && m_view->State() == WindowState::Normal) {
    const Size reported = m_view->OuterSize();
    const Size held = HeldWindowSize(reported, m_view->FreeArea());
    if (held == reported) {
      m_heldFrom.reset();
    } else if (m_heldFrom != reported) {
      // The report the hold brings (now or later) runs FormResize for the held size. A
      // system that insists on its size reports it again and keeps it.
      m_heldFrom = reported;
      const Counted holding(m_holdingSize);
      const Counted applying(m_applying);
      Run([this, held] { m_view->ApplyOuterSize(held); });
    }
  }
  const Size size = WindowSize();
  const WindowState state = m_view->State();
  if (size == m_deliveredSize && state == m_deliveredState) {
    return;
  }
  m_deliveredSize = size;
  m_deliveredState = state;
  Run([this] { FormResize(); });
}

void TForm1::Run(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (...) {
    Report();
  }
}

void TForm1::Report() noexcept {
  if (m_holding > 0) {
    try {
      m_heldBoxes.push_back(CurrentFailureText());
    } catch (...) {
      // Out of memory: there is nothing left to hold it in.
    }
    return;
  }
  ShowHeldBoxes();
  ReportCurrentFailure(m_box, m_title);
}

Size TForm1::WindowSize() const {
  const Size outer = m_view->OuterSize();
  // A maximised window's frame may lie past the free area (Windows hangs it off the screen's
  // edges): what the user has is the free area.
  return m_view->State() == WindowState::Maximised ? HeldWindowSize(outer, m_view->FreeArea())
                                                   : outer;
}

void TForm1::SetOuterWidth(int width) {
  {
    const Counted applying(m_applying);
    // Held within the free area here, so that no front end opens a window past the screen.
    const Size current = m_view->OuterSize();
    m_view->ApplyOuterSize(
        {HeldWindowSize({width, current.height}, m_view->FreeArea()).width, current.height});
  }
  // A window that hears of its new size only later (a hidden one, on some platforms) has the
  // change delivered here, before the next step; one that reported it at once is not run for
  // again.
  SizeReported();
}

void TForm1::SetOuterHeight(int height) {
  {
    const Counted applying(m_applying);
    const Size current = m_view->OuterSize();
    m_view->ApplyOuterSize(
        {current.width, HeldWindowSize({current.width, height}, m_view->FreeArea()).height});
  }
  SizeReported();
}

std::unique_ptr<TForm1> CreateForm(const ViewMaker& makeView, ErrorBox& box, std::string title,
                                   IniFactory settings) {
  const std::string caption = title;
  auto form = std::make_unique<TForm1>(makeView, box, std::move(title), std::move(settings));
  RunReported(box, caption, [&form] { form->FormCreate(); });
  return form;
}

std::unique_ptr<TForm1> CreateFormOrReport(const ViewMaker& makeView, ErrorBox& box,
                                           const std::string& title, IniFactory settings) noexcept {
  try {
    return CreateForm(makeView, box, title, std::move(settings));
  } catch (...) {
    ReportCurrentFailure(box, title);
    return nullptr;
  }
}

}  // namespace radoz
