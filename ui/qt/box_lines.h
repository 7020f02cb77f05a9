#pragma once

#include <QString>
#include <optional>

class QFont;

namespace radoz {

// `text` as the error box shows it: broken into lines no wider than `width` pixels in `font`
// (between words, at spaces; inside a word only where the word alone is wider than a line; its
// own line breaks kept), joined by "\n". When that takes more than `maxLines` lines, the first
// and the last of them stay and one line "…" stands for the middle, so that the result has
// `maxLines` lines. The cost follows `maxLines` and `width`, not the length of `text`.
[[nodiscard]] QString BoxLines(const QString& text, const QFont& font, int width, int maxLines);

// `text` broken into lines as BoxLines breaks it, where that takes no more than `maxLines`
// lines; nothing where it takes more. Costs what BoxLines does.
[[nodiscard]] std::optional<QString> WholeLines(const QString& text, const QFont& font, int width,
                                                int maxLines);

}  // namespace radoz
