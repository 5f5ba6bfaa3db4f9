/*
 * Lists the class and subject pairs that unitPeriods gives at least one period, and counts them by
 * the same test, so for an unchanged model the count equals the list's length.
 */
#include "teachingunits.h"

#include "schoolmodel.h"

#include <algorithm>

namespace kelvora {

namespace {
constexpr int kFirstTaught = 1;
constexpr int kLastTaught = 26;

// Clamped so that a negative or too large class count cannot lead outside the model's rows.
int listedClasses(const SchoolModel& model) { return std::clamp(model.classCount, 0, kClassRows); }
}  // namespace

std::vector<TeachingUnit> teachingUnits(const SchoolModel& model, int order) {
  const int classes = listedClasses(model);
  std::vector<TeachingUnit> units;
  // Room for every possible pair, so adding units never reallocates.
  units.reserve(std::size_t(classes) * kLastTaught);
  auto add = [&](int c, int s) {
    if (const int p = unitPeriods(model, c, s); p > 0) units.push_back({c, s, p});
  };
  if (order == 1) {
    for (int s = kFirstTaught; s <= kLastTaught; ++s)
      for (int c = 0; c < classes; ++c) add(c, s);
  } else {
    for (int c = 0; c < classes; ++c)
      for (int s = kFirstTaught; s <= kLastTaught; ++s) add(c, s);
  }
  return units;
}

int teachingUnitCount(const SchoolModel& model) {
  const int classes = listedClasses(model);
  int count = 0;
  for (int c = 0; c < classes; ++c)
    for (int s = kFirstTaught; s <= kLastTaught; ++s)
      if (unitPeriods(model, c, s) > 0) ++count;
  return count;
}

}  // namespace kelvora
