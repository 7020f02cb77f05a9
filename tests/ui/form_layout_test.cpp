// The window before any handler has changed it: controls, texts, focus, keys, resizing, the
// scaling rule, and a screenshot.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <array>

#include "chart/data/line_series.h"
#include "chart/qt/chart_view.h"
#include "tests/ui/fixtures.h"
#include "ui/form1.h"
#include "ui/layout.h"
#include "ui/qt/form1_window.h"
#include "ui/qt/qt_text.h"

namespace radoz {
namespace {

using test::LoggedSettings;
using test::RecordingErrorBox;

QRect ToQRect(const Rect& rect) {
  return {rect.left, rect.top, rect.width, rect.height};
}

// The widget class that stands for each kind of control.
const char* ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::Label:
      return "QLabel";
    case ControlKind::Chart:
      return "chart::ChartView";
    case ControlKind::Field:
      return "QLineEdit";
    case ControlKind::Button:
      return "QPushButton";
  }
  return "";
}

// Every control of the window's table, in creation order, at its place scaled for the
// window font, with its text.
void ExpectTheTable(const Form1Window& form) {
  const QFontMetrics metrics(form.font());
  const int h = metrics.height();
  // The layout's client size, as far as the screen holds it.
  const Size client = ScaleSize(kDesignClientSize, h);
  const QSize free = form.screen()->availableGeometry().size();
  EXPECT_EQ(form.size(), QSize(client.width, client.height).boundedTo(free));
  QStringList created;
  for (const QObject* child : form.children()) {
    if (child->isWidgetType()) {
      created << child->objectName();
    }
  }
  QStringList names;
  for (const ControlEntry& row : kControls) {
    const QString name = QString::fromUtf8(row.name.data(), row.name.size());
    names << name;
    SCOPED_TRACE(row.name);
    const auto* widget = form.findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    if (widget == nullptr) {
      ADD_FAILURE() << "no control " << row.name;
      continue;
    }
    EXPECT_STREQ(widget->metaObject()->className(), ClassOf(row.kind));
    const QString text = QString::fromUtf8(row.text.data(), row.text.size());
    QRect expected = ToQRect(ScaleRect(row.geometry, h));
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
      expected.setSize({metrics.horizontalAdvance(text), h});
      EXPECT_EQ(label->text(), text);
      EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
      EXPECT_EQ(edit->text(), text);
      EXPECT_TRUE(edit->hasFrame());
      EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
      EXPECT_EQ(edit->maxLength(), std::numeric_limits<int>::max());
      EXPECT_EQ(edit->validator(), nullptr);
      EXPECT_TRUE(edit->inputMask().isEmpty());
    } else if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
      EXPECT_EQ(button->text(), text);
      EXPECT_FALSE(button->isDefault());
    }
    EXPECT_EQ(widget->geometry(), expected);
  }
  EXPECT_EQ(created, names);
}

TEST(FormLayout, ControlsTextsAndWindowAsDesigned) {
  RecordingErrorBox box;
  LoggedSettings settings;
  const std::unique_ptr<TForm1> made = test::MakeForm(box, settings);
  const Form1Window& form = Window(*made);
  EXPECT_EQ(form.windowTitle(), "Radoz");
  EXPECT_EQ(form.font().family(), ToQString(kWindowFontFamily));
  EXPECT_EQ(form.font().pixelSize(), 11);  // 8 points on the offscreen screen's 96 dpi
  EXPECT_EQ(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
  EXPECT_TRUE(form.autoFillBackground());
  EXPECT_EQ(form.Chart1->Title(), QString::fromUtf8("Zkušební graf"));
  EXPECT_EQ(form.Chart1->BottomAxisTitle(), "Perioda");
  EXPECT_EQ(form.Chart1->LeftAxisTitle(), "Amplituda");
  EXPECT_EQ(form.Series1, &form.Chart1->Series());
  EXPECT_EQ(form.Series1->Count(), 0U);
  ExpectTheTable(form);
  // A few places and texts as designed, written out.
  EXPECT_EQ(form.size(), QSize(635, 484));
  EXPECT_EQ(form.Chart1->geometry(), QRect(208, 32, 400, 425));
  EXPECT_EQ(form.edtMin->geometry(), QRect(102, 112, 75, 21));
  EXPECT_EQ(form.Button1->geometry(), QRect(102, 203, 75, 25));
  EXPECT_EQ(form.Button1->text(), "Vykresli");
  EXPECT_EQ(form.Label2->text(), QString::fromUtf8("Počet period:"));
  EXPECT_EQ(form.Label3->pos(), QPoint(24, 75));
  EXPECT_EQ(form.edtMax->text(), "edtMax");
  // No handler has run.
  EXPECT_TRUE(settings.log.empty());
}

// Where the window font measures otherwise than 13 pixels, everything scales with it.
TEST(FormLayout, ScalesWithAFontThatMeasuresOtherwise) {
  RecordingErrorBox box;
  LoggedSettings settings;
  QFont large = WindowFont(kDesignDpi);
  large.setPixelSize(22);
  const std::unique_ptr<TForm1> made = test::MakeForm(box, settings, large);
  const Form1Window& form = Window(*made);
  const int h = QFontMetrics(large).height();
  ASSERT_GT(h, 20) << "the test needs a font well above 13 pixels";
  EXPECT_EQ(form.font().pixelSize(), 22);
  ExpectTheTable(form);
  EXPECT_GT(form.Chart1->x(), 208 + 100);
  EXPECT_GT(form.Button1->height(), 25 + 10);
}

// A screen reader names each field by its label ("Počet period:"), and the label is the
// field's: labels take no focus and no shortcut all the same.
TEST(FormAccessibility, EachFieldIsNamedByItsLabel) {
  RecordingErrorBox box;
  LoggedSettings settings;
  const std::unique_ptr<TForm1> made = test::MakeForm(box, settings);
  const Form1Window& form = Window(*made);
  const std::pair<QLabel*, QLineEdit*> rows[] = {{form.Label2, form.edtPerioda},
                                                 {form.Label3, form.edtRes},
                                                 {form.Label4, form.edtMin},
                                                 {form.Label5, form.edtMax}};
  for (const auto& [label, field] : rows) {
    SCOPED_TRACE(field->objectName().toStdString());
    QAccessibleInterface* const named = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->role(), QAccessible::EditableText);
    EXPECT_EQ(named->text(QAccessible::Name), label->text());
    // The field's text is its value, not its name.
    EXPECT_EQ(named->text(QAccessible::Value), field->text());
    QAccessibleInterface* const naming = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(naming, nullptr);
    const auto labelled = naming->relations(QAccessible::Labelled);
    ASSERT_EQ(labelled.size(), 1);
    EXPECT_EQ(labelled.front().first->object(), field);
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
  }
}

TEST(FormFocus, StartsOnTheChartAndTabCyclesInOrder) {
  RecordingErrorBox box;
  LoggedSettings settings;
  const std::unique_ptr<TForm1> made = test::MakeForm(box, settings);
  Form1Window& form = Window(*made);
  test::ShowActive(form);
  EXPECT_EQ(QApplication::focusWidget(), form.Chart1);
  const QList<QWidget*> cycle{form.edtPerioda, form.edtRes, form.Button1,
                              form.edtMin,     form.edtMax, form.Chart1};
  for (QWidget* next : cycle) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), form.edtMax);
  // A click on the chart gives it the focus.
  QTest::mouseClick(form.Chart1, Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_EQ(QApplication::focusWidget(), form.Chart1);
}

TEST(FormKeys, EnterAndEscInAFieldPressNothingTheFocusedButtonPresses) {
  RecordingErrorBox box;
  LoggedSettings settings;
  const std::unique_ptr<TForm1> made = test::MakeForm(box, settings);
  Form1Window& form = Window(*made);
  form.edtRes->setText("100");
  form.edtMin->setText("1");
  form.edtMax->setText("2");
  test::ShowActive(form);
  QSignalSpy clicks(form.Button1, &QPushButton::clicked);
  for (QLineEdit* field : {form.edtPerioda, form.edtRes, form.edtMin, form.edtMax}) {
    field->setFocus();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      QTest::keyClick(field, key);
    }
  }
  EXPECT_EQ(clicks.count(), 0);
  EXPECT_EQ(form.Series1->Count(), 0U);
  EXPECT_TRUE(settings.log.empty());

  form.Button1->setFocus();
  QTest::keyClick(form.Button1, Qt::Key_Space);
  EXPECT_EQ(clicks.count(), 1);
  QTest::keyClick(form.Button1, Qt::Key_Return);
  EXPECT_EQ(clicks.count(), 2);
  EXPECT_EQ(form.Series1->Count(), 201U);
  EXPECT_TRUE(box.shown.empty());
}

TEST(FormResizing, ChangesTheChartOnly) {
  RecordingErrorBox box;
  LoggedSettings settings;
  const std::unique_ptr<TForm1> made = test::MakeForm(box, settings);
  Form1Window& form = Window(*made);
  test::ShowActive(form);
  std::vector<std::pair<QWidget*, QRect>> others;
  for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child != form.Chart1) {
      others.emplace_back(child, child->geometry());
    }
  }
  const QPoint chartAt = form.Chart1->pos();
  // The size asked for, the window's and the chart's: 251 and 97 less, none below the
  // margins. The client area is never larger than the screen's free area (offscreen, 800 x
  // 800).
  ASSERT_EQ(form.screen()->availableGeometry().size(), QSize(800, 800));
  const std::array<QSize, 3> sizes[] = {{{{700, 600}, {700, 600}, {449, 503}}},
                                        {{{900, 700}, {800, 700}, {549, 603}}},
                                        {{{300, 200}, {300, 200}, {49, 103}}},
                                        {{{200, 80}, {200, 80}, {0, 0}}}};
  for (const auto& [asked, size, chartSize] : sizes) {
    form.resize(asked);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.size() == size; })) << form.width();
    EXPECT_EQ(form.Chart1->pos(), chartAt);
    EXPECT_EQ(form.Chart1->size(), chartSize);
    for (const auto& [child, geometry] : others) {
      EXPECT_EQ(child->geometry(), geometry) << child->objectName().toStdString();
    }
  }
  EXPECT_TRUE(box.shown.empty());
}

// The window at its layout size after a draw of the defaults, the picture docs/architecture.md
// shows.
TEST(FormScreenshot, LayoutSizeAfterTheDefaultDraw) {
  RecordingErrorBox box;
  LoggedSettings settings;
  settings.Write({"[Param]", "Width=635", "Height=484"});
  const std::unique_ptr<TForm1> started = test::StartForm(box, settings);
  Form1Window* const form = &Window(*started);
  ASSERT_TRUE(box.shown.empty());
  test::ShowActive(*form);
  ASSERT_EQ(form->size(), QSize(635, 484)) << "the design font measures 13 pixels here";
  const QImage shot = form->grab().toImage();
  ASSERT_TRUE(QDir().mkpath(RADOZ_SCREENSHOT_DIR));
  EXPECT_TRUE(shot.save(QStringLiteral(RADOZ_SCREENSHOT_DIR "/window.png")));

  // The red curve lies inside the chart, nothing red outside it; the face colour around.
  const QRect chart = form->Chart1->geometry();
  int redInside = 0;
  int redOutside = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 80 && c.blue() < 80) {
        (chart.contains(x, y) ? redInside : redOutside) += 1;
      }
    }
  }
  EXPECT_GT(redInside, 400);
  EXPECT_EQ(redOutside, 0);
  EXPECT_EQ(shot.pixelColor(5, 5), form->palette().color(QPalette::Button));
}

}  // namespace
}  // namespace radoz
