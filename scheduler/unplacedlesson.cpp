/*
 * Explains, class by class and subject by subject, the lessons a timetable still lacks, as one
 * line of Chinese text each. unplacedLessons first reads the timetable into masks of week slots,
 * one per teacher for the slots they teach and one per subject for the slots where its venue is
 * full. A pair that belongs to a shortage found by the plan is explained by shortageReason, which
 * never looks at the timetable; the others go to blockedReason, which sorts the pair's possible
 * slots by what stands in the way. In these masks bit t is week slot t, and teacher 0 or subject 0
 * means none.
 */
#include "unplacedlesson.h"

#include "repairplan.h"

#include <QStringList>

#include <bit>

namespace kelvora {

using namespace Qt::StringLiterals;

namespace {

// The part of the day a pass may use, as the words name it ("" for any time).
QString regionWords(int pass) {
  switch (pass) {
    case 1: return u"下午最后一节"_s;
    case 2:
    case 4: return u"上午"_s;
    case 3:
    case 5: return u"下午"_s;
    default: return {};
  }
}

// A blank name falls back to the record number, and a name that already starts with 教师 does not
// get the word twice: 张伟 gives 教师张伟, while 教师255 stays as it is.
QString teacherWords(const SchedulerInput& input, int teacher) {
  const QString name = input.teacherName(teacher).trimmed();
  if (name.isEmpty()) return u"教师%1号"_s.arg(teacher);
  return name.startsWith(u"教师"_s) ? name : u"教师"_s + name;
}

// The region the pairs of a shortage share, or "" when they differ.
QString sharedRegion(const RepairPlan& plan, const RepairPlan::Shortage& shortage) {
  QString region;
  for (std::size_t k = 0; k < shortage.pairs.size(); ++k) {
    // The words are compared, not the pass numbers, so pairs of passes 2 and 4 still share 上午. One
    // pair that may go at any time makes the whole result empty.
    const QString words = regionWords(plan.pair(shortage.pairs[k]).pass);
    if (words.isEmpty() || (k > 0 && words != region)) return {};
    region = words;
  }
  return region;
}

// "（王秀英 周三全天不排课）" when the teacher's own times take slots from the pair.
QString timesNote(const RepairPlan& plan, const RepairPlan::Pair& pair) {
  if (pair.unavailable == 0) return {};
  return u"（"_s + plan.input().teacherTimesText(pair.teacher) + u"）"_s;
}

// The strongest cause of a shortage, in words. A pair past its own daily cap
// is named first, whoever teaches it; then the lessons the shortage counts,
// named when a teacher's come from more than one class or subject; then
// what leaves too few places: the rules alone, or the teachers' times too.
QString shortageReason(const RepairPlan& plan, const RepairPlan::Shortage& shortage, const RepairPlan::Pair& pair) {
  const SchedulerInput& input = plan.input();
  // A pair index holds the class times kPairSubjects plus the subject, so the quotient gives the
  // class and the remainder the subject.
  const auto label = [&input](std::uint32_t i) {
    return input.classLabel(static_cast<int>(i / kPairSubjects)) + input.subjectName(static_cast<int>(i % kPairSubjects));
  };
  for (const std::uint32_t i : shortage.pairs) {
    const RepairPlan::Pair& p = plan.pair(i);
    if ((p.flags & RepairPlan::kDaily) == 0) continue;
    const RepairPlan::DailyRoom room = RepairPlan::dailyRoom(p);
    if (p.missing <= room.lessons) continue;
    // The pair's missing count leaves its presets out, so they are added back on both sides to
    // show weekly totals. With 9 missing, 2 presets and room for 8 more, the text says 11 lessons
    // a week but at most 10.
    const int presets = std::popcount(p.presets);
    return u"%1每周 %2 节，但%3，可排的 %4 天最多排 %5 节"_s.arg(label(i))
               .arg(p.missing + presets)
               .arg(RepairPlan::dailyCapWords(p))
               .arg(room.days)
               .arg(room.lessons + presets) +
           timesNote(plan, p);
  }
  const QString who = shortage.teacher != 0 ? teacherWords(input, shortage.teacher) : u"本班"_s;
  QString which;
  // A single pair needs no breakdown, and neither does a class's own shortage, where `who` is
  // already 本班.
  if (shortage.teacher != 0 && shortage.pairs.size() > 1) {
    QStringList parts;
    for (const std::uint32_t i : shortage.pairs) parts << u"%1 %2 节"_s.arg(label(i)).arg(plan.pair(i).missing);
    which = u"（"_s + parts.join(u'、') + u"）"_s;
  }
  // Looks at all pairs of the shortage, while the note at the end of the sentence gives only the
  // times for the pair being reported.
  bool away = false;
  for (const std::uint32_t i : shortage.pairs) away = away || plan.pair(i).unavailable != 0;
  const QString region = sharedRegion(plan, shortage);
  if (region.isEmpty())
    return u"%1的课有 %2 节%3，但%4只排得下 %5 节"_s.arg(who)
               .arg(shortage.lessons)
               .arg(which, away ? u"除去不排课时间"_s : u"按排课规则"_s)
               .arg(shortage.places) +
           timesNote(plan, pair);
  return u"%1只能排在%2的课有 %3 节%4，但%2只有 %5 节排得下"_s.arg(who, region).arg(shortage.lessons).arg(which).arg(shortage.places) +
         timesNote(plan, pair);
}

// Why no slot of its region takes a lesson of the pair in this timetable.
QString blockedReason(const RepairPlan& plan, std::size_t pairIndex, const Timetable& timetable,
                      const std::vector<std::uint64_t>& teacherSlots, const std::vector<std::uint64_t>& venueFull) {
  const RepairPlan::Pair& pair = plan.pair(pairIndex);
  const int c = static_cast<int>(pairIndex / kPairSubjects);
  const int s = static_cast<int>(pairIndex % kPairSubjects);
  std::uint64_t occupied = 0, held = 0;
  for (int t = 0; t < kWeekSlots; ++t) {
    if (const int subject = timetable.subjectAt(t, c)) {
      occupied |= std::uint64_t{1} << t;
      if (subject == s) held |= std::uint64_t{1} << t;
    }
  }
  const QString region = regionWords(pair.pass);
  // Slots that already hold this subject are dropped; slots taken by other subjects stay in, so
  // that they can be counted as the class being busy.
  const std::uint64_t candidates = pair.allowed & ~held;
  const QString note = timesNote(plan, pair);
  if (candidates == 0) return u"没有符合排课规则的%1时段"_s.arg(region) + note;

  // Rule 4 lets a second lesson onto a day once every day of the half has one.
  unsigned covered = 0;
  for (int d = 0; d < kDays; ++d)
    if ((held & pair.halfSlots & RepairPlan::dayOf(d * 7)) != 0) covered |= 1u << d;
  // If coverDays has days 0 to 4 and the subject is held on days 0 to 3 only, day 4 remains and no
  // day may take a second lesson yet.
  const bool secondAllowed = (pair.flags & RepairPlan::kRule4) == 0 || (pair.coverDays & ~covered) == 0;

  // The teacher's limits on a day: slots where one more lesson breaks one.
  const TeacherDayLimit& dayLimit = plan.input().teacherDayLimit(pair.teacher);
  const std::uint64_t lessons = pair.teacher != 0 ? teacherSlots[pair.teacher] : 0;
  const std::uint64_t dayRefused = pair.teacher != 0 ? dayLimit.refusals(lessons) : 0;
  // Collects which of the teacher's limits would be broken over all refused slots, so the text can
  // name each of them.
  unsigned dayBreaches = 0;

  // Each candidate slot goes into exactly one of these counts, the first that fits in the order
  // tested below. A slot where both the class and the teacher are busy counts only as the class's.
  int classBusy = 0, teacherBusy = 0, dayLimited = 0, venueBusy = 0, ownRules = 0, free = 0;
  for (std::uint64_t bits = candidates; bits != 0; bits &= bits - 1) {
    const int t = std::countr_zero(bits);
    const std::uint64_t bit = std::uint64_t{1} << t;
    const int onDay = std::popcount(held & RepairPlan::dayOf(t));
    if (occupied & bit) {
      ++classBusy;
    } else if (pair.teacher != 0 && (teacherSlots[pair.teacher] & bit)) {
      ++teacherBusy;
    } else if (dayRefused & bit) {
      ++dayLimited;
      dayBreaches |= dayLimit.breachesWith(lessons, t);
    } else if (venueFull[static_cast<std::size_t>(s)] & bit) {
      ++venueBusy;
    } else if ((pair.flags & RepairPlan::kDaily) &&
               (((pair.flags & RepairPlan::kRule5) && (held & RepairPlan::halfDayOf(t))) || onDay >= 2 ||
                (onDay == 1 && !secondAllowed))) {
      // The subject's own lessons refuse the slot: one in the same half-day under rule 5, two on
      // the day, or one on the day while a second is not yet allowed.
      ++ownRules;
    } else {
      ++free;
    }
  }
  // This is the number of candidates and cannot be zero here, so a comparison with it below holds
  // only for a cause that blocks every slot.
  const int total = classBusy + teacherBusy + dayLimited + venueBusy + ownRules + free;
  const QString dayText = plan.input().teacherDayText(pair.teacher, dayBreaches);
  const QString teacher = pair.teacher != 0 ? teacherWords(plan.input(), pair.teacher) : QString();
  const QString venue = plan.input().venueText(s);
  if (teacherBusy == total) return u"%1在所有可排的%2时段都已有课"_s.arg(teacher, region) + note;
  if (dayLimited == total) return u"所有可排的%1时段再排一节都会超出教师的限制（%2）"_s.arg(region, dayText) + note;
  if (classBusy == total) return u"本班所有可排的%1时段都已排了别的课"_s.arg(region) + note;
  if (venueBusy == total) return u"%1，所有可排的%2时段场地都已满"_s.arg(venue, region) + note;
  if (ownRules == total) return u"所有可排的%1时段当天或当半天都已有这门课"_s.arg(region) + note;
  // One open slot is enough for this answer; the mixed list below is reached only when every slot
  // is blocked and the causes differ.
  if (free > 0) return u"还有可排的%1时段，但多次调整仍未能排入"_s.arg(region) + note;
  QStringList parts;
  if (classBusy > 0) parts << u"%1 个本班已有别的课"_s.arg(classBusy);
  if (teacherBusy > 0) parts << u"%1 个%2已有课"_s.arg(teacherBusy).arg(teacher);
  if (dayLimited > 0) parts << u"%1 个会超出教师的限制（%2）"_s.arg(dayLimited).arg(dayText);
  if (venueBusy > 0) parts << u"%1 个场地已满（%2）"_s.arg(venueBusy).arg(venue);
  if (ownRules > 0) parts << u"%1 个当天或当半天已有这门课"_s.arg(ownRules);
  return u"可排的 %1 个%2时段中，"_s.arg(total).arg(region) + parts.join(u"，"_s) + note;
}

}  // namespace

std::vector<UnplacedLesson> unplacedLessons(const RepairPlan& plan, const Timetable& timetable) {
  std::vector<UnplacedLesson> out;
  const SchedulerInput& input = plan.input();
  std::vector<std::uint64_t> teacherSlots(kTeacherRecords, 0);
  for (int c = 0; c < timetable.classCount; ++c)
    for (int t = 0; t < kWeekSlots; ++t)
      if (const int m = timetable.teacherAt(t, c)) teacherSlots[static_cast<std::size_t>(m)] |= std::uint64_t{1} << t;
  // Per subject: the slots where its venue holds its most classes.
  std::vector<std::uint64_t> venueFull(kPairSubjects, 0);
  for (int s = 1; s <= kScheduledSubjects; ++s) {
    // A limit of 0 means the venue is not limited, so the subject's mask stays empty and no slot
    // counts as full.
    const int limit = input.venueLimit(s);
    if (limit == 0) continue;
    for (int t = 0; t < kWeekSlots; ++t) {
      int classes = 0;
      for (int c = 0; c < timetable.classCount; ++c) classes += timetable.subjectAt(t, c) == s ? 1 : 0;
      if (classes >= limit) venueFull[static_cast<std::size_t>(s)] |= std::uint64_t{1} << t;
    }
  }

  for (int c = 0; c < plan.classCount() && c < timetable.classCount; ++c) {
    // Counts only lessons that are not presets of the same subject, because the pair's missing
    // count already leaves those out. Counting them here would hide lessons that are still
    // missing.
    std::array<int, kPairSubjects> placed{};
    for (int t = 0; t < kWeekSlots; ++t)
      if (const int s = timetable.subjectAt(t, c); s > 0 && s < kPairSubjects && input.classData(c).presets[static_cast<std::size_t>(t)] != s)
        ++placed[static_cast<std::size_t>(s)];
    for (int s = 1; s <= kScheduledSubjects; ++s) {
      const std::size_t i = RepairPlan::pairIndex(c, s);
      // With 4 lessons to place and 3 placed, 1 is reported; a pair with none left over gets no
      // entry.
      const int missing = plan.pair(i).missing - placed[static_cast<std::size_t>(s)];
      if (missing <= 0) continue;
      // A negative index means no shortage. The teacher's shortage is preferred when the class has
      // one as well.
      const int shortage = plan.teacherShortageOf(i) >= 0 ? plan.teacherShortageOf(i) : plan.classShortageOf(i);
      const QString reason = shortage >= 0
                                 ? shortageReason(plan, plan.shortages()[static_cast<std::size_t>(shortage)], plan.pair(i))
                                 : blockedReason(plan, i, timetable, teacherSlots, venueFull);
      QString head = input.classLabel(c) + u' ' + input.subjectName(s);
      if (missing > 1) head += u"（%1 节）"_s.arg(missing);
      out.push_back({c, s, missing, head + u'：' + reason});
    }
  }
  return out;
}

}  // namespace kelvora
