/*
 * Works out when periods end from their start times and length, and reads a leading number out of
 * text. Times are plain strings, and one that can't be read becomes blanks, not an error.
 */
#include "periodtimes.h"

namespace kelvora {

namespace {
QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
}  // namespace

int leadingNumber(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text.at(i) == u' ') ++i;
  qint64 value = 0;
  bool any = false;
  while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9') {
    any = true;
    value = value * 10 + (text.at(i).unicode() - u'0');
    // Stopping here keeps the value within int however many digits follow.
    if (value > 1000000) break;  // far past any sensible number of minutes
    ++i;
  }
  return any ? int(value) : 0;
}

QString endTimeOf(const QString& start, int minutesPerPeriod) {
  const QString time = start.trimmed();
  bool hoursOk = false;
  bool minutesOk = false;
  int hours = time.left(2).toInt(&hoursOk);
  int minutes = time.right(2).toInt(&minutesOk);
  // The separator is not looked at, but the hour needs two digits: "8:05" fails because "8:" is no
  // number.
  if (time.size() < 2 || !hoursOk || !minutesOk) return QStringLiteral("     ");
  minutes += minutesPerPeriod;
  // "09:40" plus 45 makes 85 minutes, which is one hour more and 25 left: "10:25".
  hours += minutes / 60;
  minutes %= 60;
  return twoDigits(hours) + u':' + twoDigits(minutes);
}

void computeEndTimes(SchoolModel& model, int minutes) {
  for (int r = 0; r < kTerms; ++r)
    for (int p = 0; p < kPeriodsPerDay; ++p) model.periodTimes[r + 2][p] = endTimeOf(model.periodTimes[r][p], minutes);
}

}  // namespace kelvora
