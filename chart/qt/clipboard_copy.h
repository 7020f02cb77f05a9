#pragma once

#include <QByteArray>
#include <QImage>
#include <QMimeData>
#include <QStringList>
#include <QVariant>
#include <thread>

#include "chart/chart_copy.h"

class QFont;

namespace chart::qt {

// A copy of the chart as the clipboard serves it: the picture as Qt's image data (which the
// platform offers as image/png and the other image formats Qt writes), the points as UTF-8
// plain text. On X11 the program itself serves each paste from its event loop: the text is
// written once, on a thread of its own from the copy on, so that neither the key nor a paste
// waits for it (a paste that comes before it is done waits for the rest, and a copy replaced
// before it is done stops it).
class ChartMimeData final : public QMimeData {
  Q_OBJECT

 public:
  ChartMimeData(QImage picture, PointsCopy points);

  [[nodiscard]] QStringList formats() const override;
  [[nodiscard]] bool hasFormat(const QString& mimeType) const override;

 protected:
  [[nodiscard]] QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  // Waits for the text's thread, which writes m_text; then only reads.
  void TextWritten() const;

  QImage m_picture;
  mutable QByteArray m_text;
  // Last, so that it goes first: a copy given up while its text is written stops the writing.
  mutable std::jthread m_writer;
};

// The picture's display list drawn as the screen draws its frames, into an opaque image of its
// device pixels.
[[nodiscard]] QImage RenderPicture(const DisplayList& picture, const QFont& font);

// Hands a copy of the chart to the system's clipboard.
void PutOnClipboard(ChartCopy copy, const QFont& font);

}  // namespace chart::qt
