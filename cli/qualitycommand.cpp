/*
 * Measures the timetable of a school document and prints the result as text. The quality is
 * measured once for the whole model; the summary lines and both lists of the worst teachers and
 * classes are drawn from that one result. Nothing is written back to the school.
 */
#include "arguments.h"
#include "commands.h"

#include "schooldocument.h"
#include "timetablequality.h"

namespace kelvora {

namespace {

const QString kQualityUsage = QStringLiteral(
    "Usage: kelvora-cli quality SCHOOL [--worst N]\n"
    "用法：kelvora-cli quality 学校文件 [--worst N]\n"
    "\n"
    "Measures the timetable of the school document SCHOOL: teachers' free periods between\n"
    "lessons of a half-day (空堂) and across noon, their longest run of lessons and how even\n"
    "their days are, classes' untaught periods between lessons, short subjects on two days\n"
    "running or twice a day, and parallel classes out of step; then the worst teachers and classes.\n"
    "评估学校文件中的课表：教师半天内的空堂和午间空堂、最长连上、每天课时差，班级空节，\n"
    "同科相邻两天或一天两节，平行班进度不一致；并列出问题最多的教师和班级。\n"
    "\n"
    "  --worst N   how many teachers and classes to list (default 5) / 列出的教师和班级数（默认 5）\n"
    "\n"
    "Exit status / 退出状态: 0 measured / 已评估; 1 no timetable / 没有课表; 2 bad input / 输入有误\n");

}  // namespace

int qualityCommand(const QStringList& arguments) {
  Arguments args({QStringLiteral("--worst")}, {});
  if (!args.parse(arguments)) return usage(kQualityUsage, args.error());
  if (args.helpWanted()) return usage(kQualityUsage);
  if (args.positional().size() != 1)
    return usage(kQualityUsage, args.positional().isEmpty() ? QStringLiteral("缺少学校文件")
                                                            : QStringLiteral("只能给出一个学校文件"));
  // Used when --worst is absent; a given value replaces it and must then pass the range check.
  int worst = 5;
  if (const auto text = args.value(QStringLiteral("--worst"))) {
    bool ok = false;
    worst = text->toInt(&ok);
    // Zero is allowed: it asks the two calls below for lists of no entries. Text that is not a
    // number fails through ok, not through its value.
    if (!ok || worst < 0 || worst > 1000)
      return usage(kQualityUsage, QStringLiteral("--worst 应为 0 到 1000 之间的整数：%1").arg(*text));
  }
  const auto document = loadSchool(args.positional().first());
  if (!document) return ExitBadInput;
  // A document can be readable and still hold no timetable. That ends with status 1, whereas a
  // school that cannot be loaded ends with status 2.
  if (!document->hasTimetable) {
    printOut(QStringLiteral("学校文件中没有课表"));
    return ExitFailure;
  }
  const SchoolModel& model = document->model;
  const TimetableQuality quality = measureQuality(model);
  for (const QString& line : quality.summaryLines()) printOut(line);
  const auto teachers = worstTeachers(quality, worst);
  // The heading depends on the list, so an empty list leaves no heading without lines under it.
  if (!teachers.empty()) printOut(QStringLiteral("问题最多的教师："));
  for (const TeacherQuality& t : teachers) printOut(QStringLiteral("  ") + teacherQualityLine(model, t));
  const auto classes = worstClasses(quality, worst);
  if (!classes.empty()) printOut(QStringLiteral("问题最多的班级："));
  for (const ClassQuality& k : classes) printOut(QStringLiteral("  ") + classQualityLine(model, k));
  return ExitSuccess;
}

}  // namespace kelvora
