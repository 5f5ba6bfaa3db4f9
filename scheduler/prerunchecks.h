#pragma once

#include "schoolmodel.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace kelvora {

// Teaching slots of the tightest division taking part: `morning` (A) and
// `afternoon` (P). Both stay 99 when no division takes part.
struct WeekCapacity {
  int morning = 99;
  int afternoon = 99;
};
WeekCapacity weekCapacity(const SchoolModel& model);

// A teacher's weekly lessons split by the morning-only rule of each class's
// rule scheme: `main` carry it, `minor` are all the others.
struct TeacherLoad {
  int main = 0;
  int minor = 0;
};
// Indexed by teacher number; entry 0 (nobody) stays empty. Only classes of
// the class list count: an allocation file may name teachers in class rows
// the school does not have, and those lessons are never scheduled.
std::array<TeacherLoad, kTeacherRecords> teacherLoads(const SchoolModel& model);

// One row of the teacher grid, in grid order: the teacher it shows and the
// weekly periods of its summary.
struct TeacherRow {
  int teacher = 0;
  int weeklyPeriods = 0;
};

// M1..M4 and Q1..Q4 weigh the teachers' loads. The proofs that follow refuse
// a school no timetable can hold, before any attempt: ClassSlots, a class with
// more lessons than free teaching slots; HalfDaySlots, a class whose
// morning-only (or afternoon-only) lessons outnumber its free mornings (or
// afternoons); PresetClash, one teacher preset in two classes at once;
// PresetAtUnavailableSlot, a preset lesson where its teacher cannot teach;
// TeacherSlots, a teacher with unavailable slots and more lessons than the
// slots left to them; VenueSlots, a subject with a venue limit and more
// lessons in the week than the limit times its teaching slots; DailyCap and
// TeacherHalfDay, the counting proofs of countingproofs.h; ClassMatching,
// TeacherMatching, VenueMatching and JointMatching, the matching proofs of
// matchingproofs.h; JointProgramme, the whole week as one linear programme
// of lpproof.h.
enum class PreRunCheck {
  M1, M2, M3, M4, Q1, Q2, Q3, Q4,
  ClassSlots, HalfDaySlots, PresetClash, PresetAtUnavailableSlot, TeacherSlots, VenueSlots, DailyCap, TeacherHalfDay,
  ClassMatching, TeacherMatching, VenueMatching, JointMatching, JointProgramme
};

struct PreRunMessage {
  PreRunCheck check = PreRunCheck::M1;
  // A Yes/No/Cancel question; otherwise an OK message that refuses the run.
  bool question = false;
  QString text;
};

// The checks before a run, teacher rows first, then the whole staff. The
// answers only decide whether later questions are shown, never what is
// checked, so the result is fixed up front: every question in check order,
// ending with the first refusal if there is one. The load checks come first,
// then the proofs.
std::vector<PreRunMessage> preRunMessages(const SchoolModel& model,
                                          const std::vector<TeacherRow>& rows,
                                          int teachingUnits);

enum class PreRunAnswer { Yes, No, Cancel };

// Shows the messages through `show`: questions until one is answered Cancel
// (later questions are then skipped), refusals always. Returns whether the
// run may start: false after a refusal or a No.
bool walkPreRunMessages(const std::vector<PreRunMessage>& messages,
                        const std::function<PreRunAnswer(const PreRunMessage&)>& show);

}  // namespace kelvora
