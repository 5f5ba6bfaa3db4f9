/*
 * Makes a new school from the command line alone, without reading a document. The options fill a
 * NewSchoolChoices, with defaults for those left out; newSchoolProblem then judges the choices as
 * a whole, and makeNewSchool builds the document from them. A missing required option shows the
 * usage text, while a badly formed value prints one message and returns the bad-input status. The
 * file is written only in the last call, after the target path has been checked too.
 */
#include "arguments.h"
#include "commands.h"

#include "newschool.h"
#include "regularfile.h"
#include "schoolmodel.h"

#include <QRegularExpression>
#include "schooldocument.h"

namespace kelvora {

namespace {

const QString kNewUsage = QStringLiteral(
    "Usage: kelvora-cli new --grades GRADE=CLASSES,... [--week DAYSxMORNING+AFTERNOON] [--curriculum 2022|blank]\n"
    "                       [--name NAME] [--term spring|autumn] --out SCHOOL\n"
    "用法：kelvora-cli new --grades 年级=班数,... [--week 天数x上午节数+下午节数] [--curriculum 2022|blank]\n"
    "                       [--name 学校名称] [--term spring|autumn] --out 学校文件\n"
    "\n"
    "Makes a new school, as 文件 → 新建学校… does: the class plan, the week, the curriculum and the\n"
    "usual rules; no teachers and no timetable yet.\n"
    "新建学校（与“文件 → 新建学校…”相同）：班级、作息、课标和常用排课规则；尚无教师和课表。\n"
    "\n"
    "  --grades LIST     classes per grade: 一年级=3,二年级=3 or 一=3; 初一=6,初二=6,初三=6; 高一=8 /\n"
    "                    各年级班数（学前、一 至 六、初一 至 初三、高一 至 高三）\n"
    "  --week WEEK       DAYSxMORNING+AFTERNOON, default 5x4+3: 5 days (Monday to Friday) of 4 morning\n"
    "                    and 3 afternoon periods; DAYS 5, 6 or 7, or 4.5, 5.5, 6.5 for a last day taught\n"
    "                    in the morning only; MORNING 3 or 4; AFTERNOON 2 or 3 /\n"
    "                    上课天数x上午节数+下午节数，默认 5x4+3；天数为 5、6、7，或 4.5、5.5、6.5（最后一天只上上午）\n"
    "  --curriculum C    2022 (default): 义务教育课程方案（2022年版） for grades 1-9 and 普通高中课程方案\n"
    "                    （2017年版2020年修订） for 10-12 (2020 is the same); blank: no periods, no rules /\n"
    "                    2022（默认）或 2020：国家课程方案；blank：空白\n"
    "  --name NAME       the school's name, default 新学校 / 学校名称，默认“新学校”\n"
    "  --term TERM       spring or autumn, default spring / 学期\n"
    "  --out SCHOOL      the school document to write / 要写入的学校文件\n"
    "\n"
    "Exit status / 退出状态: 0 written / 已写入; 1 SCHOOL could not be written / 写入失败;\n"
    "2 bad input: an unknown grade, a week or curriculum that cannot be, a curriculum past the week /\n"
    "  输入有误：年级、作息或课标无效，或课标超过一周的上课时段\n");

}  // namespace

int newCommand(const QStringList& arguments) {
  Arguments args({QStringLiteral("--grades"), QStringLiteral("--week"), QStringLiteral("--curriculum"),
                  QStringLiteral("--name"), QStringLiteral("--term"), QStringLiteral("--out")},
                 {});
  if (!args.parse(arguments)) return usage(kNewUsage, args.error());
  if (args.helpWanted()) return usage(kNewUsage);
  // Stray words are refused, not ignored. A grade list broken by a space, such as "初一=6 初二=6",
  // would otherwise lose its second half unnoticed.
  if (!args.positional().isEmpty()) return usage(kNewUsage, QStringLiteral("多余的参数：%1").arg(args.positional().first()));
  const auto out = args.value(QStringLiteral("--out"));
  if (!out || out->isEmpty()) return usage(kNewUsage, QStringLiteral("缺少 --out 学校文件"));
  const auto grades = args.value(QStringLiteral("--grades"));
  if (!grades || grades->trimmed().isEmpty()) return usage(kNewUsage, QStringLiteral("缺少 --grades：请给出各年级的班数"));

  NewSchoolChoices choices;
  // The default applies only when the option is absent.
  choices.schoolName = args.value(QStringLiteral("--name")).value_or(QStringLiteral("新学校"));
  // The ASCII comma, the full-width comma and the enumeration comma all separate items. Empty
  // items are skipped, so a trailing comma does no harm.
  for (const QString& item : grades->split(QRegularExpression(QStringLiteral("[,，、]")), Qt::SkipEmptyParts)) {
    const qsizetype equals = item.indexOf(u'=');
    // Without an equals sign the grade becomes -1 and no name is looked up. "初一=6" splits into the
    // name 初一 and the count 6.
    const int grade = equals < 0 ? -1 : gradeByName(item.left(equals));
    bool number = false;
    const int count = equals < 0 ? 0 : item.mid(equals + 1).trimmed().toInt(&number);
    // Only the form is judged here: any integer gets through, a negative one included, and goes on
    // into the choices.
    if (grade < 0 || !number) {
      printError(QStringLiteral("--grades：“%1”应写成 年级=班数，如 初一=6（年级：学前、一 至 六、初一 至 初三、高一 至 高三）").arg(item));
      return ExitBadInput;
    }
    // A grade given twice keeps the later count, and one that is not listed keeps the value
    // NewSchoolChoices starts with.
    choices.classCounts[grade] = count;
  }
  if (const auto week = args.value(QStringLiteral("--week"))) {
    // Parsed as one piece, so a wrong part refuses the whole week; choices.week is replaced only
    // after success.
    const auto parsed = SchoolWeek::parse(*week);
    if (!parsed) {
      printError(QStringLiteral("--week 为“%1”，应写成 天数x上午节数+下午节数，如 5x4+3（天数 5、6、7 或 4.5、5.5、6.5，上午 3 或 4 节，下午 2 或 3 节）").arg(*week));
      return ExitBadInput;
    }
    choices.week = *parsed;
  }
  const QString curriculum = args.value(QStringLiteral("--curriculum")).value_or(QStringLiteral("2022"));
  // Both years select the same template, so which of the two is given makes no difference to the
  // school.
  if (curriculum == QStringLiteral("2022") || curriculum == QStringLiteral("2020")) {
    choices.curriculum = CurriculumTemplate::National;
  } else if (curriculum == QStringLiteral("blank") || curriculum == QStringLiteral("空白")) {
    choices.curriculum = CurriculumTemplate::Blank;
  } else {
    printError(QStringLiteral("--curriculum 为“%1”，应为 2022、2020 或 blank").arg(curriculum));
    return ExitBadInput;
  }
  const QString term = args.value(QStringLiteral("--term")).value_or(QStringLiteral("spring"));
  if (term != QStringLiteral("spring") && term != QStringLiteral("autumn")) {
    printError(QStringLiteral("--term 为“%1”，应为 spring 或 autumn").arg(term));
    return ExitBadInput;
  }
  // Only two words get past the check above, so whatever is not autumn is spring, stored as 0.
  choices.term = term == QStringLiteral("autumn") ? 1 : 0;
  // This has to wait until every choice is filled in, because some rules join several of them,
  // such as a curriculum that must fit into the periods of the week.
  if (const QString problem = newSchoolProblem(choices); !problem.isEmpty()) {
    printError(problem);
    return ExitBadInput;
  }
  if (const QString problem = replaceTargetProblem(*out); !problem.isEmpty()) {
    printError(QStringLiteral("--out：") + problem);
    return ExitBadInput;
  }
  const SchoolDocument school = makeNewSchool(choices);
  int classes = 0;
  // Added up from the choices: three grades of 6 classes, with the others at 0, give 18.
  for (const int c : choices.classCounts) classes += c;
  // The name of the first scheme is read for the blank template as well, so makeNewSchool has to
  // provide one in either case.
  printOut(QStringLiteral("%1：%2 个班，每周 %3 个上课时段，课标：%4")
               .arg(school.schoolName)
               .arg(classes)
               .arg(choices.week.teachingSlots())
               .arg(school.model.curriculumSchemes[0].name));
  return writeSchool(school, *out, QStringLiteral("已写入学校文件：%1").arg(*out));
}

}  // namespace kelvora
