/*
 * Runs two commands on a school document: one reads or writes a teaching assignment table, the
 * other writes a workload summary. Both parse the arguments, answer misuse with the usage text and
 * check the target path before they load the school, so a bad target costs no work. An import is
 * applied inside a SchoolSession, and the session's school is what gets written. The exit status
 * separates input that was refused from output that failed or is incomplete.
 */
#include "arguments.h"
#include "commands.h"

#include "assignmenttablefile.h"
#include "regularfile.h"
#include "schooldocument.h"
#include "schoolsession.h"
#include "workloadquality.h"
#include "workload.h"
#include "workloadexport.h"

namespace kelvora {

namespace {

// The exit statuses described here have to stay in step with the returns of assignCommand().
const QString kAssignUsage = QStringLiteral(
    "Usage: kelvora-cli assign SCHOOL --import TABLE.xlsx|TABLE.xls --out SCHOOL2\n"
    "       kelvora-cli assign SCHOOL --export TABLE.xls\n"
    "用法：kelvora-cli assign 学校文件 --import 任课表.xlsx|任课表.xls --out 新学校文件\n"
    "      kelvora-cli assign 学校文件 --export 任课表.xls\n"
    "\n"
    "Reads a 任课表 (classes down, subjects across, a teacher's name in each cell) into\n"
    "the school's teaching assignment, as the 任课表 window's 导入… does, or writes the\n"
    "school's 任课表 in the same layout. The heading row holds 班级 (or 班别, 班级名称),\n"
    "subject names and, optionally, 班主任. Names not yet on the teacher list become new\n"
    "teachers with the column's subject as specialty; empty cells leave a unit as it is.\n"
    "把任课表（每行一个班级，每列一个科目，单元格中写任课教师姓名）读入学校文件的任课分配，\n"
    "与任课表窗口的“导入…”相同；或按同样的格式导出任课表。表头含“班级”（或“班别”“班级名称”）、\n"
    "各科目名称，也可以有“班主任”。名单中没有的姓名作为新教师加入，专业为所在列的科目；空单元格不改变原来的分配。\n"
    "\n"
    "  --import TABLE  the 任课表 to read / 要导入的任课表\n"
    "  --out SCHOOL2   the school document to write (may be SCHOOL) / 要写入的学校文件（可以与原文件相同）\n"
    "  --export TABLE  the .xls workbook to write / 要导出的 .xls 文件\n"
    "\n"
    "Exit status / 退出状态: 0 every cell read and written / 全部读入并写入;\n"
    "1 some cells could not be read (listed; the rest is written, nothing when no cell was\n"
    "  assigned), or a file could not be written / 部分单元格未能读入（逐个列出；其余已写入，\n"
    "  一个也没有分配时不写入），或文件写入失败;\n"
    "2 bad input, or a table that cannot be read / 输入有误或任课表无法读取\n");

const QString kWorkloadUsage = QStringLiteral(
    "Usage: kelvora-cli workload SCHOOL --to FILE.xls\n"
    "用法：kelvora-cli workload 学校文件 --to 课时统计.xls\n"
    "\n"
    "Writes 课时统计: each teacher's specialty, classes and subjects, periods a week and\n"
    "the classes they head; with a timetable also lessons a day, mornings, afternoons and\n"
    "free periods between lessons.\n"
    "导出课时统计：每位教师的专业、任教班级和学科、周课时、所任班主任；有课表时还有每天节数、\n"
    "上午和下午节数以及两节课之间的空堂。\n"
    "\n"
    "Exit status / 退出状态: 0 written / 已写入; 1 the file could not be written / 文件写入失败;\n"
    "2 bad input / 输入有误\n");

}  // namespace

int assignCommand(const QStringList& arguments) {
  Arguments args({QStringLiteral("--import"), QStringLiteral("--out"), QStringLiteral("--export")}, {});
  // Parse errors are tested before the help request, so --help beside a mistyped option gives the
  // error and ExitBadInput. Help alone needs no school file.
  if (!args.parse(arguments)) return usage(kAssignUsage, args.error());
  if (args.helpWanted()) return usage(kAssignUsage);
  if (args.positional().size() != 1)
    return usage(kAssignUsage, args.positional().isEmpty() ? QStringLiteral("缺少学校文件")
                                                           : QStringLiteral("只能给出一个学校文件"));
  const auto table = args.value(QStringLiteral("--import"));
  const auto out = args.value(QStringLiteral("--out"));
  const auto exported = args.value(QStringLiteral("--export"));
  // Equal means both were given or neither was. Past this test exactly one is set, so once the
  // export branch has returned, table can be dereferenced.
  if (table.has_value() == exported.has_value())
    return usage(kAssignUsage, QStringLiteral("请给出 --import 任课表 或 --export 任课表 之一"));

  if (exported) {
    // "--export=" counts as given in the test above, so an empty name has to be caught separately.
    if (exported->isEmpty()) return usage(kAssignUsage, QStringLiteral("缺少 --export 文件"));
    if (out) return usage(kAssignUsage, QStringLiteral("--export 不需要 --out"));
    if (const QString problem = replaceTargetProblem(*exported); !problem.isEmpty()) {
      printError(QStringLiteral("--export：") + problem);
      return ExitBadInput;
    }
    const auto document = loadSchool(args.positional().first());
    if (!document) return ExitBadInput;
    if (const QString error = exportAssignmentTable(document->model, *exported); !error.isEmpty()) {
      // Both values go into one arg() call, so a "%2" inside the path is not mistaken for the
      // place of the error text.
      printError(QStringLiteral("无法写入任课表 %1：%2").arg(*exported, error));
      return ExitFailure;
    }
    printOut(QStringLiteral("已导出任课表：%1").arg(*exported));
    return ExitSuccess;
  }

  if (table->isEmpty()) return usage(kAssignUsage, QStringLiteral("缺少 --import 任课表"));
  if (!out || out->isEmpty()) return usage(kAssignUsage, QStringLiteral("缺少 --out 学校文件"));
  if (const QString problem = replaceTargetProblem(*out); !problem.isEmpty()) {
    printError(QStringLiteral("--out：") + problem);
    return ExitBadInput;
  }
  const auto document = loadSchool(args.positional().first());
  if (!document) return ExitBadInput;
  // Reading the table and applying it are separate steps: a table that cannot be read ends the
  // command here, before a session is set up.
  const AssignmentImport found = readAssignmentTable(*table, document->model);
  if (found.outcome != AssignmentImport::Outcome::Read) {
    printError(QStringLiteral("%1（%2）").arg(found.message, *table));
    return ExitBadInput;
  }
  SchoolSession session;
  session.load(*document, false);
  AssignmentChange change;
  // The lambda fills change, so the report and the test for refused cells have to follow the edit.
  // The report also uses the session's model, which by then holds the imported teachers.
  session.edit(QStringLiteral("导入任课表"), [&](SchoolDocument& d) { change = applyAssignmentImport(d.model, found); });
  const QString report = assignmentImportReport(session.model(), found, change);
  // Decides both the stream of the report and the final status. With two cells refused and others
  // assigned, the report goes to stderr, the school is still written and the status is
  // ExitFailure.
  const bool allRead = refusedCells(found, change).empty();
  (allRead ? printOut : printError)(report);
  // Nothing assigned and nobody added leaves the target untouched, even when no cell was refused.
  // A table that only added teachers is still written.
  if (change.assigned == 0 && change.added.empty()) {
    printError(QStringLiteral("没有分配任何任课，未写入学校文件。"));
    return ExitFailure;
  }
  if (writeSchool(session.school(), *out, QStringLiteral("已写入学校文件：%1").arg(*out)) != ExitSuccess) return ExitFailure;
  return allRead ? ExitSuccess : ExitFailure;
}

int workloadCommand(const QStringList& arguments) {
  Arguments args({QStringLiteral("--to")}, {});
  if (!args.parse(arguments)) return usage(kWorkloadUsage, args.error());
  if (args.helpWanted()) return usage(kWorkloadUsage);
  if (args.positional().size() != 1)
    return usage(kWorkloadUsage, args.positional().isEmpty() ? QStringLiteral("缺少学校文件")
                                                             : QStringLiteral("只能给出一个学校文件"));
  const auto to = args.value(QStringLiteral("--to"));
  // A missing --to and an empty "--to=" get the same answer, and the order of the test keeps the
  // dereference valid.
  if (!to || to->isEmpty()) return usage(kWorkloadUsage, QStringLiteral("缺少 --to 文件"));
  if (const QString problem = replaceTargetProblem(*to); !problem.isEmpty()) {
    printError(QStringLiteral("--to：") + problem);
    return ExitBadInput;
  }
  const auto document = loadSchool(args.positional().first());
  if (!document) return ExitBadInput;
  // The whole summary is computed before the export touches the target, so from here on only
  // writing can fail.
  const Workload workload = workloadWithQuality(*document);
  if (const QString error = exportWorkload(workload, *to); !error.isEmpty()) {
    printError(QStringLiteral("无法写入课时统计 %1：%2").arg(*to, error));
    return ExitFailure;
  }
  // The count is filled in first and the path last, so percent signs in the path are not read as
  // places to fill.
  printOut(QStringLiteral("已导出课时统计（%1 位教师）：%2").arg(workload.rows.size()).arg(*to));
  return ExitSuccess;
}

}  // namespace kelvora
