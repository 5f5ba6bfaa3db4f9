#include "manifest.h"

#include "folders.h"

#include <QFile>
#include <QStringDecoder>

namespace kelvora::setup {

namespace {

bool isLineEnd(QChar c) { return c == u'\n' || c == u'\r'; }
bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

}  // namespace

QStringList parseManifest(QStringView text) {
  QStringList items;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    while (i < n && isBlank(text[i])) ++i;
    QString item;
    if (i < n && text[i] == u'"') {
      ++i;
      while (i < n && text[i] != u'"' && !isLineEnd(text[i])) item += text[i++];
      // Whatever follows the closing quote up to the separator is not part
      // of the item.
      while (i < n && text[i] != u',' && !isLineEnd(text[i])) ++i;
    } else {
      while (i < n && text[i] != u',' && !isLineEnd(text[i])) item += text[i++];
      qsizetype end = item.size();
      while (end > 0 && isBlank(item[end - 1])) --end;
      item.truncate(end);
    }
    if (i < n) {
      const bool cr = text[i] == u'\r';
      ++i;
      if (cr && i < n && text[i] == u'\n') ++i;
    }
    if (!item.isEmpty()) items << item;
  }
  return items;
}

QString decodeManifest(const QByteArray& bytes) {
  QByteArray body = bytes;
  if (body.startsWith("\xEF\xBB\xBF")) body.remove(0, 3);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(body);
  if (!utf8.hasError()) return text;
  QStringDecoder gbk("GBK", QStringDecoder::Flag::Stateless);
  if (!gbk.isValid()) return text;
  return gbk(body);
}

QStringList readManifest(const QString& path) {
  // A pipe or a device under a manifest's name is never read: it would stop
  // setup for good.
  const auto bytes = readRegularFile(path, kManifestLimit);
  return bytes ? parseManifest(decodeManifest(*bytes)) : QStringList();
}

}  // namespace kelvora::setup
