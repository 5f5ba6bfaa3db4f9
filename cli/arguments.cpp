/*
 * Sorts a command line into positional values, options with a value and flags in one pass from
 * left to right, and answers lookups from what it stored. parse() comes before the lookups and
 * runs once per object, because it adds to the stored lists without clearing them. It stops at the
 * first argument that does not fit and leaves the reason in error_.
 */
#include "arguments.h"

#include <utility>

namespace kelvora {

Arguments::Arguments(QStringList valueOptions, QStringList flagOptions)
    : valueOptions_(std::move(valueOptions)), flagOptions_(std::move(flagOptions)) {}

bool Arguments::parse(const QStringList& arguments) {
  bool onlyPositional = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (onlyPositional || !a.startsWith(u'-') || a == QStringLiteral("-")) {
      positional_.append(a);
      continue;
    }
    if (a == QStringLiteral("--")) {
      onlyPositional = true;
      continue;
    }
    if (a == QStringLiteral("-h") || a == QStringLiteral("--help")) {
      help_ = true;
      continue;
    }
    const qsizetype equals = a.indexOf(u'=');
    const QString name = equals < 0 ? a : a.left(equals);
    if (valueOptions_.contains(name)) {
      if (values_.contains(name)) {
        error_ = QStringLiteral("选项 %1 只能给出一次").arg(name);
        return false;
      }
      // "--seed=" stores an empty value, so callers test for that themselves. Without "=" the next
      // argument is taken as it stands, even one that begins with "-".
      if (equals >= 0) {
        values_.insert(name, a.mid(equals + 1));
      } else if (i + 1 < arguments.size()) {
        values_.insert(name, arguments[++i]);
      } else {
        error_ = QStringLiteral("选项 %1 需要一个值").arg(name);
        return false;
      }
    } else if (flagOptions_.contains(a)) {
      if (!flags_.contains(a)) flags_.append(a);
    } else {
      // Flags are compared whole, so "--times=1" ends here too.
      error_ = QStringLiteral("未知的选项：%1").arg(a);
      return false;
    }
  }
  return true;
}

std::optional<QString> Arguments::value(const QString& option) const {
  const auto it = values_.constFind(option);
  if (it == values_.constEnd()) return std::nullopt;
  return *it;
}

}  // namespace kelvora
