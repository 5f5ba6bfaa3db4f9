#include "gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace kelvora {

QByteArray toGbk(const QString& text) {
  QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
  QByteArray out = encoder.encode(text);
  return out;
}

QString fromGbk(const QByteArray& bytes) {
  // The converter drops a lead byte left without its trail byte at the end of
  // the input; find it ourselves so a cut name shows a replacement character.
  qsizetype i = 0;
  bool dangling = false;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0x81 && b <= 0xFE) {
      if (i + 1 >= bytes.size()) {
        dangling = true;
        break;
      }
      i += 2;
    } else {
      ++i;
    }
  }
  QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
  QString out = decoder.decode(dangling ? bytes.left(bytes.size() - 1) : bytes);
  if (dangling) out += QChar(QChar::ReplacementCharacter);
  return out;
}

QString truncateToGbkBytes(const QString& text, int maxBytes) {
  if (toGbk(text).size() <= maxBytes) return text;
  QString out;
  int used = 0;
  for (qsizetype i = 0; i < text.size();) {
    // Keep surrogate pairs together.
    const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    const QString ch = text.mid(i, len);
    const int width = int(toGbk(ch).size());
    if (used + width > maxBytes) break;
    out += ch;
    used += width;
    i += len;
  }
  return out;
}

}  // namespace kelvora
