#pragma once

#include <QString>

#include "schedulerinput.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvora {

// What the repair knows about every class and subject before it moves a
// lesson: where the pair's lessons may go under the rules a completed attempt
// keeps (the region of the pass that takes the pair, usable slots, the slots
// the presets leave to its teacher), how many lessons it still needs after the
// presets, and which lessons can never all be placed because a teacher's or a
// class's slots run out. Built once per run and shared by the repair workers.
class RepairPlan {
 public:
  // Pair flags.
  static constexpr std::uint8_t kDaily = 1;   // passes 2 to 10: at most two a day, rules 4 and 5 tested
  static constexpr std::uint8_t kRule4 = 2;   // a second lesson on a day only once every day of the half has one
  static constexpr std::uint8_t kRule5 = 4;   // never twice in one half-day
  static constexpr std::uint8_t kDouble = 8;  // rules 4 and 7: a second lesson on a day goes beside the first

  struct Pair {
    std::uint64_t allowed = 0;    // slots a lesson may take
    std::uint64_t presets = 0;    // slots holding preset lessons of the subject
    std::uint64_t halfSlots = 0;  // the pass's half of every day, for rule 4
    std::uint64_t unavailable = 0;  // slots of the region the teacher cannot teach at
    std::uint8_t coverDays = 0;   // the days of that half the teacher can teach in (rule 4)
    std::uint8_t teacher = 0;     // the teacher the placement tests (0: none)
    std::uint8_t pass = 0;
    std::uint8_t flags = 0;
    std::int16_t missing = 0;     // lessons to place: demand less presets
  };

  // Lessons that cannot all be placed: the pairs of one teacher (or one class)
  // hold `lessons` lessons, and the rules leave room for only `places` of them.
  struct Shortage {
    int teacher = 0;      // the teacher whose slots run out, or 0
    int classIndex = -1;  // the class whose slots run out, when teacher is 0
    int lessons = 0;
    int places = 0;
    std::uint64_t contested = 0;  // the slots they compete for
    std::vector<std::uint32_t> pairs;
  };

  // The most lessons a pair can hold under the daily cap (two a day, one a
  // half-day under rule 5, presets counted), and on how many days.
  struct DailyRoom {
    int lessons = 0;
    int days = 0;
  };
  static DailyRoom dailyRoom(const Pair& pair);
  // That cap in words: "每天最多 2 节", or "每半天最多 1 节、每天最多 2 节" under rule 5.
  static QString dailyCapWords(const Pair& pair);

  explicit RepairPlan(const SchedulerInput& input);

  const SchedulerInput& input() const { return input_; }
  int classCount() const { return input_.classCount(); }
  static std::size_t pairIndex(int classIndex, int subject) {
    return static_cast<std::size_t>(classIndex) * kPairSubjects + static_cast<std::size_t>(subject);
  }
  const Pair& pair(std::size_t index) const { return pairs_[index]; }
  const Pair& pair(int classIndex, int subject) const { return pairs_[pairIndex(classIndex, subject)]; }
  std::size_t pairCount() const { return pairs_.size(); }

  // The first pair in pass order whose presets exceed its demand (failure 1),
  // or -1: no repair can mend that.
  int presetExcessClass() const { return presetExcessClass_; }
  int presetExcessSubject() const { return presetExcessSubject_; }

  // Lessons to place in all, and how many of them no timetable can hold.
  int lessonsToPlace() const { return lessonsToPlace_; }
  int lowerBound() const { return lowerBound_; }
  const std::vector<Shortage>& shortages() const { return shortages_; }
  // The shortage a pair is part of, or -1.
  int teacherShortageOf(std::size_t pairIndex) const { return teacherShortage_[pairIndex]; }
  int classShortageOf(std::size_t pairIndex) const { return classShortage_[pairIndex]; }

  // Slots of the half-day of `slot`, and of its day.
  static std::uint64_t halfDayOf(int slot) { return halfDaySlots(slot); }
  static std::uint64_t dayOf(int slot) { return daySlots(slot); }

 private:
  void findShortages();
  int shortageOf(const std::vector<std::uint32_t>& pairs, int teacher, int classIndex);

  const SchedulerInput& input_;
  std::vector<Pair> pairs_;
  int presetExcessClass_ = -1;
  int presetExcessSubject_ = 0;
  int lessonsToPlace_ = 0;
  int lowerBound_ = 0;
  std::vector<Shortage> shortages_;
  std::vector<std::int32_t> teacherShortage_;
  std::vector<std::int32_t> classShortage_;
};

}  // namespace kelvora
