#pragma once

#include "schoolmodel.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kelvora {

class TimetableState;

// How much each kind of blemish of a week weighs when the improvement of a
// finished timetable compares two weeks. The five weights are the ones the
// user sets; 0 switches a concern off.
struct QualityWeights {
  int idle = 10;         // 减少空堂: a teacher's free period between lessons of a half-day, a class's hole
  int consecutive = 8;   // 连上不超过 N 节: each lesson of a run past maxRun
  int maxRun = 3;        // N
  int balance = 2;       // 每天课时均衡: a teacher's most minus fewest lessons over the days taught
  int spread = 3;        // 同科分散: a short subject on two days running, a subject twice a day
  int inStep = 6;        // 平行班进度一致: a day a teacher's parallel classes are out of step

  bool operator==(const QualityWeights&) const = default;
};

// One teacher's day seen from the slots taught.
struct TeacherDayFigures {
  int idle = 0;        // free periods between lessons within a half-day
  int noonIdle = 0;    // free periods between the last morning and first afternoon lesson
  int longestRun = 0;  // lessons one after another
  int runExcess = 0;   // lessons past the weights' maxRun, summed over the day's runs
  int capExcess = 0;   // lessons past the scorer's run cap, summed over the day's runs
};

// The counts the objective weighs, for one part of a week (a teacher, a
// class, a class's subject, a group of parallel classes) or for all of it.
struct QualityFigures {
  enum Index : int { Idle, Noon, RunExcess, CapExcess, Spread, Holes, Adjacent, Twice, OutOfStep, kCount };
  std::array<std::int64_t, kCount> v{};

  std::int64_t& operator[](int i) { return v[static_cast<std::size_t>(i)]; }
  std::int64_t operator[](int i) const { return v[static_cast<std::size_t>(i)]; }
  QualityFigures& operator+=(const QualityFigures& o) {
    for (int i = 0; i < kCount; ++i) v[static_cast<std::size_t>(i)] += o[i];
    return *this;
  }
  QualityFigures& operator-=(const QualityFigures& o) {
    for (int i = 0; i < kCount; ++i) v[static_cast<std::size_t>(i)] -= o[i];
    return *this;
  }
  bool operator==(const QualityFigures&) const = default;
};

// A teacher's parallel classes of one subject: one grade, one teacher, one
// subject, two or more classes. Their lessons ought to fall on the same days.
struct ParallelGroup {
  int teacher = 0;
  int subject = 0;
  std::vector<int> classes;
};

// The one place the blemishes of a week are defined: the measures shown to
// the user and the objective the improvement lowers both count with it.
// Every figure is a function of a few bit sets (a teacher's slots, a class's
// lessons, a class's lessons of one subject), so a change of two cells is
// scored again by looking at the few sets it touches.
class QualityScorer {
 public:
  // `runCap`: the run length past which capExcess counts lessons.
  QualityScorer(const SchoolModel& model, const QualityWeights& weights = {}, int runCap = 4);

  const QualityWeights& weights() const { return weights_; }

  // The figures of a teacher's day from its seven period bits.
  const TeacherDayFigures& day(int teacher, unsigned bits) const {
    return dayTable_[static_cast<std::size_t>(teacherShape_[static_cast<std::size_t>(teacher)])][bits & 0x7Fu];
  }
  // Most lessons on a day minus fewest, over the days with lessons.
  static int spread(SlotSet taught);

  // Periods with no lesson between two lessons of a class in a half-day;
  // slots kept free ("NA(不排)") are the school's own gaps and do not count.
  int holes(int classIndex, SlotSet occupied) const;
  // Pairs of days running with a lesson of a subject of 2 or 3 weekly periods.
  static int adjacentDays(SlotSet held);
  // Days with two or more lessons of a subject, other than one double period
  // (two side by side) of a subject whose rules want 连排.
  int sameDayTwice(int classIndex, int subject, SlotSet held) const;
  // Days on which the group's classes have different numbers of its lessons.
  static int outOfStepDays(const ParallelGroup& group, const TimetableState& state);

  // The counts of each part; each depends only on what it is given.
  QualityFigures teacherFigures(int teacher, SlotSet taught) const;
  QualityFigures classFigures(int classIndex, SlotSet occupied) const;
  QualityFigures pairFigures(int classIndex, int subject, SlotSet held) const;
  QualityFigures groupFigures(const ParallelGroup& group, const TimetableState& state) const;
  // The weighted sum: what the improvement lowers. Every weight counts four
  // to a unit, so the noon's free periods can weigh a quarter of the idle
  // ones and all figures stay whole numbers.
  std::int64_t weighted(const QualityFigures& figures) const;
  const QualityFigures& unitWeights() const { return unit_; }

  const std::vector<ParallelGroup>& groups() const { return groups_; }
  // The group of a class's subject, -1 when it has none.
  int groupOf(int classIndex, int subject) const {
    return groupOf_[static_cast<std::size_t>(classIndex) * kSubjects + static_cast<std::size_t>(subject)];
  }

 private:
  QualityWeights weights_;
  QualityFigures unit_;
  // Per teacher: bit 0 a week with no fourth morning period, bit 1 runs
  // counted across the noon break.
  std::array<std::uint8_t, kTeacherRecords> teacherShape_{};
  std::array<std::array<TeacherDayFigures, 128>, 4> dayTable_{};
  std::vector<SlotSet> holeable_;       // per class: slots a lesson could stand at
  std::vector<std::uint32_t> doubles_;  // per class: subjects whose rules want 连排
  std::vector<ParallelGroup> groups_;
  std::vector<int> groupOf_;  // [classIndex * kSubjects + subject]
};

}  // namespace kelvora
