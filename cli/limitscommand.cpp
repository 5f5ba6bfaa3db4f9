/*
 * Sets one teacher's daily limits, and a school-wide rule on whether runs of lessons carry across
 * noon, then writes the school out. Option texts become optional values: an empty one leaves the
 * stored setting alone, which is different from 0, meaning no limit. The helpers that read a
 * teacher or a limit print their own reason for a refusal, so the command only returns the
 * bad-input status. The values are checked before loading, but the teacher can be looked up only
 * afterwards, in the loaded list.
 */
#include "arguments.h"
#include "commands.h"

#include "naming.h"
#include "regularfile.h"
#include "schooldocument.h"
#include "schoolsession.h"

#include <optional>

namespace kelvora {

namespace {

const QString kLimitsUsage = QStringLiteral(
    "Usage: kelvora-cli limits SCHOOL [--teacher NAME|NUMBER] [--max-per-day N] [--max-consecutive N]\n"
    "                          [--across-noon yes|no] --out SCHOOL2\n"
    "用法：kelvora-cli limits 学校文件 [--teacher 姓名|编号] [--max-per-day N] [--max-consecutive N]\n"
    "                          [--across-noon yes|no] --out 新学校文件\n"
    "\n"
    "Sets a teacher's limits on a day in the school document SCHOOL, as the teacher's\n"
    "不排课时间 window does, and writes the result to SCHOOL2. Runs and checks of the\n"
    "timetable (schedule, validate) keep them.\n"
    "设置教师每天的课时限制（与“不排课时间”窗口相同），结果写入新学校文件。排课和检查课表时都遵守这些限制。\n"
    "\n"
    "  --teacher NAME|NUMBER  the teacher, by name or by number (1 for the first) / 教师姓名或编号（第一位为 1）\n"
    "  --max-per-day N        每天最多 N 节: 1-7, 0 for no limit / 1 到 7，0 为不限\n"
    "  --max-consecutive N    最多连上 N 节: 1-7, 0 for no limit / 1 到 7，0 为不限\n"
    "  --across-noon yes|no   for the whole school: lessons either side of noon count as one after\n"
    "                         another / 全校：连上的课跨午休连续计算\n"
    "  --out SCHOOL2          the school document to write (may be SCHOOL) / 要写入的学校文件（可以与原文件相同）\n"
    "\n"
    "Exit status / 退出状态: 0 set and written / 已设置并写入;\n"
    "1 SCHOOL2 could not be written / 新学校文件写入失败;\n"
    "2 bad input: an unknown teacher, a value outside 0-7, a school that cannot be read /\n"
    "  输入有误：没有这位教师、数值不在 0 到 7 之间或学校文件无法读取\n");

// The teacher an argument names: a number of the teacher list, or a name
// that exactly one teacher has. 0 after printing why not.
int findTeacher(const SchoolModel& model, const QString& given) {
  const QString wanted = given.trimmed();
  bool isNumber = false;
  // Text that reads as an integer is taken as a position in the list, so a teacher whose name is
  // "12" is not found by that name.
  const int number = wanted.toInt(&isNumber);
  if (isNumber) {
    if (number >= 1 && number <= model.teacherCount) return number;
    printError(QStringLiteral("--teacher：没有第 %1 位教师，学校文件中有 %2 位教师").arg(number).arg(model.teacherCount));
    return 0;
  }
  int found = 0;
  // Teachers are numbered from 1, which leaves 0 free to mean none. The upper bound is also held
  // to kMaxTeachers, whatever count the document carries.
  for (int m = 1; m <= std::min(model.teacherCount, kMaxTeachers); ++m) {
    // Both sides are trimmed, so stray spaces in a stored name do not prevent a match.
    if (model.teachers[static_cast<std::size_t>(m)].name.trimmed() != wanted) continue;
    // The search goes on after the first match to find a namesake. A second match ends it with
    // both numbers shown, since picking the first could set limits on the wrong person.
    if (found != 0) {
      printError(QStringLiteral("--teacher：有不止一位教师名叫“%1”（第 %2 位和第 %3 位），请改用编号").arg(wanted).arg(found).arg(m));
      return 0;
    }
    found = m;
  }
  if (found == 0) printError(QStringLiteral("--teacher：学校文件中没有名叫“%1”的教师").arg(wanted));
  return found;
}

// A limit option's value, 0..7; nullopt after printing why not.
std::optional<int> limitValue(const QString& option, const QString& text) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  // Both ends are allowed: 0 is a real value, so failure has to be nullopt and cannot be a number.
  if (ok && n >= 0 && n <= kMaxDayLimit) return n;
  printError(QStringLiteral("%1 为“%2”，应为 0 到 %3 之间的整数（0 为不限）").arg(option, text).arg(kMaxDayLimit));
  return std::nullopt;
}

// 0 is how "no limit" is stored; shown as a plain number it would read as no lessons at all.
QString limitText(int n) { return n == 0 ? QStringLiteral("不限") : QStringLiteral("%1 节").arg(n); }

}  // namespace

int limitsCommand(const QStringList& arguments) {
  const QString perDayOption = QStringLiteral("--max-per-day"), inRowOption = QStringLiteral("--max-consecutive");
  const QString noonOption = QStringLiteral("--across-noon"), teacherOption = QStringLiteral("--teacher");
  Arguments args({teacherOption, perDayOption, inRowOption, noonOption, QStringLiteral("--out")}, {});
  if (!args.parse(arguments)) return usage(kLimitsUsage, args.error());
  if (args.helpWanted()) return usage(kLimitsUsage);
  if (args.positional().size() != 1)
    return usage(kLimitsUsage, args.positional().isEmpty() ? QStringLiteral("缺少学校文件")
                                                           : QStringLiteral("只能给出一个学校文件"));
  const auto perDayText = args.value(perDayOption), inRowText = args.value(inRowOption);
  const auto noonText = args.value(noonOption), teacherText = args.value(teacherOption);
  // A teacher alone gives nothing to change, so at least one of the three settings is required.
  if (!perDayText && !inRowText && !noonText)
    return usage(kLimitsUsage, QStringLiteral("请给出 --max-per-day、--max-consecutive 或 --across-noon"));
  // The noon rule belongs to the school and works without --teacher; the other two settings need
  // one.
  if ((perDayText || inRowText) && (!teacherText || teacherText->trimmed().isEmpty()))
    return usage(kLimitsUsage, QStringLiteral("缺少 --teacher：请给出要设置限制的教师"));
  const auto out = args.value(QStringLiteral("--out"));
  if (!out || out->isEmpty()) return usage(kLimitsUsage, QStringLiteral("缺少 --out 学校文件"));

  std::optional<int> perDay, inRow;
  // The assignment stores the result and tests whether there is one. The test is on the optional,
  // not on the number, so a limit of 0 passes.
  if (perDayText && !(perDay = limitValue(perDayOption, *perDayText))) return ExitBadInput;
  if (inRowText && !(inRow = limitValue(inRowOption, *inRowText))) return ExitBadInput;
  std::optional<bool> acrossNoon;
  if (noonText) {
    // The words are compared exactly, without trimming or folding case, so "Yes" is refused.
    if (*noonText == QStringLiteral("yes")) {
      acrossNoon = true;
    } else if (*noonText == QStringLiteral("no")) {
      acrossNoon = false;
    } else {
      printError(QStringLiteral("--across-noon 为“%1”，应为 yes 或 no").arg(*noonText));
      return ExitBadInput;
    }
  }
  if (const QString problem = replaceTargetProblem(*out); !problem.isEmpty()) {
    printError(QStringLiteral("--out：") + problem);
    return ExitBadInput;
  }

  const auto document = loadSchool(args.positional().first());
  if (!document) return ExitBadInput;
  // A named teacher is looked up even when only --across-noon is set, so an unknown name stops the
  // command. 0 stands for both "not given" and "not found"; the next line tells them apart by
  // teacherText.
  const int teacher = teacherText && !teacherText->trimmed().isEmpty() ? findTeacher(document->model, *teacherText) : 0;
  if (teacherText && teacher == 0) return ExitBadInput;

  SchoolSession session;
  session.load(*document, false);
  // Only settings that were given are written: --max-per-day 5 alone leaves maxConsecutive as it
  // was.
  session.edit(QStringLiteral("修改教师课时限制"), [&](SchoolDocument& d) {
    if (teacher != 0) {
      Teacher& t = d.model.teachers[static_cast<std::size_t>(teacher)];
      if (perDay) t.maxPerDay = *perDay;
      if (inRow) t.maxConsecutive = *inRow;
    }
    if (acrossNoon) d.model.consecutiveAcrossNoon = *acrossNoon;
  });
  // Read back from the session after the edit, so the message shows both limits, including one
  // that this call did not touch.
  const SchoolModel& m = session.school().model;
  if (teacher != 0) {
    const Teacher& t = m.teachers[static_cast<std::size_t>(teacher)];
    printOut(QStringLiteral("%1：每天最多 %2，最多连上 %3")
                 .arg(teacherDisplayName(m, teacher), limitText(t.maxPerDay), limitText(t.maxConsecutive)));
  }
  if (acrossNoon)
    printOut(m.consecutiveAcrossNoon ? QStringLiteral("全校：连上的课跨午休连续计算")
                                     : QStringLiteral("全校：连上的课只在上午或下午之内计算"));
  return writeSchool(session.school(), *out, QStringLiteral("已写入学校文件：%1").arg(*out));
}

}  // namespace kelvora
