// The whole flow of the window's handlers against a real settings file in a folder of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "chart/line_series.h"
#include "chart/qt/chart_view.h"
#include "tests/ui/fixtures.h"
#include "ui/form1.h"

namespace radoz {
namespace {

using test::RecordingErrorBox;
using test::TempSettings;

using Log = std::vector<std::string>;

const Log kStartReads{"read Period", "read Resolution", "read Min",
                      "read Max",    "read Width",      "read Height"};

QStringList Fields(const TForm1& form) {
  return {form.edtPerioda->text(), form.edtRes->text(), form.edtMin->text(), form.edtMax->text()};
}

QSize LayoutSize() {
  RecordingErrorBox box;
  TempSettings settings;
  return TForm1(box, settings.Factory()).size();
}

Log Concat(Log a, const Log& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(FormCreate, FirstStartWithoutAFile) {
  RecordingErrorBox box;
  TempSettings settings;
  const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
  EXPECT_EQ(Form1, form.get());
  EXPECT_TRUE(box.shown.empty());
  EXPECT_EQ(Fields(*form), (QStringList{"2", "100", "1", "2"}));
  EXPECT_EQ(form->OuterSize(), QSize(500, 400));
  EXPECT_EQ(form->Chart1->size(), QSize(249, 303));
  EXPECT_EQ(form->Series1->Count(), 201U);
  // Two runs of FormResize inside FormCreate: the width with the old height, then both.
  const QSize layout = LayoutSize();
  const Log written{"write Width=500", "write Height=" + std::to_string(layout.height()),
                    "write Width=500", "write Height=400"};
  EXPECT_EQ(settings.log, Concat(kStartReads, written));
  EXPECT_EQ(settings.Lines(), (QStringList{"[Param]", "Width=500", "Height=400"}));

  // Showing the window reports the same size once more: nothing runs, nothing changes.
  test::ShowActive(*form);
  EXPECT_EQ(form->size(), QSize(500, 400));
  EXPECT_EQ(settings.log.size(), kStartReads.size() + written.size());
  EXPECT_EQ(form->Chart1->size(), QSize(249, 303));

  // Nothing is written at close.
  const QByteArray before = settings.Bytes();
  form->close();
  QApplication::processEvents();
  EXPECT_EQ(settings.Bytes(), before);
  EXPECT_EQ(settings.log.size(), kStartReads.size() + written.size());
}

TEST(FormCreate, ADimensionEqualToTheCurrentOneRunsNothing) {
  const QSize layout = LayoutSize();
  const std::string width = std::to_string(layout.width());
  const std::string height = std::to_string(layout.height());
  {
    RecordingErrorBox box;
    TempSettings settings;
    settings.Write({"[Param]", QString::fromStdString("Width=" + width), "Height=300"});
    const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
    EXPECT_EQ(settings.log, Concat(kStartReads, {"write Width=" + width, "write Height=300"}));
    EXPECT_EQ(form->size(), QSize(layout.width(), 300));
  }
  {
    RecordingErrorBox box;
    TempSettings settings;
    settings.Write({"[Param]", QString::fromStdString("Width=" + width),
                    QString::fromStdString("Height=" + height)});
    const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
    EXPECT_EQ(settings.log, kStartReads);
    EXPECT_EQ(form->size(), layout);
    // The chart keeps its layout size and the curve is drawn.
    EXPECT_EQ(form->Chart1->size(), QSize(400, 425) * (layout.width() / 635.0));
    EXPECT_EQ(form->Series1->Count(), 201U);
  }
}

TEST(FormCreate, AStoredSizeBelowTheMinimumOpensTheSmallestWindow) {
  RecordingErrorBox box;
  TempSettings settings;
  settings.Write({"[Param]", "Width=-50", "Height=0"});
  const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
  EXPECT_TRUE(box.shown.empty());
  EXPECT_EQ(form->OuterSize(), QSize(120, 30));
  EXPECT_EQ(form->Chart1->size(), QSize(0, 0));
  EXPECT_EQ(settings.Lines(), (QStringList{"[Param]", "Width=120", "Height=30"}));
}

struct BadSizeRow {
  const char* name;
  QStringList file;
  QString message;
  Log reads;
};

void PrintTo(const BadSizeRow& row, std::ostream* out) {
  *out << row.name;
}

class BadStoredSize : public ::testing::TestWithParam<BadSizeRow> {};

// A stored size that is no integer: one box, no dimension applied, fields filled, no curve.
TEST_P(BadStoredSize, ShowsTheConversionMessageAndKeepsTheLayoutSize) {
  const BadSizeRow& row = GetParam();
  RecordingErrorBox box;
  TempSettings settings;
  settings.Write(row.file);
  const QByteArray before = settings.Bytes();
  const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
  ASSERT_EQ(box.Texts(), QStringList{row.message});
  EXPECT_EQ(box.shown[0].caption, QCoreApplication::applicationName());
  EXPECT_EQ(box.shown[0].seriesCount, 0);
  EXPECT_EQ(form->size(), LayoutSize());
  EXPECT_EQ(Fields(*form), (QStringList{"7", "50", "-3", "3"}));
  EXPECT_EQ(form->Series1->Count(), 0U);
  EXPECT_EQ(settings.log, row.reads);
  EXPECT_EQ(settings.Bytes(), before);

  // The next size change stores the window's actual size in both keys.
  test::ShowActive(*form);
  form->resize(520, 410);
  ASSERT_TRUE(QTest::qWaitFor([&] { return settings.Lines().contains("Width=520"); }));
  EXPECT_TRUE(settings.Lines().contains("Height=410"));
}

const QStringList kParams{"[Param]", "Period=7", "Resolution=50", "Min=-3", "Max=3"};
const Log kParamReads{"read Period", "read Resolution", "read Min", "read Max"};

INSTANTIATE_TEST_SUITE_P(
    Table, BadStoredSize,
    ::testing::Values(
        BadSizeRow{"WidthNoInteger", kParams + QStringList{"Width=wide", "Height=300"},
                   "'wide' is not a valid integer value.", Concat(kParamReads, {"read Width"})},
        BadSizeRow{"WidthEmpty", kParams + QStringList{"Width=", "Height=300"},
                   "'' is not a valid integer value.", Concat(kParamReads, {"read Width"})},
        // A valid width is not applied either when the height is bad.
        BadSizeRow{"HeightNoInteger", kParams + QStringList{"Width=600", "Height=12px"},
                   "'12px' is not a valid integer value.", kStartReads}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormCreate, UnwritableSettingsShowTwoBoxesAndTheWindowIsStillDrawn) {
  RecordingErrorBox box;
  TempSettings settings;
  settings.MakeUnwritable();
  const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
  const QString message = "Unable to write to " + settings.Path() + ".";
  EXPECT_EQ(box.Texts(), (QStringList{message, message}));
  // Both boxes came before the draw; the window has the size it read, and the chart drawn.
  EXPECT_EQ(box.shown[0].seriesCount, 0);
  EXPECT_EQ(box.shown[1].seriesCount, 0);
  EXPECT_EQ(form->OuterSize(), QSize(500, 400));
  EXPECT_EQ(form->Chart1->size(), QSize(249, 303));
  EXPECT_EQ(form->Series1->Count(), 201U);
  // Each FormResize ended at its first write.
  EXPECT_EQ(settings.WritesOf("Width"), 2);
  EXPECT_EQ(settings.WritesOf("Height"), 0);

  // A press redraws the chart first, then shows the write failure.
  form->edtPerioda->setText("3");
  form->Button1->click();
  ASSERT_EQ(box.shown.size(), 3U);
  EXPECT_EQ(box.shown[2].text, message);
  EXPECT_EQ(box.shown[2].seriesCount, 301);
  EXPECT_EQ(settings.WritesOf("Period"), 1);
  EXPECT_EQ(settings.WritesOf("Resolution"), 0);
}

TEST(Button1Click, StoresTheFieldsAsTypedAfterASuccessfulDraw) {
  RecordingErrorBox box;
  TempSettings settings;
  {
    const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
    form->edtPerioda->setText("3");
    form->Button1->click();
    EXPECT_EQ(form->Series1->Count(), 301U);
    EXPECT_EQ(settings.Lines(), (QStringList{"[Param]", "Width=500", "Height=400", "Period=3",
                                             "Resolution=100", "Min=1", "Max=2"}));
    EXPECT_TRUE(settings.Bytes().endsWith("Max=2\r\n"));
    EXPECT_EQ(settings.Bytes().count("\r\n"), 7);

    // Accepted texts are stored exactly as typed, not in a normal form.
    form->edtPerioda->setText("+03");
    form->edtRes->setText("$10");
    form->Button1->click();
    EXPECT_EQ(form->Series1->Count(), 49U);
  }
  EXPECT_TRUE(box.shown.empty());
  EXPECT_EQ(Form1, nullptr);

  // The next start reads them back unchanged, and the stored size.
  settings.log.clear();
  const std::unique_ptr<TForm1> again = test::StartForm(box, settings);
  EXPECT_EQ(Fields(*again), (QStringList{"+03", "$10", "1", "2"}));
  EXPECT_EQ(again->OuterSize(), QSize(500, 400));
  EXPECT_EQ(again->Series1->Count(), 49U);
}

struct BadFieldRow {
  const char* name;
  QStringList fields;  // Perioda, Res, Min, Max as typed
  QString text;
};

void PrintTo(const BadFieldRow& row, std::ostream* out) {
  *out << row.name;
}

class BadField : public ::testing::TestWithParam<BadFieldRow> {};

// A press whose draw fails: the box, an empty chart, nothing stored, the fields as typed.
TEST_P(BadField, ShowsTheBoxAndStoresNothing) {
  const BadFieldRow& row = GetParam();
  RecordingErrorBox box;
  TempSettings settings;
  const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
  ASSERT_EQ(form->Series1->Count(), 201U);
  const QByteArray before = settings.Bytes();
  const std::size_t logged = settings.log.size();
  QLineEdit* const fields[] = {form->edtPerioda, form->edtRes, form->edtMin, form->edtMax};
  for (int i = 0; i < 4; ++i) {
    fields[i]->setText(row.fields[i]);
  }
  form->Button1->click();
  EXPECT_EQ(box.Texts(), QStringList{row.text});
  EXPECT_EQ(form->Series1->Count(), 0U);
  EXPECT_EQ(Fields(*form), row.fields);
  EXPECT_EQ(settings.Bytes(), before);
  EXPECT_EQ(settings.log.size(), logged);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadField,
    ::testing::Values(
        BadFieldRow{"NoInteger", {"2", "sto", "1", "4"}, "'sto' is not a valid integer value."},
        BadFieldRow{"Empty", {"", "100", "1", "2"}, "'' is not a valid integer value."},
        BadFieldRow{"ZeroResolution", {"2", "0", "1", "2"}, "Floating point division by zero."}),
    [](const auto& info) { return std::string(info.param.name); });

// A draw that fails at start comes after the size has been applied and stored.
TEST(FormCreate, ADrawFailureAtStartShowsTheBoxWithTheStoredSizeApplied) {
  RecordingErrorBox box;
  TempSettings settings;
  settings.Write({"[Param]", "Width=520", "Height=380", "Period=dva"});
  const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
  EXPECT_EQ(box.Texts(), QStringList{"'dva' is not a valid integer value."});
  EXPECT_EQ(form->OuterSize(), QSize(520, 380));
  EXPECT_EQ(form->Chart1->size(), QSize(269, 283));
  EXPECT_EQ(form->Series1->Count(), 0U);
  EXPECT_EQ(settings.Lines(), (QStringList{"[Param]", "Width=520", "Height=380", "Period=dva"}));
}

// Minimise, restore and maximise each run FormResize: the normal size while minimised, the
// maximised size while maximised.
TEST(FormResize, RunsAtEveryWindowStateChange) {
  RecordingErrorBox box;
  TempSettings settings;
  const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
  test::ShowActive(*form);
  form->resize(600, 450);
  ASSERT_TRUE(QTest::qWaitFor([&] { return settings.Lines().contains("Width=600"); }));

  const auto writesAfter = [&](const std::function<void()>& change) {
    const int before = settings.WritesOf("Width");
    change();
    QTest::qWait(50);
    return settings.WritesOf("Width") - before;
  };
  EXPECT_GE(writesAfter([&] { form->showMinimized(); }), 1);
  EXPECT_TRUE(form->isMinimized());
  EXPECT_EQ(settings.Lines(), (QStringList{"[Param]", "Width=600", "Height=450"}));
  EXPECT_EQ(form->Chart1->size(), QSize(349, 353));

  EXPECT_GE(writesAfter([&] { form->showNormal(); }), 1);
  EXPECT_EQ(settings.Lines(), (QStringList{"[Param]", "Width=600", "Height=450"}));

  EXPECT_GE(writesAfter([&] { form->showMaximized(); }), 1);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return form->isMaximized() && form->size() != QSize(600, 450); }));
  const QSize maximised = form->size();
  EXPECT_EQ(settings.Lines(), (QStringList{"[Param]", QString("Width=%1").arg(maximised.width()),
                                           QString("Height=%1").arg(maximised.height())}));
  EXPECT_EQ(form->Chart1->size(), maximised - QSize(251, 97));
  EXPECT_TRUE(box.shown.empty());
}

TEST(FormResize, AWriteFailureIsShownAtTheDeliveryAndTheChartIsFittedFirst) {
  RecordingErrorBox box;
  TempSettings settings;
  const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
  test::ShowActive(*form);
  ASSERT_TRUE(QFile::remove(settings.Path()));
  settings.MakeUnwritable();
  form->resize(640, 420);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !box.shown.empty(); }));
  EXPECT_EQ(box.Texts(), QStringList{"Unable to write to " + settings.Path() + "."});
  EXPECT_EQ(form->Chart1->size(), QSize(389, 323));
}

}  // namespace
}  // namespace radoz

namespace radoz {
namespace {

// The wait cursor shows while a draw fills the series, and is gone when the handler ends,
// also when the draw fails.
TEST(VykresliGraf, ShowsTheWaitCursorWhileItRuns) {
  RecordingErrorBox box;
  TempSettings settings;
  const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  int waiting = 0;
  int changes = 0;
  form->Series1->SetChangedCallback([&] {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    waiting += (cursor != nullptr && cursor->shape() == Qt::WaitCursor) ? 1 : 0;
    ++changes;
  });
  form->Button1->click();
  EXPECT_GT(changes, 0);
  EXPECT_EQ(waiting, changes);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  form->edtMin->setText("jedna");
  form->Button1->click();
  EXPECT_EQ(box.shown.size(), 1U);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace radoz
