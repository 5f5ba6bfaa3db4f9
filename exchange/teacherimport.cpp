#include "teacherimport.h"

#include "xls/cellreader.h"

#include <algorithm>

namespace kelvora {

namespace {

constexpr int kHeaderSheets = 9;
constexpr int kHeaderRows = 5;
constexpr int kHeaderColumns = 29;
constexpr int kFields = 3;
// A 255th teacher does not fit: teacher numbers end at 255 and the import
// stops before storing it.
constexpr int kFirstNumberTooMany = 255;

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
    QString text = sheet.text(row, column);
    text.remove(u' ');
    if (text.isEmpty()) continue;
    for (int k = 0; k < kFields; ++k) {
      if ((match.taken & (1 << k)) != 0 || !keywordLists()[std::size_t(k)].contains(text)) continue;
      match.columns[std::size_t(k)] = column;
      match.taken |= 1 << k;
      ++match.count;
      break;
    }
  }
  return match;
}

// The highest subject with a name equal to the text; 0 when none.
int matchSubject(const QString& text, const SubjectNameTable& names) {
  int matched = 0;
  for (int s = 1; s < kListedSubjects; ++s)
    for (const QString& name : names[std::size_t(s)])
      if (!name.isEmpty() && name == text) {
        matched = s;
        break;
      }
  return matched;
}

}  // namespace

TeacherImport importTeachers(const QString& path, const SubjectNameTable& subjectNames) {
  const auto workbook = CellReader::readFile(path);
  return importTeachers(workbook ? workbook.value() : WorkbookText{}, subjectNames);
}

TeacherImport importTeachers(const WorkbookText& workbook, const SubjectNameTable& subjectNames) {
  TeacherImport result;
  const int sheets = std::min(int(workbook.sheets.size()), kHeaderSheets);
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
  result.columns = matchRow(sheet, result.headerRow).columns;
  if (result.columns[0] == TeacherImport::kNotFound) {
    result.message = QStringLiteral("导入失败，请规范名称字段为:老师 教师 姓名 名字。");
    return result;
  }

  const bool hasSubject = result.columns[1] != TeacherImport::kNotFound;
  int number = 1;
  for (int row = result.headerRow + 1;; ++row) {
    std::array<QString, kFields> fields;
    for (int k = 0; k < kFields; ++k) fields[std::size_t(k)] = sheet.text(row, result.columns[std::size_t(k)]);
    if ((fields[0] + fields[1] + fields[2]).isEmpty()) break;
    ++result.count;
    if (number >= kFirstNumberTooMany) {
      result.outcome = TeacherImport::Outcome::Full;
      result.message = QStringLiteral("数据满 ");
      return result;
    }
    ImportedTeacher teacher;
    teacher.name = fields[0];
    teacher.subjectText = fields[1];
    if (hasSubject) teacher.subject = matchSubject(fields[1], subjectNames);
    result.teachers.push_back(teacher);
    ++number;
  }
  result.outcome = TeacherImport::Outcome::Complete;
  result.message = QStringLiteral("导入完成,共导入") + QString::number(result.count) + QStringLiteral("个数据");
  return result;
}

}  // namespace kelvora
