#pragma once

#include "finding.h"
#include "schoolmodel.h"

#include <QStringList>

#include <vector>

namespace kelvora {

// Everything a completed run promises about the master timetable in the model,
// checked from the model alone: every class gets exactly its curriculum's
// periods of every subject; presets stay; "NA(不排)" and untaught slots stay
// empty; each lesson has its assigned teacher; and every lesson the scheduler
// placed keeps the rules: inside the region of the pass that takes its pair
// (the last teaching slot of a day with afternoon lessons for kind 3, the
// pass's periods otherwise, never the last afternoon period under kind 2),
// rule 5 (once a half-day, but for one double period of two side by side
// under rules 4 and 7), never three of a subject on a day (two where rule 4
// wants every teaching day of the pass's half to hold one first is a note:
// a person may choose it),
// no teacher in two classes in one slot, no placed lesson at a slot its
// teacher cannot teach at, and no more classes of a subject in one slot than
// its venue holds, and no teacher's day over 每天最多 or 最多连上, unless
// the user's own presets put them there. Returns one finding per problem, in
// class order and then the school-wide ones; empty means the timetable is
// sound.
std::vector<Finding> timetableFindings(const SchoolModel& model);
// The problems' lines (the findings that are not notes), and the notes'.
QStringList timetableProblems(const SchoolModel& model);
QStringList timetableNotes(const SchoolModel& model);

}  // namespace kelvora
