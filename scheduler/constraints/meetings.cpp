/*
 * Turns the school's activities into times when a subject's teachers cannot teach. The constructor
 * folds the activities into one slot mask a subject, and teacherBlocks answers from that mask by
 * looking up the teacher's subject. The methods that give words or problems go back to the model's
 * activities, because the masks no longer tell one meeting from another. The model is held by
 * reference, so it must outlive the object and keep its activities unchanged for masks and words
 * to agree.
 */
#include "naming.h"
#include "registry.h"

#include <array>

namespace kelvora {

namespace {

// A subject group's weekly meeting (教研活动): every teacher of the subject is
// kept free then.
class Meetings final : public Constraint {
 public:
  explicit Meetings(const SchoolModel& model) : model_(model) {
    // Several meetings of one subject add up in its mask. A subject outside the array is skipped
    // here and left for validate to report.
    for (const Activity& a : model.activities)
      if (a.subject > 0 && a.subject < kSubjects) bySubject_[static_cast<std::size_t>(a.subject)] |= a.weekSlots & kAllWeekSlots;
  }

  QString documentKey() const override { return QStringLiteral("activities"); }

  QStringList validate() const override {
    QStringList problems;
    if (static_cast<int>(model_.activities.size()) > kMaxActivities)
      problems << QStringLiteral("教研活动超过 %1 个").arg(kMaxActivities);
    for (std::size_t i = 0; i < model_.activities.size(); ++i) {
      const Activity& a = model_.activities[i];
      if (a.name.trimmed().isEmpty()) problems << QStringLiteral("第 %1 个教研活动没有名称").arg(i + 1);
      // Each meeting is compared with the earlier ones only, so a pair of equal names is reported
      // once.
      for (std::size_t j = 0; j < i; ++j)
        if (!a.name.isEmpty() && model_.activities[j].name == a.name)
          problems << QStringLiteral("教研活动“%1”重名").arg(a.name);
      if (a.subject < 1 || a.subject >= kListedSubjects)
        problems << QStringLiteral("教研活动“%1”的科目 %2 不是可排的科目").arg(a.name).arg(a.subject);
    }
    return problems;
  }

  SlotSet teacherBlocks(int teacher) const override {
    const int subject = subjectOf(teacher);
    return subject > 0 && subject < kSubjects ? bySubject_[static_cast<std::size_t>(subject)] : 0;
  }

  QString teacherSlotReason(int teacher, int slot) const override {
    const int subject = subjectOf(teacher);
    if (subject == 0) return {};
    // When two meetings share the slot, the first in the model's order is named.
    for (const Activity& a : model_.activities)
      if (a.subject == subject && hasSlot(a.weekSlots, slot))
        return QStringLiteral("%1 %2有%3").arg(teacherDisplayName(model_, teacher), weekSlotName(slot), a.name);
    return {};
  }

  // The meetings at times the teacher does not already keep free.
  QStringList teacherTimes(int teacher) const override {
    const int subject = subjectOf(teacher);
    if (subject == 0) return {};
    // Indexing is in range here: subjectOf gives 0 for a teacher number outside 1 to kMaxTeachers,
    // and that has already returned.
    const SlotSet own = model_.teachers[static_cast<std::size_t>(teacher)].unavailable;
    const SlotSet week = teacherWeekSlots(model_, teacher);
    QStringList parts;
    for (const Activity& a : model_.activities)
      if (a.subject == subject && (a.weekSlots & ~own & week) != 0)
        parts << weekSlotsText(a.weekSlots & ~own, week) + QStringLiteral("有") + a.name;
    return parts;
  }

 private:
  int subjectOf(int teacher) const {
    return teacher >= 1 && teacher <= kMaxTeachers ? model_.teachers[static_cast<std::size_t>(teacher)].subject : 0;
  }

  const SchoolModel& model_;
  std::array<SlotSet, kSubjects> bySubject_{};
};

}  // namespace

std::unique_ptr<Constraint> makeMeetings(const SchoolModel& model) { return std::make_unique<Meetings>(model); }

}  // namespace kelvora
