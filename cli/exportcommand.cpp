#include "arguments.h"
#include "commands.h"

#include "schooldocument.h"

#include <QDir>

namespace kelvora {

namespace {

const QString kExportUsage = QStringLiteral(
    "Usage: kelvora-cli export SCHOOL --to DIR [--term spring|autumn] [--times]\n"
    "用法：kelvora-cli export 学校文件 --to 文件夹 [--term spring|autumn] [--times]\n"
    "\n"
    "Writes the timetable workbooks of the school document SCHOOL into DIR, exactly as\n"
    "the window's export makes them, with the export options stored in the document.\n"
    "把学校文件的课表导出到文件夹中，与窗口中的导出完全相同，导出选项取自学校文件。\n"
    "\n"
    "  --to DIR               the folder for the workbooks, made when missing / 导出文件夹，不存在时新建\n"
    "  --term spring|autumn   the term whose period times are printed (default: the document's)\n"
    "                         打印哪个学期的上课时间（默认取自学校文件）\n"
    "  --times                print the period times (加上时间) / 加上上课时间\n"
    "\n"
    "Exit status / 退出状态: 0 exported / 已导出; 1 the export failed / 导出失败; 2 bad input / 输入有误\n");

// The window's export on the document, into `folder`; an error message, or
// empty when the workbooks are written.
QString exportWorkbooks(const SchoolDocument&, const QString&) {
  return QStringLiteral("export is not available yet（导出功能尚未提供）");
}

}  // namespace

int exportCommand(const QStringList& arguments) {
  Arguments args({QStringLiteral("--to"), QStringLiteral("--term")}, {QStringLiteral("--times")});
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

  if (!QDir().mkpath(*folder)) {
    printError(QStringLiteral("无法建立导出文件夹：%1").arg(*folder));
    return ExitBadInput;
  }
  if (const QString error = exportWorkbooks(*document, *folder); !error.isEmpty()) {
    printError(error);
    return ExitFailure;
  }
  printOut(QStringLiteral("已导出课表：%1").arg(QDir(*folder).absolutePath()));
  return ExitSuccess;
}

}  // namespace kelvora
