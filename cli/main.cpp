// kelvora-cli: scheduling and export without a window, on the same school
// documents and the same code as Kelvora itself.

#include "commands.h"

#include "regularfile.h"

#include <QCoreApplication>

#include <functional>
#include <map>
#include <memory>

using namespace kelvora;

namespace {

// The commands listed here and the keys of the map in main are kept in step by hand; a new command
// needs an entry in both.
const QString kUsage = QStringLiteral(
    "Usage: kelvora-cli COMMAND [ARGUMENTS]\n"
    "用法：kelvora-cli 命令 [参数]\n"
    "\n"
    "Commands / 命令:\n"
    "  schedule SCHOOL [--seed N] [--threads N] [--time-limit SECONDS] [--out FILE]\n"
    "      build the timetable of a school document / 为学校文件自动排课\n"
    "  export SCHOOL --to DIR [--term spring|autumn] [--times]\n"
    "      write the master, class and teacher workbooks / 导出总课表、班级课表和教师课表\n"
    "  from-data FOLDER [--allocation FILE.mkl] [--classes GRADE:COUNT,...] --out SCHOOL\n"
    "      make a school document from a program folder's data files / 由程序文件夹的数据文件生成学校文件\n"
    "  validate SCHOOL\n"
    "      check the timetable in a school document / 检查学校文件中的课表\n"
    "  print SCHOOL --classes|--teachers --to FILE.pdf\n"
    "      print every class's or teacher's week to PDF / 把班级或教师课表打印成 PDF\n"
    "  teachers SCHOOL --import LIST.xlsx|LIST.xls --out SCHOOL2\n"
    "      import the teachers from a spreadsheet / 从电子表格导入教师\n"
    "  limits SCHOOL --teacher NAME|NUMBER [--max-per-day N] [--max-consecutive N] [--across-noon yes|no] --out SCHOOL2\n"
    "      set a teacher's lessons a day and in a row / 设置教师每天最多、最多连上的节数\n"
    "  quality SCHOOL [--worst N]\n"
    "      measure the timetable's free periods, runs and spread / 评估课表的空堂、连上与分散\n"
    "  improve SCHOOL --out SCHOOL2 [--seed N] [--steps N]\n"
    "      优化课表 keeping every rule / 在遵守所有规则的前提下优化课表\n"
    "  assign SCHOOL --import TABLE.xlsx|TABLE.xls --out SCHOOL2 | --export TABLE.xls\n"
    "      read or write the 任课表 (who teaches what) / 导入或导出任课表\n"
    "  workload SCHOOL --to FILE.xls\n"
    "      write each teacher's workload / 导出课时统计\n"
    "  subjects SCHOOL [--rename OLD=NEW ...] [--add NAME ...] --out SCHOOL2\n"
    "      rename and add subjects / 修改科目名称、添加科目\n"
    "  new --grades GRADE=CLASSES,... [--week 5x4+3] [--curriculum 2022|blank] --out SCHOOL\n"
    "      make a new school with its curriculum and rules / 新建学校（班级、作息、课标和规则）\n"
    "\n"
    "kelvora-cli COMMAND --help shows the options of a command.\n"
    "kelvora-cli 命令 --help 显示该命令的选项。\n");

}  // namespace

// Takes the command name off the argument list and hands the rest to that command's function,
// whose return value becomes the exit status of the process.
int main(int argc, char** argv) {
  // A write cut by the file-size limit is reported and cleaned up like any
  // other failed write, instead of ending the command half way.
  keepRunningPastFileSizeLimit();
  // Read from the raw argv, because the kind of application must be chosen before
  // QCoreApplication::arguments can be used. argc is tested first, as a call without a command has
  // no argv[1] to compare.
  const bool printing = argc > 1 && qstrcmp(argv[1], "print") == 0;
  // Held until main returns, although the variable is not named again: Qt expects the application
  // object to outlive the work done under it, and the next line already depends on it.
  const std::unique_ptr<QCoreApplication> app =
      printing ? makePrintApplication(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
  // The first entry is the program's own name, so it is dropped before the list is tested for
  // being empty.
  QStringList arguments = QCoreApplication::arguments().mid(1);
  if (arguments.isEmpty()) return usage(kUsage, QStringLiteral("缺少命令"));
  // takeFirst also removes the name, so a command sees only its own arguments and can count the
  // positional ones from zero.
  const QString command = arguments.takeFirst();
  // The help words are handled before the lookup and so need no entry in the map.
  if (command == QStringLiteral("--help") || command == QStringLiteral("-h") || command == QStringLiteral("help"))
    return usage(kUsage);

  // The commands share one signature, which lets a single table serve them all. Keys match
  // exactly, so "Export" is not "export".
  const std::map<QString, std::function<int(const QStringList&)>> commands = {
      {QStringLiteral("schedule"), scheduleCommand},
      {QStringLiteral("export"), exportCommand},
      {QStringLiteral("from-data"), fromDataCommand},
      {QStringLiteral("validate"), validateCommand},
      {QStringLiteral("print"), printCommand},
      {QStringLiteral("teachers"), teachersCommand},
      {QStringLiteral("limits"), limitsCommand},
      {QStringLiteral("quality"), qualityCommand},
      {QStringLiteral("improve"), improveCommand},
      {QStringLiteral("assign"), assignCommand},
      {QStringLiteral("workload"), workloadCommand},
      {QStringLiteral("subjects"), subjectsCommand},
      {QStringLiteral("new"), newCommand},
  };
  const auto it = commands.find(command);
  // An unknown word returns here, so the iterator below points at a real entry.
  if (it == commands.end()) return usage(kUsage, QStringLiteral("未知的命令：%1").arg(command));
  return it->second(arguments);
}
