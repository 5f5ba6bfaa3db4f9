/*
 * Turns day, period, slot, teacher and subject numbers into Chinese text. Longer names are put
 * together from shorter ones: a slot is split into day and period, and the period name joins the
 * half-day and the numeral, so a change to a short name shows in the longer ones. Numbers out of
 * range mostly give an empty string instead of an error.
 */
#include "naming.h"

#include <QStringList>

#include <array>
#include <bit>
#include <utility>

namespace kelvora {

namespace {

bool isDay(int day) { return day >= 0 && day < kDays; }
bool isPeriod(int period) { return period >= 0 && period < kPeriodsPerDay; }
bool isSlot(int slot) { return slot >= 0 && slot < kWeekSlots; }

}  // namespace

QString weekDayNumeral(int day) { return isDay(day) ? chineseNumeral(day == 6 ? 7 : day + 1) : QString(); }

QString weekDayName(int day) { return isDay(day) ? QStringLiteral("周") + weekDayNumeral(day) : QString(); }

QString weekDayLongName(int day) { return isDay(day) ? QStringLiteral("星期") + weekDayNumeral(day) : QString(); }

QString halfDayName(int period) {
  if (!isPeriod(period)) return {};
  return period < 4 ? QStringLiteral("上午") : QStringLiteral("下午");
}

QString periodNumeral(int period) {
  if (!isPeriod(period)) return {};
  // The count starts again after noon: period 3 gives 4, period 4 gives 1 and period 6 gives 3.
  return chineseNumeral(period < 4 ? period + 1 : period - 3);
}

QString periodNumberName(int period) {
  if (!isPeriod(period)) return {};
  return QStringLiteral("第") + periodNumeral(period) + QStringLiteral("节");
}

QString periodName(int period) { return isPeriod(period) ? halfDayName(period) + periodNumberName(period) : QString(); }

QString weekSlotName(int slot) {
  if (!isSlot(slot)) return {};
  // Slot 9 is day 9 / 7 = 1 and period 9 % 7 = 2, so it reads "周二上午第三节".
  return weekDayName(slot / kPeriodsPerDay) + periodName(slot % kPeriodsPerDay);
}

QString weekSlotLongName(int slot) {
  if (!isSlot(slot)) return {};
  return weekDayLongName(slot / kPeriodsPerDay) + periodName(slot % kPeriodsPerDay);
}

QString weekSlotsText(SlotSet set, SlotSet week) {
  if (week == 0) week = kAllWeekSlots;
  // Slots outside the taught week are dropped here and never named.
  set &= week;
  QStringList parts;
  for (int d = 0; d < kDays; ++d) {
    const SlotSet day = SlotSet{0x7f} << (d * kPeriodsPerDay);
    const SlotSet morning = SlotSet{0x0f} << (d * kPeriodsPerDay);
    const SlotSet left = set & day;
    if (left == 0) continue;
    // A day is whole when no taught slot of it is missing from the set, so a Saturday taught only
    // in the morning reads "全天" with its four morning slots.
    if ((week & day & ~set) == 0) {
      parts << weekDayName(d) + QStringLiteral("全天");
      continue;
    }
    // Morning, then afternoon: a whole half by its name, else slot by slot.
    const std::array<std::pair<SlotSet, QString>, 2> halves = {
        {{morning, halfDayName(0)}, {day & ~morning, halfDayName(4)}}};
    for (const auto& [half, name] : halves) {
      // A half without taught slots has nothing missing either; the test for 0 keeps it from being
      // named as whole.
      const SlotSet taught = week & half;
      if (taught != 0 && (taught & ~set) == 0) {
        parts << weekDayName(d) + name;
        continue;
      }
      // Clearing the lowest set bit each round yields the slots in ascending order.
      for (SlotSet bits = left & half; bits != 0; bits &= bits - 1) parts << weekSlotName(std::countr_zero(bits));
    }
  }
  return parts.join(u'、');
}

QString teacherNumberName(int teacher) { return QStringLiteral("教师%1").arg(teacher); }

QString teacherDisplayName(const SchoolModel& model, int teacher) {
  // Record 0 is refused too: teacher numbers start at 1.
  if (teacher <= 0 || teacher >= kTeacherRecords) return {};
  const QString& name = model.teachers[static_cast<std::size_t>(teacher)].name;
  return name.trimmed().isEmpty() ? teacherNumberName(teacher) : name;
}

QString subjectDisplayName(const SchoolModel& model, int subject) {
  return subject >= 0 && subject < kSubjects ? model.subjectNames[static_cast<std::size_t>(subject)][0] : QString();
}

QString subjectText(const SchoolModel& model, int subject) {
  const QString name = subjectDisplayName(model, subject);
  return name.isEmpty() ? QStringLiteral("科目%1").arg(subject) : name;
}

QString subjectInitial(const SchoolModel& model, int subject) { return subjectDisplayName(model, subject).left(1); }

}  // namespace kelvora
