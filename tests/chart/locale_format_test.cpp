// What the Qt front end takes from QLocale: the axis labels read as Qt itself writes numbers
// in that locale, and the span raster's pixels as Qt premultiplies them.
#include "chart/qt/locale_format.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QRgb>
#include <QString>
#include <limits>
#include <vector>

#include "chart/qt/conversions.h"
#include "chart/values/color.h"
#include "chart/values/number_format.h"

namespace chart {
namespace {

// The label as Qt writes it: "#,##0.###" by QLocale's own fixed-point text, grouped, with
// trailing zeros dropped and no "-0".
[[nodiscard]] QString QtLabel(double value, const QLocale& locale) {
  QLocale grouped = locale;
  grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  QString text = grouped.toString(value, 'f', 3);
  const QString point = grouped.decimalPoint();
  const QString zero = grouped.zeroDigit();
  if (text.contains(point)) {
    while (text.endsWith(zero)) {
      text.chop(zero.size());
    }
    if (text.endsWith(point)) {
      text.chop(point.size());
    }
  }
  const QString zeroText = grouped.toString(0);
  return text == grouped.negativeSign() + zeroText ? zeroText : text;
}

TEST(NumberFormatOf, WritesLabelsAsQtWritesNumbersInTheLocale) {
  const std::vector<QLocale> locales{
      QLocale::c(),
      QLocale(QLocale::English, QLocale::UnitedStates),
      QLocale(QLocale::Czech, QLocale::CzechRepublic),
      QLocale(QLocale::German, QLocale::Germany),
      QLocale(QLocale::German, QLocale::Switzerland),  // an apostrophe between groups
      QLocale(QLocale::Hindi, QLocale::India),         // lakhs and crores
      QLocale(QLocale::Spanish, QLocale::Spain),       // "1234" stays whole
      QLocale(QLocale::Polish, QLocale::Poland),
      QLocale(QLocale::Swedish, QLocale::Sweden),  // a minus sign of its own
      QLocale(QLocale::Arabic, QLocale::Egypt),    // digits of its own
      QLocale(QLocale::Persian, QLocale::Iran),
      QLocale(QLocale::Marathi, QLocale::India),
  };
  const std::vector<double> values{
      0,    1.5,       -1.5, 1234.5,     -1234567, 12345, 123456.789, 0.1 + 0.2, -0.0004, 999.9996,
      1e12, -2.000001, 1e-7, 98765432.1, 3.14159,  1e21,  -1e300,     0.0625,    1.0005,  -7.25};
  for (const QLocale& locale : locales) {
    const NumberFormat format = qt::NumberFormatOf(locale);
    for (const double value : values) {
      EXPECT_EQ(FormatAxisValue(value, format), QtLabel(value, locale).toStdString())
          << locale.name().toStdString() << ": " << value;
    }
  }
}

TEST(Premultiplied, AgreesWithQtForEveryChannelAndAlpha) {
  for (std::uint32_t alpha = 0; alpha < 256; ++alpha) {
    for (std::uint32_t channel = 0; channel < 256; ++channel) {
      const std::uint32_t argb = alpha << 24U | channel << 16U | (255 - channel) << 8U | channel;
      ASSERT_EQ(Premultiplied(Argb{argb}), qPremultiply(argb)) << alpha << ", " << channel;
    }
  }
}

}  // namespace
}  // namespace chart
