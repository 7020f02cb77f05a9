// The chart as assistive technology asks it through Qt's interface: a chart named by its
// title and described by what it shows, with a notification of the same under it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLocale>
#include <QString>
#include <vector>

#include "chart/data/line_series.h"
#include "chart/qt/chart_view.h"
#include "chart/values/color.h"

namespace chart {
namespace {

TEST(ChartAccessible, IsAChartDescribedByWhatItShows) {
  ChartView view;
  view.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  view.resize(400, 425);
  view.SetTitle(QStringLiteral("Zkušební graf"));
  const std::vector<double> values{1, -1.5, 0.25};
  view.Series().AddIndexed(values, Argb{0xffff0000U});

  QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(&view);
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->role(), QAccessible::Chart);
  EXPECT_EQ(chart->text(QAccessible::Name), QStringLiteral("Zkušební graf"));
  EXPECT_EQ(chart->text(QAccessible::Description),
            QStringLiteral("3 body. Vodorovně od 0 do 2. Nejnižší hodnota -1.5, nejvyšší 1."));

  ASSERT_EQ(chart->childCount(), 1);
  QAccessibleInterface* news = chart->child(0);
  ASSERT_NE(news, nullptr);
  EXPECT_EQ(news->role(), QAccessible::Notification);
  EXPECT_EQ(news->text(QAccessible::Name), QStringLiteral("Zkušební graf"));
  EXPECT_EQ(news->parent(), chart);
  EXPECT_EQ(chart->indexOfChild(news), 0);

  // Both follow what the chart shows.
  view.ZoomTo({0.5, 1.5}, {-2, 2});
  const QString zoomed = QStringLiteral(
      "3 body. Vodorovně od 0.5 do 1.5. Nejnižší hodnota -1.5, nejvyšší -1.5. Přiblíženo, "
      "svisle od -2 do 2.");
  EXPECT_EQ(chart->text(QAccessible::Description), zoomed);
  EXPECT_EQ(news->text(QAccessible::Description), zoomed);
}

}  // namespace
}  // namespace chart
