#pragma once

#include "schoolmodel.h"

#include <array>

namespace kelvora {

// The class list and the master timetable as the overview page's commit, the
// start-up and the school document build them, without a window.

// The class list from classCounts, in grade order, then number order; every
// class gets rule scheme 0, curriculum scheme 0 and no head teacher.
void fillClassList(SchoolModel& model);
// The master reset on the class list: no lessons, no teachers, every slot
// outside a class's week marked 31; rows past the class list blank.
void resetMaster(SchoolModel& model);
// Two classes per grade of each division that takes part, none elsewhere.
std::array<int, kGrades> defaultClassCounts(const SchoolModel& model);
// New class counts committed: the class list is rebuilt, the assignment
// cleared and the master reset.
void commitClassCounts(SchoolModel& model, const std::array<int, kGrades>& counts);

}  // namespace kelvora
