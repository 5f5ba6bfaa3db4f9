/*
 * Checks the timetable of a school document and prints what it finds. Problems and notes are
 * gathered separately from the same model and printed in that order, problems first. Only problems
 * decide the exit status; the school is not changed.
 */
#include "arguments.h"
#include "commands.h"

#include "schooldocument.h"
#include "timetablevalidator.h"

namespace kelvora {

namespace {

const QString kValidateUsage = QStringLiteral(
    "Usage: kelvora-cli validate SCHOOL\n"
    "用法：kelvora-cli validate 学校文件\n"
    "\n"
    "Checks the timetable of the school document SCHOOL and lists every problem:\n"
    "weekly periods, presets, kept-free and untaught slots, the placement rules,\n"
    "teachers in two classes at once or at their unavailable slots, and venue limits.\n"
    "检查学校文件中的课表并列出每一处问题：周课时、预排、不排课和非上课时段、排课规则、\n"
    "教师同时在两个班上课或在不排课时间上课、场地限制。\n"
    "\n"
    "Exit status / 退出状态: 0 no problem / 没有问题; 1 problems, or no timetable / 有问题或没有课表;\n"
    "2 bad input / 输入有误\n");

}  // namespace

int validateCommand(const QStringList& arguments) {
  // The command takes no options of its own, so both lists are empty and the parser is left with
  // help and the school's path.
  Arguments args({}, {});
  if (!args.parse(arguments)) return usage(kValidateUsage, args.error());
  if (args.helpWanted()) return usage(kValidateUsage);
  if (args.positional().size() != 1)
    return usage(kValidateUsage, args.positional().isEmpty() ? QStringLiteral("缺少学校文件")
                                                             : QStringLiteral("只能给出一个学校文件"));

  const auto document = loadSchool(args.positional().first());
  if (!document) return ExitBadInput;
  if (!document->hasTimetable) {
    printOut(QStringLiteral("学校文件中没有课表"));
    return ExitFailure;
  }
  // Both lists are computed before anything is printed, because the closing line depends on them.
  const QStringList problems = timetableProblems(document->model);
  const QStringList notes = timetableNotes(document->model);
  for (const QString& problem : problems) printOut(problem);
  for (const QString& note : notes) printOut(QStringLiteral("提示：") + note);
  // Notes alone still give success: with no problems and two notes the closing line mentions 2
  // notes and the status is 0.
  if (problems.isEmpty()) {
    printOut(notes.isEmpty() ? QStringLiteral("课表没有问题")
                             : QStringLiteral("课表没有问题（有 %1 条提示）").arg(notes.size()));
    return ExitSuccess;
  }
  printOut(QStringLiteral("共发现 %1 处问题").arg(problems.size()));
  return ExitFailure;
}

}  // namespace kelvora
