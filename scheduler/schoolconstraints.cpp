/*
 * Puts the separate school-wide constraints behind one set of questions. The constructor merges
 * their subject capacities and teacher day limits once, while a teacher's blocked slots are merged
 * on the first question and then kept. A question for a reason walks the list in order and takes
 * the first constraint with an answer, so the list's order decides which words are shown. The
 * proof runs two checks of its own on the scheduler's input before it asks the constraints.
 */
#include "schoolconstraints.h"

#include "constraints/registry.h"
#include "naming.h"
#include "schedulerinput.h"
#include "timetablestate.h"

#include <algorithm>
#include <bit>

namespace kelvora {

namespace {

// A teacher who cannot teach at some slots, with more lessons to place than
// slots left: those of their classes' weeks that are free, less their
// unavailable slots and the slots their presets hold.
std::optional<PreRunMessage> teacherTimeShortage(const SchedulerInput& input) {
  // The room is a union over classes, since a teacher can use a slot once however many classes are
  // free then. With 3 lessons to place and free slots {0, 1} in one class and {1, 2} in another,
  // the room is 3 slots; if slot 1 is unavailable, 2 are left and the run is refused.
  std::array<int, kTeacherRecords> lessons{};
  std::array<std::uint64_t, kTeacherRecords> room{}, presetSlots{};
  for (int c = 0; c < input.classCount(); ++c) {
    const SchedulerInput::ClassData& cls = input.classData(c);
    const std::uint64_t free = cls.usableSlots & ~cls.week.presetLessons;
    for (int s = 1; s <= kScheduledSubjects; ++s) {
      const int m = cls.teacher[static_cast<std::size_t>(s)];
      if (m == 0 || input.teacherUnavailable(m) == 0) continue;
      // Clamped per class and subject, so presets beyond the demand (5 held, 4 asked) count as 0
      // and do not hide another class's need.
      lessons[static_cast<std::size_t>(m)] +=
          std::max(0, cls.demand[static_cast<std::size_t>(s)] - cls.presetCount[static_cast<std::size_t>(s)]);
      if (cls.demand[static_cast<std::size_t>(s)] != 0) room[static_cast<std::size_t>(m)] |= free;
    }
    for (int t = 0; t < kWeekSlots; ++t) {
      // A slot preset in one class may still be free in another, so the teacher's preset slots are
      // gathered here and taken off the union below.
      const int preset = cls.presets[static_cast<std::size_t>(t)];
      if (preset >= 1 && preset <= kScheduledSubjects && cls.teacher[static_cast<std::size_t>(preset)] != 0)
        presetSlots[cls.teacher[static_cast<std::size_t>(preset)]] |= slotMask(t);
    }
  }
  for (int m = 1; m < kTeacherRecords; ++m) {
    const std::uint64_t unavailable = input.teacherUnavailable(m);
    if (unavailable == 0) continue;
    const int left = std::popcount(room[static_cast<std::size_t>(m)] & ~unavailable & ~presetSlots[static_cast<std::size_t>(m)]);
    if (lessons[static_cast<std::size_t>(m)] > left)
      return PreRunMessage{PreRunCheck::TeacherSlots, false,
                           QStringLiteral("%1有 %2 节课要排，但除去不排课时间（含教研活动）只剩 %3 个可排时段，请减少其课时或修改不排课时间")
                               .arg(input.teacherTitle(m)).arg(lessons[static_cast<std::size_t>(m)]).arg(left)};
  }
  return std::nullopt;
}

}  // namespace

// The model is held by reference and must outlive this object. Capacities and day limits are read
// once here, so later changes to them need a new object.
SchoolConstraints::SchoolConstraints(const SchoolModel& model) : model_(model), all_(makeSchoolConstraints(model)) {
  for (const auto& constraint : all_) {
    for (int s = 1; s <= kScheduledSubjects; ++s)
      if (const int capacity = constraint->subjectCapacity(s); capacity > 0) {
        // 0 stands for no limit yet: the first capacity is taken as it is and later ones can only
        // lower it, so 3 and then 2 gives 2.
        int& tightest = capacity_[static_cast<std::size_t>(s)];
        tightest = tightest == 0 ? capacity : std::min(tightest, capacity);
      }
    for (int m = 1; m <= kMaxTeachers; ++m) {
      const TeacherDayLimit own = constraint->teacherDayLimit(m);
      if (!own.any()) continue;
      TeacherDayLimit& limit = dayLimits_[static_cast<std::size_t>(m)];
      // 0 means no limit, so a plain minimum would let an unset limit wipe out a set one: 0 and 4
      // must give 4.
      const auto tighter = [](std::uint8_t a, std::uint8_t b) { return a == 0 ? b : b == 0 ? a : std::min(a, b); };
      limit.maxPerDay = tighter(limit.maxPerDay, own.maxPerDay);
      limit.maxConsecutive = tighter(limit.maxConsecutive, own.maxConsecutive);
      limit.acrossNoon = own.acrossNoon;
      limit.shortMorning = own.shortMorning;
      hasDayLimits_ = true;
    }
  }
}

TeacherDayLimit SchoolConstraints::dayLimit(int teacher) const {
  return teacher > 0 && teacher < kTeacherRecords ? dayLimits_[static_cast<std::size_t>(teacher)] : TeacherDayLimit{};
}

QString SchoolConstraints::dayLimitText(int teacher, unsigned breaches) const {
  for (const auto& constraint : all_)
    if (QString text = constraint->teacherDayText(teacher, breaches); !text.isEmpty()) return text;
  return {};
}

// Compares day by day and refuses only what gets worse. With at most 4 lessons a day, going from 4
// to 5 is refused, but going from 6 to 5 passes although 5 is still too many.
QString SchoolConstraints::dayLimitRefusal(int teacher, SlotSet before, SlotSet after) const {
  const TeacherDayLimit limit = dayLimit(teacher);
  if (!limit.any()) return {};
  for (int d = 0; d < kDays; ++d) {
    const unsigned was = TeacherDayLimit::dayBits(before, d), is = TeacherDayLimit::dayBits(after, d);
    if (was == is) continue;
    unsigned worse = 0;
    const unsigned breaches = limit.breaches(is);
    if ((breaches & TeacherDayLimit::kPerDay) && std::popcount(is) > std::popcount(was)) worse |= TeacherDayLimit::kPerDay;
    if ((breaches & TeacherDayLimit::kConsecutive) && limit.longestRun(is) > limit.longestRun(was))
      worse |= TeacherDayLimit::kConsecutive;
    if (worse != 0) return dayLimitText(teacher, worse);
  }
  return {};
}

// Defined here because the header only declares Constraint, and deleting through its unique_ptr
// needs the full type.
SchoolConstraints::~SchoolConstraints() = default;
SchoolConstraints::SchoolConstraints(SchoolConstraints&&) noexcept = default;

// Asked for a few teachers at a time (a hand move, a cell's words), so worked
// out when first asked: building the limits stays cheap enough to do per
// question.
SlotSet SchoolConstraints::teacherBlocks(int teacher) const {
  // Teacher 0, a lesson without a teacher, has no blocked slots and so is never unavailable.
  if (teacher <= 0 || teacher >= kTeacherRecords) return 0;
  const auto m = static_cast<std::size_t>(teacher);
  if (!blocksKnown_[m]) {
    for (const auto& constraint : all_) blocks_[m] |= constraint->teacherBlocks(teacher);
    blocksKnown_[m] = true;
  }
  return blocks_[m];
}

QString SchoolConstraints::unavailableReason(int teacher, int slot) const {
  if (!unavailable(teacher, slot)) return {};
  for (const auto& constraint : all_)
    if (QString reason = constraint->teacherSlotReason(teacher, slot); !reason.isEmpty()) return reason;
  return {};
}

QString SchoolConstraints::teacherTimesText(int teacher) const {
  if (teacherBlocks(teacher) == 0) return {};
  QStringList parts;
  for (const auto& constraint : all_) parts << constraint->teacherTimes(teacher);
  if (parts.isEmpty()) return {};
  return teacherDisplayName(model_, teacher) + u' ' + parts.join(u'、');
}

QString SchoolConstraints::venueReason(int subject) const {
  // The reason comes from a constraint whose own capacity equals the merged one. The test against
  // 0 keeps a constraint without a limit from matching a subject without a limit.
  for (const auto& constraint : all_)
    if (constraint->subjectCapacity(subject) == venueLimit(subject) && venueLimit(subject) != 0)
      return constraint->subjectText(subject);
  return {};
}

QString SchoolConstraints::arrivalRefusal(const TimetableState& state, int subject, int slot) const {
  for (const auto& constraint : all_)
    if (QString why = constraint->arrivalRefusal(state, subject, slot); !why.isEmpty()) return why;
  return {};
}

void SchoolConstraints::addFindings(const TimetableState& state, const SchoolModel& model, std::vector<Finding>& out) const {
  for (const auto& constraint : all_) constraint->addFindings(state, model, out);
}

// A preset lesson at a slot its teacher cannot teach at: no run can keep both.
std::optional<PreRunMessage> SchoolConstraints::presetAtBlockedSlot(const SchedulerInput& input) const {
  for (int c = 0; c < input.classCount(); ++c) {
    const SchedulerInput::ClassData& cls = input.classData(c);
    // Clearing the lowest set bit each time visits the preset slots in week order, so the earliest
    // clash of the first class concerned is reported.
    for (std::uint64_t presets = cls.week.presetLessons; presets != 0; presets &= presets - 1) {
      const int t = std::countr_zero(presets);
      const int s = cls.presets[static_cast<std::size_t>(t)];
      const int m = cls.teacher[static_cast<std::size_t>(s)];
      if (!unavailable(m, t)) continue;
      return PreRunMessage{PreRunCheck::PresetAtUnavailableSlot, false,
                           QStringLiteral("%1的%2预设在%3，但%4，请修改预设或不排课时间")
                               .arg(input.classLabel(c), input.subjectName(s), weekSlotName(t), unavailableReason(m, t))};
    }
  }
  return std::nullopt;
}

// The shortage count takes preset lessons as already placed and would not notice one at a blocked
// slot, so that clash has its own check, made first.
std::optional<PreRunMessage> SchoolConstraints::proof(const SchedulerInput& input) const {
  if (auto clash = presetAtBlockedSlot(input)) return clash;
  if (auto shortage = teacherTimeShortage(input)) return shortage;
  for (const auto& constraint : all_)
    if (auto refusal = constraint->proof(input)) return refusal;
  return std::nullopt;
}

}  // namespace kelvora
