#include "jsonkeys.h"

#include <QSet>

namespace kelvora {

namespace {

class KeyScanner {
 public:
  explicit KeyScanner(const QByteArray& json) : json_(json) {}

  QString run() {
    value(QString());
    return repeated_;
  }

 private:
  char peek() const { return i_ < json_.size() ? json_[i_] : '\0'; }

  void skipBlanks() {
    while (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r') ++i_;
  }

  // At the opening quote; leaves past the closing one. Escapes are decoded,
  // so "\u0061" and "a" are the same key.
  QString string() {
    QString out;
    ++i_;
    qsizetype run = i_;
    const auto flush = [&] { out += QString::fromUtf8(json_.constData() + run, i_ - run); };
    while (i_ < json_.size() && json_[i_] != '"') {
      if (json_[i_] != '\\') {
        ++i_;
        continue;
      }
      flush();
      const char escaped = i_ + 1 < json_.size() ? json_[i_ + 1] : '\0';
      i_ += 2;
      switch (escaped) {
        case 'b': out += u'\b'; break;
        case 'f': out += u'\f'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case 'u': {
          bool ok = false;
          const ushort unit = QByteArray(json_.constData() + i_, std::min<qsizetype>(4, json_.size() - i_)).toUShort(&ok, 16);
          out += QChar(unit);
          i_ += 4;
          break;
        }
        default: out += QLatin1Char(escaped); break;
      }
      run = i_;
    }
    flush();
    ++i_;
    return out;
  }

  // False once a repeated key is found.
  bool value(const QString& path) {
    skipBlanks();
    const char c = peek();
    if (c == '{') return object(path);
    if (c == '[') return array(path);
    if (c == '"') {
      string();
      return true;
    }
    while (i_ < json_.size() && !QByteArrayView(",]} \t\r\n").contains(json_[i_])) ++i_;
    return true;
  }

  bool object(const QString& path) {
    ++i_;
    QSet<QString> keys;
    for (skipBlanks(); i_ < json_.size() && peek() != '}'; skipBlanks()) {
      if (peek() == ',') {
        ++i_;
        skipBlanks();
      }
      const QString key = string();
      const QString place = path.isEmpty() ? key : path + u'.' + key;
      if (keys.contains(key)) {
        repeated_ = place;
        return false;
      }
      keys.insert(key);
      skipBlanks();
      ++i_;  // the colon
      if (!value(place)) return false;
    }
    ++i_;
    return true;
  }

  bool array(const QString& path) {
    ++i_;
    int index = 0;
    for (skipBlanks(); i_ < json_.size() && peek() != ']'; skipBlanks()) {
      if (peek() == ',') ++i_;
      if (!value(path + u'[' + QString::number(index++) + u']')) return false;
    }
    ++i_;
    return true;
  }

  const QByteArray& json_;
  qsizetype i_ = 0;
  QString repeated_;
};

}  // namespace

QString firstRepeatedKey(const QByteArray& json) { return KeyScanner(json).run(); }

}  // namespace kelvora
