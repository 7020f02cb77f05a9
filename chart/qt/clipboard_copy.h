#pragma once

#include <QByteArray>
#include <QImage>
#include <QMimeData>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "chart/chart_copy.h"

class QFont;

namespace chart::qt {

// A copy of the chart as the clipboard serves it: the picture as Qt's image data (which the
// platform offers as image/png and the other image formats Qt writes), the points as UTF-8
// plain text. On X11 the program itself serves each paste, so the text is written at the first
// paste that asks for it, and once.
class ChartMimeData final : public QMimeData {
  Q_OBJECT

 public:
  ChartMimeData(QImage picture, PointsCopy points);

  [[nodiscard]] QStringList formats() const override;
  [[nodiscard]] bool hasFormat(const QString& mimeType) const override;

 protected:
  [[nodiscard]] QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  QImage m_picture;
  PointsCopy m_points;
  mutable std::optional<QByteArray> m_text;
};

// The picture's display list drawn as the screen draws its frames, into an opaque image of its
// device pixels.
[[nodiscard]] QImage RenderPicture(const DisplayList& picture, const QFont& font);

// Hands a copy of the chart to the system's clipboard.
void PutOnClipboard(ChartCopy copy, const QFont& font);

}  // namespace chart::qt
