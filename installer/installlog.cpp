/*
 * Keeps the install record as a JSON object: `folder`, `files` and `folders`, plus `originals`
 * when there are any. Reading goes through a size-limited read, a parse and a check of the three
 * required keys before an InstallLog is built; a failure in one of these steps yields no log at
 * all. Writing creates the parent folder first, then replaces the file through QSaveFile. Merging
 * and rebasing change lists in memory only, so their result lasts only once it is written.
 */
#include "installlog.h"

#include "folders.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cerrno>

namespace kelvora::setup {

namespace {

constexpr qint64 kInstallLogLimit = 64 << 20;

QJsonArray toArray(const QStringList& list) {
  QJsonArray array;
  for (const QString& item : list) array.append(item);
  return array;
}

// Entries that are not strings, or are empty, are dropped without failing the read, so one bad
// entry does not cost the whole log.
QStringList fromArray(const QJsonValue& value) {
  QStringList list;
  for (const QJsonValue& item : value.toArray()) {
    if (item.isString() && !item.toString().isEmpty()) list << item.toString();
  }
  return list;
}

void addMissing(QStringList& to, const QStringList& from) {
  for (const QString& item : from) {
    if (!to.contains(item)) to << item;
  }
}

}  // namespace

// Keeps this log's `folder` and the order of its entries; new ones go to the end. An original
// counts as present only when both its paths match.
void InstallLog::merge(const InstallLog& other) {
  addMissing(files, other.files);
  addMissing(folders, other.folders);
  for (const Original& original : other.originals) {
    if (!originals.contains(original)) originals << original;
  }
}

InstallLog InstallLog::rebased(const QString& realFolder) const {
  if (folder.isEmpty() || folder == realFolder) return *this;
  // The slash keeps siblings out: with `folder` "/l/app" and `realFolder` "/data/app",
  // "/l/app/bin/x" becomes "/data/app/bin/x" while "/l/app2/y" stays.
  const QString prefix = folder + u'/';
  const auto move = [&](const QString& path) {
    return path.startsWith(prefix) ? realFolder + u'/' + path.mid(prefix.size()) : path;
  };
  InstallLog out{realFolder, {}, {}, {}};
  for (const QString& file : files) out.files << move(file);
  // The folder itself has no trailing slash, so the prefix test alone would miss it.
  for (const QString& made : folders) out.folders << (made == folder ? realFolder : move(made));
  for (const Original& original : originals) out.originals << Original{move(original.file), move(original.kept)};
  return out;
}

QString installLogPath(const QString& settingsFile) {
  const QFileInfo settings(settingsFile);
  return settings.path() + u'/' + settings.completeBaseName() + QStringLiteral(".files.json");
}

std::optional<InstallLog> readInstallLog(const QString& path, QString* problem) {
  QString why;
  const auto bytes = readRegularFile(path, kInstallLogLimit, &why);
  const auto refuse = [&](const QString& reason) -> std::optional<InstallLog> {
    if (problem) *problem = reason;
    return std::nullopt;
  };
  if (!bytes) return refuse(why);
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return refuse(QStringLiteral("已损坏"));
  const QJsonObject object = document.object();
  if (!object.value(u"folder").isString() || !object.value(u"files").isArray() ||
      !object.value(u"folders").isArray()) {
    return refuse(QStringLiteral("已损坏"));
  }
  InstallLog log{object.value(u"folder").toString(), fromArray(object.value(u"files")),
                 fromArray(object.value(u"folders")), {}};
  // A missing key gives an empty array, which fits the writer leaving it out; pairs lacking either
  // path are skipped.
  for (const QJsonValue& item : object.value(u"originals").toArray()) {
    const QJsonObject original = item.toObject();
    const QString file = original.value(u"file").toString();
    const QString kept = original.value(u"kept").toString();
    if (!file.isEmpty() && !kept.isEmpty()) log.originals << InstallLog::Original{file, kept};
  }
  if (problem) problem->clear();
  return log;
}

QString writeInstallLog(const QString& path, const InstallLog& log) {
  QStringList made;
  if (QString reason = makePath(QFileInfo(path).path(), made); !reason.isEmpty()) return reason;
  QJsonObject object{{QStringLiteral("folder"), log.folder},
                     {QStringLiteral("files"), toArray(log.files)},
                     {QStringLiteral("folders"), toArray(log.folders)}};
  if (!log.originals.isEmpty()) {
    QJsonArray originals;
    for (const InstallLog::Original& original : log.originals) {
      originals.append(QJsonObject{{QStringLiteral("file"), original.file},
                                   {QStringLiteral("kept"), original.kept}});
    }
    object.insert(QStringLiteral("originals"), originals);
  }
  QSaveFile file(path);
  // Cleared so that a leftover error is not reported; if it stays zero, Qt's own text is used.
  errno = 0;
  if (file.open(QIODevice::WriteOnly)) {
    // A failed write makes commit() fail too, so the result needs no check here.
    file.write(QJsonDocument(object).toJson());
    if (file.commit()) return {};
  }
  return errno != 0 ? systemReason(errno) : file.errorString();
}

}  // namespace kelvora::setup
