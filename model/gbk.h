#pragma once

#include <QByteArray>
#include <QString>

namespace kelvora {

// Text in files is GBK (code page 936); in memory it is Unicode.
QByteArray toGbk(const QString& text);
// Decodes GBK without state: a trailing lead byte becomes U+FFFD instead of
// vanishing silently.
QString fromGbk(const QByteArray& bytes);
// The longest prefix of text whose GBK form fits in maxBytes, cut at a
// character boundary.
QString truncateToGbkBytes(const QString& text, int maxBytes);

}  // namespace kelvora
