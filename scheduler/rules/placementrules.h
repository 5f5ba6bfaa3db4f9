#pragma once

#include "ruletable.h"
#include "schoolmodel.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kelvora {

class SchoolConstraints;

// One way a subject's lessons in a class's week break the placement rules.
struct RuleViolation {
  enum Kind : std::uint8_t {
    HalfDay,   // rule 5: twice in one half-day, other than the one double period
    DayCount,  // three a day, or two where rule 4 still wants a day without one
  };
  Kind kind = HalfDay;
  int subject = 0;
  int day = 0;
  int half = 0;   // HalfDay: 0 morning, 1 afternoon
  int count = 0;  // lessons of the subject in that half-day or day

  // Two lessons on a day where rule 4 wants a day without one first: the rule
  // says 尽可能, so a person may choose it; every other violation is a fault.
  bool discouragedOnly() const { return kind == DayCount && count == 2; }

  bool operator==(const RuleViolation&) const = default;
};

// The subjects of one class's 49 week slots.
using ClassWeek = std::array<std::uint8_t, kWeekSlots>;

// What the placement rules forbid in one class's week, for a finished
// timetable: the region of the pass that takes each subject (the last
// teaching slot of a day with afternoon lessons for kind 3, the pass's
// periods otherwise, never the last afternoon period under kind 2), rule 5
// (once a half-day, but for one double period of two side by side under rules
// 4 and 7), and never three of a subject on a day and two only where rule 4
// does not apply or every teaching day of the pass's half holds one. Presets
// are the user's own placements: they count, but are never judged. The one
// place these rules are decided for a finished timetable: the validator and
// the hand-move checker both ask it.
class ClassPlacementRules {
 public:
  // `limits` tells which days rule 4 counts: those each subject's teacher can
  // teach in at all.
  ClassPlacementRules(const SchoolModel& model, int classIndex, const SchoolConstraints& limits);

  int classIndex() const { return c_; }
  bool rule(int kind, int subject) const {
    return subject >= 0 && subject < kSubjects && ((rules_[subject] >> kind) & 1) != 0;
  }
  std::uint8_t rules(int subject) const { return subject >= 0 && subject < kSubjects ? rules_[subject] : 0; }
  // The pass that takes the class's pair of `subject`.
  int passOf(int subject) const;
  int preset(int slot) const { return model_.slotPreset[slot][c_]; }
  bool teaching(int slot) const { return slot >= 0 && slot < kWeekSlots && ((week_.teaching >> slot) & 1) != 0; }
  const ClassWeekShape& week() const { return week_; }

  // A lesson of `subject` may stand in `slot` as far as the region goes.
  bool inRegion(int subject, int slot) const;
  // The rule kind that keeps `subject` out of `slot` when inRegion is false,
  // for naming it; -1 when no single kind says so.
  int regionRuleKind(int subject, int slot) const;

  // Appends the rule 5 and day-count violations of `subject` in `week`, in
  // the order: half-days by day, then days.
  void addViolations(const ClassWeek& week, int subject, std::vector<RuleViolation>& out) const;

  // The class's week as the model holds it.
  ClassWeek currentWeek() const;

 private:
  const SchoolModel& model_;
  int c_;
  SubjectRules rules_{};
  ClassWeekShape week_;
  std::array<std::uint16_t, kSubjects> ruleFourHalfDays_{};
};

}  // namespace kelvora
