/*
 * Renames and adds subjects in a school document, or lists them when no change is asked for. The
 * repeatable options are first taken out of the arguments into an ordered list of changes, and the
 * remaining arguments go through the ordinary parser. The changes are applied one after another
 * inside a single session edit. The first refusal stops them and the command ends before the
 * write, so the result holds all changes or no file is written.
 */
#include "arguments.h"
#include "commands.h"

#include "naming.h"
#include "regularfile.h"
#include "schooldocument.h"
#include "schoolsession.h"
#include "subjectnames.h"

#include <utility>
#include <vector>

namespace kelvora {

namespace {

const QString kSubjectsUsage = QStringLiteral(
    "Usage: kelvora-cli subjects SCHOOL [--rename OLD=NEW ...] [--add NAME ...] [--out SCHOOL2]\n"
    "用法：kelvora-cli subjects 学校文件 [--rename 旧名=新名 ...] [--add 名称 ...] [--out 新学校文件]\n"
    "\n"
    "Renames subjects and adds new ones in the school document SCHOOL and writes the result to\n"
    "SCHOOL2; without changes, lists the subjects. A renamed subject keeps its old name as another\n"
    "name, so teacher lists that use it still match. A new subject takes the first subject number\n"
    "that no curriculum, assignment or preset uses.\n"
    "在学校文件中修改科目名称、添加科目，结果写入新学校文件；不给出修改时列出科目。改名后旧名仍可用于导入教师名单。\n"
    "新科目使用第一个未被课标、任课和预排使用的科目编号。\n"
    "\n"
    "  --rename OLD=NEW  rename a subject; may be given more than once / 修改科目名称，可给出多次\n"
    "  --add NAME        add a subject; may be given more than once / 添加科目，可给出多次\n"
    "  --out SCHOOL2     the school document to write (may be SCHOOL) / 要写入的学校文件（可以与原文件相同）\n"
    "\n"
    "A name has 1 to 6 characters and differs from every other subject's name.\n"
    "科目名称为 1 到 6 个字，不能与其他科目重名。\n"
    "\n"
    "Exit status / 退出状态: 0 done / 完成; 1 SCHOOL2 could not be written / 新学校文件写入失败;\n"
    "2 bad input: an unknown subject, an empty, too long or repeated name, no free subject number,\n"
    "  a school that cannot be read; nothing is written /\n"
    "  输入有误：没有这个科目、名称为空、过长或重复、没有空余的科目编号、学校文件无法读取；不写入任何文件\n");

// One requested change. For an added subject from stays empty and to holds the new name. The
// vector keeps the order of the command line, which matters because later changes see the effect
// of earlier ones.
struct Change {
  bool add = false;
  QString from;  // --rename: the subject's name now
  QString to;
};

}  // namespace

int subjectsCommand(const QStringList& arguments) {
  // --rename and --add may come many times; they are taken out in order
  // before the other options are read.
  std::vector<Change> changes;
  // Everything that is not a --rename or --add, nor the value of one, left for the ordinary
  // parser.
  QStringList rest;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    const bool rename = a == QStringLiteral("--rename") || a.startsWith(QStringLiteral("--rename="));
    const bool add = a == QStringLiteral("--add") || a.startsWith(QStringLiteral("--add="));
    if (!rename && !add) {
      rest << a;
      continue;
    }
    QString value;
    // The value begins after the first equals sign, so --rename=A=B gives A=B, which is split
    // again below.
    if (a.contains(u'=')) {
      value = a.mid(a.indexOf(u'=') + 1);
    } else if (i + 1 < arguments.size()) {
      // Advancing i consumes the value, which keeps it out of rest. The following argument is
      // taken whatever it looks like, even if it starts with dashes.
      value = arguments[++i];
    } else {
      return usage(kSubjectsUsage, QStringLiteral("选项 %1 需要一个值").arg(a));
    }
    if (add) {
      changes.push_back({true, {}, value});
      continue;
    }
    // Only the first equals sign separates the names: A=B=C renames A to B=C. The old name is
    // trimmed because it is compared exactly below; the new one is passed on as typed.
    const qsizetype equals = value.indexOf(u'=');
    if (equals < 0) return usage(kSubjectsUsage, QStringLiteral("--rename 为“%1”，应写成 旧名=新名").arg(value));
    changes.push_back({false, value.left(equals).trimmed(), value.mid(equals + 1)});
  }
  Arguments args({QStringLiteral("--out")}, {});
  if (!args.parse(rest)) return usage(kSubjectsUsage, args.error());
  if (args.helpWanted()) return usage(kSubjectsUsage);
  if (args.positional().size() != 1)
    return usage(kSubjectsUsage, args.positional().isEmpty() ? QStringLiteral("缺少学校文件")
                                                             : QStringLiteral("只能给出一个学校文件"));
  const auto out = args.value(QStringLiteral("--out"));
  // Changes need a place to go, while a mere listing does not. An empty --out therefore counts as
  // missing only when there are changes.
  if (!changes.empty() && (!out || out->isEmpty())) return usage(kSubjectsUsage, QStringLiteral("缺少 --out 学校文件"));
  if (out && !out->isEmpty())
    if (const QString problem = replaceTargetProblem(*out); !problem.isEmpty()) {
      printError(QStringLiteral("--out：") + problem);
      return ExitBadInput;
    }

  const auto document = loadSchool(args.positional().first());
  if (!document) return ExitBadInput;
  SchoolSession session;
  session.load(*document, false);
  QString refusal;
  QStringList done;
  // Leaving the lambda early ends the edit with earlier changes already in the session. That does
  // not reach a file, because refusal is tested before writeSchool.
  session.edit(QStringLiteral("修改科目名称"), [&](SchoolDocument& d) {
    SchoolModel& m = d.model;
    for (const Change& c : changes) {
      if (c.add) {
        const int s = addSubject(m, c.to, &refusal);
        // Zero means that no subject was added; the reason is in refusal.
        if (s == 0) return;
        done << QStringLiteral("添加科目 %1：%2").arg(s).arg(subjectDisplayName(m, s));
        continue;
      }
      int s = 0;
      // Only the main name, variant 0, is compared, so a subject cannot be picked by one of its
      // other names. The search runs on the model as changed so far: after A=B, a second rename
      // must say B=C.
      for (int t = kFirstNamedSubject; t <= kLastNamedSubject && s == 0; ++t)
        if (m.subjectNames[t][0] == c.from) s = t;
      if (s == 0) {
        refusal = QStringLiteral("--rename：学校中没有名为“%1”的科目").arg(c.from);
        return;
      }
      // The assignment comes first and the test second: an empty text from renameSubject means
      // success.
      if (refusal = renameSubject(m, s, c.to); !refusal.isEmpty()) return;
      done << QStringLiteral("科目 %1：%2 → %3").arg(s).arg(c.from, subjectDisplayName(m, s));
    }
  });
  if (!refusal.isEmpty()) {
    printError(refusal);
    printError(QStringLiteral("未写入任何文件"));
    return ExitBadInput;
  }
  // No refusal is possible without changes, so the session still holds the school as loaded.
  if (changes.empty()) {
    const SchoolModel& m = session.model();
    for (int s = kFirstNamedSubject; s <= kLastNamedSubject; ++s) {
      QStringList others;
      // Variant 0 is the name in use and is printed by itself; the other names start at 1, and
      // empty places are skipped.
      for (int v = 1; v < kSubjectNameVariants; ++v)
        if (!m.subjectNames[s][v].isEmpty()) others << m.subjectNames[s][v];
      printOut(others.isEmpty() ? QStringLiteral("%1\t%2").arg(s).arg(m.subjectNames[s][0])
                                : QStringLiteral("%1\t%2\t（又名 %3）").arg(s).arg(m.subjectNames[s][0], others.join(u'、')));
    }
    // With --out but no changes the command goes on and writes the school to that place after
    // listing it.
    if (!out || out->isEmpty()) return ExitSuccess;
  }
  // Printed only after every change has been accepted, so a refused command does not claim any of
  // them.
  for (const QString& line : done) printOut(line);
  return writeSchool(session.school(), *out, QStringLiteral("已写入学校文件：%1").arg(*out));
}

}  // namespace kelvora
