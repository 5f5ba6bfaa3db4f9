#include "timetablerepair.h"

#include <algorithm>
#include <bit>

namespace kelvora {

namespace {

// How long a lesson taken off a slot stays away from it, in steps.
constexpr int kTabuBase = 10;
constexpr int kTabuSpread = 16;
// Costs of moving lessons are multiples of this; the rest is preference.
constexpr int kCostScale = 4;

}  // namespace

TimetableRepair::TimetableRepair(const RepairPlan& plan) : plan_(plan), dayLimited_(plan.input().hasTeacherDayLimits()) {
  const int classes = plan.classCount();
  best_.resize(classes);
  tabu_.assign(plan.pairCount() * kWeekSlots, 0);
  weight_.assign(plan.pairCount(), 1);
}

void TimetableRepair::load(const Timetable& start) {
  state_.load(start);
  std::fill(tabu_.begin(), tabu_.end(), 0);
  std::fill(weight_.begin(), weight_.end(), 1);
  pool_.clear();
  steps_ = 0;
  for (std::size_t i = 0; i < plan_.pairCount(); ++i) {
    const RepairPlan::Pair& pair = plan_.pair(i);
    const int placed = std::popcount(state_.held(i) & ~pair.presets);
    for (int k = placed; k < pair.missing; ++k) pool_.push_back(static_cast<std::uint32_t>(i));
  }
  best_ = state_.timetable();
  bestMissing_ = lowest_ = missing();
  lowestAt_ = 0;
}

TimetableRepair::Outcome TimetableRepair::run(SchedulerRandom& random, std::uint64_t maxSteps,
                                              const std::atomic<bool>& stop) {
  const std::uint64_t limit = steps_ + maxSteps;
  Outcome outcome = Outcome::StepLimit;
  for (;;) {
    if (pool_.empty()) {
      outcome = Outcome::Completed;
      break;
    }
    if (missing() <= plan_.lowerBound()) {
      outcome = Outcome::Exhausted;
      break;
    }
    if (steps_ >= limit) break;
    if (stallLimit_ != 0 && steps_ - lowestAt_ >= stallLimit_) {
      outcome = Outcome::Stalled;
      break;
    }
    if ((steps_ & 127) == 0 && stop.load(std::memory_order_relaxed)) {
      outcome = Outcome::Stopped;
      break;
    }
    step(random);
  }
  if (missing() < bestMissing_) saveBest();
  return outcome;
}

void TimetableRepair::saveBest() {
  best_ = state_.timetable();  // same size: no allocation
  bestMissing_ = missing();
}

void TimetableRepair::step(SchedulerRandom& random) {
  ++steps_;
  // below() serves small ranges only; the pool may hold thousands.
  const std::size_t chosen = random.next() % pool_.size();
  const std::size_t pair = pool_[chosen];
  const RepairPlan::Pair& p = plan_.pair(pair);
  const auto now = static_cast<std::uint32_t>(steps_);

  // The cheapest slot that is not tabu, or the cheapest tabu one when no
  // other is left; a tabu slot that takes nothing off is no return. Equals
  // share the choice at random.
  Ejections trial, chosenEjections;
  int bestCost = 0, ties = 0, bestSlot = -1;
  bool bestTabu = false;
  const std::uint8_t crowded = crowdedDays(static_cast<int>(pair / kPairSubjects));
  for (std::uint64_t free = p.allowed & ~state_.held(pair); free != 0; free &= free - 1) {
    const int t = std::countr_zero(free);
    int cost = evaluate(pair, t, trial);
    if (cost < 0) continue;
    cost += (crowded >> (t / kPeriodsPerDay)) & 1;
    const bool tabu = trial.count > 0 && tabu_[pair * kWeekSlots + static_cast<std::size_t>(t)] > now;
    const bool better = bestSlot < 0 || (tabu != bestTabu ? !tabu : cost < bestCost);
    if (better) {
      ties = 1;
    } else if (tabu != bestTabu || cost != bestCost || random.below(++ties) != 0) {
      continue;
    }
    bestCost = cost;
    bestSlot = t;
    bestTabu = tabu;
    chosenEjections = trial;
  }
  if (bestSlot < 0) return;  // nowhere to go now; another lesson moves first

  // Leaving the best state so far: keep it.
  if (chosenEjections.count >= 2 && missing() < bestMissing_) saveBest();

  pool_[chosen] = pool_.back();
  pool_.pop_back();
  for (int k = 0; k < chosenEjections.count; ++k) {
    const int c = chosenEjections.classIndex[static_cast<std::size_t>(k)];
    const int t = chosenEjections.slot[static_cast<std::size_t>(k)];
    const std::size_t q = pairAt(c, t);
    tabu_[q * kWeekSlots + static_cast<std::size_t>(t)] = now + kTabuBase + static_cast<std::uint32_t>(random.below(kTabuSpread));
    takeOff(c, t);
  }
  place(pair, bestSlot);
  ++weight_[pair];
  if (missing() < lowest_) {
    lowest_ = missing();
    lowestAt_ = steps_;
  }
}

// The day balance, a preference: days of the class holding two lessons more
// than its emptiest teaching day.
std::uint8_t TimetableRepair::crowdedDays(int c) const {
  const std::uint64_t occupied = state_.occupied(c);
  const std::uint64_t teaching = plan_.input().classData(c).usableSlots;
  std::array<int, kDays> load{};
  int fewest = kPeriodsPerDay;
  for (int d = 0; d < kDays; ++d) {
    const std::uint64_t day = std::uint64_t{0x7F} << (d * 7);
    load[static_cast<std::size_t>(d)] = std::popcount(occupied & day);
    if (teaching & day) fewest = std::min(fewest, load[static_cast<std::size_t>(d)]);
  }
  std::uint8_t crowded = 0;
  for (int d = 0; d < kDays; ++d)
    if (load[static_cast<std::size_t>(d)] >= fewest + 2) crowded |= static_cast<std::uint8_t>(1u << d);
  return crowded;
}

int TimetableRepair::evaluate(std::size_t pair, int t, Ejections& out) const {
  const int cost = evaluateRules(pair, t, out);
  if (cost < 0 || !dayLimited_) return cost;
  const int more = keepDayLimit(pair, t, out);
  return more < 0 ? -1 : cost + more * kCostScale;
}

int TimetableRepair::keepDayLimit(std::size_t pair, int t, Ejections& out) const {
  const RepairPlan::Pair& p = plan_.pair(pair);
  const TeacherDayLimit& limit = plan_.input().teacherDayLimit(p.teacher);
  if (p.teacher == 0 || !limit.any()) return 0;
  const int day = t / kPeriodsPerDay;
  // The teacher's lessons of the day once those already coming off are gone.
  std::uint64_t lessons = state_.teacherSlots(p.teacher) & RepairPlan::dayOf(t);
  for (int k = 0; k < out.count; ++k) {
    const int c = out.classIndex[static_cast<std::size_t>(k)], u = out.slot[static_cast<std::size_t>(k)];
    if (state_.teacherAt(c, u) == p.teacher && state_.teacherCount(p.teacher, u) == 1) lessons &= ~slotMask(u);
  }
  lessons |= slotMask(t);
  int cost = 0;
  // One lesson too many at most on the day and in a run, each mended by one
  // lesson off: the one that mends most, the cheapest of equals.
  for (int round = 0; round < 2 && limit.breaches(lessons, day) != 0; ++round) {
    int chosen = -1, chosenClass = -1, fewest = 3;
    std::uint32_t cheapest = 0;
    for (std::uint64_t bits = lessons & ~slotMask(t); bits != 0; bits &= bits - 1) {
      const int u = std::countr_zero(bits);
      const int c = state_.classOfTeacher(p.teacher, u);
      if (c < 0) continue;
      const std::size_t q = pairAt(c, u);
      if (q == pair || (plan_.pair(q).presets & slotMask(u)) != 0) continue;
      const int left = std::popcount(limit.breaches(lessons & ~slotMask(u), day));
      if (chosen < 0 || left < fewest || (left == fewest && weight_[q] < cheapest)) {
        chosen = u;
        chosenClass = c;
        fewest = left;
        cheapest = weight_[q];
      }
    }
    if (chosen < 0) return -1;
    const std::size_t q = pairAt(chosenClass, chosen);
    out.add(chosenClass, chosen);
    cost += static_cast<int>(weight_[q]) + keepRuleFour(q, chosenClass, slotMask(chosen), out);
    lessons &= ~slotMask(chosen);
  }
  return limit.breaches(lessons, day) != 0 ? -1 : cost;
}

int TimetableRepair::evaluateRules(std::size_t pair, int t, Ejections& out) const {
  const RepairPlan::Pair& p = plan_.pair(pair);
  const int c = static_cast<int>(pair / kPairSubjects);
  const std::uint64_t bit = slotMask(t);
  out.count = 0;
  int cost = 0;

  if (state_.occupied(c) & bit) {
    const std::size_t q = pairAt(c, t);
    out.add(c, t);
    cost += static_cast<int>(weight_[q]) + keepRuleFour(q, c, bit, out);
  }
  if (p.teacher != 0 && (state_.teacherSlots(p.teacher) & bit)) {
    const int other = state_.classOfTeacher(p.teacher, t);
    if (other != c) {
      const std::size_t q = pairAt(other, t);
      out.add(other, t);
      cost += static_cast<int>(weight_[q]) + keepRuleFour(q, other, bit, out);
    }
  }
  const int s = static_cast<int>(pair % kPairSubjects);
  if (const int limit = plan_.input().venueLimit(s);
      limit != 0 && state_.subjectCount(s, t) >= limit) {
    const int venueCost = freeVenue(s, c, t, out);
    if (venueCost < 0) return -1;
    cost += venueCost;
  }
  if ((p.flags & RepairPlan::kDaily) == 0) return cost * kCostScale;

  // The pair's own lessons: rule 5, at most two a day, rule 4.
  std::uint64_t held = state_.held(pair);
  const std::uint64_t day = RepairPlan::dayOf(t);
  const int w = static_cast<int>(weight_[pair]);
  if (p.flags & RepairPlan::kRule5) {
    const std::uint64_t same = held & RepairPlan::halfDayOf(t);
    if (same & p.presets) return -1;
    for (std::uint64_t b = same; b != 0; b &= b - 1) {
      out.add(c, std::countr_zero(b));
      cost += w;
    }
    held &= ~same;
  }
  std::uint64_t onDay = held & day;
  if (onDay == 0) return cost * kCostScale;
  if (onDay & (onDay - 1)) {  // two already: one of them makes room
    const std::uint64_t movable = onDay & ~p.presets;
    if (movable == 0) return -1;
    const int u = std::countr_zero(movable);
    out.add(c, u);
    cost += w;
    held &= ~slotMask(u);
    onDay &= ~slotMask(u);
  }
  held |= bit;
  if ((p.flags & RepairPlan::kRule4) && !ruleFourHolds(p, held)) {
    // A second lesson on this day before every day has one: the first goes.
    if (onDay & p.presets) return -1;
    out.add(c, std::countr_zero(onDay));
    cost += w;
    return cost * kCostScale;
  }
  // Rule 7 likes the second lesson of a day beside the first: a preference,
  // below the cost of moving anything.
  const bool apart = (p.flags & RepairPlan::kDouble) && (onDay & (bit << 1 | bit >> 1)) == 0;
  return cost * kCostScale + (apart ? 1 : 0);
}

int TimetableRepair::keepRuleFour(std::size_t q, int c, std::uint64_t removed, Ejections& out) const {
  const RepairPlan::Pair& pair = plan_.pair(q);
  if ((pair.flags & RepairPlan::kRule4) == 0) return 0;
  std::uint64_t held = state_.held(q) & ~removed;
  if (ruleFourHolds(pair, held)) return 0;
  int cost = 0;
  for (int d = 0; d < kDays; ++d) {
    const std::uint64_t onDay = held & (std::uint64_t{0x7F} << (d * 7));
    if ((onDay & (onDay - 1)) == 0) continue;
    const std::uint64_t movable = onDay & ~pair.presets;
    if (movable == 0) continue;
    out.add(c, std::countr_zero(movable));
    cost += static_cast<int>(weight_[q]);
  }
  return cost;
}

int TimetableRepair::freeVenue(int s, int c, int t, Ejections& out) const {
  const int limit = plan_.input().venueLimit(s);
  int held = state_.subjectCount(s, t);
  for (int k = 0; k < out.count; ++k)
    if (out.slot[static_cast<std::size_t>(k)] == t &&
        state_.subjectAt(out.classIndex[static_cast<std::size_t>(k)], t) == s)
      --held;
  if (held < limit) return 0;
  // The cheapest lesson to move, the first class of equals.
  int chosen = -1;
  std::uint32_t cheapest = 0;
  for (int other = 0; other < plan_.classCount(); ++other) {
    if (other == c || state_.subjectAt(other, t) != s) continue;
    const std::size_t q = RepairPlan::pairIndex(other, s);
    if (plan_.pair(q).presets & slotMask(t)) continue;
    bool leaving = false;
    for (int k = 0; k < out.count && !leaving; ++k)
      leaving = out.slot[static_cast<std::size_t>(k)] == t && out.classIndex[static_cast<std::size_t>(k)] == other;
    if (leaving) continue;
    if (chosen < 0 || weight_[q] < cheapest) {
      chosen = other;
      cheapest = weight_[q];
    }
  }
  if (chosen < 0 || held - 1 >= limit) return -1;
  out.add(chosen, t);
  const std::size_t q = RepairPlan::pairIndex(chosen, s);
  return static_cast<int>(weight_[q]) + keepRuleFour(q, chosen, slotMask(t), out);
}

// Rule 4 as a completed attempt leaves it: a day holding two lessons of the
// subject, one of them placed, only once every teaching day of the pass's half
// holds one there.
bool TimetableRepair::ruleFourHolds(const RepairPlan::Pair& pair, std::uint64_t held) {
  const std::uint64_t placed = held & ~pair.presets;
  const std::uint64_t inHalf = held & pair.halfSlots;
  bool twice = false;
  unsigned covered = 0;
  for (int d = 0; d < kDays; ++d) {
    const unsigned x = static_cast<unsigned>(held >> (d * 7)) & 0x7F;
    if ((x & (x - 1)) != 0 && ((placed >> (d * 7)) & 0x7F) != 0) twice = true;
    if (((inHalf >> (d * 7)) & 0x7F) != 0) covered |= 1u << d;
  }
  return !twice || (pair.coverDays & ~covered) == 0;
}

void TimetableRepair::place(std::size_t pair, int t) {
  const int c = static_cast<int>(pair / kPairSubjects);
  state_.set(c, t, static_cast<std::uint8_t>(pair % kPairSubjects), plan_.pair(pair).teacher);
}

void TimetableRepair::takeOff(int c, int t) {
  const std::size_t pair = pairAt(c, t);
  state_.clear(c, t);
  pool_.push_back(static_cast<std::uint32_t>(pair));
}

}  // namespace kelvora
