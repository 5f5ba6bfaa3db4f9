#pragma once

#include "attemptresult.h"
#include "repairplan.h"
#include "schedulerrandom.h"
#include "timetable.h"
#include "timetablestate.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace kelvora {

// The repair after the attempts stall: from the timetable of an abandoned
// attempt it places the missing lessons by moving lessons already placed. A
// step takes one missing lesson and puts it into the allowed slot of its class
// where the least stands in its way: the lesson already in the slot, its
// teacher's lesson in another class at that time, and whatever the daily limit
// and rules 4 and 5 then need taken off; those lessons become missing in turn
// (an ejection chain). A lesson taken off a slot may not go back there for a
// while (tabu), and lessons that keep being moved grow dearer to move.
//
// Every state keeps every rule a completed attempt keeps (regions, presets,
// rule 5, the daily limit with rule 4, teachers, their unavailable slots and
// their limits on a day, venue limits: a lesson placed at a full venue takes
// another class's lesson of the subject off, one that would take its teacher
// over 每天最多 or 最多连上 takes another of the teacher's lessons of that day
// off), so a partial timetable is
// sound as far as it goes. The same start and seed give the same steps. Not
// thread-safe: one per worker.
class TimetableRepair {
 public:
  using Outcome = RepairOutcome;

  explicit TimetableRepair(const RepairPlan& plan);

  // Starts over from `start`, a timetable that keeps the rules (an attempt's).
  void load(const Timetable& start);
  // Takes steps until an outcome; looks at `stop` every few steps.
  Outcome run(SchedulerRandom& random, std::uint64_t maxSteps, const std::atomic<bool>& stop);
  // Steps without a new low of missing lessons before run() reports Stalled;
  // 0 (the default): never.
  void setStallLimit(std::uint64_t steps) { stallLimit_ = steps; }

  int missing() const { return static_cast<int>(pool_.size()); }
  std::uint64_t steps() const { return steps_; }
  const Timetable& timetable() const { return state_.timetable(); }
  // The state with the fewest lessons missing since load(), the earliest of
  // equals; brought up to date by run().
  int bestMissing() const { return bestMissing_; }
  const Timetable& best() const { return best_; }

 private:
  // Lessons a placement takes off: class and slot.
  struct Ejections {
    int count = 0;
    std::array<std::uint16_t, 48> classIndex{};
    std::array<std::uint8_t, 48> slot{};
    void add(int c, int t) {
      classIndex[static_cast<std::size_t>(count)] = static_cast<std::uint16_t>(c);
      slot[static_cast<std::size_t>(count)] = static_cast<std::uint8_t>(t);
      ++count;
    }
  };

  void step(SchedulerRandom& random);
  // What placing a lesson of pair `pair` in slot t takes off; returns the cost
  // of that, or -1 when the lesson cannot go there.
  int evaluate(std::size_t pair, int slot, Ejections& out) const;
  int evaluateRules(std::size_t pair, int slot, Ejections& out) const;
  // When the lesson would take its teacher's day over a limit: the teacher's
  // other lessons of that day that come off too. Returns the cost, or -1 when
  // only presets (or the pair's own lessons) could make room.
  int keepDayLimit(std::size_t pair, int slot, Ejections& out) const;
  // After pair q loses the lessons in `removed`: rule 4 may no longer allow a
  // day with two of them, and one of the two comes off too.
  int keepRuleFour(std::size_t q, int c, std::uint64_t removed, Ejections& out) const;
  // At a full venue: one other class's lesson of the subject in the slot
  // comes off, unless those in `out` already free a place. Returns the cost,
  // or -1 when only presets hold the venue.
  int freeVenue(int subject, int c, int t, Ejections& out) const;
  static bool ruleFourHolds(const RepairPlan::Pair& pair, std::uint64_t held);
  std::uint8_t crowdedDays(int c) const;
  void place(std::size_t pair, int slot);
  void takeOff(int c, int slot);
  std::size_t pairAt(int c, int slot) const {
    return RepairPlan::pairIndex(c, state_.subjectAt(c, slot));
  }
  void saveBest();

  const RepairPlan& plan_;
  bool dayLimited_ = false;  // some teacher has a limit on a day
  TimetableState state_;  // the timetable with its occupancy, pair, teacher and venue indexes
  std::vector<std::uint32_t> pool_;          // one pair index per missing lesson
  std::vector<std::uint32_t> tabu_;          // [pair * kWeekSlots + slot]: no return before this step
  std::vector<std::uint32_t> weight_;        // per pair: the cost of taking one of its lessons off
  std::uint64_t steps_ = 0;
  Timetable best_;
  int bestMissing_ = 0;
  int lowest_ = 0;               // fewest lessons missing since load()
  std::uint64_t lowestAt_ = 0;   // the step that reached it
  std::uint64_t stallLimit_ = 0;
};

}  // namespace kelvora
