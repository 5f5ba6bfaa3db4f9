#pragma once

#include "schoolmodel.h"

#include <QStringList>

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
// New class counts committed: the class list is rebuilt in grade and number
// order. A class that is still there (the same grade and number) keeps its
// schemes, head teacher, teachers, presets and lessons; a new class starts
// blank with its week marked. Returns a line for each class that went away
// with something set ("初一<3>：任课 5 项、预设 2 节"), empty when nothing was lost.
QStringList commitClassCounts(SchoolModel& model, const std::array<int, kGrades>& counts);
// Drops every teacher of a class and subject that has no periods any more
// (its curriculum scheme gives it 0). Returns a line for each ("初一<1> 语文（王老师）").
QStringList dropUntaughtAssignments(SchoolModel& model);
// "固定后排课": every lesson of the timetable becomes a preset, so the next
// run keeps it where it is.
void fixAllLessons(SchoolModel& model);

}  // namespace kelvora
