/*
 * Reduces the command line to at most one absolute school path, then decides at start whether to
 * open it. An empty string means no file was asked for, and a restored school takes precedence
 * over the named one.
 */
#include "commandline.h"

#include "dialogs.h"
#include "form1.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace kelvora {

QString schoolFileArgument(const QStringList& arguments, const QString& currentFolder) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Kelvora：学校排课程序。"));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("学校文件"),
                               QStringLiteral("启动后打开的学校文件（.kelvora）；相对路径从当前文件夹算起。"),
                               QStringLiteral("[学校文件]"));
  // process() itself ends the program on --help or an unknown option.
  parser.process(arguments);
  const QStringList files = parser.positionalArguments();
  // An empty argument would otherwise resolve to the current folder.
  if (files.isEmpty() || files.first().isEmpty()) return {};
  if (files.size() > 1) {
    std::fprintf(stderr, "%s\n",
                 qPrintable(QStringLiteral("一次只能打开一个学校文件，只打开第一个：%1").arg(files.first())));
  }
  // From /home/a, "../b/x.kelvora" becomes /home/b/x.kelvora; an absolute path ignores
  // currentFolder.
  return QDir::cleanPath(QDir(currentFolder).absoluteFilePath(files.first()));
}

void openAtStart(Form1& window, const QString& schoolFile) {
  // Comes before the empty check, so recovery is offered without a file argument too, and before
  // isRestoredSchool() is asked.
  window.offerRecovery();
  if (schoolFile.isEmpty()) return;
  // The restored school is not saved anywhere yet: opening another would
  // replace it. The user saves it first and then opens the file.
  if (window.isRestoredSchool()) {
    window.dialogs().message(
        QStringLiteral("已恢复上次未保存的学校，因此没有打开“%1”。请先保存恢复的学校，再从“文件”菜单打开该文件。")
            .arg(schoolFile));
    return;
  }
  if (!QFileInfo::exists(schoolFile)) {
    window.dialogs().message(
        QStringLiteral("找不到学校文件“%1”。请检查文件名和位置，或从“文件”菜单打开学校。").arg(schoolFile));
    return;
  }
  window.openSchoolFile(schoolFile);
}

}  // namespace kelvora
