#include "chart/qt/clipboard_copy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <new>
#include <utility>

#include "chart/qt/painter_replay.h"
#include "chart/raster/curve_raster.h"

namespace chart::qt {

namespace {

const QString kImageFormat = QStringLiteral("application/x-qt-image");
const QString kTextFormat = QStringLiteral("text/plain");
const QString kUtf8TextFormat = QStringLiteral("text/plain;charset=utf-8");

}  // namespace

ChartMimeData::ChartMimeData(QImage picture, PointsCopy points)
    : m_picture(std::move(picture)),
      m_writer([this, points = std::move(points)](const std::stop_token& stop) {
        // Nothing may leave the thread: the program would end.
        try {
          m_text = QByteArray::fromStdString(points.Text(LineEnd::kLf, stop));
        } catch (const std::bad_alloc&) {  // no text: a paste finds none
        }
      }) {}

void ChartMimeData::TextWritten() const {
  if (m_writer.joinable()) {
    m_writer.join();
  }
}

QStringList ChartMimeData::formats() const {
  return {kImageFormat, kTextFormat, kUtf8TextFormat};
}

bool ChartMimeData::hasFormat(const QString& mimeType) const {
  return formats().contains(mimeType);
}

QVariant ChartMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
  if (mimeType == kImageFormat) {
    return m_picture;
  }
  if (mimeType == kTextFormat || mimeType == kUtf8TextFormat) {
    TextWritten();
    if (type.id() == QMetaType::QString) {
      return QString::fromUtf8(m_text);
    }
    return m_text;
  }
  return {};
}

QImage RenderPicture(const DisplayList& picture, const QFont& font) {
  const Rect device =
      DeviceRect(Rect{0, 0, picture.size.width, picture.size.height}, picture.ratio);
  QImage image(device.width, device.height, QImage::Format_RGB32);
  image.setDevicePixelRatio(picture.ratio);
  // A replay of its own: the screen's keeps the pixels of the frames it draws.
  PainterReplay replay;
  QPainter painter(&image);
  replay.Replay(painter, picture, font);
  painter.end();
  return image;
}

void PutOnClipboard(ChartCopy copy, const QFont& font) {
  QImage picture = RenderPicture(copy.picture, font);
  // The clipboard takes the data over.
  QGuiApplication::clipboard()->setMimeData(
      new ChartMimeData(std::move(picture), std::move(copy.points)));
}

}  // namespace chart::qt
