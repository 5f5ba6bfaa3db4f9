#include "arguments.h"
#include "commands.h"

#include "regularfile.h"
#include "schooldocument.h"
#include "timetableexport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace kelvora {

namespace {

const QString kExportUsage = QStringLiteral(
    "Usage: kelvora-cli export SCHOOL --to DIR [--term spring|autumn] [--times] [--teaching-days-only]\n"
    "用法：kelvora-cli export 学校文件 --to 文件夹 [--term spring|autumn] [--times] [--teaching-days-only]\n"
    "\n"
    "Writes the timetable workbooks of the school document SCHOOL into DIR/课程表/<date>,\n"
    "exactly as the window's export makes them, with the export options stored in the document.\n"
    "把学校文件的课表导出到 文件夹/课程表/日期 中，与窗口中的导出完全相同，导出选项取自学校文件。\n"
    "\n"
    "  --to DIR               the folder for the workbooks, made when missing / 导出文件夹，不存在时新建\n"
    "  --term spring|autumn   the term whose period times are printed (default: the document's)\n"
    "                         打印哪个学期的上课时间（默认取自学校文件）\n"
    "  --times                print the period times (加上时间) / 加上上课时间\n"
    "  --teaching-days-only   class and teacher sheets leave out the days not taught (只列上课的日子) /\n"
    "                         班级课表和教师课表只列上课的日子\n"
    "\n"
    "Exit status / 退出状态: 0 exported / 已导出; 1 the export failed or a workbook could not be written /\n"
    "导出失败或工作簿写入失败; 2 bad input / 输入有误\n");

// The window's export on the document, under `folder` (in 课程表/<date and
// time>, as beside the program), with the templates beside this program.
ExportResult exportWorkbooks(const SchoolDocument& document, const QString& folder, bool teachingDaysOnly) {
  ExportRequest request;
  request.schoolName = document.schoolName;
  request.term = document.term;
  request.options = exportOptionsOf(document);
  request.options.teachingDaysOnly = teachingDaysOnly;
  request.templateFolder = QCoreApplication::applicationDirPath();
  request.outputRoot = folder;
  request.now = QDateTime::currentDateTime();
  return exportTimetables(document.model, request);
}

// The folders of `folder`/`inner` that are not there yet, outermost first.
QStringList missingFolders(const QString& folder, const QString& inner) {
  QStringList missing;
  for (QString level = QDir::cleanPath(QDir(folder).absoluteFilePath(inner));
       fileKind(level) == FileKind::Missing && !isDanglingLink(level); level = QFileInfo(level).path()) {
    missing.prepend(level);
    if (QFileInfo(level).path() == level) break;
  }
  return missing;
}

}  // namespace

int exportCommand(const QStringList& arguments) {
  Arguments args({QStringLiteral("--to"), QStringLiteral("--term")},
                 {QStringLiteral("--times"), QStringLiteral("--teaching-days-only")});
  if (!args.parse(arguments)) return usage(kExportUsage, args.error());
  if (args.helpWanted()) return usage(kExportUsage);
  if (args.positional().size() != 1)
    return usage(kExportUsage, args.positional().isEmpty() ? QStringLiteral("缺少学校文件")
                                                           : QStringLiteral("只能给出一个学校文件"));
  const auto folder = args.value(QStringLiteral("--to"));
  if (!folder || folder->isEmpty()) return usage(kExportUsage, QStringLiteral("缺少 --to 导出文件夹"));
  std::optional<int> term;
  if (const auto text = args.value(QStringLiteral("--term"))) {
    if (*text == QStringLiteral("spring")) term = 0;
    else if (*text == QStringLiteral("autumn")) term = 1;
    else return usage(kExportUsage, QStringLiteral("--term 应为 spring 或 autumn：%1").arg(*text));
  }

  const auto document = loadSchool(args.positional().first());
  if (!document) return ExitBadInput;
  if (term) document->term = *term;
  if (args.flag(QStringLiteral("--times"))) document->exportOptions[0] = true;

  // The folder is named and refused before any work when it is a link to
  // nothing (making it would make a folder wherever it points) or something
  // other than a folder.
  if (isDanglingLink(*folder)) {
    printError(QStringLiteral("--to：") + danglingLinkText(*folder));
    return ExitBadInput;
  }
  if (const FileKind kind = fileKind(*folder); kind != FileKind::Folder && kind != FileKind::Missing) {
    printError(QStringLiteral("--to：“%1”是%2，不是文件夹。请换一个导出文件夹。").arg(*folder, fileKindName(kind)));
    return ExitBadInput;
  }
  // The folders this export makes, outermost first, so that a failed export
  // takes away the ones it leaves empty.
  const QStringList made = missingFolders(*folder, QStringLiteral("课程表"));
  if (!QDir().mkpath(*folder)) {
    printError(QStringLiteral("无法建立导出文件夹：%1").arg(*folder));
    return ExitBadInput;
  }
  const ExportResult result = exportWorkbooks(*document, *folder, args.flag(QStringLiteral("--teaching-days-only")));
  for (const QString& written : result.written) printOut(QStringLiteral("已写入：%1").arg(written));
  if (!result.complete()) {
    printError(result.problemText());
    if (result.written.isEmpty()) {
      // Nothing was exported: the dated folder, and whatever folder this
      // export made on the way, go when empty.
      QDir().rmdir(result.folder);
      for (auto it = made.crbegin(); it != made.crend(); ++it) QDir().rmdir(*it);
    }
    return ExitFailure;
  }
  printOut(QStringLiteral("已导出课表：%1").arg(QDir(result.folder).absolutePath()));
  return ExitSuccess;
}

}  // namespace kelvora
