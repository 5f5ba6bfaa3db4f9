/*
 * Holds teachers to a most lessons a day and a most lessons in a row. teacherDayLimitOf turns the
 * model's raw numbers into a limit, and the constraint keeps one for each teacher from
 * construction on. The same stored limits serve the engine's questions, the findings on a finished
 * timetable and the proof before a run, so these agree on what a breach is. The proof weighs a
 * teacher's weekly lessons against the best that each open day can hold.
 */
#include "naming.h"
#include "registry.h"
#include "schedulerinput.h"
#include "timetablestate.h"

#include <algorithm>
#include <array>
#include <bit>

namespace kelvora {

// Gives the limit in a form the day checks can use directly: a negative number becomes 0, which
// means no limit, and one above kMaxDayLimit becomes kMaxDayLimit. An unknown teacher has no
// limit.
TeacherDayLimit teacherDayLimitOf(const SchoolModel& model, int teacher) {
  if (teacher < 1 || teacher > kMaxTeachers) return {};
  const Teacher& t = model.teachers[static_cast<std::size_t>(teacher)];
  TeacherDayLimit limit;
  limit.maxPerDay = static_cast<std::uint8_t>(std::clamp(t.maxPerDay, 0, kMaxDayLimit));
  limit.maxConsecutive = static_cast<std::uint8_t>(std::clamp(t.maxConsecutive, 0, kMaxDayLimit));
  // With neither number set, the noon settings stay at their defaults, as nothing would read them
  // for a breach.
  if (!limit.any()) return {};
  limit.acrossNoon = model.consecutiveAcrossNoon;
  SlotSet fourthPeriods = 0;
  // Bit 3 of each day is its fourth period: with seven periods a day these are slots 3, 10, 17 and
  // so on. The morning counts as short only when the teacher's week has none of them.
  for (int d = 0; d < kDays; ++d) fourthPeriods |= slotBit(d * kPeriodsPerDay + 3);
  limit.shortMorning = (teacherWeekSlots(model, teacher) & fourthPeriods) == 0;
  return limit;
}

namespace {

// A teacher's 每天最多 N 节 and 最多连上 N 节 (set on the teacher's
// 不排课时间), with the school's choice whether a run goes on across noon.
class TeacherDayLimits final : public Constraint {
 public:
  explicit TeacherDayLimits(const SchoolModel& model) : model_(model) {
    // Record 0 stands for no teacher and keeps an empty limit.
    for (int m = 1; m <= kMaxTeachers; ++m) limits_[static_cast<std::size_t>(m)] = teacherDayLimitOf(model, m);
  }

  QString documentKey() const override { return QStringLiteral("teachers[].maxPerDay"); }

  QStringList validate() const override {
    QStringList problems;
    // Reads the model's numbers, not limits_, where clamping has already hidden values out of
    // range. 0 passes, as it means no limit.
    for (int m = 1; m <= kMaxTeachers; ++m) {
      const Teacher& t = model_.teachers[static_cast<std::size_t>(m)];
      if (t.maxPerDay < 0 || t.maxPerDay > kMaxDayLimit)
        problems << QStringLiteral("%1 的每天最多节数 %2 不在 1 到 %3 之间").arg(teacherDisplayName(model_, m)).arg(t.maxPerDay).arg(kMaxDayLimit);
      if (t.maxConsecutive < 0 || t.maxConsecutive > kMaxDayLimit)
        problems << QStringLiteral("%1 的最多连上节数 %2 不在 1 到 %3 之间").arg(teacherDisplayName(model_, m)).arg(t.maxConsecutive).arg(kMaxDayLimit);
    }
    return problems;
  }

  TeacherDayLimit teacherDayLimit(int teacher) const override {
    return teacher >= 1 && teacher <= kMaxTeachers ? limits_[static_cast<std::size_t>(teacher)] : TeacherDayLimit{};
  }

  QString teacherDayText(int teacher, unsigned breaches) const override {
    const TeacherDayLimit limit = teacherDayLimit(teacher);
    QStringList parts;
    // A limit is worded only when it is both breached and set here. With both breached the text
    // reads like "陈静 每天最多 4 节、最多连上 2 节".
    if ((breaches & TeacherDayLimit::kPerDay) && limit.maxPerDay != 0)
      parts << QStringLiteral("每天最多 %1 节").arg(limit.maxPerDay);
    if ((breaches & TeacherDayLimit::kConsecutive) && limit.maxConsecutive != 0)
      parts << QStringLiteral("最多连上 %1 节").arg(limit.maxConsecutive);
    if (parts.isEmpty()) return {};
    return teacherDisplayName(model_, teacher) + u' ' + parts.join(u'、');
  }

  // One finding a teacher and day over a limit, unless the teacher's lessons
  // of that day are all the user's presets.
  void addFindings(const TimetableState& state, const SchoolModel& model, std::vector<Finding>& out) const override {
    for (int m = 1; m <= kMaxTeachers; ++m) {
      const TeacherDayLimit limit = teacherDayLimit(m);
      if (!limit.any()) continue;
      const SlotSet lessons = state.teacherSlots(m);
      for (int d = 0; d < kDays; ++d) {
        // The day's lessons as bits counted from its first period, the form breaches and
        // longestRun work on.
        const unsigned bits = TeacherDayLimit::dayBits(lessons, d);
        const unsigned breaches = limit.breaches(bits);
        if (breaches == 0 || !placedOn(state, model, m, lessons, d)) continue;
        QStringList what;
        if (breaches & TeacherDayLimit::kPerDay) what << QStringLiteral("一天上 %1 节").arg(std::popcount(bits));
        if (breaches & TeacherDayLimit::kConsecutive) what << QStringLiteral("连上 %1 节").arg(limit.longestRun(bits));
        Finding f;
        f.kind = Finding::Kind::TeacherDayLimit;
        f.day = d;
        f.teacher = m;
        f.text = QStringLiteral("%1：%2%3，%4")
                     .arg(weekDayLongName(d), teacherDisplayName(model_, m), what.join(u'、'), teacherDayText(m, breaches));
        out.push_back(std::move(f));
      }
    }
  }

  // Each teacher's lessons of the week against their most a day times the
  // days they can teach at all (a day of their classes' weeks not wholly
  // taken by their unavailable time).
  std::optional<PreRunMessage> proof(const SchedulerInput& input) const override {
    // Both arrays are indexed by teacher and gathered over all classes, since one teacher's
    // lessons may be spread over several of them.
    std::array<int, kTeacherRecords> lessons{};
    std::array<SlotSet, kTeacherRecords> room{};
    for (int c = 0; c < input.classCount(); ++c) {
      const SchedulerInput::ClassData& cls = input.classData(c);
      for (int s = 1; s <= kScheduledSubjects; ++s) {
        const int m = cls.teacher[static_cast<std::size_t>(s)];
        if (m == 0 || !limits_[static_cast<std::size_t>(m)].any()) continue;
        // Presets may outnumber the demand, and they take the teacher's time all the same: a
        // demand of 3 with 4 presets counts as 4.
        const int demand = std::max<int>(cls.demand[static_cast<std::size_t>(s)], cls.presetCount[static_cast<std::size_t>(s)]);
        if (demand == 0) continue;
        lessons[static_cast<std::size_t>(m)] += demand;
        // A slot is open to the teacher if any class they have lessons with can use it. This may
        // overstate the room but cannot understate it, so a refusal stays certain.
        room[static_cast<std::size_t>(m)] |= cls.usableSlots;
      }
    }
    for (int m = 1; m <= kMaxTeachers; ++m) {
      const TeacherDayLimit& limit = limits_[static_cast<std::size_t>(m)];
      if (!limit.any()) continue;
      const SlotSet open = room[static_cast<std::size_t>(m)] & ~input.teacherUnavailable(m);
      // The most lessons each day holds under both limits: every set of the
      // day's open periods tried (at most 128).
      int days = 0, most = 0;
      for (int d = 0; d < kDays; ++d) {
        const unsigned free = TeacherDayLimit::dayBits(open, d);
        if (free == 0) continue;
        ++days;
        int best = 0;
        // Steps through every subset of the open periods, from all of them down to none. For free
        // = 101 in binary the sets are 101, 100, 001 and 000. The loop must break at 0, because
        // subtracting 1 from it would wrap round and start again at free.
        for (unsigned set = free;; set = (set - 1) & free) {
          if (std::popcount(set) > best && limit.breaches(set) == TeacherDayLimit::kNone) best = std::popcount(set);
          if (set == 0) break;
        }
        // Days are independent, so their best counts simply add up. With at most 2 in a row, a day
        // open in periods 1 to 4 only holds 3 lessons (1, 2 and 4), not 4.
        most += best;
      }
      const int weekly = lessons[static_cast<std::size_t>(m)];
      // Equal is still possible. With 4 a day over five fully open days the most is 20, so 20
      // weekly lessons pass and 21 are refused.
      if (weekly <= most) continue;
      // Without a limit on runs the daily one must be set, as a teacher with neither was skipped
      // above, so maxPerDay can be named here.
      if (limit.maxConsecutive == 0)
        return PreRunMessage{PreRunCheck::TeacherSlots, false,
                             QStringLiteral("%1每周 %2 节课，但每天最多 %3 节、可上课 %4 天，最多 %5 节，请放宽每天最多节数或减少其课时")
                                 .arg(teacherDisplayName(model_, m)).arg(weekly).arg(limit.maxPerDay).arg(days).arg(most)};
      const QString limits = limit.maxPerDay != 0 ? QStringLiteral("最多连上 %1 节、每天最多 %2 节").arg(limit.maxConsecutive).arg(limit.maxPerDay)
                                                  : QStringLiteral("最多连上 %1 节").arg(limit.maxConsecutive);
      return PreRunMessage{PreRunCheck::TeacherSlots, false,
                           QStringLiteral("%1每周 %2 节课，但%3，可上课的 %4 天最多排 %5 节，请放宽这些限制或减少其课时")
                               .arg(teacherDisplayName(model_, m)).arg(weekly).arg(limits).arg(days).arg(most)};
    }
    return std::nullopt;
  }

 private:
  // Whether some lesson of the teacher on day `d` is not a preset.
  static bool placedOn(const TimetableState& state, const SchoolModel& model, int teacher, SlotSet lessons, int d) {
    // Visits the set bits from the lowest up; bits & (bits - 1) clears the one just handled.
    for (unsigned bits = TeacherDayLimit::dayBits(lessons, d); bits != 0; bits &= bits - 1) {
      // Back from a day's bit to a slot of the week: day 2, bit 3 is slot 2 * 7 + 3 = 17.
      const int t = d * kPeriodsPerDay + std::countr_zero(bits);
      for (int c = 0; c < state.classCount(); ++c)
        if (state.teacherAt(c, t) == teacher && model.slotPreset[static_cast<std::size_t>(t)][static_cast<std::size_t>(c)] == 0)
          return true;
    }
    return false;
  }

  // Held by reference for names and presets, so the model must outlive this object.
  const SchoolModel& model_;
  std::array<TeacherDayLimit, kTeacherRecords> limits_{};
};

}  // namespace

std::unique_ptr<Constraint> makeTeacherDayLimits(const SchoolModel& model) {
  return std::make_unique<TeacherDayLimits>(model);
}

}  // namespace kelvora
