#pragma once

#include "schoolmodel.h"

#include <QStringList>

namespace kelvora {

// Everything a completed run promises about the master timetable in the model,
// checked from the model alone: every class gets exactly its curriculum's
// periods of every subject, presets stay, "NA(不排)" and untaught slots stay
// empty, each lesson has its assigned teacher, the region rules (kinds 0, 1, 2,
// 3, 6) and rule 5 hold for every lesson the scheduler placed, and no teacher is
// in two classes in one slot unless the user's own presets put them there.
// Returns one line per problem found; empty means the timetable is sound.
QStringList timetableProblems(const SchoolModel& model);

}  // namespace kelvora
