/*
 * Imports teacher names from a spreadsheet into a school document and writes the result to a given
 * place. The output place is checked before the school and the list are read. Reading the list
 * yields a separate result that does not touch the school; only when it is usable is it applied,
 * as one edit in a session. Too many teachers is a partial success: the file is written, yet the
 * exit status is 1.
 */
#include "arguments.h"
#include "commands.h"

#include "regularfile.h"
#include "schooldocument.h"
#include "schoolsession.h"
#include "teacherimport.h"

namespace kelvora {

namespace {

const QString kTeachersUsage = QStringLiteral(
    "Usage: kelvora-cli teachers SCHOOL --import LIST.xlsx|LIST.xls --out SCHOOL2\n"
    "用法：kelvora-cli teachers 学校文件 --import 教师名单.xlsx|教师名单.xls --out 新学校文件\n"
    "\n"
    "Imports the teacher names (and the subjects it recognises) from a spreadsheet into\n"
    "the school document SCHOOL, exactly as the teacher page's import does, and writes the\n"
    "result to SCHOOL2. The header row (老师 教师 姓名 名字, 科目 …) is looked for in rows 1-5\n"
    "of the first nine sheets; teachers follow below it, at most 254.\n"
    "从电子表格导入教师姓名（以及能识别的任教学科）到学校文件，与教师页面的导入完全相同，结果写入新学校文件。\n"
    "在前九个工作表的第 1 到 5 行中查找表头（老师 教师 姓名 名字、科目 …），表头下方每行一位教师，最多 254 位。\n"
    "\n"
    "  --import LIST   the teacher list, .xlsx or .xls / 教师名单，.xlsx 或 .xls 文件\n"
    "  --out SCHOOL2   the school document to write (may be SCHOOL) / 要写入的学校文件（可以与原文件相同）\n"
    "\n"
    "Exit status / 退出状态: 0 imported and written / 已导入并写入;\n"
    "1 no name header, nothing written / 没有姓名表头，未写入;\n"
    "  or more than 254 teachers: the first 254 are imported and written / 或超过 254 位教师：前 254 位已导入并写入;\n"
    "  or SCHOOL2 could not be written / 或新学校文件写入失败;\n"
    "2 bad input, or a list that cannot be read / 输入有误或名单无法读取\n");

}  // namespace

int teachersCommand(const QStringList& arguments) {
  Arguments args({QStringLiteral("--import"), QStringLiteral("--out")}, {});
  if (!args.parse(arguments)) return usage(kTeachersUsage, args.error());
  if (args.helpWanted()) return usage(kTeachersUsage);
  if (args.positional().size() != 1)
    return usage(kTeachersUsage, args.positional().isEmpty() ? QStringLiteral("缺少学校文件")
                                                             : QStringLiteral("只能给出一个学校文件"));
  const auto list = args.value(QStringLiteral("--import"));
  if (!list || list->isEmpty()) return usage(kTeachersUsage, QStringLiteral("缺少 --import 教师名单"));
  const auto out = args.value(QStringLiteral("--out"));
  if (!out || out->isEmpty()) return usage(kTeachersUsage, QStringLiteral("缺少 --out 学校文件"));

  // Refused here, an unsuitable target costs no reading of the school or the list.
  if (const QString problem = replaceTargetProblem(*out); !problem.isEmpty()) {
    printError(QStringLiteral("--out：") + problem);
    return ExitBadInput;
  }

  const auto document = loadSchool(args.positional().first());
  if (!document) return ExitBadInput;
  // The school's own subject names are passed along, so subjects in the list are matched against
  // the names this school uses.
  const TeacherImport found = importTeachers(*list, document->model.subjectNames);
  switch (found.outcome) {
    // The file name is added to the message here because the list itself could not be read; this
    // counts as bad input and not as a failure.
    case TeacherImport::Outcome::Unreadable:
      printError(QStringLiteral("%1（%2）").arg(found.message, *list));
      return ExitBadInput;
    case TeacherImport::Outcome::NoNameColumn:
      printError(found.message);
      return ExitFailure;
    // A full list is imported like a complete one; the difference shows only in the final status.
    case TeacherImport::Outcome::Full:
    case TeacherImport::Outcome::Complete:
      break;
  }
  SchoolSession session;
  session.load(*document, false);
  session.edit(QStringLiteral("导入教师姓名"), [&found](SchoolDocument& d) { applyTeacherImport(d.model, found); });
  printOut(found.message);
  // Unknown subjects are only reported. They neither stop the write nor change the exit status.
  if (const QString unknown = unknownSubjectsWarning(found); !unknown.isEmpty()) printOut(unknown);
  // Whatever status writeSchool gives for a failure, this command reports it as ExitFailure.
  if (writeSchool(session.school(), *out, QStringLiteral("已写入学校文件：%1").arg(*out)) != ExitSuccess) return ExitFailure;
  return found.outcome == TeacherImport::Outcome::Complete ? ExitSuccess : ExitFailure;
}

}  // namespace kelvora
