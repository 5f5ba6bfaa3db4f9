#pragma once

#include "schoolmodel.h"

namespace kelvora::test {

// Gives every teaching unit of the class list a teacher, the way a school
// staffs itself: one teacher per subject for consecutive classes of a grade,
// up to `maxLoad` weekly periods each, teachers numbered from 1 in that order
// with the subject as their specialty. Units past teacher 255 stay unassigned.
// Returns the number of teachers used.
int staffSchool(SchoolModel& model, int maxLoad = 16);

}  // namespace kelvora::test
