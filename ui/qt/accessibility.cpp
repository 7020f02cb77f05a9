#include "ui/qt/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QString>
#include <string_view>

#include "ui/qt/form1_window.h"
#include "ui/text_boundaries.h"

namespace radoz {

namespace {

[[nodiscard]] TextUnit UnitOf(QAccessible::TextBoundaryType boundary) {
  switch (boundary) {
    case QAccessible::CharBoundary:
      return TextUnit::kCharacter;
    case QAccessible::WordBoundary:
      return TextUnit::kWord;
    case QAccessible::SentenceBoundary:
      return TextUnit::kSentence;
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary:
      return TextUnit::kLine;
    case QAccessible::NoBoundary:
      break;
  }
  return TextUnit::kWhole;
}

// A field: Qt's own interface for it, save the pieces of its text, which it finds itself.
class FieldAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  // `qt` is Qt's interface for the same field, which Qt's cache owns.
  FieldAccessible(QLineEdit* field, QAccessibleInterface* qt)
      : QAccessibleWidget(field, QAccessible::EditableText),
        m_qt(qt),
        m_text(qt->textInterface()) {}

  [[nodiscard]] QAccessible::Role role() const override { return m_qt->role(); }
  [[nodiscard]] QAccessible::State state() const override { return m_qt->state(); }
  [[nodiscard]] QString text(QAccessible::Text kind) const override { return m_qt->text(kind); }
  void setText(QAccessible::Text kind, const QString& text) override { m_qt->setText(kind, text); }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) {
      return static_cast<QAccessibleTextInterface*>(this);
    }
    return m_qt->interface_cast(type);
  }

  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                           int* end) const override {
    return Answer(PieceBefore(Whole(), offset, UnitOf(boundary)), start, end);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                       int* end) const override {
    return Answer(PieceAt(Whole(), offset, UnitOf(boundary)), start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                          int* end) const override {
    return Answer(PieceAfter(Whole(), offset, UnitOf(boundary)), start, end);
  }

  // The rest of the text interface, but for the attributes, is Qt's.
  void selection(int index, int* start, int* end) const override {
    m_text->selection(index, start, end);
  }
  [[nodiscard]] int selectionCount() const override { return m_text->selectionCount(); }
  void addSelection(int start, int end) override { m_text->addSelection(start, end); }
  void removeSelection(int index) override { m_text->removeSelection(index); }
  void setSelection(int index, int start, int end) override {
    m_text->setSelection(index, start, end);
  }
  [[nodiscard]] int cursorPosition() const override { return m_text->cursorPosition(); }
  void setCursorPosition(int position) override { m_text->setCursorPosition(position); }
  [[nodiscard]] QString text(int start, int end) const override { return m_text->text(start, end); }
  [[nodiscard]] int characterCount() const override { return m_text->characterCount(); }
  [[nodiscard]] QRect characterRect(int offset) const override {
    return m_text->characterRect(offset);
  }
  [[nodiscard]] int offsetAtPoint(const QPoint& point) const override {
    return m_text->offsetAtPoint(point);
  }
  void scrollToSubstring(int start, int end) override { m_text->scrollToSubstring(start, end); }
  // A field's text has one look throughout: one run of attributes, none of them set. (Qt's
  // own answer is an empty run at each offset, from which Orca, reading a field's line run by
  // run, keeps all but its last character: "100" reads "10".)
  QString attributes(int offset, int* start, int* end) const override {
    const TextPiece run = PieceAt(Whole(), offset, TextUnit::kWhole);
    *start = run.start;
    *end = run.end;
    return {};
  }

 private:
  // The text as the interface shows it (a password field's masked).
  [[nodiscard]] std::u16string_view Whole() const {
    m_whole = m_text->text(0, m_text->characterCount());
    return {reinterpret_cast<const char16_t*>(m_whole.utf16()),
            static_cast<std::size_t>(m_whole.size())};
  }
  [[nodiscard]] QString Answer(const TextPiece& piece, int* start, int* end) const {
    *start = piece.start;
    *end = piece.end;
    return piece.start < 0 ? QString() : m_whole.mid(piece.start, piece.end - piece.start);
  }

  QAccessibleInterface* m_qt;
  QAccessibleTextInterface* m_text;
  mutable QString m_whole;  // the text of the last question
};

// Set while Qt's own factory is asked for a field's interface.
bool askingQt = false;

QAccessibleInterface* WindowFactory(const QString&, QObject* object) {
  if (askingQt || object == nullptr) {
    return nullptr;
  }
  if (auto* window = qobject_cast<Form1Window*>(object)) {
    return new QAccessibleWidget(window, QAccessible::Window);
  }
  auto* field = qobject_cast<QLineEdit*>(object);
  if (field == nullptr) {
    return nullptr;
  }
  // Qt's own interface for the field, made by asking Qt with this factory aside. Qt's cache
  // keeps it under the field until the interface returned here takes its place, and deletes
  // it when the cache goes.
  askingQt = true;
  QAccessibleInterface* qt = QAccessible::queryAccessibleInterface(field);
  askingQt = false;
  if (qt == nullptr || qt->textInterface() == nullptr) {
    return nullptr;
  }
  return new FieldAccessible(field, qt);
}

}  // namespace

void InstallWindowAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(&WindowFactory);
    return true;
  }();
  static_cast<void>(installed);
}

}  // namespace radoz
