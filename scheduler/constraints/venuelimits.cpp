/*
 * Limits how many classes may have a subject at the same slot. The constructor reads the limits
 * into an array by subject, and subjectCapacity is the one way the other checks get at it, with 0
 * meaning no limit. Findings and arrivalRefusal compare it with the timetable's count at a slot,
 * while the proof needs only the input: it multiplies the limit by the slots the subject can
 * reach. The model is kept by reference and must outlive the object.
 */
#include "naming.h"
#include "registry.h"
#include "schedulerinput.h"
#include "timetablestate.h"

#include <algorithm>
#include <array>
#include <bit>

namespace kelvora {

namespace {

// How many classes of a subject one venue holds at once (体育 on one sports
// ground).
class VenueLimits final : public Constraint {
 public:
  explicit VenueLimits(const SchoolModel& model) : model_(model) {
    // Subjects beyond kScheduledSubjects keep 0 and so have no limit.
    for (int s = 1; s <= kScheduledSubjects; ++s)
      limits_[static_cast<std::size_t>(s)] = std::clamp(venueLimitOf(model, s), 0, kClassRows);
  }

  QString documentKey() const override { return QStringLiteral("venueLimits"); }

  QStringList validate() const override {
    QStringList problems;
    for (std::size_t i = 0; i < model_.venueLimits.size(); ++i) {
      const VenueLimit& v = model_.venueLimits[i];
      if (v.subject < 1 || v.subject >= kListedSubjects)
        problems << QStringLiteral("场地限制的科目 %1 不是可排的科目").arg(v.subject);
      if (v.maxClasses < 1 || v.maxClasses > kMaxClasses)
        problems << QStringLiteral("%1 场地的班级数 %2 不在 1 到 %3 之间").arg(name(v.subject)).arg(v.maxClasses).arg(kMaxClasses);
      // Looks back at earlier entries only, so two entries for one subject are reported once, at
      // the later one.
      for (std::size_t j = 0; j < i; ++j)
        if (model_.venueLimits[j].subject == v.subject) problems << QStringLiteral("%1 的场地限制给了两次").arg(name(v.subject));
    }
    return problems;
  }

  int subjectCapacity(int subject) const override {
    return subject > 0 && subject < kPairSubjects ? limits_[static_cast<std::size_t>(subject)] : 0;
  }

  QString subjectText(int subject) const override {
    if (subjectCapacity(subject) == 0) return {};
    return QStringLiteral("%1 场地每节最多 %2 个班").arg(name(subject)).arg(subjectCapacity(subject));
  }

  // Crowded slots, unless presets alone put the classes there.
  void addFindings(const TimetableState& state, const SchoolModel& model, std::vector<Finding>& out) const override {
    for (int s = 1; s <= kScheduledSubjects; ++s) {
      const int limit = subjectCapacity(s);
      if (limit == 0) continue;
      for (int t = 0; t < kWeekSlots; ++t) {
        const int classes = state.subjectCount(s, t);
        if (classes <= limit) continue;
        // One lesson that is not a preset is enough for a finding, and the search stops there.
        bool placed = false;
        for (int c = 0; c < state.classCount() && !placed; ++c)
          placed = state.subjectAt(c, t) == s && model.slotPreset[t][c] == 0;
        if (!placed) continue;
        Finding f;
        f.kind = Finding::Kind::VenueFull;
        f.slot = t;
        f.day = t / kPeriodsPerDay;
        f.subject = s;
        f.text = QStringLiteral("%1：%2 课有 %3 个班同时上，%4").arg(weekSlotLongName(t), name(s)).arg(classes).arg(subjectText(s));
        out.push_back(std::move(f));
      }
    }
  }

  QString arrivalRefusal(const TimetableState& state, int subject, int slot) const override {
    const int limit = subjectCapacity(subject);
    // Counts the arriving class too: with a limit of 3, a slot holding 2 classes accepts one more
    // and a slot holding 3 refuses.
    return limit != 0 && state.subjectCount(subject, slot) + 1 > limit ? subjectText(subject) : QString();
  }

  // The venue's limit at every slot where a class that learns the subject
  // may have it (its pass's region, and its presets), against the lessons of
  // the subject in the week.
  std::optional<PreRunMessage> proof(const SchedulerInput& input) const override {
    for (int s = 1; s <= kScheduledSubjects; ++s) {
      const int limit = subjectCapacity(s);
      if (limit == 0) continue;
      int lessons = 0;
      std::uint64_t taught = 0;
      for (int c = 0; c < input.classCount(); ++c) {
        const SchedulerInput::ClassData& cls = input.classData(c);
        // Presets beyond the demand still fill the venue, so the larger number counts.
        const int demand = std::max<int>(cls.demand[static_cast<std::size_t>(s)], cls.presetCount[static_cast<std::size_t>(s)]);
        if (demand == 0) continue;
        lessons += demand;
        // The pass depends on the rules and on whether the class has a teacher for the subject,
        // and it decides the region where the lessons may go.
        const int pass = passFor(cls.rules[static_cast<std::size_t>(s)], cls.teacher[static_cast<std::size_t>(s)] != 0);
        std::uint64_t presets = 0;
        for (int t = 0; t < kWeekSlots; ++t)
          if (cls.presets[static_cast<std::size_t>(t)] == s) presets |= slotMask(t);
        // Presets are added after the masking because they may stand outside the pass's region,
        // and their slots hold lessons too.
        taught |= (passRegion(pass, cls.week) & cls.usableSlots) | presets;
      }
      // Every slot open to at least one class counts at the full limit, even where fewer classes
      // could use it. The room is thus an upper bound, and more lessons than that cannot fit: a
      // limit of 2 over 10 slots holds 20, so 21 are refused.
      const int room = limit * std::popcount(taught);
      if (lessons > room)
        return PreRunMessage{PreRunCheck::VenueSlots, false,
                             QStringLiteral("%1场地每节最多 %2 个班，可排%1的 %3 个时段最多上 %4 节，但全校有 %5 节%1课，请放宽场地限制或减少课时")
                                 .arg(input.subjectName(s)).arg(limit).arg(std::popcount(taught)).arg(room).arg(lessons)};
    }
    return std::nullopt;
  }

 private:
  // The qualifier is needed: inside the class, subjectText means the member that words the limit,
  // which hides the free function giving the subject's name.
  QString name(int subject) const { return kelvora::subjectText(model_, subject); }

  const SchoolModel& model_;
  std::array<int, kPairSubjects> limits_{};
};

}  // namespace

std::unique_ptr<Constraint> makeVenueLimits(const SchoolModel& model) { return std::make_unique<VenueLimits>(model); }

}  // namespace kelvora
