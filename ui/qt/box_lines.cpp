#include "ui/qt/box_lines.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

namespace radoz {

namespace {

constexpr QChar kEllipsis = u'\u2026';

bool IsBreak(QChar c) {
  return c == u'\n' || c == u'\r';
}

// A laid-out line: where it starts in the text laid out and how long it is, without the
// spaces at its end and the line break.
struct Line {
  qsizetype start;
  qsizetype length;
};

// Lays `text` out in lines no wider than `width`, at most `most` of them. Lines break at
// spaces and at the text's own line breaks (CR LF, CR or LF) only; a word wider than a line by
// itself is broken between its characters (grapheme clusters), as much of it on each line as
// fits. Each piece of text is measured once, so the cost follows the length laid out.
class Wrapper final {
 public:
  Wrapper(QStringView text, const QFont& font, int width)
      : m_text(text), m_metrics(font), m_width(width) {}

  std::vector<Line> LayOut(qsizetype most) {
    std::vector<Line> lines;
    qsizetype at = 0;
    while (static_cast<qsizetype>(lines.size()) < most) {
      qsizetype end = at;
      while (end < m_text.size() && !IsBreak(m_text[end])) {
        ++end;
      }
      Paragraph(at, end, most, lines);
      if (end == m_text.size()) {
        break;
      }
      at = end +
           (m_text[end] == u'\r' && end + 1 < m_text.size() && m_text[end + 1] == u'\n' ? 2 : 1);
    }
    if (static_cast<qsizetype>(lines.size()) > most) {
      lines.resize(static_cast<std::size_t>(most));
    }
    return lines;
  }

 private:
  qreal Advance(qsizetype from, qsizetype to) const {
    return m_metrics.horizontalAdvance(m_text.sliced(from, to - from).toString());
  }

  qsizetype SpacesFrom(qsizetype at, qsizetype end) const {
    while (at < end && m_text[at] == u' ') {
      ++at;
    }
    return at;
  }

  qsizetype WordEnd(qsizetype at, qsizetype end) const {
    while (at < end && m_text[at] != u' ') {
      ++at;
    }
    return at;
  }

  // The end of as much of the word from `from` to `to` as fits on a line, at least one
  // character.
  qsizetype FittingPart(qsizetype from, qsizetype to) const {
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, m_text.sliced(from, to - from));
    qreal used = 0;
    qsizetype fits = from;
    for (qsizetype boundary = clusters.toNextBoundary(); boundary > 0;
         boundary = clusters.toNextBoundary()) {
      used += Advance(fits, from + boundary);
      if (used > m_width && fits > from) {
        break;
      }
      fits = from + boundary;
    }
    return fits;
  }

  // The lines of the paragraph from `from` to `end`, appended to `lines`, up to `most`.
  void Paragraph(qsizetype from, qsizetype end, qsizetype most, std::vector<Line>& lines) const {
    if (from == end) {
      lines.push_back({from, 0});
      return;
    }
    qsizetype start = from;
    while (start < end && static_cast<qsizetype>(lines.size()) < most) {
      // Words join the line while they fit, each with the spaces before it.
      qreal used = 0;
      qsizetype stop = start;
      for (qsizetype word = start; word < end;) {
        const qsizetype wordStart = SpacesFrom(word, end);
        if (wordStart == end) {
          break;  // spaces at the paragraph's end show nothing
        }
        const qsizetype wordEnd = WordEnd(wordStart, end);
        used += Advance(word, wordEnd);
        if (used > m_width) {
          break;
        }
        stop = wordEnd;
        word = wordEnd;
      }
      if (stop == start) {
        stop = FittingPart(start, WordEnd(SpacesFrom(start, end), end));
      }
      lines.push_back({start, stop - start});
      start = SpacesFrom(stop, end);
    }
  }

  QStringView m_text;
  QFontMetricsF m_metrics;
  qreal m_width;
};

// Lines taken from one end of a text, with where each starts in it.
struct End {
  QStringList lines;
  std::vector<qsizetype> starts;
  std::vector<qsizetype> ends;
  bool all = false;  // the text has no more lines than were asked for
};

// The first (`front`) or last `count` lines of `text`. Only a piece at that end is laid out,
// doubled until it holds more lines than asked for; a line cut by the piece's edge is never
// taken. `guess` is the piece's first length.
End LinesAtEnd(const QString& text, const QFont& font, int width, int count, bool front,
               qsizetype guess) {
  for (qsizetype length = std::max<qsizetype>(guess, 1);; length *= 2) {
    qsizetype from = front ? 0 : std::max<qsizetype>(0, text.size() - length);
    qsizetype to = front ? std::min(length, text.size()) : text.size();
    // A surrogate pair is not split by the piece's edge.
    if (to < text.size() && text[to].isLowSurrogate()) {
      ++to;
    }
    if (from > 0 && text[from].isLowSurrogate()) {
      --from;
    }
    const bool whole = from == 0 && to == text.size();
    const QStringView piece = QStringView(text).sliced(from, to - from);
    // The front needs one line more than asked for to know whether there are more; the back
    // needs all of its piece's lines.
    const std::vector<Line> lines =
        Wrapper(piece, font, width).LayOut(front ? qsizetype{count} + 1 : piece.size() + 1);
    const auto available = static_cast<qsizetype>(lines.size());
    if (!whole && available <= count) {
      continue;
    }
    End end;
    end.all = whole && available <= count;
    const qsizetype taken = std::min<qsizetype>(count, available);
    const qsizetype first = front ? 0 : available - taken;
    for (qsizetype i = first; i < first + taken; ++i) {
      end.lines << piece.sliced(lines[i].start, lines[i].length).toString();
      end.starts.push_back(from + lines[i].start);
      end.ends.push_back(from + lines[i].start + lines[i].length);
    }
    return end;
  }
}

// Enough of the text for the lines asked for, unless the text is mostly narrow characters;
// the piece then grows.
qsizetype FirstGuess(const QFont& font, int width, int lines) {
  const int narrowest = std::max(1, QFontMetrics(font).averageCharWidth() / 2);
  return qsizetype{lines + 1} * (width / narrowest + 1);
}

}  // namespace

std::optional<QString> WholeLines(const QString& text, const QFont& font, int width, int maxLines) {
  width = std::max(width, 1);
  maxLines = std::max(maxLines, 1);
  const End head = LinesAtEnd(text, font, width, maxLines, true, FirstGuess(font, width, maxLines));
  if (!head.all) {
    return std::nullopt;
  }
  return head.lines.join(u'\n');
}

QString BoxLines(const QString& text, const QFont& font, int width, int maxLines) {
  width = std::max(width, 1);
  maxLines = std::max(maxLines, 1);
  const qsizetype guess = FirstGuess(font, width, maxLines);
  const End head = LinesAtEnd(text, font, width, maxLines, true, guess);
  if (head.all) {
    return head.lines.join(u'\n');
  }
  const int headCount = maxLines / 2;
  const int tailCount = maxLines - 1 - headCount;
  QStringList lines = head.lines.first(headCount);
  const qsizetype headStop = headCount > 0 ? head.ends[headCount - 1] : 0;
  lines << QString(kEllipsis);
  if (tailCount > 0) {
    const End tail = LinesAtEnd(text, font, width, tailCount, false, guess);
    for (qsizetype i = 0; i < tail.lines.size(); ++i) {
      // Laid out from another start, the end could reach back into the lines already shown.
      if (tail.starts[i] >= headStop) {
        lines << tail.lines[i];
      }
    }
  }
  return lines.join(u'\n');
}

}  // namespace radoz
