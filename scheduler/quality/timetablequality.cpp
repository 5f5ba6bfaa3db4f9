/*
 * Turns a week's timetable into figures per teacher and per class, sums them into totals for the
 * whole week, and words both as Chinese text. The model overload loads a state and builds a
 * scorer, then hands both to the overload that does the counting. That one fills the teacher and
 * class lists in ascending number order, and the worst-first pickers rely on this order to settle
 * ties. The text functions only format figures already counted.
 */
#include "timetablequality.h"

#include "naming.h"
#include "ruletable.h"
#include "timetablestate.h"

#include <algorithm>
#include <bit>

namespace kelvora {

TimetableQuality measureQuality(const SchoolModel& model, const QualityWeights& weights) {
  TimetableState state;
  state.loadFrom(model);
  const QualityScorer scorer(model, weights);
  return measureQuality(state, scorer);
}

TimetableQuality measureQuality(const TimetableState& state, const QualityScorer& scorer) {
  TimetableQuality q;
  // Indexed by teacher number, so a teacher with several parallel groups gets their figures added
  // together.
  std::vector<QualityFigures> groups(kTeacherRecords);
  for (const ParallelGroup& g : scorer.groups()) groups[static_cast<std::size_t>(g.teacher)] += scorer.groupFigures(g, state);
  for (int m = 1; m < kTeacherRecords; ++m) {
    const SlotSet taught = state.teacherSlots(m);
    // A teacher with no lessons gets no entry, so the position in q.teachers is not the teacher
    // number; use t.teacher.
    if (taught == 0) continue;
    TeacherQuality t;
    t.teacher = m;
    t.lessons = std::popcount(taught);
    for (int d = 0; d < kDays; ++d) {
      // Shifts day d down to bit 0 and masks its seven periods, the form the scorer's day lookup
      // takes.
      const unsigned bits = static_cast<unsigned>(taught >> (d * kPeriodsPerDay)) & 0x7Fu;
      if (bits != 0) t.longestRun = std::max(t.longestRun, scorer.day(m, bits).longestRun);
    }
    QualityFigures f = scorer.teacherFigures(m, taught);
    // Must come before the cost is weighed, so that out-of-step days count in the teacher's cost;
    // the class loop below does not add them again.
    f += groups[static_cast<std::size_t>(m)];
    t.idle = static_cast<int>(f[QualityFigures::Idle]);
    t.noonIdle = static_cast<int>(f[QualityFigures::Noon]);
    t.spread = static_cast<int>(f[QualityFigures::Spread]);
    t.outOfStep = static_cast<int>(f[QualityFigures::OutOfStep]);
    t.cost = scorer.weighted(f);
    q.idle += t.idle;
    q.noonIdle += t.noonIdle;
    q.longestRun = std::max(q.longestRun, t.longestRun);
    // Counts teachers, not runs: a longest run of 4 adds nothing, while 5 adds one however many
    // long runs the teacher has.
    q.longRuns += t.longestRun > 4 ? 1 : 0;
    q.spread += t.spread;
    q.outOfStep += t.outOfStep;
    q.objective += t.cost;
    q.teachers.push_back(t);
  }
  for (int c = 0; c < state.classCount(); ++c) {
    ClassQuality k;
    k.classIndex = c;
    QualityFigures f = scorer.classFigures(c, state.occupied(c));
    // Subjects start at 1 because 0 marks an empty slot.
    for (int s = 1; s <= kScheduledSubjects; ++s) f += scorer.pairFigures(c, s, state.held(c, s));
    k.holes = static_cast<int>(f[QualityFigures::Holes]);
    k.adjacentDays = static_cast<int>(f[QualityFigures::Adjacent]);
    k.sameDayTwice = static_cast<int>(f[QualityFigures::Twice]);
    k.cost = scorer.weighted(f);
    q.holes += k.holes;
    q.adjacentDays += k.adjacentDays;
    q.sameDayTwice += k.sameDayTwice;
    q.objective += k.cost;
    q.classes.push_back(k);
  }
  return q;
}

QStringList TimetableQuality::summaryLines() const {
  return {
      QStringLiteral("教师空堂（半天内）：%1 节").arg(idle),
      QStringLiteral("教师午间空堂：%1 节").arg(noonIdle),
      QStringLiteral("教师最长连上：%1 节").arg(longestRun),
      QStringLiteral("连上超过 4 节的教师：%1 人").arg(longRuns),
      QStringLiteral("教师每天课时差（合计）：%1").arg(spread),
      QStringLiteral("班级空节：%1 节").arg(holes),
      QStringLiteral("同科相邻两天（每周 2～3 节的科目）：%1 处").arg(adjacentDays),
      QStringLiteral("同科一天两节（非连排）：%1 处").arg(sameDayTwice),
      QStringLiteral("平行班进度不一致：%1 天").arg(outOfStep),
      QStringLiteral("综合评分（越小越好）：%1").arg(objective),
  };
}

// Each arg call fills the lowest-numbered marker left, so the calls must keep the order of the
// markers.
QString qualityBrief(const TimetableQuality& q) {
  return QStringLiteral("空堂 %1 节，午间空堂 %2 节，最长连上 %3 节，班级空节 %4 节，平行班进度不一致 %5 天")
      .arg(q.idle)
      .arg(q.noonIdle)
      .arg(q.longestRun)
      .arg(q.holes)
      .arg(q.outOfStep);
}

QString teacherQualityLine(const SchoolModel& model, const TeacherQuality& t) {
  return QStringLiteral("%1：空堂 %2，午间空堂 %3，最长连上 %4 节，每天课时差 %5，进度不一致 %6 天")
      .arg(teacherDisplayName(model, t.teacher))
      .arg(t.idle)
      .arg(t.noonIdle)
      .arg(t.longestRun)
      .arg(t.spread)
      .arg(t.outOfStep);
}

QString classQualityLine(const SchoolModel& model, const ClassQuality& k) {
  return QStringLiteral("%1：空节 %2，同科相邻两天 %3，同科一天两节 %4")
      .arg(classLabel(model, k.classIndex))
      .arg(k.holes)
      .arg(k.adjacentDays)
      .arg(k.sameDayTwice);
}

namespace {
// Works for both lists, as it needs only a cost member. Entries costing 0 are dropped first, so
// the result can be shorter than count.
template <typename T>
std::vector<T> worst(const std::vector<T>& all, int count) {
  std::vector<T> list;
  for (const T& x : all)
    if (x.cost > 0) list.push_back(x);
  // Worst first; equals keep their order (teacher or class number).
  std::stable_sort(list.begin(), list.end(), [](const T& a, const T& b) { return a.cost > b.cost; });
  // A negative count is treated as 0 and gives an empty list; with 3 entries left, a count of 5
  // keeps all 3.
  if (list.size() > static_cast<std::size_t>(std::max(count, 0))) list.resize(static_cast<std::size_t>(std::max(count, 0)));
  return list;
}
}  // namespace

std::vector<TeacherQuality> worstTeachers(const TimetableQuality& quality, int count) { return worst(quality.teachers, count); }
std::vector<ClassQuality> worstClasses(const TimetableQuality& quality, int count) { return worst(quality.classes, count); }

}  // namespace kelvora
