/*
 * Turns a school's teacher assignment into a table of classes and subjects, writes names from
 * cells back into it, and converts cells to and from tab-separated text. AssignmentTable stores
 * only the table's shape and periods, and reads teachers from the model it is handed. assignNames
 * looks cell text up through TeacherNameIndex, gives new names a number, changes the model and
 * reports what it did. Names pass through cellName before they are compared, so blanks around them
 * make no difference.
 */
#include "assignmenttable.h"

#include "naming.h"
#include "schooldocument.h"

#include <QStringList>

#include <algorithm>
#include <bit>

namespace kelvora {

namespace {
constexpr int kFirstTaught = 1;
constexpr int kLastTaught = 26;

int listedClasses(const SchoolModel& model) { return std::clamp(model.classCount, 0, kMaxClasses); }
}  // namespace

AssignmentTable::AssignmentTable(const SchoolModel& model) {
  const int classes = listedClasses(model);
  classes_.resize(std::size_t(classes));
  for (int c = 0; c < classes; ++c) classes_[std::size_t(c)] = c;
  std::array<bool, kSubjects> taught{};
  for (int c = 0; c < classes; ++c)
    for (int s = kFirstTaught; s <= kLastTaught; ++s)
      if (!taught[std::size_t(s)] && unitPeriods(model, c, s) > 0) taught[std::size_t(s)] = true;
  for (int s = kFirstTaught; s <= kLastTaught; ++s)
    if (taught[std::size_t(s)]) subjects_.push_back(s);
  // rows() and columns() read the sizes of classes_ and subjects_, so both must be complete here.
  // With 5 columns, row 2, column 3 is entry 2 * 5 + 3 = 13.
  periods_.resize(classes_.size() * subjects_.size());
  for (int r = 0; r < rows(); ++r)
    for (int k = 0; k < columns(); ++k)
      periods_[std::size_t(r * columns() + k)] = std::uint8_t(unitPeriods(model, classIndex(r), subject(k)));
}

int AssignmentTable::columnOf(int s) const {
  const auto it = std::find(subjects_.begin(), subjects_.end(), s);
  return it == subjects_.end() ? -1 : int(it - subjects_.begin());
}

int AssignmentTable::teacher(const SchoolModel& model, int row, int column) const {
  // A teacher still assigned to a unit that has lost its periods is hidden here, though the number
  // stays in the model.
  if (periods(row, column) == 0) return 0;
  return model.assignment[std::size_t(subject(column))][std::size_t(classIndex(row))];
}

std::array<int, kTeacherRecords> teacherPeriodTotals(const SchoolModel& model) {
  std::array<int, kTeacherRecords> totals{};
  const int classes = listedClasses(model);
  for (int c = 0; c < classes; ++c)
    for (int s = kFirstTaught; s <= kLastTaught; ++s)
      if (const int t = model.assignment[std::size_t(s)][std::size_t(c)]; t != 0) totals[std::size_t(t)] += unitPeriods(model, c, s);
  totals[0] = 0;
  return totals;
}

int teacherWeeklyCapacity(const SchoolModel& model, int teacher) {
  if (teacher < 1 || teacher > kMaxTeachers) return 0;
  const SlotSet free = teacherWeekSlots(model, teacher) & ~teacherUnavailableSlots(model, teacher);
  const int perDay = model.teachers[std::size_t(teacher)].maxPerDay;
  int capacity = 0;
  for (int day = 0; day < kDays; ++day) {
    // Slots are numbered day by day, so the shift brings this day's first slot to bit 0 and the
    // mask cuts off the later days.
    const SlotSet daySlots = (free >> (day * kPeriodsPerDay)) & ((SlotSet{1} << kPeriodsPerDay) - 1);
    const int open = std::popcount(daySlots);
    // A limit of 0 means no limit: 6 open slots count as 4 under a limit of 4, but as 6 under 0.
    capacity += perDay > 0 ? std::min(open, perDay) : open;
  }
  return capacity;
}

QString cellName(const QString& text) {
  QString name = text;
  while (!name.isEmpty() && (name.front().isSpace() || name.front() == QChar(0x3000))) name.remove(0, 1);
  while (!name.isEmpty() && (name.back().isSpace() || name.back() == QChar(0x3000))) name.chop(1);
  return fitDocumentText(name);
}

// Keeps a reference to the model, which must outlive the index. The names themselves are a
// snapshot: one given to a teacher later is not found until a new index is built.
TeacherNameIndex::TeacherNameIndex(const SchoolModel& model) : model_(model) {
  byName_.reserve(kMaxTeachers);
  // From the highest number down, so the lowest number keeps a shared name.
  for (int t = kMaxTeachers; t >= 1; --t) {
    const QString name = cellName(model.teachers[std::size_t(t)].name);
    if (!name.isEmpty()) byName_.insert(name, t);
  }
}

int TeacherNameIndex::find(const QString& text) const {
  const QString name = cellName(text);
  if (name.isEmpty()) return 0;
  if (const auto it = byName_.constFind(name); it != byName_.constEnd()) return it.value();
  // 教师12 stands for teacher 12 while that teacher has no name of their own.
  static const QString prefix = teacherNumberName(0).chopped(1);
  if (name.startsWith(prefix)) {
    bool ok = false;
    const int number = name.mid(prefix.size()).toInt(&ok);
    // The rebuilt name must match as well, so 教师012 is not taken for teacher 12; nor is 教师12 once
    // that teacher has another name.
    if (ok && number >= 1 && number <= kMaxTeachers && name == teacherNumberName(number) &&
        cellName(model_.teachers[std::size_t(number)].name).isEmpty())
      return number;
  }
  return 0;
}

AssignmentChange assignNames(SchoolModel& model, const std::vector<NamedCell>& cells) {
  AssignmentChange change;
  const int classes = listedClasses(model);
  // Which numbers are in use: a name of their own, a unit or a class to head.
  std::array<bool, kTeacherRecords> used{};
  used[0] = true;
  for (int t = 1; t <= kMaxTeachers; ++t) {
    const QString name = cellName(model.teachers[std::size_t(t)].name);
    // A stored name equal to the number name, such as 教师12 on teacher 12, is not a name of their
    // own, so the number stays free unless a unit, a class or a cell uses it.
    used[std::size_t(t)] = !name.isEmpty() && name != teacherNumberName(t);
  }
  for (int c = 0; c < classes; ++c) {
    used[std::size_t(model.classInfo[std::size_t(c)].headTeacher) % kTeacherRecords] = true;
    // Units count here even without periods, so a number held by a hidden assignment is not given
    // away.
    for (int s = kFirstTaught; s < kSubjects; ++s) used[model.assignment[std::size_t(s)][std::size_t(c)]] = true;
  }

  // Known names first, so a new teacher never takes the number of one the
  // cells name (教师7 named in one cell, a new name in another).
  const TeacherNameIndex index(model);
  std::vector<int> teacherOf(cells.size(), 0);
  for (std::size_t k = 0; k < cells.size(); ++k)
    if (const int t = index.find(cells[k].name); t != 0) {
      teacherOf[k] = t;
      used[std::size_t(t)] = true;
    }

  // New names numbered during this call. The index was built before them and cannot find them;
  // this map makes two cells with the same new name share one teacher.
  QHash<QString, int> newNumbers;
  int next = 1;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const NamedCell& cell = cells[k];
    const QString name = cellName(cell.name);
    const bool headTeacher = cell.subject == 0;
    if (cell.classIndex < 0 || cell.classIndex >= classes || cell.subject < 0 || cell.subject > kLastTaught ||
        (!headTeacher && unitPeriods(model, cell.classIndex, cell.subject) == 0)) {
      // An empty cell asks for nothing, so it is skipped without a report.
      if (!name.isEmpty())
        change.refused.push_back({cell.row, cell.column, cell.name, QStringLiteral("该班没有这门课")});
      continue;
    }
    int teacher = teacherOf[k];
    if (teacher == 0 && !name.isEmpty()) {
      if (const auto it = newNumbers.constFind(name); it != newNumbers.constEnd()) {
        teacher = it.value();
      } else {
        while (next <= kMaxTeachers && used[std::size_t(next)]) ++next;
        // The refused cell keeps the teacher it had. Later cells with known or already numbered
        // names are still written.
        if (next > kMaxTeachers) {
          change.refused.push_back({cell.row, cell.column, cell.name, QStringLiteral("教师已满 255 位，无法新增")});
          continue;
        }
        teacher = next;
        used[std::size_t(teacher)] = true;
        newNumbers.insert(name, teacher);
        Teacher& added = model.teachers[std::size_t(teacher)];
        added.name = name;
        added.subject = cell.subject;
        // Filling a gap leaves the count alone: with 10 teachers, number 4 keeps it at 10 and
        // number 11 makes it 11.
        model.teacherCount = std::max(model.teacherCount, teacher);
        change.added.push_back({teacher, name, cell.subject});
      }
    }
    if (headTeacher) {
      model.classInfo[std::size_t(cell.classIndex)].headTeacher = teacher;
    } else {
      std::uint8_t& unit = model.assignment[std::size_t(cell.subject)][std::size_t(cell.classIndex)];
      // Checked before the write below replaces the old teacher. A head teacher taken away is not
      // counted.
      if (teacher == 0 && unit != 0) ++change.cleared;
      unit = std::uint8_t(teacher);
    }
    if (teacher != 0) ++change.assigned;
  }
  return change;
}

QString addedTeachersText(const SchoolModel& model, const std::vector<AddedTeacher>& added) {
  if (added.empty()) return {};
  QStringList names;
  for (const AddedTeacher& a : added)
    names << (a.subject > 0 ? QStringLiteral("%1（%2）").arg(a.name, subjectDisplayName(model, a.subject)) : a.name);
  return QStringLiteral("新增教师 %1 位（专业按所在科目）：%2").arg(added.size()).arg(names.join(QStringLiteral("、")));
}

}  // namespace kelvora

namespace kelvora {

// Scans with two states: inside quotes only a quote is special, outside them tabs and line breaks
// end cells. A quote opens a quoted cell only as its first character, so "a""b" reads as a"b,
// while 5"x keeps its quote.
std::vector<QStringList> parseTabSeparated(const QString& text) {
  std::vector<QStringList> rows;
  QStringList row;
  QString cell;
  bool quoted = false;
  bool atCellStart = true;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (quoted) {
      if (ch == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
        cell += u'"';
        ++i;
      } else if (ch == u'"') {
        quoted = false;
      } else {
        cell += ch;
      }
      continue;
    }
    if (ch == u'"' && atCellStart) {
      quoted = true;
      atCellStart = false;
    } else if (ch == u'\t') {
      row << cell;
      cell.clear();
      atCellStart = true;
    } else if (ch == u'\n' || ch == u'\r') {
      if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      row << cell;
      rows.push_back(row);
      row.clear();
      cell.clear();
      atCellStart = true;
    } else {
      cell += ch;
      atCellStart = false;
    }
  }
  // Text without a final line break still has its last row stored here; after a trailing tab that
  // row ends in an empty cell.
  if (!cell.isEmpty() || !row.isEmpty()) {
    row << cell;
    rows.push_back(row);
  }
  return rows;
}

QString toTabSeparated(const std::vector<QStringList>& rows) {
  QString text;
  for (const QStringList& row : rows) {
    QStringList cells;
    for (const QString& cell : row) {
      // Quoted cells have their own quotes doubled: a"b goes out as "a""b".
      const bool quote = cell.contains(u'\t') || cell.contains(u'\n') || cell.contains(u'"');
      cells << (quote ? u'"' + QString(cell).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"' : cell);
    }
    text += cells.join(u'\t') + u'\n';
  }
  return text;
}

}  // namespace kelvora
