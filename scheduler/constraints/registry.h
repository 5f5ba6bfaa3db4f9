#pragma once

#include "constraint.h"

#include <memory>
#include <vector>

namespace kelvora {

// Every school-wide limit, built for one school, in the order their words are
// given: a teacher's own time before the meetings that also keep it.
std::vector<std::unique_ptr<Constraint>> makeSchoolConstraints(const SchoolModel& model);

// One factory a limit, each in its own file beside this one.
std::unique_ptr<Constraint> makeTeacherUnavailable(const SchoolModel& model);
std::unique_ptr<Constraint> makeMeetings(const SchoolModel& model);
std::unique_ptr<Constraint> makeVenueLimits(const SchoolModel& model);
std::unique_ptr<Constraint> makeTeacherDayLimits(const SchoolModel& model);

}  // namespace kelvora
