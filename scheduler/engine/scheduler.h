#pragma once

#include "attemptresult.h"
#include "schedulerinput.h"
#include "schedulerrandom.h"
#include "timetable.h"

#include <QString>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace kelvora {

// The attempt engine: one randomised constructive pass over every lesson of the
// school, with the ten passes, the rule tests and the slot search. It reads a
// shared SchedulerInput and works on its own timetable copy and occupancy
// tables, whose storage is made once and reused by every attempt, so an attempt
// allocates nothing. Not thread-safe: one engine per worker.
class Scheduler {
 public:
  static constexpr std::uint8_t kTakenMark = 1;
  static constexpr std::uint8_t kDoubleMark = 2;

  explicit Scheduler(const SchedulerInput& input);

  const SchedulerInput& input() const { return input_; }

  // One attempt from the presets; the random numbers come from `random`, seeded
  // by the caller. Afterwards timetable() holds what the attempt left.
  AttemptResult runAttempt(SchedulerRandom& random);
  const Timetable& timetable() const { return table_; }

  // The pieces of an attempt, public so tests can drive them.
  enum class Search : std::uint8_t { Placed, Stuck, NoLastPeriod, HalfDaysFull };
  void resetFromPresets();
  // Lesson k of the pair; may place lesson k as half of a double period and then
  // count k on by one before placing the next.
  Search searchSlot(int pass, int classIndex, int subject, int& k, int remaining, SchedulerRandom& random);
  // The next slot of the pass's stepping range. The search follows the same
  // order (rising slot number, round the week) with bit masks instead.
  static void stepSlot(int pass, int& day, int& period);
  void placeLesson(int classIndex, int subject, int slot, int teacher);
  bool tryDoublePeriod(int classIndex, int subject, int day, int period1, int pass, int& k);

  // Rule predicates over the current state.
  // Rule 4's days: those the pair's teacher can teach in at all.
  bool onEveryTeachingDay(int classIndex, int subject, DayHalf half) const {
    const unsigned teaching = input_.classData(classIndex).ruleFourHalfDays[static_cast<std::size_t>(subject)];
    const unsigned holding = pairs_[pairIndex(classIndex, subject)].halfDays;
    switch (half) {
      case DayHalf::Morning: return (teaching & ~holding & 0x7Fu) == 0;
      case DayHalf::Afternoon: return (teaching & ~holding & 0x7F00u) == 0;
      case DayHalf::WholeDay: break;
    }
    return (((teaching | teaching >> 8) & ~(holding | holding >> 8)) & 0x7Fu) == 0;
  }
  bool inEveryTeachingHalfDay(int classIndex, int subject) const {
    return (input_.classData(classIndex).teachingHalfDays & ~pairs_[pairIndex(classIndex, subject)].halfDays) == 0;
  }
  bool everyDayHasAtLeast(int classIndex, int lessons) const {
    return classes_[static_cast<std::size_t>(classIndex)].fewest >= lessons;
  }
  bool isTeacherBusy(int teacher, int slot) const {
    return teacher != 0 && ((teacherSlots_[static_cast<std::size_t>(teacher)] >> slot) & 1) != 0;
  }
  std::uint8_t pairFlags(int subject, int classIndex) const { return pairs_[pairIndex(classIndex, subject)].flags; }

  // The pass table, kept under the engine's name for its callers.
  using PassShape = kelvora::PassShape;
  static const PassShape& passShape(int pass) { return kelvora::passShape(pass); }

 private:
  // What the tests of a pair's lessons need, kept in step with the timetable.
  struct PairState {
    std::uint64_t held = 0;      // slots holding the subject
    std::uint16_t halfDays = 0;  // half-days holding it: bits 0..6 mornings, 8..14 afternoons
    std::uint16_t days = 0;      // days holding it once or more (bits 0..6), twice or more (8..14)
    std::uint8_t flags = 0;      // pairFlags
  };
  struct ClassState {
    std::uint64_t occupied = 0;               // slots holding a lesson
    std::array<std::uint8_t, kDays> load{};   // lessons per day
    // daysWithAtLeast[n]: the days holding n lessons or more (bits 0..6).
    std::array<std::uint8_t, kPeriodsPerDay + 2> daysWithAtLeast{0x7F};
    std::uint8_t fewest = 0;                  // lessons on the emptiest day
  };

  // Subject-major: the passes go through one subject's classes in a row.
  std::size_t pairIndex(int classIndex, int subject) const {
    return static_cast<std::size_t>(subject) * classCount_ + static_cast<std::size_t>(classIndex);
  }
  // What all lessons of one pair share in passes 2 to 10, worked out once.
  struct PairSearch {
    int pass, classIndex, subject, teacher;
    const PassShape* shape;
    const SchedulerInput::ClassData* data;
    bool rule4, rule5, rule7;
    std::uint64_t counted;  // slots refused with a count or taken (pass 3 narrows it further)
  };
  PairSearch pairSearch(int pass, int classIndex, int subject) const;
  Search searchLesson(const PairSearch& search, int& k, int remaining, SchedulerRandom& random);
  Search searchLastPeriod(int classIndex, int subject, int k, SchedulerRandom& random);
  void mark(int classIndex, int subject, int slot, int teacher);
  void limitDay(int teacher, int slot);

  const SchedulerInput& input_;
  std::size_t classCount_;
  Timetable table_;
  std::vector<ClassState> classes_;
  std::vector<PairState> pairs_;
  // Per teacher: the slots in which some class has the teacher (slotTeacher),
  // and those the teacher cannot teach at.
  std::array<std::uint64_t, kTeacherRecords> teacherSlots_{};
  // Teachers' day limits, asked only when some teacher has one: the slots
  // each such teacher teaches at. The slots where one more lesson would break
  // a limit join teacherSlots_, as busy: lessons are only ever added during
  // an attempt, so a slot refused once stays refused.
  bool dayLimited_ = false;
  std::array<std::uint64_t, kTeacherRecords> teacherLessons_{};
  // Venue limits: per subject, lessons of the school at each slot
  // ([subject * kWeekSlots + slot], limited subjects only) and the slots at
  // the limit, which refuse another lesson of the subject.
  std::vector<std::uint16_t> venueCount_;
  std::array<std::uint64_t, kPairSubjects> venueFull_{};
  int lessonsPlaced_ = 0;
  int passOneDay_ = 0;  // pass 1 goes on from the day of the pair's previous lesson

  // The same after the reset from the presets.
  std::vector<ClassState> initialClasses_;
  // Only the pairs with presets start other than empty.
  std::vector<std::pair<std::size_t, PairState>> presetPairs_;
  std::array<std::uint64_t, kTeacherRecords> initialTeacherSlots_{};
  std::array<std::uint64_t, kTeacherRecords> initialTeacherLessons_{};
  std::vector<std::uint16_t> initialVenueCount_;
  std::array<std::uint64_t, kPairSubjects> initialVenueFull_{};
};

}  // namespace kelvora
