#pragma once

#include <QString>

#include <cstdint>

namespace kelvora {

// One problem the check of a finished timetable found, with where it is, so a
// window can go there by its fields and a report can show its text.
struct Finding {
  enum class Kind : std::uint8_t {
    LessonInUntaughtSlot,  // a lesson where the class is not taught or NA
    PresetLost,            // a preset cell that no longer holds its subject
    TeacherWithoutLesson,  // a teacher in an empty cell
    UnknownSubject,        // a subject the scheduler does not place
    WrongTeacher,          // not the assigned teacher
    OutsideRegion,         // a lesson where its rule kinds do not let it stand
    TeacherTime,           // a lesson at a slot its teacher cannot teach at
    HalfDayRepeat,         // rule 5 broken
    DayCount,              // too many lessons of the subject on a day
    PeriodCount,           // the week holds another number of lessons than the curriculum
    TeacherClash,          // a teacher in two classes at once
    VenueFull,             // more classes of a subject at once than its venue holds
    TeacherDayLimit,       // a teacher's day over 每天最多 N 节 or 最多连上 N 节
    DayRepeat,             // a note: two of a subject on a day where 每日尽可能不重复 asks for one
  };

  Kind kind = Kind::OutsideRegion;
  int classIndex = -1;  // -1: no one class (a clash, a venue)
  int slot = -1;        // -1: no one slot
  int day = -1;         // the day of a day-wide finding; the slot's day otherwise
  int teacher = 0;
  int subject = 0;
  QString text;         // the line shown to the user

  // A note is worth telling, but the timetable keeps every rule: 每日尽可能
  // 不重复 asks for a spread "where possible", and a person chose otherwise.
  bool note() const { return kind == Kind::DayRepeat; }

  bool operator==(const Finding&) const = default;
};

}  // namespace kelvora
