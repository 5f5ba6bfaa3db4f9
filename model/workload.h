#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace kelvora {

struct SchoolDocument;

// A measure beyond the fixed columns of 课时统计 (more can be added by other
// parts of the program): its heading, its text and the number it sorts by.
struct WorkloadMeasure {
  QString heading;
  QString text;
  double value = 0;
};

// One teacher's line of 课时统计.
struct WorkloadRow {
  int teacher = 0;
  QString name;
  QString specialty;
  QString subjects;  // the subjects taught, "语文、班会"
  QString classes;   // the classes taught, by label, "一<1>、一<2>"
  int periods = 0;   // weekly periods assigned
  int capacity = 0;  // the most the teacher can take a week
  QString headOf;    // the classes the teacher heads
  // From the timetable, when the school has one.
  int minPerDay = 0;   // over the days of the teacher's week
  int maxPerDay = 0;
  int morning = 0;     // lessons in the mornings
  int afternoon = 0;   // lessons in the afternoons
  int idle = 0;        // free periods between a day's first and last lesson
  std::vector<WorkloadMeasure> extra;
};

// 课时统计 of a school: every teacher who teaches or heads a class, by number.
struct Workload {
  bool withTimetable = false;  // the school holds a run's timetable
  std::vector<WorkloadRow> rows;

  // The headings, one a column; the timetable's columns only with a
  // timetable, then the headings of the first row's extra measures.
  QStringList headings() const;
  // The text of a cell, and the number its column sorts by (NaN for a
  // column that sorts as text).
  QString text(int row, int column) const;
  double sortValue(int row, int column) const;
};

Workload computeWorkload(const SchoolDocument& school);

}  // namespace kelvora
