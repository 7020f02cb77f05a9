#include "chart/line_series.h"

#include <map>
#include <utility>
#include <vector>

namespace chart {

struct LineSeries::Data {
  std::vector<double> ys;
  QColor runColor = Qt::red;
  std::map<std::size_t, QString> labels;
  std::map<std::size_t, QColor> colors;
  std::function<void()> changed;
};

LineSeries::LineSeries() : m_data(std::make_unique<Data>()) {}
LineSeries::~LineSeries() = default;

void LineSeries::Clear() {
  auto& d = (*m_data);
  d.ys.clear();
  d.labels.clear();
  d.colors.clear();
  if (d.changed)
    d.changed();
}

std::size_t LineSeries::Add(double y, const QString& label, const QColor& color) {
  auto& d = (*m_data);
  const std::size_t index = d.ys.size();
  d.ys.push_back(y);
  if (label != QString::number(index))
    d.labels[index] = label;
  if (index == 0)
    d.runColor = color;
  if (color != d.runColor)
    d.colors[index] = color;
  if (d.changed)
    d.changed();
  return index;
}

void LineSeries::AddIndexed(std::span<const double> ys, const QColor& color) {
  auto& d = (*m_data);
  if (d.ys.empty())
    d.runColor = color;
  for (double y : ys) {
    if (color != d.runColor)
      d.colors[d.ys.size()] = color;
    d.ys.push_back(y);
  }
  if (d.changed)
    d.changed();
}

void LineSeries::Reserve(std::size_t count) {
  (*m_data).ys.reserve(count);
}
std::size_t LineSeries::Count() const noexcept {
  return (*m_data).ys.size();
}
double LineSeries::X(std::size_t index) const noexcept {
  return static_cast<double>(index);
}
double LineSeries::Y(std::size_t index) const noexcept {
  return (*m_data).ys[index];
}

QString LineSeries::Label(std::size_t index) const {
  auto& d = (*m_data);
  auto it = d.labels.find(index);
  return it != d.labels.end() ? it->second : QString::number(index);
}

QColor LineSeries::Color(std::size_t index) const {
  auto& d = (*m_data);
  auto it = d.colors.find(index);
  return it != d.colors.end() ? it->second : d.runColor;
}

double LineSeries::BytesPerIndexedPoint() noexcept {
  return sizeof(double);
}

void LineSeries::SetChangedCallback(std::function<void()> callback) {
  (*m_data).changed = std::move(callback);
}

}  // namespace chart
