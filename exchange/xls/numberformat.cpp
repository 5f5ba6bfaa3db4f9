#include "numberformat.h"

#include "celltext.h"

#include <QDate>

#include <cmath>

namespace kelvora {

namespace {

DateKind builtinKind(int id) {
  if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 58)) return DateKind::Date;
  if (id == 22) return DateKind::DateTime;
  if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47)) return DateKind::Time;
  return DateKind::None;
}

QString timeText(long long seconds) {
  const long long h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
  QString text = QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
  if (s != 0) text += QStringLiteral(":%1").arg(s, 2, 10, QLatin1Char('0'));
  return text;
}

}  // namespace

DateKind dateKindOfFormat(int builtinId, const QString& code) {
  if (code.isEmpty()) return builtinKind(builtinId);
  // Only the first section (positive numbers) counts; quoted text, escaped
  // characters, colours and locales say nothing about dates.
  bool date = false, time = false, month = false;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i].toLower();
    if (c == u';') break;
    if (c == u'"') {
      const qsizetype close = code.indexOf(u'"', i + 1);
      if (close < 0) break;
      i = close;
      continue;
    }
    if (c == u'\\' || c == u'_' || c == u'*') {
      ++i;
      continue;
    }
    if (c == u'[') {
      const qsizetype close = code.indexOf(u']', i + 1);
      if (close < 0) break;
      const QString inside = code.mid(i + 1, close - i - 1).toLower();
      // Elapsed time: [h]:mm, [mm]:ss, [ss].
      if (!inside.isEmpty() && (inside.count(inside[0]) == inside.size()) &&
          (inside[0] == u'h' || inside[0] == u'm' || inside[0] == u's'))
        time = true;
      i = close;
      continue;
    }
    if (code.mid(i, 7).compare(QLatin1String("general"), Qt::CaseInsensitive) == 0) {
      i += 6;
      continue;
    }
    if (c == u'y' || c == u'd') date = true;
    // e is the year in Chinese and Japanese formats, unless it is the
    // exponent of a scientific format (0.00E+00).
    if (c == u'e' && (i + 1 >= code.size() || (code[i + 1] != u'+' && code[i + 1] != u'-'))) date = true;
    if (c == u'h' || c == u's') time = true;
    if (c == u'm') month = true;
  }
  if (month && !time) date = true;
  if (date && time) return DateKind::DateTime;
  if (date) return DateKind::Date;
  if (time) return DateKind::Time;
  return DateKind::None;
}

QString serialText(double serial, DateKind kind, bool date1904) {
  // 2958465 is 9999-12-31, the last day a spreadsheet shows.
  if (kind == DateKind::None || !std::isfinite(serial) || serial < 0 || serial >= 2958466) return numberText(serial);
  long long days = static_cast<long long>(std::floor(serial));
  long long seconds = std::llround((serial - double(days)) * 86400.0);
  if (seconds >= 86400) {
    ++days;
    seconds -= 86400;
  }
  if (kind == DateKind::Time) return timeText(seconds);
  QString date;
  if (date1904) {
    date = QDate(1904, 1, 1).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
  } else if (days == 0) {
    return kind == DateKind::DateTime ? timeText(seconds) : numberText(serial);
  } else if (days == 60) {
    date = QStringLiteral("1900-02-29");  // the day the 1900 system counts though it never was
  } else {
    date = QDate(1899, 12, days < 60 ? 31 : 30).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
  }
  if (kind == DateKind::DateTime && seconds != 0) date += u' ' + timeText(seconds);
  return date;
}

}  // namespace kelvora
