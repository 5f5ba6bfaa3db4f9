/*
 * Reads a teaching assignment from a spreadsheet with one class per row and one subject per
 * column, and exports the same kind of table. Reading finds the heading row, decides what each
 * column holds, then collects the cells with their positions; the school is not changed until
 * those cells are applied as a second step. Whatever cannot be read is kept with its row, column
 * and reason, and is merged with the refusals of the second step for the report. Labels and
 * headings are normalised before they are compared, so spacing and full-width forms do not matter.
 */
#include "assignmenttablefile.h"

#include "naming.h"
#include "teacherimport.h"
#include "tableworkbook.h"
#include "xls/cellreader.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace kelvora {

namespace {

// The heading is looked for only in this many sheets and rows from the start of the workbook.
constexpr int kHeaderSheets = 9;
constexpr int kHeaderRows = 10;

// Full-width letters, digits and brackets as their ordinary forms, no blanks.
QString normalised(const QString& text) {
  QString s = text.normalized(QString::NormalizationForm_KC);
  s.remove(QRegularExpression(QStringLiteral("\\s")));
  return s;
}

// 一 … 九, 十, 十一 … 三十九, or decimal digits; 0 when neither.
int numberOf(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok);
  // Plain digits are returned as they are, even out of range; the caller checks the limits.
  if (ok) return value;
  static const QString digits = QStringLiteral("零一二三四五六七八九");
  if (text.isEmpty() || text.size() > 3) return 0;
  const qsizetype ten = text.indexOf(u'十');
  // Without 十 only a single numeral counts. A character that is not a numeral gives -1 from
  // indexOf, which is raised to 0.
  if (ten < 0) return text.size() == 1 ? int(std::max<qsizetype>(0, digits.indexOf(text[0]))) : 0;
  // A leading 十 means one ten: 十二 gives 10 + 2 = 12. Otherwise exactly one numeral must stand
  // before it: 二十三 gives 2 * 10 + 3 = 23. Any other position or character leads to -1 and so to 0
  // at the end.
  const int tens = ten == 0 ? 1 : ten == 1 ? int(digits.indexOf(text[0])) : -1;
  const QString rest = text.mid(ten + 1);
  const int units = rest.isEmpty() ? 0 : rest.size() == 1 ? int(digits.indexOf(rest[0])) : -1;
  return tens <= 0 || units < 0 ? 0 : tens * 10 + units;
}

// The grade a label begins with, longest names first, and its length.
std::pair<int, int> gradeAtStart(const QString& label) {
  static const std::vector<std::pair<QString, int>> names = [] {
    std::vector<std::pair<QString, int>> list;
    const QString numerals = QStringLiteral("一二三四五六七八九");
    list.push_back({QStringLiteral("学前班"), 0});
    list.push_back({QStringLiteral("学前"), 0});
    for (int g = 1; g <= 9; ++g) {
      list.push_back({numerals[g - 1] + QStringLiteral("年级"), g});
      list.push_back({QString::number(g) + QStringLiteral("年级"), g});
    }
    for (int g = 7; g <= 9; ++g) list.push_back({QStringLiteral("初") + numerals[g - 7], g});
    for (int g = 10; g <= 12; ++g) list.push_back({QStringLiteral("高") + numerals[g - 10], g});
    for (int g = 1; g <= 6; ++g) list.push_back({QString(numerals[g - 1]), g});
    // A short name can be the beginning of a longer one, so the longer must be tried first. With 一
    // ahead of 一年级, the label 一年级2班 would leave 年级2班 behind, which is not a class number.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    return list;
  }();
  // Examples: 初二(3)班 gives grade 8 and length 2, 高一5班 gives grade 10 and length 2.
  for (const auto& [name, grade] : names)
    if (label.startsWith(name)) return {grade, int(name.size())};
  // Grade 0 is a real value, the one for 学前, so -1 has to mean that no grade was found.
  return {-1, 0};
}

// Names schools give subjects today that the model's table does not hold.
const std::vector<std::pair<QString, int>>& subjectAliases() {
  // The numbers are positions in the model's subject table and must follow it if its numbering
  // changes. The names must be written in normalised form, because they are compared as they
  // stand.
  static const std::vector<std::pair<QString, int>> aliases = {
      {QStringLiteral("道德与法治"), 8}, {QStringLiteral("道法"), 8},         {QStringLiteral("品德与生活"), 8},
      {QStringLiteral("思想政治"), 7},   {QStringLiteral("思政"), 7},         {QStringLiteral("信息科技"), 20},
      {QStringLiteral("综合实践"), 25},  {QStringLiteral("综合实践活动"), 25}, {QStringLiteral("劳动"), 23},
      {QStringLiteral("劳动技术"), 23},  {QStringLiteral("通用技术"), 23},     {QStringLiteral("外语"), 3},
  };
  return aliases;
}

bool isClassHeading(const QString& text) {
  return text == QStringLiteral("班级") || text == QStringLiteral("班别") || text == QStringLiteral("班级名称");
}

// Headings that are neither a class, a subject nor a head teacher and are
// passed over without a word.
bool isQuietHeading(const QString& text) {
  static const QStringList quiet = {QStringLiteral("序号"), QStringLiteral("年级"), QStringLiteral("人数"),
                                    QStringLiteral("备注"), QStringLiteral("教室"), QStringLiteral("合计"),
                                    QStringLiteral("总课时"), QStringLiteral("周课时")};
  return quiet.contains(text);
}

// Used for both reading and export, so the head teacher column of an exported table is recognised
// when it is read again.
const QString kHeadTeacherHeading = QStringLiteral("班主任");


}  // namespace

QString columnLetters(int column) {
  QString letters;
  // Columns count from 1 and there is no digit for zero, hence the n - 1 in both places: 26 gives
  // Z, and 28 gives B, then A in front of it, so AB. Zero or less gives an empty text.
  for (int n = column; n > 0; n = (n - 1) / 26) letters.prepend(QChar(u'A' + (n - 1) % 26));
  return letters;
}

// Splits the label into a grade and a class number and looks the pair up among the school's
// classes. Gives the class index, or -1 when the label is not understood or the school has no such
// class.
int classOfLabel(const SchoolModel& model, const QString& label) {
  const QString text = normalised(label);
  const auto [grade, length] = gradeAtStart(text);
  if (grade < 0) return -1;
  // After the grade come three accepted forms: <2>, (2) with or without 班, and 2 with or without
  // 班. The anchors refuse labels with anything more after the number.
  static const QRegularExpression rest(
      QStringLiteral("^(?:<([0-9一二三四五六七八九十]+)>|\\(([0-9一二三四五六七八九十]+)\\)班?|([0-9一二三四五六七八九十]+)班?)$"));
  const auto match = rest.match(text.mid(length));
  if (!match.hasMatch()) return -1;
  QString numberText;
  // Each form has its own capture group and just one of them is filled, so the first text that is
  // not empty is the number.
  for (int k = 1; k <= 3 && numberText.isEmpty(); ++k) numberText = match.captured(k);
  const int number = numberOf(numberText);
  // This also catches the 0 that numberOf gives for a number it cannot read.
  if (number < 1 || number > kMaxClassesPerGrade) return -1;
  const int code = ClassCode{grade, number}.code();
  const int classes = std::clamp(model.classCount, 0, kMaxClasses);
  for (int c = 0; c < classes; ++c)
    if (model.classInfo[std::size_t(c)].code == code) return c;
  return -1;
}

// Gives the subject number of a heading, or 0 for none. The model's names, all variants of them,
// come before the aliases, so a name the school has given to a subject wins over an alias of the
// same text.
int subjectOfHeading(const SchoolModel& model, const QString& heading) {
  const QString text = normalised(heading);
  if (text.isEmpty()) return 0;
  for (int s = 1; s < kListedSubjects; ++s)
    for (const QString& name : model.subjectNames[std::size_t(s)])
      if (!name.isEmpty() && normalised(name) == text) return s;
  for (const auto& [name, s] : subjectAliases())
    if (name == text) return s;
  return 0;
}

// Opens the file and passes its cells to the overload below. A file that cannot be read gives an
// Unreadable result with the reason and no cells.
AssignmentImport readAssignmentTable(const QString& path, const SchoolModel& model) {
  const auto workbook = CellReader::readFile(path, teacherListLimits());
  if (!workbook) {
    AssignmentImport result;
    result.outcome = AssignmentImport::Outcome::Unreadable;
    result.message = unreadableListMessage(workbook.failure());
    return result;
  }
  return readAssignmentTable(workbook.value(), model);
}

AssignmentImport readAssignmentTable(const WorkbookText& workbook, const SchoolModel& model) {
  AssignmentImport result;
  int classColumn = 0;
  const int sheets = std::min(int(workbook.sheets.size()), kHeaderSheets);
  // Sheets, rows and columns count from 1, which is why the vector index is sheet - 1. The break
  // leaves only the column loop; the tests on classColumn end the other two, so the first class
  // heading found settles the sheet and the row.
  for (int sheet = 1; sheet <= sheets && classColumn == 0; ++sheet) {
    const SheetText& cells = workbook.sheets[std::size_t(sheet - 1)];
    for (int row = 1; row <= std::min(kHeaderRows, cells.lastRow()) && classColumn == 0; ++row)
      for (int column = 1; column <= cells.lastColumn(); ++column)
        if (isClassHeading(normalised(cells.text(row, column)))) {
          classColumn = column;
          result.sheet = sheet;
          result.headerRow = row;
          break;
        }
  }
  if (classColumn == 0) {
    result.message = QStringLiteral("没有找到表头：请在第一行写上“班级”（或“班别”“班级名称”）和各科目名称，"
                                    "每行一个班级，单元格中写任课教师的姓名。");
    return result;
  }
  // Set only once a heading has been found; applyAssignmentImport relies on it and changes nothing
  // for any other outcome.
  result.outcome = AssignmentImport::Outcome::Read;
  const SheetText& cells = workbook.sheets[std::size_t(result.sheet - 1)];

  // What each column holds: a subject, the head teacher (0), or nothing (-1).
  std::vector<int> columnSubject(std::size_t(cells.lastColumn() + 1), -1);
  // The vector has one place more than there are columns, so it can be indexed by column numbers
  // from 1. The class column keeps its -1 and is thereby skipped when names are collected.
  for (int column = 1; column <= cells.lastColumn(); ++column) {
    if (column == classColumn) continue;
    const QString raw = cells.text(result.headerRow, column);
    const QString heading = normalised(raw);
    if (heading.isEmpty() || isQuietHeading(heading)) continue;
    if (heading == kHeadTeacherHeading) {
      columnSubject[std::size_t(column)] = 0;
    } else if (const int s = subjectOfHeading(model, heading); s != 0) {
      columnSubject[std::size_t(column)] = s;
    } else {
      // An unknown heading loses its column but not the rest of the table. The raw text is kept so
      // the report shows what stands in the cell.
      result.notRead.push_back({result.headerRow, column, raw, QStringLiteral("不认识这个科目，该列未导入")});
    }
  }

  for (int row = result.headerRow + 1; row <= cells.lastRow(); ++row) {
    const QString label = cells.text(row, classColumn);
    bool hasNames = false;
    // Looks only at columns with a known meaning, so a row with text just in a remarks column does
    // not count as having names.
    for (int column = 1; column <= cells.lastColumn() && !hasNames; ++column)
      hasNames = columnSubject[std::size_t(column)] >= 0 && !cellName(cells.text(row, column)).isEmpty();
    if (cellName(label).isEmpty()) {
      // A row without a class is reported only if names would be lost; blank and spare rows pass
      // silently.
      if (hasNames) result.notRead.push_back({row, classColumn, label, QStringLiteral("缺少班级，该行未导入")});
      continue;
    }
    const int c = classOfLabel(model, label);
    if (c < 0) {
      result.notRead.push_back({row, classColumn, label, QStringLiteral("学校没有这个班级，该行未导入")});
      continue;
    }
    for (int column = 1; column <= cells.lastColumn(); ++column) {
      const int s = columnSubject[std::size_t(column)];
      if (s < 0) continue;
      const QString text = cells.text(row, column);
      // An empty cell adds no entry, so the import carries nothing for that class and subject.
      if (cellName(text).isEmpty()) continue;
      // Subject 0 stands for the head teacher here. Row and column travel with the text so that a
      // name refused later can still be traced to its cell.
      result.cells.push_back({c, s, text, row, column});
    }
  }
  return result;
}

AssignmentChange applyAssignmentImport(SchoolModel& model, const AssignmentImport& found) {
  if (found.outcome != AssignmentImport::Outcome::Read) return {};
  return assignNames(model, found.cells);
}

std::vector<RefusedCell> refusedCells(const AssignmentImport& found, const AssignmentChange& change) {
  // Copied before merging, because both inputs are const and are used again by callers.
  std::vector<RefusedCell> all = found.notRead;
  all.insert(all.end(), change.refused.begin(), change.refused.end());
  std::stable_sort(all.begin(), all.end(), [](const RefusedCell& a, const RefusedCell& b) {
    // Compares rows first and columns second: row 3, column 5 comes before row 4, column 1. The
    // sort is stable, so two refusals of one cell keep their order, those from reading first.
    return std::pair(a.row, a.column) < std::pair(b.row, b.column);
  });
  return all;
}

QString assignmentImportReport(const SchoolModel& model, const AssignmentImport& found, const AssignmentChange& change) {
  QStringList lines;
  lines << QStringLiteral("已分配 %1 个任课单元格。").arg(change.assigned);
  if (const QString added = addedTeachersText(model, change.added); !added.isEmpty()) lines << added + QStringLiteral("。");
  const std::vector<RefusedCell> refused = refusedCells(found, change);
  if (!refused.empty()) {
    lines << QStringLiteral("以下 %1 个单元格未能读入：").arg(refused.size());
    // Limits the listing, not the announced count: with 34 refused cells the heading says 34, 30
    // lines follow, and the last line says 4 more.
    constexpr std::size_t kShown = 30;
    for (std::size_t k = 0; k < refused.size() && k < kShown; ++k) {
      const RefusedCell& r = refused[k];
      // The three texts go into one arg call, which replaces them in a single pass; a cell text
      // containing %4 would otherwise be taken for a placeholder.
      lines << QStringLiteral("第%1行 第%2列 “%3”：%4").arg(r.row).arg(columnLetters(r.column), r.text, r.reason);
    }
    if (refused.size() > kShown) lines << QStringLiteral("……另有 %1 个").arg(refused.size() - kShown);
  }
  return lines.join(u'\n');
}

namespace {
// Builds the heading row and one row per class for both exports. Headings and cells run over k in
// the same order, so each name stands under its subject.
std::vector<QStringList> assignmentTableRows(const SchoolModel& model) {
  const AssignmentTable table(model);
  QStringList headings{QStringLiteral("班级"), kHeadTeacherHeading};
  for (int k = 0; k < table.columns(); ++k) headings << subjectDisplayName(model, table.subject(k));
  std::vector<QStringList> rows{headings};
  for (int r = 0; r < table.rows(); ++r) {
    const int c = table.classIndex(r);
    const int head = model.classInfo[std::size_t(c)].headTeacher;
    // A head teacher number outside 1 to kMaxTeachers means none, and leaves the cell empty.
    QStringList row{classLabel(model, c), head >= 1 && head <= kMaxTeachers ? teacherDisplayName(model, head) : QString()};
    // A subject without a teacher still adds an empty text; leaving it out would shift the later
    // names one column to the left.
    for (int k = 0; k < table.columns(); ++k)
      if (const int t = table.teacher(model, r, k); t != 0) row << teacherDisplayName(model, t);
      else row << QString();
    rows.push_back(row);
  }
  return rows;
}
const std::vector<double> kTableWidths = {10, 10, 8};
}  // namespace

XlsResult<QByteArray> assignmentTableWorkbook(const SchoolModel& model) {
  return tableWorkbook(QStringLiteral("任课表"), assignmentTableRows(model), kTableWidths);
}

// Writes the same rows and widths as the workbook in memory, and passes on the text that
// writeTableWorkbook returns.
QString exportAssignmentTable(const SchoolModel& model, const QString& path) {
  return writeTableWorkbook(path, QStringLiteral("任课表"), assignmentTableRows(model), kTableWidths);
}

}  // namespace kelvora
