/*
 * Turns a spreadsheet list of teachers into records and stores them in the model. The path
 * overload reads the file within teacherListLimits and passes its text to the other overload,
 * which scores the candidate header rows with matchRow, keeps the best and takes the rows below
 * it. The model stays untouched until the result is handed to applyTeacherImport.
 */
#include "teacherimport.h"

#include <QStringList>

#include "subjectnames.h"
#include "xls/cellreader.h"

#include <algorithm>

namespace kelvora {

namespace {

// Also the sheet limit in teacherListLimits, and written out as 9 in the TooLarge message: change
// all of them together.
constexpr int kHeaderSheets = 9;
constexpr int kHeaderRows = 5;
// Must stay below TeacherImport::kNotFound (30), or a real header column could be mistaken for a
// missing one.
constexpr int kHeaderColumns = 29;
constexpr int kFields = 3;
// A 255th teacher does not fit: teacher numbers end at 255 and the import
// stops before storing it.
constexpr int kFirstNumberTooMany = 255;

// The index is the field number used throughout: 0 name, 1 subject, 2 rank. Each list is one
// string searched for the cell's text; because matchRow removes the cell's blanks first, a match
// cannot run across two keywords.
const std::array<QString, kFields>& keywordLists() {
  static const std::array<QString, kFields> lists = {
      QStringLiteral("老师 教师 姓名 名字"),
      QStringLiteral("专业 职业 任教学科 科目"),
      QStringLiteral("等级 职务 职称 级别 工龄"),
  };
  return lists;
}

struct HeaderMatch {
  int count = 0;
  int taken = 0;  // bit k: field k has its column
  std::array<int, kFields> columns{TeacherImport::kNotFound, TeacherImport::kNotFound, TeacherImport::kNotFound};
};

// Each non-empty cell (blanks removed) goes to the first field still free
// whose keyword list contains it.
HeaderMatch matchRow(const SheetText& sheet, int row) {
  HeaderMatch match;
  for (int column = 1; column <= kHeaderColumns; ++column) {
    // Blanks inside the text go too, so a heading spaced out as "姓 名" still matches "姓名".
    QString text = sheet.text(row, column);
    text.remove(u' ');
    text.remove(QChar(0x3000));  // the full-width blank of Chinese text
    if (text.isEmpty()) continue;
    for (int k = 0; k < kFields; ++k) {
      // With "教师" in column 1 and "姓名" in column 2, column 1 takes the name field; column 2 finds
      // it taken, matches no other list and is ignored.
      if ((match.taken & (1 << k)) != 0 || !keywordLists()[std::size_t(k)].contains(text)) continue;
      match.columns[std::size_t(k)] = column;
      match.taken |= 1 << k;
      ++match.count;
      break;
    }
  }
  return match;
}

// The highest subject with a name equal to the text (old names of a renamed
// subject stay accepted); 0 when none.
int matchSubject(const QString& text, const SubjectNameTable& names) { return subjectByName(names, text); }

}  // namespace

// Built once, on the first call; the row, cell and sheet figures are repeated in the TooLarge
// message.
const ReadLimits& teacherListLimits() {
  static const ReadLimits limits = [] {
    ReadLimits l;
    l.sheets = kHeaderSheets;
    l.rows = 65536;
    l.cells = 1'000'000;
    l.bytes = 64ll * 1024 * 1024;
    return l;
  }();
  return limits;
}

QString unreadableListMessage(const XlsFailure& failure) {
  switch (failure.code) {
    case XlsError::Encrypted:
      return QStringLiteral("无法读取该文件：文件已加密。请在电子表格程序中取消密码保护并保存后再导入。");
    case XlsError::NotWorkbook:
      return QStringLiteral("无法读取该文件：不是电子表格文件。请选择 .xlsx 或 .xls 格式的教师名单。");
    case XlsError::Unsupported:
      return QStringLiteral("无法读取该文件：不支持这种电子表格格式。请在电子表格程序中另存为 .xlsx 或 .xls 文件后再导入。");
    case XlsError::TooLarge:
      return QStringLiteral("无法读取该文件：文件过大。导入只读前 9 个工作表，最多 65536 行、100 万个单元格；"
                            "请删去多余的工作表和行后再导入。");
    case XlsError::NotRegularFile:
      return failure.message;
    case XlsError::CannotRead:
      return QStringLiteral("无法读取该文件：%1。请检查文件是否存在、是否有权读取、是否正被其他程序占用。")
          .arg(failure.message);
    // These leave the switch for the damaged-file text at the end, which a code without a case of
    // its own would get as well.
    case XlsError::Corrupt:
    case XlsError::CannotWrite:
    case XlsError::Invalid:
      break;
  }
  return QStringLiteral("无法读取该文件：文件已损坏。请在电子表格程序中打开并另存为 .xlsx 文件后再导入。");
}

TeacherImport importTeachers(const QString& path, const SubjectNameTable& subjectNames) {
  const auto workbook = CellReader::readFile(path, teacherListLimits());
  if (!workbook) {
    TeacherImport result;
    result.outcome = TeacherImport::Outcome::Unreadable;
    result.message = unreadableListMessage(workbook.failure());
    return result;
  }
  return importTeachers(workbook.value(), subjectNames);
}

// Records are overwritten from 1 upwards, and a subject that matched nothing leaves the stored one
// in place. The count never shrinks: 25 teachers imported into a model of 40 replace the first 25
// and leave the count at 40.
void applyTeacherImport(SchoolModel& model, const TeacherImport& found) {
  int j = 1;
  for (const ImportedTeacher& teacher : found.teachers) {
    if (j > kMaxTeachers) break;
    model.teachers[std::size_t(j)].name = teacher.name;
    if (teacher.subject > 0) model.teachers[std::size_t(j)].subject = teacher.subject;
    ++j;
  }
  model.teacherCount = std::max(model.teacherCount, j - 1);
}

TeacherImport importTeachers(const WorkbookText& workbook, const SubjectNameTable& subjectNames) {
  TeacherImport result;
  const int sheets = std::min(int(workbook.sheets.size()), kHeaderSheets);
  // Starting at 0 means a row without any keyword cannot win. A title row matching one keyword
  // loses to a row below it matching three.
  int best = 0;
  for (int sheet = 1; sheet <= sheets; ++sheet)
    for (int row = 1; row <= kHeaderRows; ++row) {
      const int count = matchRow(workbook.sheets[std::size_t(sheet - 1)], row).count;
      // Ties keep the earlier sheet, then the earlier row.
      if (count <= best) continue;
      best = count;
      result.headerSheet = sheet;
      result.headerRow = row;
    }
  if (result.headerSheet == 0) {
    result.message = QStringLiteral("导入失败，请规范名称字段为:老师 教师 姓名 名字。");
    return result;
  }
  const SheetText& sheet = workbook.sheets[std::size_t(result.headerSheet - 1)];
  // The search kept only the position, so the winning row is matched again for its columns.
  result.columns = matchRow(sheet, result.headerRow).columns;
  // The winner is chosen by count alone, so it may have subject and rank but no name. The outcome
  // is then still the default NoNameColumn.
  if (result.columns[0] == TeacherImport::kNotFound) {
    result.message = QStringLiteral("导入失败，请规范名称字段为:老师 教师 姓名 名字。");
    return result;
  }

  const bool hasSubject = result.columns[1] != TeacherImport::kNotFound;
  int number = 1;
  for (int row = result.headerRow + 1;; ++row) {
    std::array<QString, kFields> fields;
    for (int k = 0; k < kFields; ++k) fields[std::size_t(k)] = sheet.text(row, result.columns[std::size_t(k)]);
    // Apart from a full list this is the loop's only way out. Rank is read for this test alone: a
    // row with just a rank still counts as a teacher, with an empty name.
    if ((fields[0] + fields[1] + fields[2]).isEmpty()) break;
    ++result.count;
    // The row is already counted here, so a full list ends with count 255 but 254 teachers.
    if (number >= kFirstNumberTooMany) {
      result.outcome = TeacherImport::Outcome::Full;
      result.message = QStringLiteral("数据满 ");
      return result;
    }
    ImportedTeacher teacher;
    teacher.name = fields[0];
    teacher.subjectText = fields[1];
    // Without a subject column the number stays 0, which applyTeacherImport takes as "keep the
    // model's subject".
    if (hasSubject) teacher.subject = matchSubject(fields[1], subjectNames);
    result.teachers.push_back(teacher);
    ++number;
  }
  result.outcome = TeacherImport::Outcome::Complete;
  result.message = QStringLiteral("导入完成,共导入") + QString::number(result.count) + QStringLiteral("个数据");
  return result;
}

// Groups the unmatched texts, trimmed, in the order they first appear; names and counts run in
// parallel. A blank subject cell is not reported.
QString unknownSubjectsWarning(const TeacherImport& found) {
  QStringList names;
  QList<int> counts;
  for (const ImportedTeacher& teacher : found.teachers) {
    const QString text = teacher.subjectText.trimmed();
    if (teacher.subject != 0 || text.isEmpty()) continue;
    const qsizetype at = names.indexOf(text);
    if (at >= 0) {
      ++counts[at];
    } else {
      names << text;
      counts << 1;
    }
  }
  if (names.isEmpty()) return {};
  QStringList parts;
  for (qsizetype i = 0; i < names.size(); ++i) parts << QStringLiteral("%1（%2 人）").arg(names[i]).arg(counts[i]);
  return QStringLiteral("以下专业无法识别，这些教师的专业已留空，请在“专业*”一栏选择：") + parts.join(QStringLiteral("、"));
}

}  // namespace kelvora
