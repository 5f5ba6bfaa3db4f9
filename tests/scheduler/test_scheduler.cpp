// The attempt engine on small schools built for one behaviour each: passes and
// failures, the slot search, double periods, and the three places where a
// literal reading of the placement steps would break a rule the user set.

#include "scheduler.h"
#include "schoolfixtures.h"
#include "timetablevalidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace kelvora;
using namespace kelvora::test;
using namespace kelvora::test::subject;
using namespace Qt::StringLiterals;

namespace {

constexpr WeekShape kFiveDays{4, 3, 16 * 1 + 3};    // Monday to Friday, 35 slots
constexpr WeekShape kSixDays{4, 3, 16 * 3 + 3};     // to Saturday afternoon
constexpr WeekShape kSevenDays{4, 3, 16 * 5 + 3};   // every slot of the week

// `classes` classes of grade 1 in a primary division with `week`; scheme 0.
std::unique_ptr<SchoolModel> school(int classes, WeekShape week = kFiveDays) {
  auto model = emptySchool();
  setDivision(*model, 0, week);
  std::array<int, kGrades> counts{};
  counts[1] = classes;
  setClassCounts(*model, counts);
  return model;
}

void demand(SchoolModel& model, int s, int periods) {
  model.curriculumSchemes[0].periods[1][s] = static_cast<std::uint8_t>(periods);
}
void rules(SchoolModel& model, int s, std::initializer_list<int> kinds) {
  for (const int kind : kinds) model.ruleFlags[0][kind][s] = 1;
}
int slot(int day, int period) { return day * 7 + period; }

// One attempt with `seed`, its timetable written back into the model.
AttemptResult attempt(SchoolModel& model, std::uint64_t seed) {
  const SchedulerInput input(model);
  Scheduler engine(input);
  SchedulerRandom random(seed);
  const AttemptResult result = engine.runAttempt(random);
  engine.timetable().applyTo(model);
  return result;
}

// A seed whose first two draws are `day` and then `period` = low + floor(count r).
std::uint64_t seedDrawing(int day, int period, int low, int count) {
  for (std::uint64_t seed = 1;; ++seed) {
    SchedulerRandom random(seed);
    if (random.below(7) == day && low + random.below(count) == period) return seed;
  }
}

int lessonsOf(const SchoolModel& model, int c, int s) {
  int n = 0;
  for (int t = 0; t < kWeekSlots; ++t) n += model.slotSubject[t][c] == s ? 1 : 0;
  return n;
}

TEST(SchedulerAttempt, NoClassesCompletesAtOnce) {
  auto model = emptySchool();
  setDivision(*model, 0, kFiveDays);
  const AttemptResult result = attempt(*model, 1);
  EXPECT_EQ(result.outcome, AttemptOutcome::Completed);
  EXPECT_EQ(result.lessonsPlaced, 0);
}

TEST(SchedulerAttempt, PresetsEqualToTheDemandPlaceNothing) {
  auto model = school(1);
  demand(*model, Maths, 2);
  setPreset(*model, 0, slot(0, 1), Maths);
  setPreset(*model, 0, slot(3, 2), Maths);
  const AttemptResult result = attempt(*model, 1);
  EXPECT_EQ(result.outcome, AttemptOutcome::Completed);
  EXPECT_EQ(result.lessonsPlaced, 0);
  EXPECT_EQ(lessonsOf(*model, 0, Maths), 2);
  EXPECT_EQ(model->slotSubject[slot(3, 2)][0], Maths);
}

// Presets above the demand fail the run at the first such pair in pass order:
// a pass 4 subject comes before pass 9 ones whatever its number, and within a
// pass subjects before classes. Nothing of the later pairs is placed.
TEST(SchedulerAttempt, PresetsAboveTheDemandFailAtTheFirstPairInPassOrder) {
  auto model = school(2);
  for (const int s : {Chinese, Maths, English, Sports}) {
    demand(*model, s, 1);
    model->assignment[s][0] = model->assignment[s][1] = 1;
  }
  rules(*model, Sports, {RuleMorningOnly});  // pass 4
  setPreset(*model, 1, slot(0, 0), Maths);
  setPreset(*model, 1, slot(0, 1), Maths);
  setPreset(*model, 0, slot(1, 0), English);
  setPreset(*model, 0, slot(1, 1), English);
  setPreset(*model, 1, slot(2, 0), Sports);
  setPreset(*model, 1, slot(2, 1), Sports);

  AttemptResult result = attempt(*model, 3);
  EXPECT_EQ(result.outcome, AttemptOutcome::Failed);
  EXPECT_EQ(result.failure, 1);
  EXPECT_EQ(result.message, u"排课失败:预谋体育超过数量"_s);
  EXPECT_EQ(result.lessonsPlaced, 1);  // 体育 of class 0, the pair before
  EXPECT_EQ(lessonsOf(*model, 0, Chinese), 0);

  model->ruleFlags[0][RuleMorningOnly][Sports] = 0;  // 体育 back to pass 9
  result = attempt(*model, 3);
  EXPECT_EQ(result.message, u"排课失败:预谋数学超过数量"_s);  // subject 2 of class 1 before subject 3 of class 0
  EXPECT_EQ(lessonsOf(*model, 0, Chinese) + lessonsOf(*model, 1, Chinese), 2);
  EXPECT_EQ(lessonsOf(*model, 0, Maths), 1);
  EXPECT_EQ(lessonsOf(*model, 0, English), 2);  // presets only
  EXPECT_EQ(lessonsOf(*model, 0, Sports), 0);
}

TEST(SchedulerAttempt, PairsWithoutTeacherArePlacedWithTeacherZero) {
  auto model = school(2);
  demand(*model, Chinese, 5);
  demand(*model, Music, 2);
  model->assignment[Chinese][0] = model->assignment[Chinese][1] = 3;  // one teacher, two classes
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    ASSERT_EQ(attempt(*model, seed).outcome, AttemptOutcome::Completed);
    ASSERT_EQ(timetableProblems(*model), QStringList());
    for (int c = 0; c < 2; ++c)
      for (int t = 0; t < kWeekSlots; ++t) {
        const int s = model->slotSubject[t][c];
        if (s == Music || s == Chinese) {
          EXPECT_EQ(model->slotTeacher[t][c], s == Chinese ? 3 : 0);
        }
      }
  }
}

// A teacher's presets in one class keep the teacher's other classes out of
// those slots from the start of the attempt.
TEST(SchedulerAttempt, SharedTeacherNeverInTwoClassesPresetsIncluded) {
  auto model = school(3, kFiveDays);
  for (int c = 0; c < 3; ++c) {
    model->assignment[Chinese][c] = 1;
    model->assignment[Maths][c] = 2;
  }
  demand(*model, Chinese, 9);  // 27 of the teacher's 35 slots
  demand(*model, Maths, 6);
  for (int d = 0; d < 5; ++d) setPreset(*model, 0, slot(d, 0), Chinese);
  {
    const SchedulerInput input(*model);
    Scheduler engine(input);
    engine.resetFromPresets();
    EXPECT_TRUE(engine.isTeacherBusy(1, slot(2, 0)));
    EXPECT_FALSE(engine.isTeacherBusy(1, slot(2, 1)));
    EXPECT_FALSE(engine.isTeacherBusy(0, slot(2, 0)));
  }
  int completed = 0;
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    if (attempt(*model, seed).outcome != AttemptOutcome::Completed) continue;
    ++completed;
    ASSERT_EQ(timetableProblems(*model), QStringList()) << "seed " << seed;
    for (int d = 0; d < 5; ++d) EXPECT_NE(model->slotSubject[slot(d, 0)][1], Chinese);
  }
  EXPECT_GT(completed, 0);
}

// The busy table answers like a scan of slotTeacher over all classes.
TEST(SchedulerAttempt, TeacherBusyTableKeepsStepWithTheTimetable) {
  auto model = buildSchool(SchoolSize::M);
  for (int i = 0; i < 10; ++i) setPreset(*model, i, slot(i % 5, 1), Physics);
  const SchedulerInput input(*model);
  Scheduler engine(input);
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    SchedulerRandom random(seed);
    engine.runAttempt(random);
    for (int m = 0; m < kTeacherRecords; ++m)
      for (int t = 0; t < kWeekSlots; ++t) {
        bool scan = false;
        for (int c = 0; m != 0 && c < input.classCount(); ++c) scan = scan || engine.timetable().teacherAt(t, c) == m;
        ASSERT_EQ(engine.isTeacherBusy(m, t), scan) << "teacher " << m << " slot " << t;
      }
  }
}

// "NA(不排)" cells and untaught slots stay empty in every pass; pass 1 leaves a
// last afternoon period kept free alone and goes on to the next day.
TEST(SchedulerAttempt, KeptFreeAndUntaughtSlotsStayEmpty) {
  auto model = school(1, kFiveDays);
  demand(*model, ClassMeeting, 1);
  rules(*model, ClassMeeting, {RuleOnlyLastAfternoon});
  demand(*model, Chinese, 6);
  rules(*model, Chinese, {RuleMorningOnly, RuleNotFirstMorning});
  demand(*model, Sports, 3);
  rules(*model, Sports, {RuleAfternoonOnly});
  demand(*model, Music, 8);
  for (int d = 0; d < 4; ++d) setPreset(*model, 0, slot(d, 6), kSubjectNA);  // last periods Monday..Thursday
  for (const int t : {slot(0, 1), slot(1, 2), slot(2, 4), slot(4, 0), slot(4, 5)}) setPreset(*model, 0, t, kSubjectNA);
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    ASSERT_EQ(attempt(*model, seed).outcome, AttemptOutcome::Completed) << seed;
    ASSERT_EQ(timetableProblems(*model), QStringList()) << "seed " << seed;
    EXPECT_EQ(model->slotSubject[slot(4, 6)][0], ClassMeeting);  // Friday: the only last period left
  }
  // With every last afternoon period kept free, pass 1 fails.
  setPreset(*model, 0, slot(4, 6), kSubjectNA);
  const AttemptResult result = attempt(*model, 1);
  EXPECT_EQ(result.failure, 2);
  EXPECT_EQ(result.message, u"排课失败:没有足够的“下午最后一节课”提供给班会"_s);
}

// Pass 1 draws one day per pair, goes on from the previous lesson's day, wraps
// from the division's last afternoon day to Monday and gives up after 6 tries.
TEST(SchedulerAttempt, PassOneWalksTheDaysWithSixTries) {
  {
    // D = 5: only Monday's last period is free, so every draw wraps round to it.
    auto model = school(1, kFiveDays);
    demand(*model, ClassMeeting, 1);
    rules(*model, ClassMeeting, {RuleOnlyLastAfternoon});
    demand(*model, Art, 4);
    for (int d = 1; d <= 4; ++d) setPreset(*model, 0, slot(d, 6), Art);
    std::uint64_t fromFriday = 1;
    while (SchedulerRandom(fromFriday).below(5) != 4) ++fromFriday;
    for (const std::uint64_t seed : {std::uint64_t{1}, std::uint64_t{2}, fromFriday}) {
      ASSERT_EQ(attempt(*model, seed).outcome, AttemptOutcome::Completed);
      EXPECT_EQ(model->slotSubject[slot(0, 6)][0], ClassMeeting);
    }
  }
  {
    // D = 6, two lessons, free last periods only on the drawn day and the day
    // before it: lesson 2 starts on lesson 1's day and needs all 6 tries.
    auto model = school(1, kSixDays);
    demand(*model, ClassMeeting, 2);
    rules(*model, ClassMeeting, {RuleOnlyLastAfternoon});
    const std::uint64_t seed = 11;
    const int drawn = SchedulerRandom(seed).below(6);
    const int before = (drawn + 5) % 6;
    int taken = 0;
    for (int d = 0; d < 6; ++d)
      if (d != drawn && d != before) {
        setPreset(*model, 0, slot(d, 6), Art);
        ++taken;
      }
    demand(*model, Art, taken);
    ASSERT_EQ(attempt(*model, seed).outcome, AttemptOutcome::Completed);
    EXPECT_EQ(model->slotSubject[slot(drawn, 6)][0], ClassMeeting);
    EXPECT_EQ(model->slotSubject[slot(before, 6)][0], ClassMeeting);
    // One day fewer and the second lesson runs out of tries.
    setPreset(*model, 0, slot(before, 6), Art);
    demand(*model, Art, taken + 1);
    const AttemptResult result = attempt(*model, seed);
    EXPECT_EQ(result.outcome, AttemptOutcome::Failed);
    EXPECT_EQ(result.failure, 2);
    EXPECT_EQ(result.lessonsPlaced, 1);
  }
}

// A week ending Saturday morning: D = 5, Saturday never takes a pass 1 lesson.
TEST(SchedulerAttempt, PassOneSkipsAMorningOnlyLastDay) {
  auto model = school(1, {4, 3, 16 * 2 + 4});
  demand(*model, ClassMeeting, 5);
  rules(*model, ClassMeeting, {RuleOnlyLastAfternoon});
  for (std::uint64_t seed = 1; seed <= 10; ++seed) {
    ASSERT_EQ(attempt(*model, seed).outcome, AttemptOutcome::Completed);
    for (int d = 0; d < 5; ++d) EXPECT_EQ(model->slotSubject[slot(d, 6)][0], ClassMeeting);
  }
}

// Rule 5: once every teaching half-day holds the subject, the next lesson fails.
TEST(SchedulerAttempt, RuleFiveFailsWhenNoHalfDayIsLeft) {
  // Monday to Thursday and Friday's first period: 9 teaching half-days.
  auto model = school(1, {4, 3, 16 * 0 + 1});
  demand(*model, Science, 10);
  rules(*model, Science, {RuleOncePerHalfDay});
  const AttemptResult result = attempt(*model, 5);
  EXPECT_EQ(result.outcome, AttemptOutcome::Failed);
  EXPECT_EQ(result.failure, 3);
  EXPECT_EQ(result.lessonsPlaced, 9);
  EXPECT_EQ(result.message, u"排课失败:科学选择每半日不重复并且超过数量。"_s);
  demand(*model, Science, 9);
  for (std::uint64_t seed = 1; seed <= 10; ++seed) {
    ASSERT_EQ(attempt(*model, seed).outcome, AttemptOutcome::Completed);
    ASSERT_EQ(timetableProblems(*model), QStringList());
  }
}

// Rules 4 and 7 with 7 periods in a 5-day week: one lesson a day first, then
// one double period (lesson 6), then the last lesson on a day holding one.
TEST(SchedulerAttempt, DoublePeriodOnceAfterEveryDayHoldsOne) {
  for (const int periods : {7, 6}) {
    auto model = school(1, kFiveDays);
    demand(*model, Chinese, periods);
    rules(*model, Chinese, {RuleOncePerDay, RuleDoublePeriod});
    model->assignment[Chinese][0] = 1;
    const SchedulerInput input(*model);
    Scheduler engine(input);
    int doubles = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
      SchedulerRandom random(seed);
      ASSERT_EQ(engine.runAttempt(random).outcome, AttemptOutcome::Completed);
      engine.timetable().applyTo(*model);
      std::vector<int> perDay;
      for (int d = 0; d < 5; ++d) {
        int n = 0;
        for (int p = 0; p < 7; ++p) n += model->slotSubject[slot(d, p)][0] == Chinese ? 1 : 0;
        perDay.push_back(n);
      }
      std::sort(perDay.begin(), perDay.end());
      EXPECT_EQ(perDay, periods == 7 ? std::vector<int>({1, 1, 1, 2, 2}) : std::vector<int>({1, 1, 1, 1, 2}));
      if (engine.pairFlags(Chinese, 0) & Scheduler::kDoubleMark) {
        ++doubles;
        bool adjacent = false;
        for (int t = 0; t + 1 < kWeekSlots; ++t)
          adjacent = adjacent || (t % 7 != 6 && model->slotSubject[t][0] == Chinese && model->slotSubject[t + 1][0] == Chinese);
        EXPECT_TRUE(adjacent) << "seed " << seed;
      }
    }
    // An empty class always has a free neighbour; with 6 periods lesson 6 is
    // the last and forms no double period.
    EXPECT_EQ(doubles, periods == 7 ? 40 : 0);
  }
}

// The neighbour of a double period: before the first lesson, else after it,
// inside the pass's stepping range and past its last-period test.
TEST(SchedulerAttempt, TryDoublePeriodPicksTheNeighbour) {
  struct Case {
    const char* what;
    int afternoon;  // periods; with 2, period 5 is the last afternoon period
    int pass, p1;
    std::vector<int> taken;  // periods of the day already holding another lesson
    int expected;            // period of the new lesson, -1 none
  };
  const std::vector<Case> cases = {
      {"before when free", 3, 9, 3, {}, 2},
      {"after when before is taken", 3, 9, 3, {2}, 4},
      {"across the noon break", 3, 9, 4, {}, 3},
      {"nothing when both are taken", 3, 9, 3, {2, 4}, -1},
      {"not period 0 where the pass keeps it free", 3, 2, 1, {}, 2},
      {"not past the morning range", 3, 2, 3, {2}, -1},
      {"pass 3 after", 3, 3, 4, {}, 5},
      {"pass 3 not into period 6", 3, 3, 5, {4}, -1},
      {"pass 3 not the last afternoon period", 2, 3, 4, {}, -1},
      {"pass 7 not the last afternoon period", 2, 7, 4, {3}, -1},
      {"pass 9 has no such rule", 2, 9, 4, {3}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto model = school(1, {4, c.afternoon, 16 * 1 + c.afternoon});
    demand(*model, Chinese, 3);
    model->assignment[Chinese][0] = 1;
    for (const int p : c.taken) setPreset(*model, 0, slot(2, p), Art);
    demand(*model, Art, static_cast<int>(c.taken.size()));
    const SchedulerInput input(*model);
    Scheduler engine(input);
    engine.resetFromPresets();
    engine.placeLesson(0, Chinese, slot(2, c.p1), 1);
    int k = 2;
    const bool placed = engine.tryDoublePeriod(0, Chinese, 2, c.p1, c.pass, k);
    EXPECT_EQ(placed, c.expected >= 0);
    EXPECT_EQ(k, placed ? 3 : 2);
    EXPECT_EQ(engine.pairFlags(Chinese, 0) & Scheduler::kDoubleMark, placed ? Scheduler::kDoubleMark : 0);
    if (placed) {
      EXPECT_EQ(engine.timetable().subjectAt(slot(2, c.expected), 0), Chinese);
      EXPECT_EQ(engine.timetable().teacherAt(slot(2, c.expected), 0), 1);
      EXPECT_TRUE(engine.isTeacherBusy(1, slot(2, c.expected)));
    }
  }
}

// A rule 2 subject in a division with 3 morning periods: the third morning
// period is followed by an untaught slot but is no afternoon period, so rule 2
// does not keep it free. Here it is the only place the subject fits.
TEST(SchedulerAttempt, ThirdMorningPeriodIsNotTheLastAfternoonPeriod) {
  for (const bool notFirst : {false, true}) {  // pass 7, pass 6
    auto model = school(1, {3, 2, 16 * 1 + 2});
    demand(*model, History, 5);
    rules(*model, History, {RuleNotLastAfternoon});
    if (notFirst) rules(*model, History, {RuleNotFirstMorning});
    demand(*model, Art, 15);
    for (int d = 0; d < 5; ++d)
      for (const int p : {0, 1, 4}) setPreset(*model, 0, slot(d, p), Art);
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
      ASSERT_EQ(attempt(*model, seed).outcome, AttemptOutcome::Completed);
      ASSERT_EQ(timetableProblems(*model), QStringList());
      for (int d = 0; d < 5; ++d) EXPECT_EQ(model->slotSubject[slot(d, 2)][0], History);
    }
  }
}

// Double periods of subjects fenced into part of the day stay inside the fence.
// Pass 2 (periods 1-3) with period 2 taken: the lesson before a first lesson in
// period 1 would be period 0. Pass 3 (periods 4-5) with period 4 taken on two
// days: the lesson after a first lesson in period 5 would be the last
// afternoon period.
TEST(SchedulerAttempt, DoublePeriodsKeepTheRegionRules) {
  struct Case {
    std::vector<int> region;
    int takenPeriod;
    int takenDays;
  };
  const Case cases[] = {{{RuleMorningOnly, RuleNotFirstMorning}, 2, 5}, {{RuleAfternoonOnly, RuleNotLastAfternoon}, 4, 2}};
  for (const Case& c : cases) {
    auto model = school(1, kFiveDays);
    demand(*model, Chinese, 7);
    for (const int kind : c.region) rules(*model, Chinese, {kind});
    rules(*model, Chinese, {RuleOncePerDay, RuleDoublePeriod});
    demand(*model, Art, c.takenDays);
    for (int d = 0; d < c.takenDays; ++d) setPreset(*model, 0, slot(d, c.takenPeriod), Art);
    int completed = 0;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
      if (attempt(*model, seed).outcome != AttemptOutcome::Completed) continue;
      ++completed;
      ASSERT_EQ(timetableProblems(*model), QStringList()) << "seed " << seed;
    }
    EXPECT_GT(completed, 10) << c.takenPeriod;
  }
}

// A range whose every slot is refused without a try would be searched for
// ever: the lesson is stuck instead.
TEST(SchedulerAttempt, SearchWithNoCountableSlotIsStuck) {
  auto model = school(1, kFiveDays);
  demand(*model, Sports, 1);
  rules(*model, Sports, {RuleAfternoonOnly});
  for (int d = 0; d < 5; ++d)
    for (int p = 4; p < 7; ++p) setPreset(*model, 0, slot(d, p), kSubjectNA);
  const AttemptResult result = attempt(*model, 1);
  EXPECT_EQ(result.outcome, AttemptOutcome::Stuck);
  EXPECT_EQ(result.failureSubject, Sports);
}

// No subject goes three times into one day: with 11 lessons in a 5-day week
// the eleventh finds no slot in its 97 tries.
TEST(SchedulerAttempt, LessonWithoutAFreeSlotIsStuckAfterItsTries) {
  auto model = school(1, kFiveDays);
  demand(*model, Chinese, 11);
  const AttemptResult result = attempt(*model, 1);
  EXPECT_EQ(result.outcome, AttemptOutcome::Stuck);
  EXPECT_EQ(result.lessonsPlaced, 10);
}

// The day balance of the first 48 counted tries, and its end at try 49.
TEST(SchedulerSlotSearch, DayBalance) {
  struct Case {
    const char* what;
    WeekShape week;
    std::vector<std::vector<int>> presetPeriods;  // per day
    int day, period;                              // drawn
    int expected;                                 // landing slot
  };
  const std::vector<Case> cases = {
      // 7 days, each with 3 lessons, Monday with 4: Monday is refused while
      // Tuesday holding 3 is taken.
      {"seven days", kSevenDays, {{0, 1, 2, 3}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}},
       0, 4, slot(1, 3)},
      // 5 days: the free weekend makes every day with 2 to 5 lessons refused.
      {"five days, two lessons", kFiveDays, {{0}, {0, 1}, {}, {}, {}}, 1, 3, slot(2, 0)},
      {"five days, six lessons", kFiveDays, {{0}, {0, 1, 2, 3, 4, 5}, {}, {}, {}}, 1, 6, slot(1, 6)},
      {"five days, one lesson", kFiveDays, {{0}, {0}, {}, {}, {}}, 1, 3, slot(1, 3)},
      // Every weekday holds 2: 48 counted refusals (the weekend does not
      // count), then the 49th counted try takes Tuesday's last period.
      {"try 49", kFiveDays, {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}, 0, 0, slot(1, 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto model = school(1, c.week);
    int presets = 0;
    for (int d = 0; d < static_cast<int>(c.presetPeriods.size()); ++d)
      for (const int p : c.presetPeriods[static_cast<std::size_t>(d)]) {
        setPreset(*model, 0, slot(d, p), Art);
        ++presets;
      }
    demand(*model, Art, presets);
    demand(*model, Music, 1);
    const SchedulerInput input(*model);
    Scheduler engine(input);
    engine.resetFromPresets();
    SchedulerRandom random(seedDrawing(c.day, c.period, 0, 7));
    int k = 1;
    ASSERT_EQ(engine.searchSlot(10, 0, Music, k, 1, random), Scheduler::Search::Placed);
    EXPECT_EQ(engine.timetable().subjectAt(c.expected, 0), Music);
  }
}

TEST(SchedulerSlotSearch, StepSlotWalksTheRangeRoundTheWeek) {
  struct Range {
    int pass, low, high;
  };
  const Range ranges[] = {{2, 1, 3}, {3, 4, 5}, {4, 0, 3}, {5, 4, 6}, {6, 1, 5}, {7, 0, 5}, {8, 1, 6}, {9, 0, 6}, {10, 0, 6}};
  for (const Range& r : ranges) {
    int d = 6, p = r.high;
    Scheduler::stepSlot(r.pass, d, p);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(p, r.low);
    // Stepping visits the range's slots by rising slot number, wrapping once.
    int previous = slot(d, p), wraps = 0;
    for (int i = 1; i < 7 * (r.high - r.low + 1); ++i) {
      Scheduler::stepSlot(r.pass, d, p);
      ASSERT_GE(p, r.low);
      ASSERT_LE(p, r.high);
      wraps += slot(d, p) < previous ? 1 : 0;
      previous = slot(d, p);
    }
    EXPECT_EQ(wraps, 0) << "pass " << r.pass;
  }
}

TEST(SchedulerRules, Predicates) {
  // Friday morning is the last half-day taught: Friday has no afternoon.
  auto model = school(1, {4, 3, 16 * 0 + 4});
  demand(*model, Art, 9);
  for (int d = 0; d < 4; ++d) {
    setPreset(*model, 0, slot(d, 5), Art);
    setPreset(*model, 0, slot(d, 0), Art);
  }
  setPreset(*model, 0, slot(4, 2), Art);
  const SchedulerInput input(*model);
  Scheduler engine(input);
  engine.resetFromPresets();
  EXPECT_TRUE(engine.onEveryTeachingDay(0, Art, DayHalf::Afternoon));  // Friday does not count
  EXPECT_TRUE(engine.onEveryTeachingDay(0, Art, DayHalf::Morning));
  EXPECT_TRUE(engine.onEveryTeachingDay(0, Art, DayHalf::WholeDay));
  EXPECT_TRUE(engine.inEveryTeachingHalfDay(0, Art));
  EXPECT_FALSE(engine.onEveryTeachingDay(0, Music, DayHalf::WholeDay));
  EXPECT_FALSE(engine.onEveryTeachingDay(0, Music, DayHalf::Afternoon));
  // Saturday and Sunday hold nothing: no count of 1 or more is met.
  EXPECT_TRUE(engine.everyDayHasAtLeast(0, 0));
  EXPECT_FALSE(engine.everyDayHasAtLeast(0, 1));

  auto week7 = school(1, kSevenDays);
  demand(*week7, Art, 21);
  for (int d = 0; d < 7; ++d)
    for (int p = 0; p < 3; ++p) setPreset(*week7, 0, slot(d, p), Art);
  const SchedulerInput input7(*week7);
  Scheduler engine7(input7);
  engine7.resetFromPresets();
  EXPECT_TRUE(engine7.everyDayHasAtLeast(0, 3));
  EXPECT_FALSE(engine7.everyDayHasAtLeast(0, 4));
  EXPECT_FALSE(engine7.inEveryTeachingHalfDay(0, Art));  // afternoons lack it
  EXPECT_TRUE(engine7.onEveryTeachingDay(0, Art, DayHalf::WholeDay));

  // No teaching slot in the range at all: true for any subject.
  for (int t = 0; t < kWeekSlots; ++t)
    if (t % 7 >= 4) setPreset(*week7, 0, t, kPresetNotTaught);
  const SchedulerInput mornings(*week7);
  Scheduler engineMornings(mornings);
  engineMornings.resetFromPresets();
  EXPECT_TRUE(engineMornings.onEveryTeachingDay(0, Music, DayHalf::Afternoon));
  EXPECT_FALSE(engineMornings.onEveryTeachingDay(0, Music, DayHalf::Morning));
}

TEST(SchedulerAttempt, FailureMessages) {
  EXPECT_EQ(failureMessage(1, u"语文"_s), u"排课失败:预谋语文超过数量"_s);
  EXPECT_EQ(failureMessage(2, u"班会"_s), u"排课失败:没有足够的“下午最后一节课”提供给班会"_s);
  EXPECT_EQ(failureMessage(3, u"体育"_s), u"排课失败:体育选择每半日不重复并且超过数量。"_s);
}

// Bad class records read as no rules and no demand instead of out-of-range reads.
TEST(SchedulerAttempt, OutOfRangeSchemesReadAsEmpty) {
  auto model = school(2);
  demand(*model, Chinese, 3);
  rules(*model, Chinese, {RuleOnlyLastAfternoon});
  model->classInfo[0].ruleScheme = 9;    // rule scheme past 5
  model->classInfo[1].curriculumScheme = -4;   // curriculum scheme below 0
  model->classInfo[1].code = 9999; // class code past grade 12
  ASSERT_EQ(attempt(*model, 1).outcome, AttemptOutcome::Completed);
  EXPECT_EQ(lessonsOf(*model, 0, Chinese), 3);
  EXPECT_EQ(lessonsOf(*model, 1, Chinese), 0);
}

}  // namespace
