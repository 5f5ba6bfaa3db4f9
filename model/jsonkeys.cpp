#include "jsonkeys.h"

#include <QByteArrayView>

#include <algorithm>
#include <deque>
#include <vector>

namespace kelvora {

namespace {

// One pass over the text, no value built: a key is looked at as the bytes
// it is written with, and decoded only when it holds an escape. An object's
// keys are sorted when it closes, so even a huge crafted object costs
// n log n.
class KeyScanner {
 public:
  explicit KeyScanner(const QByteArray& json) : json_(json) {}

  QString run() {
    value();
    return repeated_;
  }

 private:
  // Where the scan is: for each open container, the key or the index.
  struct Step {
    QByteArrayView key;
    int index = -1;  // -1: a key
  };

  char peek() const { return i_ < json_.size() ? json_[i_] : '\0'; }

  void skipBlanks() {
    while (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r') ++i_;
  }

  // At the opening quote; leaves past the closing one. Returns the key as
  // UTF-8, escapes decoded ("\u0061" and "a" are the same key).
  QByteArrayView string() {
    const qsizetype start = ++i_;
    bool escaped = false;
    while (i_ < json_.size() && json_[i_] != '"') {
      if (json_[i_] == '\\') {
        escaped = true;
        ++i_;
      }
      ++i_;
    }
    const QByteArrayView raw(json_.constData() + start, std::min(i_, json_.size()) - start);
    ++i_;
    if (!escaped) return raw;
    decoded_.push_back(decode(raw).toUtf8());
    return decoded_.back();
  }

  static QString decode(QByteArrayView raw) {
    QString out;
    qsizetype run = 0;
    qsizetype k = 0;
    const auto flush = [&] { out += QString::fromUtf8(raw.sliced(run, k - run)); };
    while (k < raw.size()) {
      if (raw[k] != '\\') {
        ++k;
        continue;
      }
      flush();
      const char c = k + 1 < raw.size() ? raw[k + 1] : '\0';
      k += 2;
      switch (c) {
        case 'b': out += u'\b'; break;
        case 'f': out += u'\f'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case 'u': {
          bool ok = false;
          const qsizetype n = std::min<qsizetype>(4, raw.size() - k);
          out += QChar(QByteArray(raw.sliced(k, n).data(), n).toUShort(&ok, 16));
          k += n;
          break;
        }
        default: out += QLatin1Char(c); break;
      }
      run = k;
    }
    flush();
    return out;
  }

  QString place(QByteArrayView last) const {
    QString out;
    for (const Step& step : path_) {
      if (step.index >= 0) {
        out += u'[' + QString::number(step.index) + u']';
      } else {
        if (!out.isEmpty()) out += u'.';
        out += QString::fromUtf8(step.key);
      }
    }
    if (!out.isEmpty()) out += u'.';
    return out + QString::fromUtf8(last);
  }

  // False once a repeated key is found.
  bool value() {
    skipBlanks();
    switch (peek()) {
      case '{': return object();
      case '[': return array();
      case '"': string(); return true;
      default: break;
    }
    while (i_ < json_.size() && !QByteArrayView(",]} \t\r\n").contains(json_[i_])) ++i_;
    return true;
  }

  bool object() {
    ++i_;
    std::vector<QByteArrayView> keys;
    for (skipBlanks(); i_ < json_.size() && peek() != '}'; skipBlanks()) {
      if (peek() == ',') {
        ++i_;
        skipBlanks();
      }
      const QByteArrayView key = string();
      keys.push_back(key);
      skipBlanks();
      ++i_;  // the colon
      path_.push_back({key, -1});
      const bool fine = value();
      path_.pop_back();
      if (!fine) return false;
    }
    ++i_;
    std::sort(keys.begin(), keys.end());
    if (const auto twice = std::adjacent_find(keys.begin(), keys.end()); twice != keys.end()) {
      repeated_ = place(*twice);
      return false;
    }
    return true;
  }

  bool array() {
    ++i_;
    int index = 0;
    for (skipBlanks(); i_ < json_.size() && peek() != ']'; skipBlanks()) {
      if (peek() == ',') ++i_;
      path_.push_back({{}, index++});
      const bool fine = value();
      path_.pop_back();
      if (!fine) return false;
    }
    ++i_;
    return true;
  }

  const QByteArray& json_;
  qsizetype i_ = 0;
  std::vector<Step> path_;
  std::deque<QByteArray> decoded_;  // keys with escapes, decoded; views point here
  QString repeated_;
};

}  // namespace

QString repeatedKey(const QByteArray& json) { return KeyScanner(json).run(); }

}  // namespace kelvora
