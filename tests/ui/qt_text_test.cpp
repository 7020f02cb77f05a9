// What the Qt front end adds to the core's rules: the window font, and lower case by Qt's
// rules for the application title.
#include "ui/qt/qt_text.h"

#include <gtest/gtest.h>

#include <QFont>

#include "ui/layout.h"
#include "ui/message_rules.h"
#include "ui/qt/form1_window.h"

namespace radoz {
namespace {

TEST(WindowFont, IsTheLayoutsFamilyAtEightPointsInWholePixels) {
  EXPECT_EQ(WindowFont(96).pixelSize(), 11);
  EXPECT_EQ(WindowFont(120).pixelSize(), 13);
  EXPECT_EQ(WindowFont(144).pixelSize(), 16);
  EXPECT_EQ(WindowFont(96).family(), ToQString(kWindowFontFamily));
}

TEST(ApplicationTitle, LowersLettersOutsideAsciiByQtsRules) {
  EXPECT_EQ(ApplicationTitle("/p/ČÁRA.bin", &LowerCaseQt), "Čára");
  EXPECT_EQ(ApplicationTitle("/p/ŽLUŤOUČKÝ.KŮŇ", &LowerCaseQt), "Žluťoučký");
  EXPECT_EQ(ApplicationTitle("/p/AbcDef.Gh.exe", &LowerCaseQt), "Abcdef");
}

}  // namespace
}  // namespace radoz
