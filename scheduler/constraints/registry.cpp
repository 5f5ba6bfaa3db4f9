/*
 * Builds a fresh list of the school's limits, owned by the caller, each made by its own factory
 * from the same model.
 */
#include "registry.h"

namespace kelvora {

std::vector<std::unique_ptr<Constraint>> makeSchoolConstraints(const SchoolModel& model) {
  std::vector<std::unique_ptr<Constraint>> all;
  all.push_back(makeTeacherUnavailable(model));
  all.push_back(makeMeetings(model));
  all.push_back(makeVenueLimits(model));
  all.push_back(makeTeacherDayLimits(model));
  return all;
}

}  // namespace kelvora
