/*
 * Staffs classes grade by grade and subject by subject, carrying a running load from class to
 * class and moving to the next teacher when a unit would exceed the limit.
 */
#include "staffing.h"

namespace kelvora::test {

int staffSchool(SchoolModel& model, int maxLoad) {
  int teacher = 0;
  for (int g = 0; g < kGrades; ++g) {
    for (int s = 1; s < kListedSubjects; ++s) {
      int load = maxLoad;  // forces a new teacher for the grade's first unit
      for (int c = 0; c < model.classCount; ++c) {
        if (gradeOfClass(model, c) != g) continue;
        const int scheme = model.classInfo[c].curriculumScheme;
        const int periods = model.curriculumSchemes[scheme].periods[g][s];
        if (periods == 0) continue;
        // With a limit of 16 and units of 6 periods, loads run 6, 12, and the third class starts a
        // new teacher.
        if (load + periods > maxLoad) {
          if (teacher == kMaxTeachers) return teacher;
          ++teacher;
          model.teachers[teacher].subject = s;
          load = 0;
        }
        model.assignment[s][c] = std::uint8_t(teacher);
        load += periods;
      }
    }
  }
  return teacher;
}

}  // namespace kelvora::test
