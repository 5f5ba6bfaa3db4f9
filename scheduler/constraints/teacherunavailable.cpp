/*
 * Blocks the slots that each teacher's record marks as unavailable and words them as briefly as it
 * can. Nothing is copied at construction: own reads the model at each call, so the model must
 * outlive the object. Masks and reasons pass through teacherBlocks, which drops bits beyond the
 * week, while validate looks at the raw value to report those bits.
 */
#include "naming.h"
#include "registry.h"

namespace kelvora {

namespace {

// The slots a teacher has marked as 不排课时间 on the teacher page.
class TeacherUnavailable final : public Constraint {
 public:
  explicit TeacherUnavailable(const SchoolModel& model) : model_(model) {}

  QString documentKey() const override { return QStringLiteral("teachers[].unavailable"); }

  QStringList validate() const override {
    QStringList problems;
    for (int m = 1; m <= kMaxTeachers; ++m)
      if ((own(m) & ~kAllWeekSlots) != 0)
        problems << QStringLiteral("%1 的不排课时间超出一周的 %2 个时段").arg(teacherDisplayName(model_, m)).arg(kWeekSlots);
    return problems;
  }

  SlotSet teacherBlocks(int teacher) const override { return own(teacher) & kAllWeekSlots; }

  QString teacherSlotReason(int teacher, int slot) const override {
    if (!hasSlot(teacherBlocks(teacher), slot)) return {};
    // The whole day, or the half-day, when the teacher keeps all of it free.
    const SlotSet unavailable = own(teacher);
    const SlotSet week = teacherWeekSlots(model_, teacher);
    // The day's first slot by whole division: slot 17 gives 17 / 7 * 7 = 14. The day is the seven
    // bits from there, the morning its lowest four.
    const int first = slot / kPeriodsPerDay * kPeriodsPerDay;
    const SlotSet day = SlotSet{0x7F} << first, morning = SlotSet{0x0F} << first;
    const bool inMorning = slot % kPeriodsPerDay < 4;
    const SlotSet half = inMorning ? morning : day & ~morning;
    QString when = weekSlotName(slot);
    // Only slots in the teacher's week count, so a day without afternoon lessons is wholly free
    // once its morning is. The test for a non-empty day matters, as an empty one would otherwise
    // pass as fully unavailable.
    if ((week & day) != 0 && (week & day & ~unavailable) == 0)
      when = weekDayName(slot / kPeriodsPerDay) + QStringLiteral("全天");
    else if ((week & half) != 0 && (week & half & ~unavailable) == 0)
      when = weekDayName(slot / kPeriodsPerDay) + (inMorning ? QStringLiteral("上午") : QStringLiteral("下午"));
    return QStringLiteral("%1 %2不排课").arg(teacherDisplayName(model_, teacher), when);
  }

  QStringList teacherTimes(int teacher) const override {
    const QString own = weekSlotsText(teacherBlocks(teacher), teacherWeekSlots(model_, teacher));
    return own.isEmpty() ? QStringList() : QStringList{own + QStringLiteral("不排课")};
  }

 private:
  // An unknown teacher number gives no slots, which lets the callers skip their own range check.
  SlotSet own(int teacher) const {
    return teacher >= 1 && teacher <= kMaxTeachers ? model_.teachers[static_cast<std::size_t>(teacher)].unavailable : 0;
  }

  const SchoolModel& model_;
};

}  // namespace

std::unique_ptr<Constraint> makeTeacherUnavailable(const SchoolModel& model) {
  return std::make_unique<TeacherUnavailable>(model);
}

}  // namespace kelvora
