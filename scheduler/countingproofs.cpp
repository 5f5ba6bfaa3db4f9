/*
 * Looks for simple counts that show a run cannot succeed, and words the first one found.
 * countingProof builds a RepairPlan from the input and both checks read its pairs, a class with a
 * subject, and the lessons each still misses. dailyCap looks at one pair alone; teacherShortage
 * adds up the pairs of one teacher. No result means only that these counts found no obstacle, not
 * that a timetable exists.
 */
#include "countingproofs.h"

#include "repairplan.h"
#include "ruletable.h"
#include "schedulerinput.h"

#include <QStringList>

#include <bit>

namespace kelvora {

using namespace Qt::StringLiterals;

namespace {

std::optional<PreRunMessage> dailyCap(const SchedulerInput& input, const RepairPlan& plan) {
  for (int c = 0; c < input.classCount(); ++c)
    for (int s = 1; s <= kScheduledSubjects; ++s) {
      const RepairPlan::Pair& pair = plan.pair(c, s);
      if (pair.missing <= 0 || (pair.flags & RepairPlan::kDaily) == 0) continue;
      const RepairPlan::DailyRoom room = RepairPlan::dailyRoom(pair);
      if (pair.missing <= room.lessons) continue;
      // missing leaves the presets out, so they are added to both numbers in the message. With 6
      // missing, room for 5 and 1 preset it speaks of 7 lessons a week and at most 6.
      const int presets = std::popcount(pair.presets);
      const QString cap = RepairPlan::dailyCapWords(pair);
      return PreRunMessage{PreRunCheck::DailyCap, false,
                           u"%1%2每周 %3 节，但%4，可排的 %5 天最多排 %6 节，请减少课时或修改排课规则、预设"_s
                               .arg(input.classLabel(c), input.subjectName(s))
                               .arg(pair.missing + presets)
                               .arg(cap)
                               .arg(room.days)
                               .arg(room.lessons + presets)};
    }
  return std::nullopt;
}

// What took the slots of a half (or of the whole week) a teacher's lessons
// could use: "排课规则除去 5 个、预设占 2 个、不排课时间除去 4 个（王芳 周三全天不排课）".
QString takenWords(const SchedulerInput& input, int teacher, int rules, int presets, int unavailable) {
  QStringList parts;
  if (rules > 0) parts << u"排课规则除去 %1 个"_s.arg(rules);
  if (presets > 0) parts << u"预设占 %1 个"_s.arg(presets);
  if (unavailable > 0) parts << u"不排课时间除去 %1 个（%2）"_s.arg(unavailable).arg(input.teacherTimesText(teacher));
  return parts.join(u'、');
}

// A teacher can be in one class at a time, so the lessons of all their pairs need as many
// different slots. The count is made for lessons tied to the morning, then to the afternoon, then
// for all of them, and the first shortage is returned.
std::optional<PreRunMessage> teacherShortage(const SchedulerInput& input, const RepairPlan& plan) {
  struct Half {
    QString words;       // "上午", "下午", "" for the whole week
    std::uint64_t mask;  // the slots of that half
    int passes[2];       // the passes tied to it
  };
  // The whole week takes in every pair whatever its pass, so its two pass numbers are not
  // compared.
  const Half halves[] = {{u"上午"_s, kMorningSlots, {2, 4}}, {u"下午"_s, kAfternoonSlots, {3, 5}}, {QString(), ~std::uint64_t{0}, {0, 0}}};
  std::array<std::vector<std::size_t>, kTeacherRecords> pairsOf;
  // Pairs with nothing missing or without a teacher ask for no slot and are left out.
  for (std::size_t i = 0; i < plan.pairCount(); ++i)
    if (plan.pair(i).missing > 0 && plan.pair(i).teacher != 0) pairsOf[plan.pair(i).teacher].push_back(i);
  for (int m = 1; m < kTeacherRecords; ++m) {
    const auto& pairs = pairsOf[static_cast<std::size_t>(m)];
    if (pairs.empty()) continue;
    const std::uint64_t unavailable = input.teacherUnavailable(m);
    for (const Half& half : halves) {
      int lessons = 0;
      std::uint64_t allowed = 0, shape = 0, ruled = 0, free = 0;
      QStringList what;
      for (const std::size_t i : pairs) {
        const RepairPlan::Pair& pair = plan.pair(i);
        const bool tied = half.words.isEmpty() || pair.pass == half.passes[0] || pair.pass == half.passes[1];
        if (!tied) continue;
        // A pair's index is class * kPairSubjects + subject, undone here by division and
        // remainder.
        const int c = static_cast<int>(i / kPairSubjects);
        const int s = static_cast<int>(i % kPairSubjects);
        const SchedulerInput::ClassData& cls = input.classData(c);
        lessons += pair.missing;
        // Slots are united, not added, as two classes open at one slot still give the teacher one
        // lesson. 3 lessons in slots 1 to 3 and 2 lessons in slots 2 to 4 need 5 slots but have 4.
        allowed |= pair.allowed;
        shape |= cls.usableSlots & half.mask;
        const std::uint64_t region = passRegion(pair.pass, cls.week) & cls.usableSlots;
        ruled |= region;
        free |= region & ~cls.week.presetLessons;
        what << u"%1%2 %3 节"_s.arg(input.classLabel(c), input.subjectName(s)).arg(pair.missing);
      }
      const int room = std::popcount(allowed);
      if (lessons <= room) continue;
      // The slots the lessons could use, and what took the others.
      const int rules = std::popcount(shape & ~ruled);
      // These are unions over the pairs, so a slot counts as taken by presets only when no class
      // here leaves it free. Slots that are free but not allowed are added as well, without the
      // teacher's unavailable ones, which are counted next.
      const int presets = std::popcount(ruled & ~free) + std::popcount(free & ~allowed & ~unavailable);
      const int away = std::popcount(free & unavailable);
      const QString taken = takenWords(input, m, rules, presets, away);
      const QString head = half.words.isEmpty() ? u"%1的课有 %2 节（%3）"_s.arg(input.teacherTitle(m)).arg(lessons).arg(what.join(u'、'))
                                                : u"%1只能排在%2的课有 %3 节（%4）"_s.arg(input.teacherTitle(m), half.words).arg(lessons).arg(what.join(u'、'));
      const QString where = half.words.isEmpty() ? u"一周"_s : half.words;
      const QString detail = taken.isEmpty() ? QString() : u"（共 %1 个，%2）"_s.arg(std::popcount(shape)).arg(taken);
      return PreRunMessage{PreRunCheck::TeacherHalfDay, false,
                           head + u"，但%1只有 %2 个可排时段%3，请减少其课时、修改排课规则或分给别的教师"_s
                                      .arg(where)
                                      .arg(room)
                                      .arg(detail)};
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<PreRunMessage> countingProof(const SchedulerInput& input) {
  const RepairPlan plan(input);
  // The single pair goes first, as its message names the class and subject at fault; the teacher's
  // sum is tried only when every pair fits its days.
  if (auto refusal = dailyCap(input, plan)) return refusal;
  return teacherShortage(input, plan);
}

}  // namespace kelvora
