// A field as assistive technology asks it through Qt's own interface: every piece of its text
// answered at once (Qt 6.4's own loops for good at the end of a word), one run of attributes,
// and the rest Qt's.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QString>
#include <memory>

#include "ui/qt/accessibility.h"

namespace radoz {
namespace {

struct Piece {
  QString text;
  int start;
  int end;
  friend bool operator==(const Piece&, const Piece&) = default;
};

void PrintTo(const Piece& piece, std::ostream* out) {
  *out << '"' << piece.text.toStdString() << "\" " << piece.start << "-" << piece.end;
}

class FieldAccessibleTest : public ::testing::Test {
 protected:
  FieldAccessibleTest() { InstallWindowAccessibility(); }

  [[nodiscard]] QAccessibleTextInterface* TextOf(QLineEdit& field) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&field);
    return iface != nullptr ? iface->textInterface() : nullptr;
  }
};

TEST_F(FieldAccessibleTest, AnswersThePiecesOfItsTextItself) {
  QLineEdit field(QStringLiteral("100"));
  QAccessibleTextInterface* text = TextOf(field);
  ASSERT_NE(text, nullptr);
  const auto at = [text](int offset, QAccessible::TextBoundaryType boundary) {
    Piece piece;
    piece.text = text->textAtOffset(offset, boundary, &piece.start, &piece.end);
    return piece;
  };
  // The caret after the number: no word at the end, the number before it, the line it is on.
  EXPECT_EQ(at(3, QAccessible::WordBoundary), (Piece{QString(), 3, 3}));
  Piece before;
  before.text = text->textBeforeOffset(3, QAccessible::WordBoundary, &before.start, &before.end);
  EXPECT_EQ(before, (Piece{QStringLiteral("100"), 0, 3}));
  EXPECT_EQ(at(3, QAccessible::LineBoundary), (Piece{QStringLiteral("100"), 0, 3}));
  EXPECT_EQ(at(-1, QAccessible::WordBoundary), (Piece{QString(), -1, -1}));
  EXPECT_EQ(at(4, QAccessible::SentenceBoundary), (Piece{QString(), -1, -1}));
  EXPECT_EQ(at(1, QAccessible::CharBoundary), (Piece{QStringLiteral("0"), 1, 2}));

  // A new text is answered from.
  field.setText(QStringLiteral("Počet period"));
  EXPECT_EQ(at(2, QAccessible::WordBoundary), (Piece{QStringLiteral("Počet"), 0, 5}));
  Piece after;
  after.text = text->textAfterOffset(0, QAccessible::WordBoundary, &after.start, &after.end);
  EXPECT_EQ(after, (Piece{QStringLiteral(" "), 5, 6}));
}

TEST_F(FieldAccessibleTest, ItsTextIsOneRunOfAttributes) {
  QLineEdit field(QStringLiteral("100"));
  QAccessibleTextInterface* text = TextOf(field);
  ASSERT_NE(text, nullptr);
  for (int offset = 0; offset <= 3; ++offset) {
    int start = -2;
    int end = -2;
    EXPECT_EQ(text->attributes(offset, &start, &end), QString()) << offset;
    EXPECT_EQ(start, 0) << offset;
    EXPECT_EQ(end, 3) << offset;
  }
}

// The rest is Qt's own interface for the field: its role, value, caret and selection.
TEST_F(FieldAccessibleTest, LeavesTheRestToQt) {
  auto field = std::make_unique<QLineEdit>(QStringLiteral("2"));
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field.get());
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::EditableText);
  EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("2"));
  EXPECT_TRUE(iface->state().editable);
  EXPECT_NE(iface->editableTextInterface(), nullptr);
  QAccessibleTextInterface* text = iface->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->characterCount(), 1);
  field->selectAll();
  int start = -1;
  int end = -1;
  text->selection(0, &start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(text->cursorPosition(), 1);
  // A field that goes takes its interface with it; another is asked afresh.
  field.reset();
  QLineEdit other(QStringLiteral("x"));
  ASSERT_NE(TextOf(other), nullptr);
  EXPECT_EQ(TextOf(other)->text(0, 1), QStringLiteral("x"));
}

}  // namespace
}  // namespace radoz
