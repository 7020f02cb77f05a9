#pragma once

#include <QString>

class QFont;

namespace radoz {

// `text` as the error box shows it: broken into lines no wider than `width` pixels in `font`
// (at spaces where it can, anywhere where it must; its own line breaks kept), joined by
// "\n". When that takes more than `maxLines` lines, the first and the last of them stay and
// one line "…" stands for the middle, so that the result has `maxLines` lines. The cost
// follows `maxLines` and `width`, not the length of `text`.
[[nodiscard]] QString BoxLines(const QString& text, const QFont& font, int width, int maxLines);

}  // namespace radoz
