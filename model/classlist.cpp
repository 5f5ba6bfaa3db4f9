#include "classlist.h"

#include <algorithm>

namespace kelvora {

void fillClassList(SchoolModel& model) {
  model.classCount = 0;
  for (int g = 0; g < kGrades; ++g) {
    const int count = std::clamp(model.classCounts[g], 0, kMaxClassesPerGrade);
    for (int n = 1; n <= count; ++n) {
      const int c = model.classCount++;
      model.classInfo[c] = ClassRecord{ClassCode{g, n}.code(), 0, 0, 0};
    }
  }
}

void resetMaster(SchoolModel& model) {
  for (int t = 0; t < kWeekSlots; ++t)
    for (int c = 0; c < kClassRows; ++c) {
      const bool taught = c >= model.classCount || isTeachingSlot(model, c, t);
      model.slotSubject[t][c] = 0;
      model.slotTeacher[t][c] = 0;
      model.slotPreset[t][c] = taught ? 0 : kPresetNotTaught;
    }
}

std::array<int, kGrades> defaultClassCounts(const SchoolModel& model) {
  std::array<int, kGrades> counts{};
  for (int g = 0; g < kGrades; ++g) counts[g] = model.divisionSettings[divisionOfGrade(g)].takesPart == 1 ? 2 : 0;
  return counts;
}

void commitClassCounts(SchoolModel& model, const std::array<int, kGrades>& counts) {
  std::copy(counts.begin(), counts.end(), model.classCounts.begin());
  fillClassList(model);
  for (auto& row : model.assignment) row.fill(0);
  resetMaster(model);
}

}  // namespace kelvora
