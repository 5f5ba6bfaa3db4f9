// Writes the template workbooks All.dat, class.dat and teacher.dat into the
// folder given on the command line.
#include "timetabletemplates.h"

#include <QByteArray>
#include <QDir>
#include <QSaveFile>
#include <QString>

#include <cstdio>

namespace {

// Writes one template. Empty data is how a failed template arrives here, so it is reported and the
// file on disk is left alone.
bool writeFile(const QString& path, const QByteArray& data) {
  if (data.isEmpty()) {
    std::fprintf(stderr, "make_templates: %s failed its check\n", qPrintable(path));
    return false;
  }
  // The target is replaced only by commit(); a failed open or short write keeps the old file.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
    std::fprintf(stderr, "make_templates: cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_templates <folder>\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  // mkpath(".") creates the folder itself, with its missing parents, and succeeds if it already
  // exists.
  if (!folder.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "make_templates: cannot make %s\n", argv[1]);
    return 1;
  }
  bool ok = writeFile(folder.filePath(QStringLiteral("All.dat")), kelvora::TimetableTemplates::master());
  // The call stands before `&& ok`, so the remaining templates are still written after one has
  // failed.
  ok = writeFile(folder.filePath(QStringLiteral("class.dat")), kelvora::TimetableTemplates::classes()) && ok;
  ok = writeFile(folder.filePath(QStringLiteral("teacher.dat")), kelvora::TimetableTemplates::teachers()) && ok;
  return ok ? 0 : 1;
}
