#include "chart/qt/chart_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QString>

#include "chart/qt/chart_view.h"

namespace chart::qt {

namespace {

// The notification under the chart. It has no object of its own: Qt's cache owns it once it
// is registered, and it outlives the chart harmlessly, answering as invalid.
class ChartNews final : public QAccessibleInterface {
 public:
  explicit ChartNews(ChartView* view) : m_view(view) {}

  [[nodiscard]] bool isValid() const override { return !m_view.isNull(); }
  [[nodiscard]] QObject* object() const override { return nullptr; }
  [[nodiscard]] QWindow* window() const override {
    return m_view ? m_view->window()->windowHandle() : nullptr;
  }
  [[nodiscard]] QAccessibleInterface* parent() const override {
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
  }
  [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
  [[nodiscard]] int childCount() const override { return 0; }
  [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  [[nodiscard]] QString text(QAccessible::Text kind) const override {
    if (!m_view) {
      return {};
    }
    switch (kind) {
      case QAccessible::Name:
        return m_view->Title();
      case QAccessible::Description:
        return m_view->Description();
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}
  [[nodiscard]] QRect rect() const override {
    return m_view ? QRect(m_view->mapToGlobal(QPoint(0, 0)), m_view->size()) : QRect();
  }
  [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Notification; }
  [[nodiscard]] QAccessible::State state() const override {
    QAccessible::State state;
    state.invisible = m_view.isNull() || !m_view->isVisible();
    return state;
  }

 private:
  QPointer<ChartView> m_view;
};

class ChartAccessible final : public QAccessibleWidget {
 public:
  explicit ChartAccessible(ChartView* view) : QAccessibleWidget(view, QAccessible::Chart) {}

  [[nodiscard]] QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Description) {
      return View().Description();
    }
    return QAccessibleWidget::text(kind);
  }
  [[nodiscard]] int childCount() const override { return 1; }
  [[nodiscard]] QAccessibleInterface* child(int index) const override {
    return index == 0 ? News() : nullptr;
  }
  [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && child == m_news ? 0 : -1;
  }
  [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  [[nodiscard]] QAccessibleInterface* News() const {
    if (m_news == nullptr) {
      m_news = new ChartNews(&View());
      QAccessible::registerAccessibleInterface(m_news);
    }
    return m_news;
  }

 private:
  [[nodiscard]] ChartView& View() const { return *static_cast<ChartView*>(widget()); }

  mutable QAccessibleInterface* m_news = nullptr;  // owned by Qt's cache
};

QAccessibleInterface* ChartFactory(const QString&, QObject* object) {
  if (auto* view = qobject_cast<ChartView*>(object)) {
    return new ChartAccessible(view);
  }
  return nullptr;
}

}  // namespace

void InstallChartAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(&ChartFactory);
    return true;
  }();
  static_cast<void>(installed);
}

void TellDescriptionChanged(ChartView& view) {
  if (!QAccessible::isActive()) {
    return;
  }
  QAccessibleEvent described(&view, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&described);
  // A screen reader speaks the changed description of the object in its focus; elsewhere the
  // notification tells it.
  if (view.hasFocus()) {
    return;
  }
  if (auto* chart = dynamic_cast<ChartAccessible*>(QAccessible::queryAccessibleInterface(&view))) {
    QAccessibleEvent shown(chart->News(), QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
  }
}

}  // namespace chart::qt
