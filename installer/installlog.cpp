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

QJsonArray toArray(const QStringList& list) {
  QJsonArray array;
  for (const QString& item : list) array.append(item);
  return array;
}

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

void InstallLog::merge(const InstallLog& other) {
  addMissing(files, other.files);
  addMissing(folders, other.folders);
}

QString installLogPath(const QString& settingsFile) {
  const QFileInfo settings(settingsFile);
  return settings.path() + u'/' + settings.completeBaseName() + QStringLiteral(".files.json");
}

std::optional<InstallLog> readInstallLog(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();
  return InstallLog{object.value(u"folder").toString(), fromArray(object.value(u"files")),
                    fromArray(object.value(u"folders"))};
}

QString writeInstallLog(const QString& path, const InstallLog& log) {
  QStringList made;
  if (QString reason = makePath(QFileInfo(path).path(), made); !reason.isEmpty()) return reason;
  const QJsonObject object{{QStringLiteral("folder"), log.folder},
                           {QStringLiteral("files"), toArray(log.files)},
                           {QStringLiteral("folders"), toArray(log.folders)}};
  QSaveFile file(path);
  errno = 0;
  if (file.open(QIODevice::WriteOnly)) {
    file.write(QJsonDocument(object).toJson());
    if (file.commit()) return {};
  }
  return errno != 0 ? systemReason(errno) : file.errorString();
}

}  // namespace kelvora::setup
