#pragma once

#include "schoolmodel.h"

#include <QHash>
#include <QStringList>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace kelvora {

// The 任课表 as schools keep it: classes down, subjects across, the teacher's
// name in each cell. Rows are the classes of the class list in order; columns
// are the subjects 1..26 that have periods in at least one class's own
// curriculum. A cell whose class does not have the subject has 0 periods and
// takes no teacher.
class AssignmentTable {
 public:
  explicit AssignmentTable(const SchoolModel& model);

  int rows() const { return int(classes_.size()); }
  int columns() const { return int(subjects_.size()); }
  int classIndex(int row) const { return classes_[std::size_t(row)]; }
  int subject(int column) const { return subjects_[std::size_t(column)]; }
  // The column of a subject, -1 when the table has none.
  int columnOf(int subject) const;
  int periods(int row, int column) const { return periods_[std::size_t(row * columns() + column)]; }
  // The teacher number of a cell in `model` (0 = nobody; 0 for a cell without a unit).
  int teacher(const SchoolModel& model, int row, int column) const;

 private:
  std::vector<int> classes_;
  std::vector<int> subjects_;
  std::vector<std::uint8_t> periods_;  // row-major, rows() × columns()
};

// Each teacher's weekly periods from the assignment (index = teacher number).
std::array<int, kTeacherRecords> teacherPeriodTotals(const SchoolModel& model);
// The most lessons a week teacher n can take: on each day of their week the
// slots they are free at, at most their lessons-a-day limit.
int teacherWeeklyCapacity(const SchoolModel& model, int teacher);

// Finds teachers by what a 任课表 cell says: a teacher's name (the lowest
// number when two share it), or the shown name 教师12 of a teacher without a
// name of their own. Blanks around the text do not count.
class TeacherNameIndex {
 public:
  explicit TeacherNameIndex(const SchoolModel& model);
  // 0 when no teacher goes by `text`.
  int find(const QString& text) const;

 private:
  const SchoolModel& model_;
  QHash<QString, int> byName_;
};

// The text of a 任课表 cell as a teacher's name: blanks (ordinary and
// full-width) at either end removed, cut to what a document holds.
QString cellName(const QString& text);

// One cell to write: the unit (class, subject) and the name to put there. An
// empty name clears the unit. Subject 0 stands for the class's head teacher
// (班主任). `row` and `column` say where the text came from, for the report.
struct NamedCell {
  int classIndex = 0;
  int subject = 0;
  QString name;
  int row = 0;
  int column = 0;
};

// A cell that was not taken, and why (a sentence of its own, "该班没有这门课").
struct RefusedCell {
  int row = 0;
  int column = 0;
  QString text;
  QString reason;
};

struct AddedTeacher {
  int number = 0;
  QString name;
  int subject = 0;  // the specialty it was given, 0 = none
};

// What writing names into the assignment did.
struct AssignmentChange {
  int assigned = 0;  // units (and head teachers) given a teacher, unchanged ones included
  int cleared = 0;   // units whose teacher was taken away
  std::vector<AddedTeacher> added;
  std::vector<RefusedCell> refused;
};

// Writes names into the model's assignment. A name the school knows takes
// that teacher; a new name becomes a new teacher, numbered as the teacher
// page numbers them: the lowest number not yet used (no name of its own, no
// unit, not a head teacher), with the subject of the first cell that named
// them as specialty. Refused: a cell whose class does not have the subject,
// and a new name when all 255 numbers are in use.
AssignmentChange assignNames(SchoolModel& model, const std::vector<NamedCell>& cells);

// The message after a paste or an import named new teachers, empty when none:
// "新增教师 3 位（专业按所在科目）：王芳（语文）、…".
QString addedTeachersText(const SchoolModel& model, const std::vector<AddedTeacher>& added);

}  // namespace kelvora

namespace kelvora {

// Text copied from a spreadsheet (WPS, Excel, LibreOffice) as rows of cells:
// rows end at a line break, cells at a tab; a cell in double quotes may hold
// tabs, line breaks and doubled quotes. The line break after the last row
// makes no empty row.
std::vector<QStringList> parseTabSeparated(const QString& text);
// Rows of cells as such text, one line break after each row.
QString toTabSeparated(const std::vector<QStringList>& rows);

}  // namespace kelvora
