#pragma once

#include "schoolmodel.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kelvora {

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
  ClassPlacementRules(const SchoolModel& model, int classIndex);

  int classIndex() const { return c_; }
  bool rule(int kind, int subject) const {
    return subject >= 0 && subject < kSubjects && ((rules_[subject] >> kind) & 1) != 0;
  }
  std::uint8_t rules(int subject) const { return subject >= 0 && subject < kSubjects ? rules_[subject] : 0; }
  // The pass that takes the class's pair of `subject`.
  int passOf(int subject) const;
  int preset(int slot) const { return model_.slotPreset[slot][c_]; }
  bool teaching(int slot) const { return preset(slot) != kPresetNotTaught; }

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
  std::array<std::uint8_t, kSubjects> rules_{};
  int passOneDays_ = 0;
};

// The school-wide limits beside the rules, for a finished timetable: the
// slots a teacher cannot teach at (their own and their subject group's
// activities) and the most classes of a subject at one slot. The validator,
// the hand-move checker and the words about unplaced lessons all ask here.
class TimeLimits {
 public:
  explicit TimeLimits(const SchoolModel& model);

  bool unavailable(int teacher, int slot) const {
    return teacher > 0 && teacher < kTeacherRecords && hasSlot(unavailable_[static_cast<std::size_t>(teacher)], slot);
  }
  // 0: the subject has no limit.
  int venueLimit(int subject) const { return subject > 0 && subject < kSubjects ? venueLimits_[static_cast<std::size_t>(subject)] : 0; }
  // Classes of the school with a lesson of `subject` in `slot`.
  int classesAt(int subject, int slot) const;

  // Why the teacher cannot teach in `slot`: "王秀英 周三全天不排课",
  // "王秀英 周三下午第二节有数学教研".
  QString unavailableReason(int teacher, int slot) const;
  // All of a teacher's unavailable slots: "王秀英 周三全天不排课",
  // "王秀英 周五下午不排课、周三下午第二节有数学教研"; empty when none.
  QString teacherTimesText(int teacher) const;
  // "体育 场地每节最多 3 个班".
  QString venueReason(int subject) const;

 private:
  QString teacherName(int teacher) const;

  const SchoolModel& model_;
  std::array<SlotSet, kTeacherRecords> unavailable_{};
  std::array<int, kSubjects> venueLimits_{};
};

}  // namespace kelvora
