#pragma once

#include "timetable.h"

#include <QString>

#include <vector>

namespace kelvora {

class RepairPlan;

// Lessons of one class and subject that a run left without a slot, and why,
// in words a school's scheduler reads without knowing the engine, e.g.
// "初二<3> 数学：教师张伟在所有可排的上午时段都已有课".
struct UnplacedLesson {
  int classIndex = 0;
  int subject = 0;
  int count = 0;   // lessons missing
  QString text;    // class, subject, count when more than one, and the reason

  bool operator==(const UnplacedLesson&) const = default;
};

// Every pair of `timetable` that holds fewer lessons than it needs, in class
// order and then subject order. A lesson that no timetable can hold says which
// teacher's or class's slots run out; any other says what stands in its way in
// `timetable`: its class's other lessons, its teacher's lessons elsewhere, or
// its own lessons on the same day or half-day.
std::vector<UnplacedLesson> unplacedLessons(const RepairPlan& plan, const Timetable& timetable);

}  // namespace kelvora
