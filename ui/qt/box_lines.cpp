#include "ui/qt/box_lines.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QTextLayout>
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
// fits. A word is measured once, a long one only as far as a line reaches, so the cost
// follows the lines laid out.
class Wrapper final {
 public:
  Wrapper(QStringView text, const QFont& font, int width)
      : m_text(text),
        m_font(font),
        m_metrics(font),
        m_width(width),
        // Twice the characters of average width that fill a line: a piece that long is wider
        // than a line, unless it is mostly narrow characters.
        m_overflowGuess(2 * (width / std::max<qreal>(1, m_metrics.averageCharWidth())) + 16) {}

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

  // `to`, or less where that would split a surrogate pair.
  qsizetype Whole(qsizetype to) const {
    return to < m_text.size() && m_text[to].isLowSurrogate() ? to - 1 : to;
  }

  // The end of a piece from `from`, `to` at most, that is wider than `room` where the text
  // from `from` to `to` is: a long word is measured only as far as needed.
  qsizetype Overflowing(qsizetype from, qsizetype to, qreal room) const {
    for (qsizetype length = m_overflowGuess;; length *= 2) {
      const qsizetype end = from + length >= to ? to : std::max(from + 1, Whole(from + length));
      if (end == to || Advance(from, end) > room) {
        return end;
      }
    }
  }

  // The advance of the text from `from` to `to` where it fits in `room`; more than `room`
  // where it does not.
  qreal AdvanceWithin(qsizetype from, qsizetype to, qreal room) const {
    return Advance(from, Overflowing(from, to, room));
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

  // The lines of a word from `from` to `to` that is wider than a line by itself, appended to
  // `lines` up to `most`: as much of it on each line as fits, broken between characters
  // (grapheme clusters) by Qt's own breaking anywhere, laid out in one go over as much of the
  // word as the lines still wanted reach. Its last part, which fits on a line, is left to join
  // the words after it; returns where that part starts.
  qsizetype BrokenWord(qsizetype from, qsizetype to, qsizetype most,
                       std::vector<Line>& lines) const {
    const qsizetype wanted = most - static_cast<qsizetype>(lines.size());
    const qsizetype reach =
        wanted * m_overflowGuess >= to - from ? to : Whole(from + wanted * m_overflowGuess);
    QTextLayout layout(m_text.sliced(from, reach - from).toString(), m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    std::vector<Line> parts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(m_width);
      parts.push_back({from + line.textStart(), std::max(1, line.textLength())});
    }
    layout.endLayout();
    // The last part is the word's rest, or cut by the edge of what was laid out: either way it
    // is laid out again with what follows. (Measured whole, the word may fit after all.)
    if (parts.size() > 1) {
      parts.pop_back();
    }
    for (const Line& part : parts) {
      if (static_cast<qsizetype>(lines.size()) == most) {
        break;
      }
      lines.push_back(part);
    }
    return lines.back().start + lines.back().length;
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
        used += AdvanceWithin(word, wordEnd, m_width - used);
        if (used > m_width) {
          break;
        }
        stop = wordEnd;
        word = wordEnd;
      }
      if (stop == start) {
        start = BrokenWord(start, WordEnd(SpacesFrom(start, end), end), most, lines);
        continue;
      }
      lines.push_back({start, stop - start});
      start = SpacesFrom(stop, end);
    }
  }

  QStringView m_text;
  QFont m_font;
  QFontMetricsF m_metrics;
  qreal m_width;
  qsizetype m_overflowGuess;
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
    const End tail =
        LinesAtEnd(text, font, width, tailCount, false, FirstGuess(font, width, tailCount));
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
