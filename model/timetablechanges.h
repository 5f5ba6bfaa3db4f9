#pragma once

#include "schoolmodel.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace kelvora {

// A week's lessons as they stood at one moment (opened or saved, after a run,
// in an earlier file): what a change notice compares the timetable with.
struct TimetableBaseline {
  QString name;  // how the user knows it: "打开或上次保存时的课表", a file's name
  int classCount = 0;
  std::array<std::array<std::uint8_t, kClassRows>, kSlotArray> subject{};
  std::array<std::array<std::uint8_t, kClassRows>, kSlotArray> teacher{};

  static TimetableBaseline of(const SchoolModel& model, QString name);
  bool operator==(const TimetableBaseline&) const = default;
};

// One lesson that stands elsewhere now: its class, subject and teacher, where
// it was and where it is (-1: it was not there before, or is gone now).
struct LessonChange {
  int classIndex = 0;
  int subject = 0;
  int teacher = 0;
  int from = -1;
  int to = -1;

  bool operator==(const LessonChange&) const = default;
};

// The lessons of `now` that moved, came or went since `before`, in class
// order, then subject, then slot. A class's lessons of one subject and teacher
// are matched up in week order, so a swap of two lessons reads as two moves
// and a lesson handed to another teacher as one gone and one new.
std::vector<LessonChange> timetableChanges(const TimetableBaseline& before, const SchoolModel& now);

// "初一<1> 数学（王芳）：星期一上午第二节 → 星期三下午第一节"; "…：新增 星期三下午第一节";
// "…：取消 星期一上午第二节".
QString lessonChangeText(const SchoolModel& model, const LessonChange& change);
// For the teacher's own slip: the class first, the teacher left out.
QString lessonChangeTextForTeacher(const SchoolModel& model, const LessonChange& change);

// The teachers a list of changes concerns, by teacher number, each with
// their changes in order; teachers without a name come last.
struct TeacherNotice {
  int teacher = 0;
  std::vector<LessonChange> changes;
};
std::vector<TeacherNotice> noticesByTeacher(const SchoolModel& model, const std::vector<LessonChange>& changes);

}  // namespace kelvora
