#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvora {

// The arguments of one command: positional values, options that take a value
// ("--seed 7" or "--seed=7") and flags ("--times"). Anything else is refused
// with a message, so a typing mistake never runs a command with defaults.
class Arguments {
 public:
  Arguments(QStringList valueOptions, QStringList flagOptions);

  // False when the arguments do not fit; error() says why.
  bool parse(const QStringList& arguments);
  const QString& error() const { return error_; }

  bool helpWanted() const { return help_; }
  const QStringList& positional() const { return positional_; }
  std::optional<QString> value(const QString& option) const;
  bool flag(const QString& option) const { return flags_.contains(option); }

 private:
  QStringList valueOptions_;
  QStringList flagOptions_;
  QStringList positional_;
  QMap<QString, QString> values_;
  QStringList flags_;
  bool help_ = false;
  QString error_;
};

}  // namespace kelvora
