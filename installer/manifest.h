#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kelvora::setup {

// The installer's manifests are plain lists of items, comma-separated text:
// items end at a comma or a line end, leading blanks
// are skipped, and a double-quoted item may hold commas. Empty items carry
// nothing and are dropped, as are the trailing blanks of an unquoted item.
QStringList parseManifest(QStringView text);

// Manifest bytes as text: UTF-8 when they are valid UTF-8 (a byte-order mark
// is dropped), otherwise GBK, the code page older installation folders use.
QString decodeManifest(const QByteArray& bytes);

// The items of a manifest file; a missing or unreadable file has none, and
// so has anything that is not a regular file or is larger than kManifestLimit.
constexpr qint64 kManifestLimit = 4 << 20;
QStringList readManifest(const QString& path);

}  // namespace kelvora::setup
