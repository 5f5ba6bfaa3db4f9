#pragma once

#include "schoolmodel.h"

#include <QString>

#include <array>
#include <memory>

namespace kelvora {

class DataFiles;
struct SchoolDocument;

// The model pieces of start-up and of the overview page's commit, without a
// window, for everything that builds a school outside Kelvora's window.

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

// The school as Kelvora's start-up leaves it: the persistent half read from
// the data files (`files` open), two classes per grade of each division that
// takes part, 255 teachers 教师1..教师255 without subjects, no assignment.
// A missing mm.dat leaves the school-name box's own text.
std::unique_ptr<SchoolDocument> schoolFromDataFiles(const DataFiles& files);

}  // namespace kelvora
