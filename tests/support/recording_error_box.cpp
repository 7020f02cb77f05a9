/*
 * Show() appends to a list that nothing here clears, so Texts() gives every message so far, oldest
 * first, repeats included.
 */
#include "tests/support/recording_error_box.h"

#include "chart/line_series.h"
#include "ui/form1.h"

namespace radoz::test {

void RecordingErrorBox::Show(const QString& caption, const QString& text) {
  shown.push_back(
      {caption, text, Form1 != nullptr ? static_cast<long long>(Form1->Series1->Count()) : -1});
}

QStringList RecordingErrorBox::Texts() const {
  QStringList texts;
  for (const Shown& box : shown) {
    texts << box.text;
  }
  return texts;
}

}  // namespace radoz::test
