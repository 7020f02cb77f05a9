#include "ui/qt/box_lines.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>
#include <vector>

namespace radoz {

namespace {

constexpr QChar kEllipsis = u'\u2026';

// The text's own line breaks as the layout's forced breaks, one code unit for one, so that
// offsets stay those of the text: CR LF is a space and a break, a lone CR or LF a break.
QString WithLineSeparators(QString text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      const bool pair = i + 1 < text.size() && text[i + 1] == u'\n';
      text[i] = pair ? QChar(u' ') : QChar(QChar::LineSeparator);
    } else if (text[i] == u'\n') {
      text[i] = QChar::LineSeparator;
    }
  }
  return text;
}

struct Line {
  qsizetype start;
  qsizetype length;
};

std::vector<Line> LayOut(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  std::vector<Line> lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    lines.push_back({line.textStart(), line.textLength()});
  }
  layout.endLayout();
  return lines;
}

// A line's text without the break or the spaces at its end, which show nothing.
QString LineText(const QString& piece, const Line& line) {
  QString text = piece.sliced(line.start, line.length);
  while (!text.isEmpty() && (text.back() == QChar::LineSeparator || text.back() == u' ')) {
    text.chop(1);
  }
  return text;
}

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
    const QString piece = WithLineSeparators(text.sliced(from, to - from));
    const std::vector<Line> lines = LayOut(piece, font, width);
    const auto available = static_cast<qsizetype>(lines.size());
    if (!whole && available <= count) {
      continue;
    }
    End end;
    end.all = available <= count;
    const qsizetype taken = std::min<qsizetype>(count, available);
    const qsizetype first = front ? 0 : available - taken;
    for (qsizetype i = first; i < first + taken; ++i) {
      end.lines << LineText(piece, lines[i]);
      end.starts.push_back(from + lines[i].start);
      end.ends.push_back(from + lines[i].start + lines[i].length);
    }
    return end;
  }
}

}  // namespace

QString BoxLines(const QString& text, const QFont& font, int width, int maxLines) {
  width = std::max(width, 1);
  maxLines = std::max(maxLines, 1);
  // Enough for the lines asked for, unless the text is mostly narrow characters; the piece
  // then grows.
  const int narrowest = std::max(1, QFontMetrics(font).averageCharWidth() / 2);
  const qsizetype guess = qsizetype{maxLines + 1} * (width / narrowest + 1);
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
