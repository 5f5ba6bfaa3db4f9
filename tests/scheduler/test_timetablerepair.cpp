// The repair after the attempts stall: it finishes schools that can be
// finished, keeps every rule on the way, and says plainly what it cannot place.

#include "prerunchecks.h"
#include "scheduler.h"
#include "schedulerrun.h"
#include "schooldocument.h"
#include "schoolfixtures.h"
#include "timetablerepair.h"
#include "teachingunits.h"
#include "timetablevalidator.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace kelvora;
using namespace kelvora::test;
using namespace Qt::StringLiterals;

namespace {

using State = SchedulerRun::State;
using Phase = SchedulerRun::Phase;

std::shared_ptr<const SchedulerInput> inputOf(const SchoolModel& model) {
  return std::make_shared<const SchedulerInput>(model);
}

SchedulerRun::Snapshot runToEnd(const std::shared_ptr<const SchedulerInput>& input, std::uint64_t seed, int threads,
                                std::uint64_t attemptBudget = 0) {
  SchedulerRun run(input, seed, threads, attemptBudget);
  run.start();
  EXPECT_TRUE(run.waitFor(std::chrono::seconds(60))) << "the run did not end";
  run.requestStop();
  run.wait();
  return run.latest();
}

QStringList problemsOf(const SchoolModel& school, const Timetable& timetable) {
  SchoolModel copy = school;
  timetable.applyTo(copy);
  return timetableProblems(copy);
}

// Lessons short of the demand, as the validator reports them; every other
// problem is a broken rule.
int shortfall(const QStringList& problems, QStringList& broken) {
  int missing = 0;
  for (const QString& problem : problems) {
    static const QRegularExpression demand(u"排了 (\\d+) 节，应排 (\\d+) 节$"_s);
    const QRegularExpressionMatch m = demand.match(problem);
    if (m.hasMatch() && m.captured(1).toInt() < m.captured(2).toInt()) {
      missing += m.captured(2).toInt() - m.captured(1).toInt();
    } else {
      broken << problem;
    }
  }
  return missing;
}

// Junior school with one teacher who has more morning-only lessons than there
// are mornings: 语文 in five classes, 25 lessons for 20 morning periods.
std::unique_ptr<SchoolModel> overloadedTeacherSchool() {
  auto model = buildDenseSchool(DenseSchool::Junior24);
  const int teacher = model->assignment[subject::Chinese][0];
  model->teachers[teacher].name = u"张伟"_s;
  for (int c = 0; c < 5; ++c) model->assignment[subject::Chinese][c] = static_cast<std::uint8_t>(teacher);
  return model;
}

// The full-density schools, which the attempts alone hardly ever finish,
// complete through the repair, and the timetable keeps every rule.
TEST(TimetableRepair, DenseSchoolsComplete) {
  for (const DenseSchool kind : {DenseSchool::Junior24, DenseSchool::Junior48, DenseSchool::Junior78,
                                 DenseSchool::Complete78}) {
    SCOPED_TRACE(denseSchoolName(kind));
    auto model = buildDenseSchool(kind);
    const auto input = inputOf(*model);
    const SchedulerRun::Snapshot end = runToEnd(input, 11, 2);
    ASSERT_EQ(end.state, State::Completed);
    EXPECT_EQ(end.phase, Phase::Repair);
    EXPECT_EQ(end.unplaced, 0);
    EXPECT_EQ(end.result.outcome, AttemptOutcome::Completed);
    EXPECT_TRUE(end.unplacedLessons.empty());
    EXPECT_EQ(problemsOf(*model, end.timetable), QStringList());
  }
}

// Property: schools drawn at random and known to be schedulable are finished,
// and what is finished keeps every rule. Budget 1 hands nearly all of them to
// the repair; a budget of 32 lets the attempts finish the easy ones.
TEST(TimetableRepair, FeasibleDrawnSchoolsComplete) {
  int repaired = 0;
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(testing::Message() << "school " << seed);
    auto model = feasibleSchool(seed);
    const auto input = inputOf(*model);
    for (const std::uint64_t budget : {std::uint64_t{1}, std::uint64_t{32}}) {
      const SchedulerRun::Snapshot end = runToEnd(input, seed, 1, budget);
      ASSERT_EQ(end.state, State::Completed) << "budget " << budget;
      ASSERT_EQ(problemsOf(*model, end.timetable), QStringList()) << "budget " << budget;
      if (end.phase == Phase::Repair) ++repaired;
    }
  }
  EXPECT_GT(repaired, 30);  // the repair, not the attempts, did most of the work
}

// Property: whatever state the repair leaves, finished or not, breaks no
// rule; the lessons it lacks are exactly the ones it counts as missing. The
// drawn schools run from light to over-full.
TEST(TimetableRepair, EveryStateKeepsTheRules) {
  int unfinished = 0;
  for (std::uint64_t seed = 1; seed <= 80; ++seed) {
    SCOPED_TRACE(testing::Message() << "school " << seed);
    auto model = randomSchool(seed);
    const SchedulerInput input(*model);
    const RepairPlan plan(input);
    if (plan.presetExcessClass() >= 0) continue;
    Scheduler engine(input);
    SchedulerRandom random(seed);
    engine.runAttempt(random);
    TimetableRepair repair(plan);
    repair.load(engine.timetable());
    const std::atomic<bool> stop{false};
    for (const std::uint64_t steps : {7, 300}) {
      repair.run(random, steps, stop);
      for (const Timetable* state : {&repair.timetable(), &repair.best()}) {
        QStringList broken;
        const int missing = shortfall(problemsOf(*model, *state), broken);
        ASSERT_EQ(broken, QStringList());
        ASSERT_EQ(missing, state == &repair.best() ? repair.bestMissing() : repair.missing());
      }
    }
    EXPECT_GE(repair.missing(), plan.lowerBound());
    if (repair.missing() > 0) ++unfinished;
  }
  EXPECT_GT(unfinished, 10);  // over-full schools are among them
}

// One seed, one outcome: the same timetable with one worker or two.
TEST(TimetableRepair, OutcomeDependsOnTheSeedAlone) {
  auto model = buildDenseSchool(DenseSchool::Junior48);
  const auto input = inputOf(*model);
  for (const std::uint64_t seed : {std::uint64_t{3}, std::uint64_t{4}}) {
    const SchedulerRun::Snapshot one = runToEnd(input, seed, 1);
    const SchedulerRun::Snapshot two = runToEnd(input, seed, 2);
    ASSERT_EQ(one.state, State::Completed);
    EXPECT_EQ(one.attempt, two.attempt);
    EXPECT_EQ(one.timetable, two.timetable);
    EXPECT_EQ(one.attempts, SchedulerRun::attemptBudgetFor(*input));
    // The account too: the steps of the restarts that decided, not of those
    // another thread had begun past them.
    EXPECT_EQ(one.repairSteps, two.repairSteps);
    EXPECT_EQ(one.repairRestarts, two.repairRestarts);
  }
  EXPECT_NE(runToEnd(input, 3, 1).timetable, runToEnd(input, 4, 1).timetable);
}

// A school no timetable fits ends by itself, with the lessons that do not fit
// and why, and with everything else placed.
TEST(TimetableRepair, OverloadedTeacherEndsWithTheLessonsThatDoNotFit) {
  auto model = overloadedTeacherSchool();
  const auto input = inputOf(*model);
  for (const int threads : {1, 2}) {
    const SchedulerRun::Snapshot end = runToEnd(input, 5, threads);
    ASSERT_EQ(end.state, State::Incomplete);
    EXPECT_EQ(end.phase, Phase::Repair);
    EXPECT_EQ(end.unplaced, 5);
    EXPECT_EQ(end.result.outcome, AttemptOutcome::Stuck);
    int listed = 0;
    for (const UnplacedLesson& lesson : end.unplacedLessons) {
      EXPECT_LT(lesson.classIndex, 5);
      EXPECT_EQ(lesson.subject, subject::Chinese);
      EXPECT_TRUE(lesson.text.endsWith(u"：教师张伟只能排在上午的课有 25 节（初一<1>语文 5 节、初一<2>语文 5 节、初一<3>语文 5 节、"
                                       u"初一<4>语文 5 节、初一<5>语文 5 节），但上午只有 20 节排得下"_s))
          << lesson.text.toStdString();
      EXPECT_TRUE(lesson.text.startsWith(input->classLabel(lesson.classIndex) + u" 语文"_s)) << lesson.text.toStdString();
      listed += lesson.count;
    }
    EXPECT_EQ(listed, 5);
    QStringList broken;
    EXPECT_EQ(shortfall(problemsOf(*model, end.timetable), broken), 5);
    EXPECT_EQ(broken, QStringList());
  }
}

// A school the repair cannot finish but cannot prove unfinishable either,
// stopped while the repair runs: it shows how many lessons are still out, and
// then lists them.
TEST(TimetableRepair, StopDuringTheRepairListsWhatIsMissing) {
  auto model = overloadedTeacherSchool();
  // One more lesson than periods in the classes of another grade: the two
  // shortages together are more than either proves alone.
  model->curriculumSchemes[0].periods[9][subject::Music] = 3;
  const auto input = inputOf(*model);
  SchedulerRun run(input, 8, 2);
  run.start();
  SchedulerRun::Snapshot seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(seen.phase == Phase::Repair && seen.unplaced == 5 + 8) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    run.latest(seen);
    ASSERT_EQ(seen.state, State::Running);
  }
  ASSERT_EQ(seen.unplaced, 13);  // 5 of 张伟's, one in each of the eight 初三 classes
  EXPECT_GT(seen.repairSteps, 0u);
  EXPECT_TRUE(seen.unplacedLessons.empty());  // the list comes at the end
  run.requestStop();
  run.wait();
  run.latest(seen);
  EXPECT_EQ(seen.state, State::Stopped);
  EXPECT_EQ(seen.phase, Phase::Repair);
  int listed = 0, teacherLines = 0, classLines = 0;
  for (const UnplacedLesson& lesson : seen.unplacedLessons) {
    listed += lesson.count;
    teacherLines += lesson.text.contains(u"教师张伟"_s) ? 1 : 0;
    classLines += lesson.text.endsWith(u"：本班的课有 36 节，但按排课规则只排得下 35 节"_s) ? 1 : 0;
  }
  EXPECT_EQ(listed, seen.unplaced);
  EXPECT_GE(teacherLines, 3);
  EXPECT_EQ(classLines, 8);
}

// A school no timetable fits ends by itself when run all the same: the repair
// gives up with its fullest timetable, the same for one worker or two, and
// lists every lesson it lacks, each with a reason, as many as it counts. The
// checks before a run refuse it by counting (11 美术 at two a day).
TEST(TimetableRepair, UnprovableSchoolEndsByItself) {
  for (const SchoolSize size : {SchoolSize::S, SchoolSize::L}) {
    SCOPED_TRACE(schoolSizeName(size));
    auto model = infeasibleSchool(size);
    std::vector<TeacherRow> rows;
    const auto loads = teacherLoads(*model);
    for (int t = 1; t <= kMaxTeachers; ++t) rows.push_back({t, loads[t].main + loads[t].minor});
    const auto messages = preRunMessages(*model, rows, teachingUnitCount(*model));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().check, PreRunCheck::DailyCap) << messages.back().text.toStdString();
    const auto input = inputOf(*model);
    const RepairPlan plan(*input);
    const SchedulerRun::Snapshot one = runToEnd(input, 7, 1);
    const SchedulerRun::Snapshot two = runToEnd(input, 7, 2);
    ASSERT_EQ(one.state, State::Incomplete);
    EXPECT_GT(one.unplaced, plan.lowerBound());
    EXPECT_EQ(one.timetable, two.timetable);
    EXPECT_EQ(one.unplacedLessons, two.unplacedLessons);
    EXPECT_EQ(one.repairSteps, two.repairSteps);
    int listed = 0;
    for (const UnplacedLesson& lesson : one.unplacedLessons) {
      listed += lesson.count;
      EXPECT_TRUE(lesson.text.contains(u'：')) << lesson.text.toStdString();
    }
    EXPECT_EQ(listed, one.unplaced);
    QStringList broken;
    EXPECT_EQ(shortfall(problemsOf(*model, one.timetable), broken), one.unplaced);
    EXPECT_EQ(broken, QStringList());
  }
}

// Rule 4 waits for a lesson on every teaching day only where the pair's
// teacher can teach at all: with 王芳 (teacher 1) away all Friday, the
// shipped school still completes, her classes' second 语文 of a day no
// longer waiting for a Friday 语文 that can never come.
TEST(TimetableRepair, ATeacherAwayAllFridayStillCompletesTheSampleSchool) {
  const SchoolDocumentResult loaded = loadSchoolDocument(QStringLiteral(KELVORA_SOURCE_DIR "/data/sample.kelvora"));
  ASSERT_TRUE(loaded.document) << loaded.error.toStdString();
  SchoolModel& model = loaded.document->model;
  model.teachers[1].unavailable = SlotSet{0x7F} << (4 * kPeriodsPerDay);  // slots 28..34
  const auto input = inputOf(model);
  for (const std::uint64_t seed : {1, 2, 3}) {
    const SchedulerRun::Snapshot end = runToEnd(input, seed, 2);
    ASSERT_EQ(end.state, State::Completed) << "seed " << seed;
    SchoolModel done = model;
    end.timetable.applyTo(done);
    EXPECT_EQ(timetableProblems(done), QStringList()) << "seed " << seed;
    for (int c = 0; c < done.classCount; ++c)
      for (int t = 28; t <= 34; ++t) ASSERT_NE(done.slotTeacher[t][c], 1) << "seed " << seed;
  }
  // Where she teaches on Friday after all, a second 语文 of a day waits for it again.
  SchoolModel away = model;
  away.teachers[1].unavailable = SlotSet{0x3F} << (4 * kPeriodsPerDay);  // Friday but its last period
  const SchedulerInput partly(away);
  for (int c = 0; c < partly.classCount(); ++c) {
    if (partly.classData(c).teacher[subject::Chinese] != 1) continue;
    EXPECT_TRUE((partly.classData(c).ruleFourHalfDays[subject::Chinese] >> (4 + 8)) & 1) << c;
  }
}

// Presets above the demand are failure 1 even when no attempt got that far.
TEST(TimetableRepair, PresetsAboveTheDemandFailAfterTheAttempts) {
  auto model = buildDenseSchool(DenseSchool::Junior24);
  const int last = model->classCount - 1;
  setPreset(*model, last, 8, subject::SelfStudy);
  setPreset(*model, last, 15, subject::SelfStudy);
  const SchedulerRun::Snapshot end = runToEnd(inputOf(*model), 2, 2);
  EXPECT_EQ(end.state, State::Failed);
  EXPECT_EQ(end.result.failure, 1);
  EXPECT_EQ(end.result.failureClass, last);
  EXPECT_EQ(end.result.message, u"排课失败:预谋自习超过数量"_s);
}

// Failure 2 ends a run only when the lessons truly do not fit; an attempt
// that meets it by bad luck is one more abandoned attempt.
TEST(TimetableRepair, FailureTwoEndsTheRunOnlyWhenTheLessonsCannotFit) {
  auto model = emptySchool();
  setDivision(*model, 1, {});  // Monday to Friday: five last afternoon periods
  std::array<int, kGrades> counts{};
  counts[7] = counts[8] = 1;
  setClassCounts(*model, counts);
  for (const int s : {subject::Music, subject::Sports, subject::Art}) model->ruleFlags[0][RuleOnlyLastAfternoon][s] = 1;
  // Teacher 1 has four 音乐 in class 1 and one 美术 in class 2, which has four
  // 体育 besides: the 美术 fits only if the 音乐 leaves free the one day the
  // 体育 leaves free, which the attempts mostly miss.
  model->curriculumSchemes[0].periods[7][subject::Music] = 4;
  model->curriculumSchemes[0].periods[8][subject::Sports] = 4;
  model->curriculumSchemes[0].periods[8][subject::Art] = 1;
  model->assignment[subject::Music][0] = model->assignment[subject::Art][1] = 1;
  model->assignment[subject::Sports][1] = 2;
  const auto input = inputOf(*model);
  int unlucky = 0;
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    Scheduler engine(*input);
    SchedulerRandom random(seed);
    if (engine.runAttempt(random).failure != 2) continue;
    ++unlucky;
    const SchedulerRun::Snapshot end = runToEnd(input, seed, 1);
    ASSERT_EQ(end.state, State::Completed) << "seed " << seed;
    EXPECT_EQ(problemsOf(*model, end.timetable), QStringList());
  }
  EXPECT_GT(unlucky, 5);

  // Two 班会 besides the four 音乐 for five last afternoon periods: failure 2
  // as the first attempt that met it there met it; the unlucky 美术 failures
  // of other attempts do not count.
  model->ruleFlags[0][RuleOnlyLastAfternoon][subject::ClassMeeting] = 1;
  model->curriculumSchemes[0].periods[7][subject::ClassMeeting] = 2;
  const auto impossible = inputOf(*model);
  std::uint64_t first = 0;
  for (;; ++first) {
    Scheduler engine(*impossible);
    SchedulerRandom random(first);
    if (const AttemptResult result = engine.runAttempt(random); result.failureSubject == subject::ClassMeeting) break;
  }
  const SchedulerRun::Snapshot end = runToEnd(impossible, 0, 2);
  EXPECT_EQ(end.state, State::Failed);
  EXPECT_EQ(end.phase, Phase::Attempts);
  EXPECT_EQ(end.attempt, first);
  EXPECT_EQ(end.result.failure, 2);
  EXPECT_EQ(end.result.failureClass, 0);
  EXPECT_EQ(end.result.message, u"排课失败:没有足够的“下午最后一节课”提供给班会"_s);
}

// The reason for a lesson that could fit but finds every slot taken names
// what is in the way.
TEST(TimetableRepair, ReasonNamesWhatStandsInTheWay) {
  auto model = emptySchool();
  setDivision(*model, 1, {});
  std::array<int, kGrades> counts{};
  counts[7] = 3;
  setClassCounts(*model, counts);
  model->ruleFlags[0][RuleMorningOnly][subject::Chinese] = 1;
  model->teachers[1].name = u"张伟"_s;
  model->curriculumSchemes[0].periods[7][subject::Chinese] = 5;
  model->curriculumSchemes[0].periods[7][subject::Music] = 5;
  for (int c = 0; c < 3; ++c) model->assignment[subject::Chinese][c] = model->assignment[subject::Music][c] = 1;

  // 张伟 teaches 语文 and 音乐 in classes 1 and 2 in every morning period, and
  // class 3 has nothing yet. 音乐 could move to the afternoons, so no shortage
  // explains class 3's 语文: this timetable does.
  const SchedulerInput input(*model);
  const RepairPlan plan(input);
  ASSERT_EQ(plan.lowerBound(), 0);
  Timetable timetable;
  timetable.resize(3);
  for (int d = 0; d < 5; ++d)
    for (int p = 0; p < 4; ++p) {
      const std::size_t i = static_cast<std::size_t>(p / 2) * kWeekSlots + static_cast<std::size_t>(d * 7 + p);
      timetable.subject[i] = static_cast<std::uint8_t>(p % 2 == 0 ? subject::Chinese : subject::Music);
      timetable.teacher[i] = 1;
    }
  const std::vector<UnplacedLesson> lessons = unplacedLessons(plan, timetable);
  ASSERT_EQ(lessons.size(), 2u);
  EXPECT_EQ(lessons[0].classIndex, 2);
  EXPECT_EQ(lessons[0].subject, subject::Chinese);
  EXPECT_EQ(lessons[0].count, 5);
  EXPECT_EQ(lessons[0].text, u"初一<3> 语文（5 节）：教师张伟在所有可排的上午时段都已有课"_s);
  EXPECT_EQ(lessons[1].text, u"初一<3> 音乐（5 节）：还有可排的时段，但多次调整仍未能排入"_s);
}

// Teachers who cannot teach at some slots, subject-group activities and a
// venue limit: the attempts and the repair keep them, and so the dense
// schools still complete with nobody at an unavailable slot and no venue over
// its limit (the validator checks both).
TEST(SchoolConstraints, DenseSchoolsCompleteWithinTheLimits) {
  for (const DenseSchool kind : {DenseSchool::Junior48, DenseSchool::Junior78}) {
    SCOPED_TRACE(denseSchoolName(kind));
    auto model = buildConstrainedDenseSchool(kind);
    const SchedulerRun::Snapshot end = runToEnd(inputOf(*model), 3, 2);
    ASSERT_EQ(end.state, State::Completed);
    EXPECT_EQ(problemsOf(*model, end.timetable), QStringList());
    for (int t = 0; t < kWeekSlots; ++t) {
      int sports = 0;
      for (int c = 0; c < model->classCount; ++c) {
        const int m = end.timetable.teacherAt(t, c);
        ASSERT_FALSE(hasSlot(teacherUnavailableSlots(*model, m), t)) << "class " << c << " slot " << t;
        sports += end.timetable.subjectAt(t, c) == subject::Sports ? 1 : 0;
      }
      ASSERT_LE(sports, venueLimitOf(*model, subject::Sports)) << "slot " << t;
    }
  }
}

// Three classes of one grade, 体育 three times a week in each, one playground.
TEST(SchoolConstraints, AVenueForOneClassTakesOneAtATime) {
  auto model = emptySchool();
  setDivision(*model, 1, {});
  std::array<int, kGrades> counts{};
  counts[7] = 3;
  fillStandardCurriculum(*model);
  fillStandardRules(*model);
  setClassCounts(*model, counts);
  int next = 1;
  for (int c = 0; c < 3; ++c)
    for (int s = 1; s <= kScheduledSubjects; ++s)
      if (model->curriculumSchemes[0].periods[7][s] != 0) model->assignment[s][c] = static_cast<std::uint8_t>(next++);
  ASSERT_EQ(model->curriculumSchemes[0].periods[7][subject::Sports], 3);
  model->venueLimits.push_back({subject::Sports, 1});
  for (const std::uint64_t seed : {1, 2, 3}) {
    const SchedulerRun::Snapshot end = runToEnd(inputOf(*model), seed, 1);
    ASSERT_EQ(end.state, State::Completed);
    EXPECT_EQ(problemsOf(*model, end.timetable), QStringList());
    for (int t = 0; t < kWeekSlots; ++t) {
      int sports = 0;
      for (int c = 0; c < 3; ++c) sports += end.timetable.subjectAt(t, c) == subject::Sports ? 1 : 0;
      EXPECT_LE(sports, 1) << "seed " << seed << " slot " << t;
    }
  }
}

// A teacher free only where the school still has room: the run completes and
// no lesson lands where the teacher cannot teach.
TEST(SchoolConstraints, ATeacherWithEnoughSlotsTeachesOnlyThere) {
  auto model = buildDenseSchool(DenseSchool::Junior24);
  int teacher = 0;
  for (int c = 0; c < model->classCount && teacher == 0; ++c) teacher = model->assignment[subject::Sports][c];
  ASSERT_NE(teacher, 0);
  model->teachers[teacher].name = u"王秀英"_s;
  // Wednesday afternoon and all of Friday.
  SlotSet away = RepairPlan::dayOf(4 * 7);
  for (int t = 2 * 7 + 4; t < 3 * 7; ++t) away |= slotBit(t);
  model->teachers[teacher].unavailable = away;
  const SchedulerRun::Snapshot end = runToEnd(inputOf(*model), 5, 2);
  ASSERT_EQ(end.state, State::Completed);
  EXPECT_EQ(problemsOf(*model, end.timetable), QStringList());
  int lessons = 0;
  for (int c = 0; c < model->classCount; ++c)
    for (int t = 0; t < kWeekSlots; ++t)
      if (end.timetable.teacherAt(t, c) == teacher) {
        ++lessons;
        EXPECT_FALSE(hasSlot(away, t)) << "class " << c << " slot " << t;
      }
  EXPECT_GE(lessons, 12);
}

// What keeps a lesson out names the teacher's times and the venue.
TEST(SchoolConstraints, ReasonsNameTheTeachersTimesAndTheVenue) {
  auto model = emptySchool();
  setDivision(*model, 1, {});
  std::array<int, kGrades> counts{};
  counts[7] = 2;
  setClassCounts(*model, counts);
  model->teachers[1].name = u"王秀英"_s;
  model->teachers[1].unavailable = RepairPlan::dayOf(2 * 7);  // all of Wednesday
  // 语文 of the first class: five mornings, once a half-day, and one of them gone.
  model->ruleFlags[0][RuleMorningOnly][subject::Chinese] = model->ruleFlags[0][RuleOncePerHalfDay][subject::Chinese] = 1;
  model->classInfo[1].curriculumScheme = 1;
  model->curriculumSchemes[0].periods[7][subject::Chinese] = 5;
  model->assignment[subject::Chinese][0] = 1;
  // 体育 for one class at a time: the first class has it in the first 20
  // slots of the week, the second class 音乐 in the other 15.
  model->venueLimits.push_back({subject::Sports, 1});
  model->curriculumSchemes[0].periods[7][subject::Sports] = 20;
  model->curriculumSchemes[1].periods[7][subject::Sports] = 1;
  model->curriculumSchemes[1].periods[7][subject::Music] = 15;
  const SchedulerInput input(*model);
  const RepairPlan plan(input);
  Timetable timetable;
  timetable.resize(2);
  for (int t = 0; t < 35; ++t) {
    if (t < 20) timetable.subject[static_cast<std::size_t>(t)] = subject::Sports;
    else timetable.subject[static_cast<std::size_t>(kWeekSlots + t)] = subject::Music;
  }
  const std::vector<UnplacedLesson> lessons = unplacedLessons(plan, timetable);
  ASSERT_EQ(lessons.size(), 2u);
  // The binding limit is the class's own: one a half-day over the four
  // mornings its teacher can teach.
  EXPECT_EQ(lessons[0].text,
            u"初一<1> 语文（5 节）：初一<1>语文每周 5 节，但每半天最多 1 节、每天最多 2 节，可排的 4 天最多排 4 节（王秀英 周三全天不排课）"_s);
  EXPECT_EQ(lessons.back().text,
            u"初一<2> 体育：可排的 35 个时段中，15 个本班已有别的课，20 个场地已满（体育 场地每节最多 1 个班）"_s);
}

}  // namespace
