#include "chart/qt/locale_format.h"

#include <QLocale>
#include <QString>

#include "chart/qt/conversions.h"

namespace chart::qt {

namespace {

// A whole number long enough to show every kind of group.
constexpr qlonglong kProbe = 1234567890123LL;
constexpr int kProbeDigits = 13;
constexpr int kDecimalBase = 10;

}  // namespace

NumberFormat NumberFormatOf(const QLocale& locale) {
  QLocale grouped = locale;
  grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  NumberFormat format;
  format.decimalPoint = FromQString(grouped.decimalPoint());
  format.groupSeparator = FromQString(grouped.groupSeparator());
  format.minus = FromQString(grouped.negativeSign());
  for (int digit = 0; digit < kDecimalBase; ++digit) {
    format.digits[static_cast<std::size_t>(digit)] = FromQString(grouped.toString(digit));
  }
  // The locale's grouping, read off where its separators fall in numbers it writes: the
  // sizes of the groups, counted in digits from the right, and the shortest number it groups.
  const QString separator = grouped.groupSeparator();
  const QString probe = grouped.toString(kProbe);
  std::vector<int> groups;  // digits between separators, from the right
  int digits = 0;
  for (qsizetype at = probe.size(); at > 0;) {
    if (!separator.isEmpty() && at >= separator.size() &&
        probe.mid(at - separator.size(), separator.size()) == separator) {
      groups.push_back(digits);
      digits = 0;
      at -= separator.size();
      continue;
    }
    // One digit, which may take two UTF-16 units.
    at -= probe.at(at - 1).isLowSurrogate() && at >= 2 ? 2 : 1;
    ++digits;
  }
  if (groups.empty()) {
    format.firstGroup = 0;  // a locale that groups nothing
    return format;
  }
  format.firstGroup = groups.front();
  format.otherGroups = groups.size() > 1 ? groups[1] : kProbeDigits;
  format.leastGrouped = kProbeDigits;
  qlonglong power = 1;
  for (int count = 1; count <= kProbeDigits; ++count, power *= kDecimalBase) {
    if (grouped.toString(power).contains(separator)) {
      format.leastGrouped = count - format.firstGroup;
      break;
    }
  }
  return format;
}

}  // namespace chart::qt
