/*
 * Works out which slots each class's subject can still take and how many lessons it lacks, then
 * finds by maximum flow which lessons cannot all be placed. The constructor's steps build on each
 * other: the teachers' preset slots, then the pairs' masks, flags and counts, and last
 * findShortages(), which reads the finished pairs. That groups the pairs still lacking lessons by
 * class and by teacher, and shortageOf() builds a fresh flow graph for each group and records a
 * shortage when some lessons do not fit.
 */
#include "repairplan.h"

#include "maxflow.h"
#include "ruletable.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace kelvora {

// Adds up, over the days, the smaller of what the cap of two leaves after the presets and the
// places the day offers. With 3 allowed slots and no rule 5, a day gives min(2, 3) = 2, or 1 if it
// already holds a preset. The presets themselves are not in the sum. kDaily is not looked at, so
// the result is meaningful only for pairs that carry it.
RepairPlan::DailyRoom RepairPlan::dailyRoom(const Pair& pair) {
  DailyRoom room;
  for (int d = 0; d < kDays; ++d) {
    const std::uint64_t day = std::uint64_t{0x7F} << (d * 7);
    if ((pair.allowed & day) == 0) continue;
    const int left = 2 - std::popcount(pair.presets & day);
    if (left <= 0) continue;
    int fits = std::popcount(pair.allowed & day);
    if (pair.flags & kRule5) {
      fits = 0;
      // A half-day is one place however many slots it has, and none once a preset is in it: a
      // morning preset with 3 afternoon slots allowed makes fits 1.
      for (const std::uint64_t half : {day & kMorningSlots, day & ~kMorningSlots})
        fits += (pair.allowed & half) != 0 && (pair.presets & half) == 0 ? 1 : 0;
    }
    if (const int here = std::min(left, fits); here > 0) {
      room.lessons += here;
      ++room.days;
    }
  }
  return room;
}

QString RepairPlan::dailyCapWords(const Pair& pair) {
  return (pair.flags & kRule5) ? QStringLiteral("每半天最多 1 节、每天最多 2 节") : QStringLiteral("每天最多 2 节");
}

RepairPlan::RepairPlan(const SchedulerInput& input) : input_(input) {
  const int classes = input.classCount();
  pairs_.resize(static_cast<std::size_t>(classes) * kPairSubjects);

  // Slots where a teacher already stands in front of a class by a preset.
  std::array<std::uint64_t, kTeacherRecords> presetTeacherSlots{};
  // Must cover all classes before the pairs are built, since a teacher's preset in a later class
  // also closes that slot for an earlier one.
  for (int c = 0; c < classes; ++c)
    for (int t = 0; t < kWeekSlots; ++t)
      if (const int m = input.initialTeachers()[static_cast<std::size_t>(c) * kWeekSlots + static_cast<std::size_t>(t)])
        presetTeacherSlots[static_cast<std::size_t>(m)] |= std::uint64_t{1} << t;

  for (int c = 0; c < classes; ++c) {
    const SchedulerInput::ClassData& cls = input.classData(c);
    const std::uint64_t presetLessons = cls.week.presetLessons;

    for (int s = 1; s <= kScheduledSubjects; ++s) {
      Pair& pair = pairs_[pairIndex(c, s)];
      const std::uint8_t rules = cls.rules[static_cast<std::size_t>(s)];
      pair.teacher = cls.teacher[static_cast<std::size_t>(s)];
      pair.pass = static_cast<std::uint8_t>(passFor(rules, pair.teacher != 0));
      // Negative when the presets exceed the demand; such pairs are left out of lessonsToPlace_
      // and the flow, so a surplus never offsets another pair's lack.
      pair.missing = static_cast<std::int16_t>(cls.demand[static_cast<std::size_t>(s)] -
                                               cls.presetCount[static_cast<std::size_t>(s)]);
      for (int t = 0; t < kWeekSlots; ++t)
        if (cls.presets[static_cast<std::size_t>(t)] == s) pair.presets |= slotMask(t);

      const std::uint64_t region = passRegion(pair.pass, cls.week) & cls.usableSlots;
      // Pass 1 pairs keep flags at 0, so the flow graph puts no daily cap on them.
      if (pair.pass != 1) {
        const PassShape& shape = passShape(pair.pass);
        pair.flags |= kDaily;
        if (hasRule(rules, RuleOncePerDay)) pair.flags |= kRule4;
        if (hasRule(rules, RuleOncePerHalfDay)) pair.flags |= kRule5;
        if (hasRule(rules, RuleOncePerDay) && hasRule(rules, RuleDoublePeriod)) pair.flags |= kDouble;
        pair.halfSlots = periodsOfEveryDay(firstPeriodOf(shape.half), lastPeriodOf(shape.half));
        pair.coverDays = ClassWeekShape::coverDaysOf(cls.ruleFourHalfDays[static_cast<std::size_t>(s)], shape.half);
      }
      pair.allowed = region & ~presetLessons;
      // Has to precede the next line, which strips these slots from allowed and would leave the
      // intersection empty.
      if (pair.teacher != 0) pair.unavailable = pair.allowed & input.teacherUnavailable(pair.teacher);
      if (pair.teacher != 0) pair.allowed &= ~(presetTeacherSlots[pair.teacher] | input.teacherUnavailable(pair.teacher));
      if (pair.missing > 0) lessonsToPlace_ += pair.missing;
    }
  }

  // Failure 1 comes first in pass order, subject-major within a pass.
  for (int pass = 1; pass <= kPasses && presetExcessClass_ < 0; ++pass)
    for (const SchedulerPair& p : input.passPairs(pass))
      if (p.remaining < 0) {
        presetExcessClass_ = p.classIndex;
        presetExcessSubject_ = p.subject;
        break;
      }
  findShortages();
}

// A lesson can be short on both its teacher's and its class's side, so the two totals are not
// added: 3 short by teachers and 2 by classes give a bound of 3.
void RepairPlan::findShortages() {
  const int classes = input_.classCount();
  teacherShortage_.assign(pairs_.size(), -1);
  classShortage_.assign(pairs_.size(), -1);
  std::array<std::vector<std::uint32_t>, kTeacherRecords> ofTeacher;
  int teacherTotal = 0, classTotal = 0;
  for (int c = 0; c < classes; ++c) {
    std::vector<std::uint32_t> ofClass;
    for (int s = 1; s <= kScheduledSubjects; ++s) {
      const std::size_t i = pairIndex(c, s);
      if (pairs_[i].missing <= 0) continue;
      ofClass.push_back(static_cast<std::uint32_t>(i));
      if (pairs_[i].teacher != 0) ofTeacher[pairs_[i].teacher].push_back(static_cast<std::uint32_t>(i));
    }
    classTotal += shortageOf(ofClass, 0, c);
  }
  for (int m = 1; m < kTeacherRecords; ++m) teacherTotal += shortageOf(ofTeacher[static_cast<std::size_t>(m)], m, -1);
  // Every lesson has one class and at most one teacher, so the shortages of
  // different teachers (or classes) concern different lessons and add up.
  lowerBound_ = std::max(teacherTotal, classTotal);
}

// How many of the pairs' lessons fit at most: each slot takes one lesson (of
// the teacher, or of the class), each pair only its allowed slots, at most two
// a day under the daily rules and one a half-day under rule 5, presets
// counted. Records a shortage and returns the lessons short.
int RepairPlan::shortageOf(const std::vector<std::uint32_t>& pairs, int teacher, int classIndex) {
  if (pairs.empty()) return 0;
  int lessons = 0;
  std::uint64_t reach = 0;
  for (const std::uint32_t i : pairs) {
    lessons += pairs_[i].missing;
    reach |= pairs_[i].allowed;
  }
  MaxFlow flow;
  const int source = flow.addNode(), sink = flow.addNode();
  std::array<int, kWeekSlots> slotNode{};
  for (int t = 0; t < kWeekSlots; ++t) {
    slotNode[static_cast<std::size_t>(t)] = flow.addNode();
    if ((reach >> t) & 1) flow.addEdge(slotNode[static_cast<std::size_t>(t)], sink, 1);
  }
  std::vector<int> pairNode;
  for (const std::uint32_t i : pairs) {
    const Pair& pair = pairs_[i];
    const int node = flow.addNode();
    pairNode.push_back(node);
    flow.addEdge(source, node, pair.missing);
    for (int d = 0; d < kDays; ++d) {
      const std::uint64_t day = std::uint64_t{0x7F} << (d * 7);
      if ((pair.allowed & day) == 0) continue;
      int dayNode = node;
      if (pair.flags & kDaily) {
        // One preset leaves the day an edge of capacity 1; two leave no room and the day is
        // skipped.
        const int room = 2 - std::popcount(pair.presets & day);
        if (room <= 0) continue;
        dayNode = flow.addNode();
        flow.addEdge(node, dayNode, room);
      }
      // Without rule 5 both halves hang from the same node and the split changes nothing.
      for (const std::uint64_t half : {day & kMorningSlots, day & ~kMorningSlots}) {
        if ((pair.allowed & half) == 0) continue;
        int halfNode = dayNode;
        if (pair.flags & kRule5) {
          if (pair.presets & half) continue;
          halfNode = flow.addNode();
          flow.addEdge(dayNode, halfNode, 1);
        }
        for (std::uint64_t bits = pair.allowed & half; bits != 0; bits &= bits - 1)
          flow.addEdge(halfNode, slotNode[static_cast<std::size_t>(std::countr_zero(bits))], 1);
      }
    }
  }
  const int short_ = lessons - flow.run(source, sink);
  if (short_ <= 0) return 0;

  Shortage shortage;
  shortage.teacher = teacher;
  shortage.classIndex = classIndex;
  // The last level search in run() marks what the source still reaches. Pairs outside it have all
  // their lessons placed and are left out: if one pair lacks 4 with 2 slots and another fits its
  // 1, only the first is recorded, with lessons 4 and places 2.
  for (std::size_t k = 0; k < pairs.size(); ++k)
    if (flow.sourceSide(pairNode[k])) {
      shortage.pairs.push_back(pairs[k]);
      shortage.lessons += pairs_[pairs[k]].missing;
    }
  // A slot is reached when one pair fills it and another has an unused edge to it, so a slot only
  // one pair can use stays out.
  for (int t = 0; t < kWeekSlots; ++t)
    if (flow.sourceSide(slotNode[static_cast<std::size_t>(t)])) shortage.contested |= std::uint64_t{1} << t;
  shortage.places = shortage.lessons - short_;
  const auto index = static_cast<std::int32_t>(shortages_.size());
  // Reads shortage.pairs, so it must run before the move below.
  for (const std::uint32_t i : shortage.pairs) (teacher != 0 ? teacherShortage_ : classShortage_)[i] = index;
  shortages_.push_back(std::move(shortage));
  return short_;
}

}  // namespace kelvora
