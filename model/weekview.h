#pragma once

#include "schoolmodel.h"

#include <QString>

#include <array>
#include <vector>

namespace kelvora {

// Which days and periods a week shows, from the slots it shows: every day
// that holds one of them, and every period one of those days holds, the
// morning's apart from the afternoon's.
struct WeekLayout {
  std::vector<int> days;
  std::vector<int> morning, afternoon;

  static WeekLayout of(SlotSet shown);
  // The periods top to bottom, with -1 for the break between morning and
  // afternoon when both are shown.
  std::vector<int> rows() const;
};

// One lesson of a week: in a class's week the subject above its teacher, in
// a teacher's week the class above the subject.
struct WeekLesson {
  int classIndex = 0;
  QString upper, lower;
  bool fixed = false;  // a preset lesson
};

struct WeekCell {
  bool taught = false;    // a class of the week is taught at this slot
  bool keptFree = false;  // the class's slot is preset "不排"
  std::vector<WeekLesson> lessons;  // a class has at most one; presets may give a teacher more

  bool fixed() const;
  // Every lesson's upper or lower text, joined by "、".
  QString upper() const;
  QString lower() const;
  // The cell in one text: "不排"; one lesson on two lines; several lessons
  // one a line, upper and lower text apart by a blank.
  QString text() const;
};

// One class's or one teacher's week as print and the timetable window show
// it: its name, its slots and the text of every cell. Qt Core only.
struct WeekView {
  bool teacher = false;
  int owner = -1;  // classIndex, or teacher number
  QString name;    // the class's label or the teacher's shown name
  std::array<WeekCell, kWeekSlots> cells;
  // The slots some class of the week is taught at (a teacher's classes are
  // those they have a lesson in).
  SlotSet taught = 0;
  // The whole week one adjusts in: the teaching slots of the class's
  // division; the teacher's week (teacherWeekSlots) and every slot holding
  // one of their lessons.
  SlotSet week = 0;

  static WeekView ofClass(const SchoolModel& model, int classIndex);
  static WeekView ofTeacher(const SchoolModel& model, int teacher);

  const WeekCell& cell(int slot) const { return cells[static_cast<std::size_t>(slot)]; }
};

// Period p's start and end as the period-times grid keeps them for `term`
// (0 spring, 1 autumn).
struct PeriodTimes {
  QString start, end;
};
PeriodTimes periodTimes(const SchoolModel& model, int term, int period);
// "8:00-8:40": the times without blanks; only the start when no end is
// set; empty when no start is.
QString periodTimeText(const SchoolModel& model, int term, int period);
// A period's label with its time on a second line when one is set.
QString withPeriodTime(const QString& label, const SchoolModel& model, int term, int period);

}  // namespace kelvora
