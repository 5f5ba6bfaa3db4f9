#include "filetype.h"

#include "folders.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace kelvora::setup {

namespace {

// Runs a tool found on PATH and waits for it. The program is started by its
// absolute path with the folder as one argument: no shell sees either.
void runTool(const QString& name, const QString& folder) {
  const QString program = QStandardPaths::findExecutable(name);
  if (program.isEmpty() || !QFileInfo(folder).isDir()) return;
  QProcess tool;
  tool.setStandardOutputFile(QProcess::nullDevice());
  tool.setStandardErrorFile(QProcess::nullDevice());
  tool.start(program, {folder});
  if (!tool.waitForStarted(10 * 1000)) return;
  // The user's own folders take a moment; a tool that hangs is given up on.
  if (!tool.waitForFinished(30 * 1000)) {
    tool.kill();
    tool.waitForFinished(1000);
  }
}

bool isOurs(const QString& path) {
  const auto bytes = readRegularFile(path, 1 << 16);
  return bytes && *bytes == mimePackageText().toUtf8();
}

}  // namespace

QString mimeFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/mime");
}

QString mimePackagePath() {
  return mimeFolder() + QStringLiteral("/packages/kelvora-school.xml");
}

QString mimePackageText() {
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
             "  <mime-type type=\"") +
         QString::fromUtf16(kSchoolMimeType) +
         QStringLiteral("\">\n"
                        "    <comment>Kelvora school</comment>\n"
                        "    <comment xml:lang=\"zh_CN\">学校排课文件</comment>\n"
                        "    <glob pattern=\"*.kelvora\"/>\n"
                        "  </mime-type>\n"
                        "</mime-info>\n");
}

bool installFileType(QStringList& madeFolders) {
  const QString path = mimePackagePath();
  if (isOurs(path)) return true;
  // Whatever else holds the name (a file of the user's, a folder, a link to
  // nothing) is not replaced.
  const QFileInfo there(path);
  if (there.exists() || there.isSymLink()) return false;
  if (!makePath(QFileInfo(path).path(), madeFolders).isEmpty()) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(mimePackageText().toUtf8());
  return file.commit();
}

bool removeFileType() {
  const QString path = mimePackagePath();
  return isOurs(path) && QFile::remove(path);
}

void refreshMimeDatabase() {
  runTool(QStringLiteral("update-mime-database"), mimeFolder());
}

void refreshDesktopDatabase(const QString& folder) {
  runTool(QStringLiteral("update-desktop-database"), folder);
}

}  // namespace kelvora::setup
