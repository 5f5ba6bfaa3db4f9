/*
 * Measures how far a timetable falls short of a comfortable one and turns the result into a single
 * weighted sum. The constructor reads the model once and prepares tables: figures for each
 * possible teacher day, slots that can be holes, double-period subjects and groups of parallel
 * classes. The figure methods then work from slot masks and these tables, apart for a teacher, a
 * class, a class's subject and a group, and weighted() combines what they return. A changed model
 * needs a new scorer.
 */
#include "qualityscorer.h"

#include "ruletable.h"
#include "timetablestate.h"

#include <algorithm>
#include <bit>
#include <map>
#include <tuple>

namespace kelvora {

namespace {

// The highest and lowest set bit of a non-zero mask, as positions.
int lowBit(unsigned bits) { return std::countr_zero(bits); }
int highBit(unsigned bits) { return 31 - std::countl_zero(bits); }

// Free periods between the first and last lesson of a half's bits.
int gaps(unsigned bits) { return bits == 0 ? 0 : highBit(bits) - lowBit(bits) + 1 - std::popcount(bits); }

// Bits 0 to 3 are the morning and 4 to 6 the afternoon. The gap over noon is kept out of idle
// because it is weighted differently.
TeacherDayFigures dayFigures(unsigned bits, bool shortMorning, bool acrossNoon, int maxRun, int runCap) {
  TeacherDayFigures f;
  const unsigned morning = bits & 0xFu, afternoon = bits >> kMorningPeriods;
  f.idle = gaps(morning) + gaps(afternoon);
  if (morning != 0 && afternoon != 0) {
    const int lastMorning = shortMorning ? 2 : 3;
    // Free periods on both sides of noon: lessons in bits 1 and 5 give 2 + 1 = 3, or 1 + 1 = 2
    // with a short morning. The max covers a lesson in bit 3 despite a short morning.
    f.noonIdle = std::max(0, lastMorning - highBit(morning)) + lowBit(afternoon);
  }
  // Runs as the teachers' day limits count them: within a half-day, or on
  // across noon from the last morning period when the school says so.
  std::vector<unsigned> pieces;
  // With a short morning the afternoon moves down one place, over the unused bit 3; otherwise
  // lessons in bits 2 and 4 would not join into a run of two.
  if (acrossNoon)
    pieces.push_back(shortMorning ? (bits & 0x7u) | (afternoon << 3) : bits);
  else
    pieces = {morning, afternoon};
  for (unsigned piece : pieces) {
    int run = 0;
    // Goes one step past the last period, so that a run reaching the end of the day is closed and
    // counted too.
    for (int p = 0; p <= kPeriodsPerDay; ++p) {
      if (p < kPeriodsPerDay && ((piece >> p) & 1u) != 0) {
        ++run;
        continue;
      }
      f.longestRun = std::max(f.longestRun, run);
      // A maxRun of 0 switches this figure off. With maxRun 3, a run of 5 adds 2.
      if (maxRun > 0) f.runExcess += std::max(0, run - maxRun);
      f.capExcess += std::max(0, run - runCap);
      run = 0;
    }
  }
  return f;
}

}  // namespace

QualityScorer::QualityScorer(const SchoolModel& model, const QualityWeights& weights, int runCap) : weights_(weights) {
  // Bit 0 of the shape is a short morning, bit 1 runs across noon. The teacher shapes set further
  // down must use the same bits.
  for (int shape = 0; shape < 4; ++shape)
    for (unsigned bits = 0; bits < 128; ++bits)
      dayTable_[static_cast<std::size_t>(shape)][bits] =
          dayFigures(bits, (shape & 1) != 0, (shape & 2) != 0, weights_.maxRun, runCap);
  using F = QualityFigures;
  // Weights are held in quarters, so that a free period at noon can cost a quarter of another one
  // without fractions: an idle weight of 3 gives 12 and 3.
  unit_[F::Idle] = 4 * weights_.idle;
  unit_[F::Noon] = weights_.idle;
  unit_[F::RunExcess] = 4 * weights_.consecutive;
  unit_[F::Spread] = 4 * weights_.balance;
  unit_[F::Holes] = 4 * weights_.idle;
  unit_[F::Adjacent] = unit_[F::Twice] = 4 * weights_.spread;
  unit_[F::OutOfStep] = 4 * weights_.inStep;

  const int classes = std::clamp(model.classCount, 0, kClassRows);
  for (int m = 1; m < kTeacherRecords; ++m) {
    bool fourth = false;
    const SlotSet week = teacherWeekSlots(model, m);
    // One day with the fourth period in the teacher's week is enough to give them the long morning
    // on all days.
    for (int d = 0; d < kDays; ++d) fourth = fourth || hasSlot(week, d * kPeriodsPerDay + 3);
    teacherShape_[static_cast<std::size_t>(m)] =
        static_cast<std::uint8_t>((fourth ? 0 : 1) | (model.consecutiveAcrossNoon ? 2 : 0));
  }

  holeable_.assign(static_cast<std::size_t>(classes), 0);
  doubles_.assign(static_cast<std::size_t>(classes), 0);
  // Flat table by class, then subject; -1 means the pair belongs to no group.
  groupOf_.assign(static_cast<std::size_t>(classes) * kSubjects, -1);
  std::map<std::tuple<int, int, int>, int> index;  // (grade, teacher, subject) -> group
  for (int c = 0; c < classes; ++c) {
    for (int t = 0; t < kWeekSlots; ++t)
      if (model.slotPreset[t][c] < kSubjectNA) holeable_[static_cast<std::size_t>(c)] |= slotBit(t);
    const SubjectRules rules = classRuleBits(model, c);
    for (int s = 1; s <= kScheduledSubjects; ++s) {
      if (hasRule(rules[static_cast<std::size_t>(s)], RuleDoublePeriod)) doubles_[static_cast<std::size_t>(c)] |= 1u << s;
      const int m = model.assignment[s][c];
      if (m == 0 || unitPeriods(model, c, s) == 0) continue;
      const auto key = std::make_tuple(gradeOfClass(model, c), m, s);
      // The size is read before the push below, so the stored number is the place the new group is
      // about to take.
      auto [it, added] = index.try_emplace(key, static_cast<int>(groups_.size()));
      if (added) groups_.push_back({m, s, {}});
      groups_[static_cast<std::size_t>(it->second)].classes.push_back(c);
    }
  }
  // Only groups of two classes or more: keep those, renumbered in order.
  std::vector<ParallelGroup> kept;
  for (ParallelGroup& g : groups_) {
    if (g.classes.size() < 2) continue;
    // Group numbers are written only now, as dropping single classes shifts them. This must come
    // before the move, which empties g.
    for (int c : g.classes) groupOf_[static_cast<std::size_t>(c) * kSubjects + static_cast<std::size_t>(g.subject)] = static_cast<int>(kept.size());
    kept.push_back(std::move(g));
  }
  groups_ = std::move(kept);
}

// Days without lessons are left out: 5, 2, 0 and 3 lessons give 5 - 2 = 3, and a single teaching
// day gives 0.
int QualityScorer::spread(SlotSet taught) {
  int most = 0, fewest = kPeriodsPerDay + 1;
  for (int d = 0; d < kDays; ++d) {
    const int n = std::popcount(static_cast<unsigned>(taught >> (d * kPeriodsPerDay)) & 0x7Fu);
    if (n == 0) continue;
    most = std::max(most, n);
    fewest = std::min(fewest, n);
  }
  return most == 0 ? 0 : most - fewest;
}

int QualityScorer::holes(int c, SlotSet occupied) const {
  const SlotSet holeable = holeable_[static_cast<std::size_t>(c)];
  int n = 0;
  for (int d = 0; d < kDays; ++d) {
    const unsigned bits = static_cast<unsigned>(occupied >> (d * kPeriodsPerDay)) & 0x7Fu;
    if (bits == 0) continue;
    const unsigned open = static_cast<unsigned>(holeable >> (d * kPeriodsPerDay)) & 0x7Fu;
    // The halves are taken apart so that noon is no hole, and the afternoon keeps its bit
    // positions to match the open mask.
    for (const unsigned half : {bits & 0xFu, bits & 0x70u}) {
      if (half == 0) continue;
      // All places from the first to the last lesson. Lessons in bits 0 and 3 span 1111; if bit 2
      // is not open, only bit 1 counts.
      const unsigned span = ((2u << highBit(half)) - 1u) & ~((1u << lowBit(half)) - 1u);
      n += std::popcount(span & ~bits & open);
    }
  }
  return n;
}

// Counts pairs of neighbouring days for subjects with two or three lessons. Monday to Wednesday
// gives 111 & 011, so 2; two lessons on one day give 0.
int QualityScorer::adjacentDays(SlotSet held) {
  const int lessons = std::popcount(held);
  if (lessons < 2 || lessons > 3) return 0;
  unsigned days = 0;
  for (int d = 0; d < kDays; ++d)
    if (((held >> (d * kPeriodsPerDay)) & 0x7Fu) != 0) days |= 1u << d;
  return std::popcount(days & (days >> 1));
}

int QualityScorer::sameDayTwice(int c, int s, SlotSet held) const {
  const bool doubles = ((doubles_[static_cast<std::size_t>(c)] >> s) & 1u) != 0;
  int n = 0;
  for (int d = 0; d < kDays; ++d) {
    const unsigned bits = static_cast<unsigned>(held >> (d * kPeriodsPerDay)) & 0x7Fu;
    if (std::popcount(bits) < 2) continue;
    // A double period: two side by side within one half-day.
    const bool pair = std::popcount(bits) == 2 && (bits & (bits >> 1)) != 0 && bits != (3u << (kMorningPeriods - 1));
    if (!(doubles && pair)) ++n;
  }
  return n;
}

// A day counts once however large the difference: 1, 1 and 2 lessons make one day out of step. The
// group must not be empty, or the starting values would differ on each day.
int QualityScorer::outOfStepDays(const ParallelGroup& group, const TimetableState& state) {
  int n = 0;
  for (int d = 0; d < kDays; ++d) {
    int most = 0, fewest = kPeriodsPerDay + 1;
    for (int c : group.classes) {
      const int k = std::popcount(static_cast<unsigned>(state.held(c, group.subject) >> (d * kPeriodsPerDay)) & 0x7Fu);
      most = std::max(most, k);
      fewest = std::min(fewest, k);
    }
    if (most != fewest) ++n;
  }
  return n;
}

QualityFigures QualityScorer::teacherFigures(int m, SlotSet taught) const {
  QualityFigures f;
  if (taught == 0) return f;
  for (int d = 0; d < kDays; ++d) {
    const unsigned bits = static_cast<unsigned>(taught >> (d * kPeriodsPerDay)) & 0x7Fu;
    if (bits == 0) continue;
    // The qualifier is needed, as the new local name already hides the method here.
    const TeacherDayFigures& day = this->day(m, bits);
    f[QualityFigures::Idle] += day.idle;
    f[QualityFigures::Noon] += day.noonIdle;
    f[QualityFigures::RunExcess] += day.runExcess;
    f[QualityFigures::CapExcess] += day.capExcess;
  }
  f[QualityFigures::Spread] = spread(taught);
  return f;
}

QualityFigures QualityScorer::classFigures(int c, SlotSet occupied) const {
  QualityFigures f;
  f[QualityFigures::Holes] = holes(c, occupied);
  return f;
}

QualityFigures QualityScorer::pairFigures(int c, int s, SlotSet held) const {
  QualityFigures f;
  if (held == 0) return f;
  f[QualityFigures::Adjacent] = adjacentDays(held);
  f[QualityFigures::Twice] = sameDayTwice(c, s, held);
  return f;
}

QualityFigures QualityScorer::groupFigures(const ParallelGroup& group, const TimetableState& state) const {
  QualityFigures f;
  f[QualityFigures::OutOfStep] = outOfStepDays(group, state);
  return f;
}

// The sum is linear, so figures may be added up before or after weighting with the same result.
std::int64_t QualityScorer::weighted(const QualityFigures& f) const {
  std::int64_t sum = 0;
  for (int i = 0; i < QualityFigures::kCount; ++i) sum += unit_[i] * f[i];
  return sum;
}

}  // namespace kelvora
