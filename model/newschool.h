#pragma once

#include "curriculumtemplates.h"
#include "schooldocument.h"

#include <QString>

#include <array>
#include <optional>

namespace kelvora {

// The week of a new school: whole days from Monday (5 to 7), and whether one
// more day is taught in the morning only; periods each morning (3 or 4) and
// afternoon (2 or 3). Written "5x4+3" (five days of 4 + 3 periods) or
// "5.5x4+3" (and Saturday morning).
struct SchoolWeek {
  int wholeDays = 5;
  bool halfDayMore = false;
  int morning = 4;
  int afternoon = 3;

  // The division's last-slot code; 0 when the week is not one a school can have.
  int lastSlotCode() const;
  int teachingSlots() const;
  QString text() const;  // "5x4+3"
  static std::optional<SchoolWeek> parse(const QString& text);
  bool operator==(const SchoolWeek&) const = default;
};

// What the 新建学校 wizard asks.
struct NewSchoolChoices {
  QString schoolName;
  int term = 0;  // 0 spring, 1 autumn
  std::array<int, kGrades> classCounts{};  // classes per grade, 0 for a grade not taking part
  SchoolWeek week;
  CurriculumTemplate curriculum = CurriculumTemplate::National;
};

// Why a school cannot be made as asked, in words for the user; empty when it
// can: a name, at least one class, at most 31 per grade, a week a school can
// have, and every grade's curriculum within its week's teaching slots.
QString newSchoolProblem(const NewSchoolChoices& choices);

// A ready school: the divisions of the grades with classes take part with
// the week; the class list; the curriculum of the template in scheme 0 (its
// subjects under today's names) with the usual rules in rule scheme 0 (语文,
// 数学, 英语 in the morning where the mornings hold them, 体育 not first, 班会
// in the last afternoon period, other subjects once a day where possible);
// period times from 08:00; no teachers yet (教师1..教师255 without subjects),
// no timetable. The choices must have no problem.
SchoolDocument makeNewSchool(const NewSchoolChoices& choices);

// A grade by its name: "一年级" or "一", "初一", "高三", "学前班" or "学前"; -1 when none.
int gradeByName(const QString& name);

}  // namespace kelvora
