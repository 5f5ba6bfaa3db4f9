#pragma once

#include "finding.h"
#include "prerunchecks.h"
#include "ruletable.h"
#include "teacherdaylimit.h"

#include <array>
#include <memory>
#include <vector>

namespace kelvora {

class Constraint;
class SchedulerInput;
class TimetableState;

// The school-wide limits of one school together, as the algorithms ask them:
// a teacher's slots blocked by any limit, the tightest capacity of a subject,
// the first reason that speaks, every finding, every proof.
class SchoolConstraints {
 public:
  explicit SchoolConstraints(const SchoolModel& model);
  ~SchoolConstraints();
  SchoolConstraints(SchoolConstraints&&) noexcept;

  const std::vector<std::unique_ptr<Constraint>>& all() const { return all_; }

  // Slots the teacher cannot teach at, by any limit.
  SlotSet teacherBlocks(int teacher) const;
  bool unavailable(int teacher, int slot) const { return hasSlot(teacherBlocks(teacher), slot); }
  // Why the teacher cannot teach in `slot`: "王秀英 周三全天不排课",
  // "王秀英 周三下午第二节有数学教研"; empty when the teacher can.
  QString unavailableReason(int teacher, int slot) const;
  // All of a teacher's unavailable slots: "王秀英 周三全天不排课",
  // "王秀英 周五下午不排课、周三下午第二节有数学教研"; empty when none.
  QString teacherTimesText(int teacher) const;

  // The teacher's limits on a day (the tightest any limit sets); none when
  // no limit sets one.
  TeacherDayLimit dayLimit(int teacher) const;
  // Whether some teacher has a limit on a day.
  bool hasDayLimits() const { return hasDayLimits_; }
  // "陈静 每天最多 4 节、最多连上 3 节": the limits of `breaches`
  // (TeacherDayLimit::Breach bits) in words; empty when none.
  QString dayLimitText(int teacher, unsigned breaches) const;
  // Why `teacher`, teaching at `before`, may not teach at `after` instead:
  // a day of `after` over a limit that it goes further over than `before`
  // ("陈静 每天最多 4 节"); empty when nothing gets worse.
  QString dayLimitRefusal(int teacher, SlotSet before, SlotSet after) const;

  // The most classes of the school with a lesson of `subject` at one slot; 0: no limit.
  int venueLimit(int subject) const {
    return subject > 0 && subject < kPairSubjects ? capacity_[static_cast<std::size_t>(subject)] : 0;
  }
  // "体育 场地每节最多 3 个班"; empty when the subject has no limit.
  QString venueReason(int subject) const;

  // Why a lesson of `subject` may not join the others at `slot`.
  QString arrivalRefusal(const TimetableState& state, int subject, int slot) const;
  void addFindings(const TimetableState& state, const SchoolModel& model, std::vector<Finding>& out) const;
  // The first proof that refuses the school: a preset lesson at a slot its
  // teacher cannot teach at, teachers whose lessons outnumber the slots the
  // limits leave them, then each limit's own.
  std::optional<PreRunMessage> proof(const SchedulerInput& input) const;

 private:
  std::optional<PreRunMessage> presetAtBlockedSlot(const SchedulerInput& input) const;

  const SchoolModel& model_;
  std::vector<std::unique_ptr<Constraint>> all_;
  std::array<int, kPairSubjects> capacity_{};
  std::array<TeacherDayLimit, kTeacherRecords> dayLimits_{};
  bool hasDayLimits_ = false;
  // A teacher's blocked slots, worked out on the first question about them.
  mutable std::array<SlotSet, kTeacherRecords> blocks_{};
  mutable std::array<bool, kTeacherRecords> blocksKnown_{};
};

}  // namespace kelvora
