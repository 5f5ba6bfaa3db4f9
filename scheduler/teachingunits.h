#pragma once

#include <vector>

namespace kelvora {

struct SchoolModel;

// A class and subject pair with at least one weekly period in the class's own
// curriculum scheme: what a teacher can be given on the teacher page.
struct TeachingUnit {
  int classIndex = 0;
  int subject = 0;
  int periods = 0;
};

// Every teaching unit of the class list. Order 0 goes class by class (subjects
// 1..26 within a class), order 1 subject by subject (classes within a subject).
std::vector<TeachingUnit> teachingUnits(const SchoolModel& model, int order);
int teachingUnitCount(const SchoolModel& model);

}  // namespace kelvora
