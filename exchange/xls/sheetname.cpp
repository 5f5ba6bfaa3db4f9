#include "sheetname.h"

namespace kelvora {

namespace {

constexpr int kMaxLength = 31;

bool forbidden(QChar c) {
  return c.unicode() < 0x20 || c == u':' || c == u'\\' || c == u'/' || c == u'?' || c == u'*' || c == u'[' ||
         c == u']';
}

// Cuts to at most length UTF-16 units without splitting a surrogate pair,
// then drops apostrophes left at the ends.
QString cut(QString text, int length) {
  if (text.size() > length) {
    text.truncate(length);
    if (text.back().isHighSurrogate()) text.chop(1);
  }
  while (text.startsWith(u'\'')) text.remove(0, 1);
  while (text.endsWith(u'\'')) text.chop(1);
  return text;
}

bool taken(const QString& name, const QStringList& names) {
  for (const QString& other : names)
    if (other.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

bool isValidSheetName(const QString& name) {
  if (name.isEmpty() || name.size() > kMaxLength) return false;
  if (name.startsWith(u'\'') || name.endsWith(u'\'')) return false;
  for (const QChar c : name)
    if (forbidden(c)) return false;
  return true;
}

QString makeSheetName(const QString& wanted, const QStringList& names, const QString& fallback) {
  QString base = wanted;
  for (QChar& c : base)
    if (forbidden(c)) c = u'_';
  base = cut(base, kMaxLength);
  if (base.isEmpty()) base = cut(fallback, kMaxLength);
  if (base.isEmpty()) base = QStringLiteral("Sheet");
  if (!taken(base, names)) return base;
  for (int n = 2;; ++n) {
    const QString suffix = QStringLiteral(" (%1)").arg(n);
    const QString candidate = cut(base, kMaxLength - static_cast<int>(suffix.size())) + suffix;
    if (!taken(candidate, names)) return candidate;
  }
}

}  // namespace kelvora
