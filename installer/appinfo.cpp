/*
 * Turns the manifest's first two items into a checked name and version, giving nothing as soon as
 * one check fails.
 */
#include "appinfo.h"

#include "folders.h"
#include "manifest.h"

namespace kelvora::setup {

namespace {

bool usableName(const QString& name) {
  if (name.isEmpty() || name == u"." || name == u"..") return false;
  for (QChar c : name) {
    if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control) return false;
  }
  return true;
}

}  // namespace

std::optional<AppInfo> readAppInfo(const QString& path) {
  const auto bytes = readRegularFile(path, kManifestLimit);
  if (!bytes) return std::nullopt;
  const QStringList items = parseManifest(decodeManifest(*bytes));
  // The size test comes first, since items[0] and items[1] are then read without another check.
  if (items.size() < 2 || !usableName(items[0])) return std::nullopt;
  bool ok = false;
  const int version = items[1].trimmed().toInt(&ok);
  if (!ok || version < 1 || version > 32767) return std::nullopt;
  return AppInfo{items[0], version};
}

QString versionDisplay(int version) {
  // Two decimals keep the zeros: 5 gives "0.05" and 120 gives "1.20".
  return QString::number(version / 100.0, 'f', 2);
}

}  // namespace kelvora::setup
