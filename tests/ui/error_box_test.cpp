#include "ui/error_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <new>
#include <stdexcept>

#include "graph/failures.h"
#include "settings/ini_file.h"
#include "tests/ui/fixtures.h"

namespace radoz {
namespace {

struct TextRow {
  const char* name;
  QString message;
  QString text;
};

void PrintTo(const TextRow& row, std::ostream* out) {
  *out << row.name;
}

class ErrorBoxTextTest : public ::testing::TestWithParam<TextRow> {};

TEST_P(ErrorBoxTextTest, AppendsAFullStopAfterCodeUnitsAboveIt) {
  EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ErrorBoxTextTest,
    ::testing::Values(
        TextRow{"Letter", "Unable to write to /x/Setting.ini",
                "Unable to write to /x/Setting.ini."},
        TextRow{"Digit", "Error 5", "Error 5."}, TextRow{"Colon", "Note:", "Note:."},
        TextRow{"Question", "Why?", "Why?."}, TextRow{"Slash", "a/", "a/."},
        TextRow{"FullStop", "Out of memory.", "Out of memory."},
        TextRow{"Quote", "'x' is not", "'x' is not."}, TextRow{"EndsInQuote", "'abc'", "'abc'"},
        TextRow{"Parenthesis", "(a)", "(a)"}, TextRow{"Comma", "a,", "a,"},
        TextRow{"Hyphen", "a-", "a-"}, TextRow{"Exclamation", "Stop!", "Stop!"},
        TextRow{"Space", "a ", "a "}, TextRow{"Empty", "", ""},
        // Above U+002E by code unit: a letter outside ASCII, and a trailing low surrogate.
        TextRow{"CzechLetter", QString::fromUtf8("Rozlišení"), QString::fromUtf8("Rozlišení.")},
        TextRow{"Surrogate", QString::fromUtf8("a\xF0\x9F\x98\x80"),
                QString::fromUtf8("a\xF0\x9F\x98\x80.")}),
    [](const auto& info) { return std::string(info.param.name); });

struct TitleRow {
  const char* name;
  QString path;
  QString title;
};

void PrintTo(const TitleRow& row, std::ostream* out) {
  *out << row.name;
}

class ApplicationTitleTest : public ::testing::TestWithParam<TitleRow> {};

TEST_P(ApplicationTitleTest, FileNameBeforeTheFirstDotFirstCharacterKept) {
  EXPECT_EQ(ApplicationTitle(GetParam().path), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Table, ApplicationTitleTest,
                         ::testing::Values(TitleRow{"Program", "/opt/radoz/bin/Radoz", "Radoz"},
                                           TitleRow{"UpperCase", "/usr/bin/ABC.exe", "Abc"},
                                           TitleRow{"TwoDots", "/p/AbcDef.Gh.exe", "Abcdef"},
                                           TitleRow{"LowerFirstStays", "/p/radoz", "radoz"},
                                           TitleRow{"DottedFolder", "/home/a.b/RADOZ", "Radoz"},
                                           TitleRow{"NonAscii", QString::fromUtf8("/p/ČÁRA.bin"),
                                                    QString::fromUtf8("Čára")},
                                           TitleRow{"LeadingDot", "/p/.Hidden", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The failure kinds become their messages; anything else that escapes is still shown.
TEST(RunReported, ShowsEachKindOfFailureOnce) {
  test::RecordingErrorBox box;
  RunReported(box, [] { throw EIniFileException("Unable to write to /a/Setting.ini"); });
  RunReported(box, [] { throw EZeroDivide(); });
  RunReported(box, [] { throw std::bad_alloc(); });
  RunReported(box, [] { throw std::runtime_error("plain"); });
  RunReported(box, [] { throw 42; });
  RunReported(box, [] {});
  EXPECT_EQ(box.Texts(),
            (QStringList{"Unable to write to /a/Setting.ini.", "Floating point division by zero.",
                         "Out of memory.", "plain.", "Unknown failure."}));
  for (const auto& shown : box.shown) {
    EXPECT_EQ(shown.caption, QApplication::applicationDisplayName());
  }
}

// The real box: modal, stop icon, one OK button; closing it gives the focus back.
TEST(MessageErrorBox, IsModalWithStopIconAndOkAndRestoresTheFocus) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* first = new QLineEdit(&window);
  auto* second = new QLineEdit(&window);
  layout->addWidget(first);
  layout->addWidget(second);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  second->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), second);

  bool seen = false;
  QTimer::singleShot(0, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen = true;
    EXPECT_EQ(box->windowTitle(), "Radoz");
    EXPECT_EQ(box->text(), "Unable to write to /a/Setting.ini.");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_TRUE(box->isModal());
    EXPECT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    box->button(QMessageBox::Ok)->click();
  });
  MessageErrorBox box;
  box.Show("Radoz", "Unable to write to /a/Setting.ini.");
  EXPECT_TRUE(seen);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == second; }));
  EXPECT_EQ(QApplication::activeWindow(), &window);
}

}  // namespace
}  // namespace radoz
