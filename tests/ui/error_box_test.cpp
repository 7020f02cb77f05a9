#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <functional>

#include "tests/ui/fixtures.h"
#include "ui/qt/box_lines.h"
#include "ui/qt/message_box.h"

namespace radoz {
namespace {

struct BoxLinesRow {
  const char* name;
  QString text;
  int width;  // in average characters of the font
  int maxLines;
  QStringList lines;
};

void PrintTo(const BoxLinesRow& row, std::ostream* out) {
  *out << row.name;
}

// A fixed-pitch font, so that widths in characters are exact.
QFont FixedFont() {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPixelSize(12);
  font.setStyleHint(QFont::Monospace);
  return font;
}

// A width that `count` characters of FixedFont() fill, and one more would not fit in.
int CharsWide(int count) {
  return QFontMetrics(FixedFont()).horizontalAdvance(QString(count, u'x')) + 1;
}

class BoxLinesTest : public ::testing::TestWithParam<BoxLinesRow> {};

TEST_P(BoxLinesTest, WrapsWithinTheWidthAndElidesOnlyTheMiddle) {
  const BoxLinesRow& row = GetParam();
  EXPECT_EQ(BoxLines(row.text, FixedFont(), CharsWide(row.width), row.maxLines),
            row.lines.join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BoxLinesTest,
    ::testing::Values(
        BoxLinesRow{"Short", "Out of memory.", 20, 5, {"Out of memory."}},
        BoxLinesRow{"Empty", "", 20, 5, {""}},
        BoxLinesRow{"AtSpaces", "one two three four", 9, 5, {"one two", "three", "four"}},
        // One long word, such as a path, is broken anywhere, never left to run off the box.
        BoxLinesRow{"AnywhereWithoutSpaces", "abcdefghijkl", 5, 5, {"abcde", "fghij", "kl"}},
        BoxLinesRow{"OwnBreaksKept", "a\nb\r\nc\rd", 20, 5, {"a", "b", "c", "d"}},
        BoxLinesRow{"ExactlyFits", "aaaa bbbb cccc", 4, 3, {"aaaa", "bbbb", "cccc"}},
        // One line too many: the first and the last stay, the middle gives way.
        BoxLinesRow{"OneLineTooMany", "aaaa bbbb cccc dddd", 4, 3, {"aaaa", "…", "dddd"}},
        BoxLinesRow{"ManyLines",
                    "l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9",
                    20,
                    5,
                    {"l1", "l2", "…", "l8", "l9"}},
        BoxLinesRow{"OneLineOnly", "l1\nl2", 20, 1, {"…"}},
        // Lines break between words only: not after a slash or a hyphen inside one.
        BoxLinesRow{"NotAfterASlash", "aa bb/cc", 6, 5, {"aa", "bb/cc"}},
        BoxLinesRow{"NotAfterAHyphen", "aa bb-cc", 6, 5, {"aa", "bb-cc"}},
        BoxLinesRow{
            "CzechWordsWhole", "Počet period: dvě stě", 12, 5, {"Počet", "period: dvě", "stě"}},
        // A word too wide for a line starts a line of its own and fills it.
        BoxLinesRow{"LongWordAfterOthers", "ab cdefghij", 5, 5, {"ab", "cdefg", "hij"}},
        // Spaces at a break show nothing; spaces inside a line stay as typed.
        BoxLinesRow{"SpacesAtABreakGo", "aaaa    bbbb  ", 4, 5, {"aaaa", "bbbb"}},
        BoxLinesRow{"SpacesInsideALineStay", "  a  b", 20, 5, {"  a  b"}},
        // Inside a word only between characters: a letter and its accent stay together.
        BoxLinesRow{"BetweenCharactersOnly",
                    QString::fromUtf8("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"),
                    4,
                    5,
                    {QString::fromUtf8("e\u0301e\u0301e\u0301e\u0301"),
                     QString::fromUtf8("e\u0301e\u0301")}}),
    [](const auto& info) { return std::string(info.param.name); });

// A pasted text: only the pieces at its ends are laid out, so the lines are those of the
// text's start and end, whatever its length.
TEST(BoxLines, AMillionCharactersKeepTheirStartAndEnd) {
  QString text;
  for (int i = 0; text.size() < 1'000'000; ++i) {
    text += QString::number(i) + u' ';
  }
  text += QStringLiteral("END");
  const QStringList lines = BoxLines(text, FixedFont(), CharsWide(40), 9).split(u'\n');
  ASSERT_EQ(lines.size(), 9);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("0 1 2 3 4 5 6 7 8 9 10 11")));
  EXPECT_EQ(lines[4], QStringLiteral("…"));
  EXPECT_TRUE(lines[8].endsWith(QStringLiteral(" END")));
  for (const QString& line : lines) {
    EXPECT_LE(line.size(), 40);
    EXPECT_TRUE(text.contains(line) || line == QStringLiteral("…")) << line.toStdString();
  }
}

// A message of 570 characters (Czech text typed where a number belongs), with a path and
// hyphens that a line breaker following the Unicode rules would break after.
const QString kCzechMessage = QString::fromUtf8(
    "'Nastavení okna se nepodařilo přečíst, protože soubor "
    "/home/uživatel/Dokumenty/Měření/Laboratoř-2/Setting.ini obsahuje místo šířky okna dlouhý "
    "popis měřicí stanice v laboratoři číslo dvě, kterou správce přejmenoval při poslední "
    "aktualizaci konfigurace přístrojů; zkontrolujte prosím obsah souboru, opravte hodnotu "
    "ručně nebo soubor smažte, aby program mohl při příštím spuštění použít výchozí velikost "
    "okna a uložit ji znovu do stejné složky vedle spustitelného souboru, kde máte oprávnění k "
    "zápisu (čtení-zápis), a poté zkuste vykreslit průběh znovu' is not a valid integer value.");

// Calls `check` with the box that Show opens, then closes it.
void WithShownBox(const QString& text, const std::function<void(QDialog&)>& check,
                  QWidget* owner = nullptr) {
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      ADD_FAILURE() << "no box is open";
      return;
    }
    seen = true;
    check(*box);
    box->accept();
  });
  if (owner != nullptr) {
    owner->activateWindow();
  }
  MessageErrorBox().Show("Radoz", text.toStdString());
  EXPECT_TRUE(seen);
}

QString ShownText(const QDialog& box) {
  const auto* label = box.findChild<QLabel*>(QStringLiteral("text"));
  return label != nullptr ? label->text() : QString();
}

// The real box: modal, stop icon, one OK button, no minimise or maximise button, the
// transient of the active window; closing it gives the focus back.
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

  WithShownBox("Unable to write to /a/Setting.ini.", [&window](QDialog& box) {
    EXPECT_EQ(box.windowTitle(), "Radoz");
    EXPECT_EQ(ShownText(box), "Unable to write to /a/Setting.ini.");
    EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(box.windowHandle()->transientParent(), window.windowHandle());
    const Qt::WindowFlags flags = box.windowHandle()->flags();
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    const auto* buttons = box.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->standardButtons(), QDialogButtonBox::Ok);
    const QList<QLabel*> labels = box.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](const QLabel* label) { return !label->pixmap().isNull(); }));
    EXPECT_EQ(QApplication::activeModalWidget(), &box);
  });
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == second; }));
  EXPECT_EQ(QApplication::activeWindow(), &window);
}

// A style whose dialog buttons carry icons, as some desktops' do (the generic X11 theme).
class ButtonIconsStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) {
      return 1;
    }
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

// OK carries no icon, whatever the desktop gives dialog buttons.
TEST(MessageErrorBox, OkHasNoIconWhereTheDesktopGivesButtonsIcons) {
  const QString before = QApplication::style()->name();
  QApplication::setStyle(new ButtonIconsStyle);
  WithShownBox("x", [](QDialog& box) {
    const auto* buttons = box.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_TRUE(buttons->style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons));
    const QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->icon().isNull());
  });
  QApplication::setStyle(before);
}

// Counts the state changes that reach the window's own handler.
class StateCounting final : public QWidget {
 public:
  int stateChanges = 0;

 protected:
  void changeEvent(QEvent* event) override {
    stateChanges += event->type() == QEvent::WindowStateChange ? 1 : 0;
    QWidget::changeEvent(event);
  }
};

// While the box is open the shown windows cannot be resized, maximised or minimised by the
// user: a minimise that comes all the same is undone and never reaches the window's
// handler. All of it is back when the box closes.
TEST(MessageErrorBox, FreezesTheFramesOfShownWindowsWhileOpen) {
  StateCounting window;
  window.setMinimumSize(120, 30);
  window.resize(400, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const Qt::WindowFlags before = window.windowHandle()->flags();
  WithShownBox(
      "x",
      [&window](QDialog&) {
        EXPECT_EQ(window.minimumSize(), QSize(400, 300));
        EXPECT_EQ(window.maximumSize(), QSize(400, 300));
        EXPECT_FALSE(window.windowHandle()->flags() &
                     (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        window.showMinimized();
        EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.isMinimized(); }));
      },
      &window);
  EXPECT_EQ(window.stateChanges, 0);
  EXPECT_FALSE(window.isMinimized());
  EXPECT_EQ(window.minimumSize(), QSize(120, 30));
  EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  EXPECT_EQ(window.windowHandle()->flags(), before);
  EXPECT_EQ(window.size(), QSize(400, 300));
  // Afterwards a minimise is the window's own again.
  window.showMinimized();
  EXPECT_TRUE(QTest::qWaitFor([&window] { return window.isMinimized(); }));
  EXPECT_EQ(window.stateChanges, 1);
}

// Whether `color` is ink: the dark text on the box's light face.
bool IsInk(QColor color) {
  constexpr int kDark = 110;
  return color.lightness() < kDark;
}

// The box as its picture shows it: the stop icon's red in the icon's place, and in the text's
// place one band of ink for each line of its text, each band a line spacing high, and no ink
// below the last.
::testing::AssertionResult ShowsTheIconAndTheLines(const QImage& shot, const QDialog& box) {
  const auto* text = box.findChild<QLabel*>(QStringLiteral("text"));
  const QList<QLabel*> labels = box.findChildren<QLabel*>();
  const auto icon = std::find_if(labels.begin(), labels.end(),
                                 [](const QLabel* label) { return !label->pixmap().isNull(); });
  if (text == nullptr || icon == labels.end()) {
    return ::testing::AssertionFailure() << "the box lacks its text or its icon";
  }
  int red = 0;
  const QRect iconPlace = (*icon)->geometry();
  for (int y = iconPlace.top(); y <= iconPlace.bottom(); ++y) {
    for (int x = iconPlace.left(); x <= iconPlace.right(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      red += (c.red() > 150 && c.green() < 100 && c.blue() < 100) ? 1 : 0;
    }
  }
  // The stop icon is mostly a red disc.
  if (red < iconPlace.width() * iconPlace.height() / 4) {
    return ::testing::AssertionFailure() << "only " << red << " red pixels in the icon's place";
  }
  const QRect place = text->geometry();
  const int spacing = QFontMetrics(text->font()).lineSpacing();
  const int lines = static_cast<int>(text->text().count(u'\n')) + 1;
  const int top = place.top() + (place.height() - lines * spacing) / 2;
  const auto inkIn = [&](int from, int to) {
    int ink = 0;
    for (int y = std::max(from, place.top()); y < std::min(to, place.bottom() + 1); ++y) {
      for (int x = place.left(); x <= place.right(); ++x) {
        ink += IsInk(shot.pixelColor(x, y)) ? 1 : 0;
      }
    }
    return ink;
  };
  for (int line = 0; line < lines; ++line) {
    if (inkIn(top + line * spacing, top + (line + 1) * spacing) == 0) {
      return ::testing::AssertionFailure()
             << "line " << line << " of " << lines << " shows nothing";
    }
  }
  if (const int below = inkIn(top + lines * spacing, place.bottom() + 1); below != 0) {
    return ::testing::AssertionFailure() << below << " pixels of ink below the last line";
  }
  return ::testing::AssertionSuccess();
}

// The box's picture, kept beside the window's screenshot to look at, after it has been
// checked.
::testing::AssertionResult SaveScreenshot(QDialog& box, const char* name) {
  const QImage shot = box.grab().toImage();
  if (::testing::AssertionResult shows = ShowsTheIconAndTheLines(shot, box); !shows) {
    return shows;
  }
  if (!QDir().mkpath(RADOZ_SCREENSHOT_DIR) ||
      !shot.save(QStringLiteral(RADOZ_SCREENSHOT_DIR "/") + QLatin1String(name))) {
    return ::testing::AssertionFailure() << "cannot save " << name;
  }
  return ::testing::AssertionSuccess();
}

// Ctrl+C in the box, once it is the active window; false when it does not become one.
bool CopyWithCtrlC(QDialog& box) {
  QGuiApplication::clipboard()->clear();
  box.activateWindow();
  if (!QTest::qWaitForWindowActive(&box)) {
    return false;
  }
  QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
  return true;
}

// A long message is shown whole and wrapped within the screen; one that cannot fit on it
// keeps its start and end. Ctrl+C copies the whole message either way.
TEST(MessageErrorBox, LongMessagesStayWithinTheScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QString path = QStringLiteral("/") + QString(2046, u'p');
  WithShownBox(path, [&](QDialog& box) {
    EXPECT_TRUE(screen.contains(box.frameGeometry())) << box.width() << "x" << box.height();
    // (Compared as truth values: a failure would print the whole text.)
    EXPECT_TRUE(ShownText(box).remove(u'\n') == path);
    EXPECT_TRUE(SaveScreenshot(box, "error-box-path.png"));
    EXPECT_TRUE(CopyWithCtrlC(box));
    EXPECT_TRUE(QGuiApplication::clipboard()->text() == path);
  });
  QString pasted;
  for (int i = 0; pasted.size() < 1'000'000; ++i) {
    pasted += QString::number(i) + u' ';
  }
  WithShownBox(pasted, [&](QDialog& box) {
    EXPECT_TRUE(screen.contains(box.frameGeometry())) << box.width() << "x" << box.height();
    const QStringList lines = ShownText(box).split(u'\n');
    EXPECT_TRUE(pasted.startsWith(lines.first() + u' '));
    EXPECT_TRUE(lines.contains(QStringLiteral("…")));
    EXPECT_TRUE(SaveScreenshot(box, "error-box-pasted.png"));
    EXPECT_TRUE(pasted.trimmed().endsWith(lines.last()));
    EXPECT_TRUE(CopyWithCtrlC(box));
    EXPECT_TRUE(QGuiApplication::clipboard()->text() == pasted);
  });
}

// The lines of a long Czech message break between words, at a space, and inside a word only
// where the word alone is wider than the box's text (the path, on a small screen).
TEST(MessageErrorBox, BreaksLinesOnlyBetweenWords) {
  WithShownBox(kCzechMessage, [](QDialog& box) {
    const auto* label = box.findChild<QLabel*>(QStringLiteral("text"));
    ASSERT_NE(label, nullptr);
    const QFontMetrics metrics(label->font());
    const QStringList lines = label->text().split(u'\n');
    EXPECT_GT(lines.size(), 1);
    qsizetype at = 0;
    for (const QString& line : lines) {
      ASSERT_EQ(kCzechMessage.mid(at, line.size()), line);
      at += line.size();
      if (at == kCzechMessage.size()) {
        break;
      }
      if (kCzechMessage[at] == u' ') {
        ++at;
        continue;
      }
      const qsizetype start = kCzechMessage.lastIndexOf(u' ', at) + 1;
      const qsizetype end = kCzechMessage.indexOf(u' ', at);
      const QString word = kCzechMessage.mid(start, end - start);
      EXPECT_GT(metrics.horizontalAdvance(word), label->width()) << word.toStdString();
    }
    EXPECT_EQ(at, kCzechMessage.size());
  });
}

// The box grows with the screen as the desktop's message box does: on a screen of 1600
// pixels the message takes a few long lines, within 5/8 of the screen's width.
TEST(MessageErrorBox, GrowsWithTheScreen) {
  const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
  if (free.width() < 1600) {
    GTEST_SKIP() << "needs a screen of 1600 pixels or more (the ui_box_large_screen test)";
  }
  WithShownBox(kCzechMessage, [&free](QDialog& box) {
    const QStringList lines = ShownText(box).split(u'\n');
    EXPECT_LE(lines.size(), 6);
    EXPECT_GT(box.width(), free.width() / 2);
    EXPECT_LE(box.frameGeometry().width(), free.width() * 5 / 8);
    EXPECT_TRUE(SaveScreenshot(box, "error-box-czech.png"));
  });
}

}  // namespace
}  // namespace radoz
