// Each school-wide limit is one object that every algorithm asks. One table of
// small cases drives them all: the engine's masks and attempts, the repair's
// plan, the validator, the hand moves and the proof before a run, so the
// algorithms cannot drift apart on what a limit forbids or how it is named.

#include "constraint.h"
#include "repairplan.h"
#include "scheduler.h"
#include "schedulerinput.h"
#include "schoolconstraints.h"
#include "schoolfixtures.h"
#include "timetablemoves.h"
#include "timetablerepair.h"
#include "timetablevalidator.h"
#include "unplacedlesson.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kelvora;
using namespace kelvora::test;

namespace {

using namespace subject;

// Two classes of 初一, Monday to Friday, four periods in the morning and three
// in the afternoon, no rule kinds. 语文 five times (王芳 in class 0, 赵敏 in
// class 1), 体育 three times (李强, 周洋). A sound timetable:
//   class 0: 语文 at period 1 of every day, 体育 Monday to Wednesday period 5
//   class 1: 语文 at period 2 of every day, 体育 Monday, Tuesday period 6, Thursday period 5
std::unique_ptr<SchoolModel> twoClasses() {
  auto model = emptySchool();
  setDivision(*model, 1, {});
  std::array<int, kGrades> counts{};
  counts[7] = 2;
  setClassCounts(*model, counts);
  auto& periods = model->curriculumSchemes[0].periods[7];
  periods[Chinese] = 5;
  periods[Sports] = 3;
  const std::pair<const char16_t*, int> staff[] = {{u"王芳", Chinese}, {u"李强", Sports}, {u"周洋", Sports}, {u"赵敏", Chinese}};
  for (int m = 1; m <= 4; ++m) {
    model->teachers[static_cast<std::size_t>(m)].name = QString::fromUtf16(staff[m - 1].first);
    model->teachers[static_cast<std::size_t>(m)].subject = static_cast<std::uint8_t>(staff[m - 1].second);
  }
  model->assignment[Chinese][0] = 1;
  model->assignment[Sports][0] = 2;
  model->assignment[Sports][1] = 3;
  model->assignment[Chinese][1] = 4;
  const auto put = [&](int c, int t, int s) {
    model->slotSubject[t][c] = static_cast<std::uint8_t>(s);
    model->slotTeacher[t][c] = model->assignment[s][c];
  };
  for (int d = 0; d < 5; ++d) {
    put(0, d * 7, Chinese);
    put(1, d * 7 + 1, Chinese);
  }
  for (const int t : {4, 11, 18}) put(0, t, Sports);
  for (const int t : {5, 12, 25}) put(1, t, Sports);
  return model;
}

// 王芳 teaches 语文 in class 1 too, at period `period` (from 0) of every day
// in place of period 1.
void bothClasses(SchoolModel& m, int period) {
  m.assignment[Chinese][1] = 1;
  for (int d = 0; d < 5; ++d) {
    m.slotSubject[d * 7 + 1][1] = 0;
    m.slotTeacher[d * 7 + 1][1] = 0;
  }
  for (int d = 0; d < 5; ++d) {
    m.slotSubject[d * 7 + period][1] = Chinese;
    m.slotTeacher[d * 7 + period][1] = 1;
  }
}

struct LimitCase {
  const char* name;
  std::function<void(SchoolModel&)> set;
  int classIndex;  // the lesson that would break the limit
  int subject;
  int from;        // where it stands in the sound timetable
  int to;          // the slot the limit forbids it
  Finding::Kind kind;
  const char16_t* reason;
};

const LimitCase kCases[] = {
    {"own time, a whole half-day", [](SchoolModel& m) { m.teachers[1].unavailable = SlotSet{0x70} << (4 * 7); },
     0, Chinese, 0, 4 * 7 + 4, Finding::Kind::TeacherTime, u"王芳 周五下午不排课"},
    {"own time, one period", [](SchoolModel& m) { m.teachers[1].unavailable = SlotSet{1} << (2 * 7 + 5); },
     0, Chinese, 0, 2 * 7 + 5, Finding::Kind::TeacherTime, u"王芳 周三下午第二节不排课"},
    {"a subject group's meeting", [](SchoolModel& m) { m.activities.push_back({QStringLiteral("语文教研"), Chinese, SlotSet{1} << 13}); },
     0, Chinese, 0, 13, Finding::Kind::TeacherTime, u"王芳 周二下午第三节有语文教研"},
    {"a venue for one class", [](SchoolModel& m) { m.venueLimits.push_back({Sports, 1}); },
     0, Sports, 4, 5, Finding::Kind::VenueFull, u"体育 场地每节最多 1 个班"},
    // 王芳 teaches 语文 in both classes, two lessons a day; a third on Monday is one too many.
    {"lessons a day", [](SchoolModel& m) { bothClasses(m, 1); m.teachers[1].maxPerDay = 2; },
     0, Chinese, 7, 2, Finding::Kind::TeacherDayLimit, u"王芳 每天最多 2 节"},
    // Her lessons at periods 1 and 3: at period 2 she would teach three in a row.
    {"lessons in a row", [](SchoolModel& m) { bothClasses(m, 2); m.teachers[1].maxConsecutive = 2; },
     0, Chinese, 7, 1, Finding::Kind::TeacherDayLimit, u"王芳 最多连上 2 节"},
    // Periods 4 and 5 are one after another only when the school counts across noon.
    {"lessons in a row across noon", [](SchoolModel& m) {
       bothClasses(m, 6);
       for (int d = 0; d < 5; ++d) std::swap(m.slotSubject[d * 7][0], m.slotSubject[d * 7 + 3][0]), std::swap(m.slotTeacher[d * 7][0], m.slotTeacher[d * 7 + 3][0]);
       m.teachers[1].maxConsecutive = 1;
       m.consecutiveAcrossNoon = true;
     },
     1, Chinese, 6, 4, Finding::Kind::TeacherDayLimit, u"王芳 最多连上 1 节"},
};

class Limits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(Limits, EveryAlgorithmForbidsTheSameSlotInTheSameWords) {
  const LimitCase& k = GetParam();
  auto model = twoClasses();
  ASSERT_EQ(timetableProblems(*model), QStringList());
  k.set(*model);
  ASSERT_EQ(timetableProblems(*model), QStringList()) << "the sound timetable keeps the limit";
  const int teacher = model->assignment[k.subject][k.classIndex];

  // The engine's masks and the repair's plan.
  const SchedulerInput input(*model);
  const RepairPlan plan(input);
  if (k.kind == Finding::Kind::TeacherTime) {
    EXPECT_TRUE(hasSlot(input.teacherUnavailable(teacher), k.to));
    EXPECT_FALSE((plan.pair(k.classIndex, k.subject).allowed >> k.to) & 1);
  } else if (k.kind == Finding::Kind::TeacherDayLimit) {
    ASSERT_TRUE(input.hasTeacherDayLimits());
    SlotSet lessons = 0;
    for (int t = 0; t < kWeekSlots; ++t)
      for (int c = 0; c < 2; ++c)
        if (model->slotTeacher[t][c] == teacher && t != k.from) lessons |= slotBit(t);
    EXPECT_TRUE(hasSlot(input.teacherDayLimit(teacher).refusals(lessons), k.to));
    EXPECT_EQ(input.teacherDayText(teacher, input.teacherDayLimit(teacher).breachesWith(lessons, k.to)), QString::fromUtf16(k.reason));
  } else {
    EXPECT_EQ(input.venueLimit(k.subject), 1);
  }

  // The hand move there is refused with the limit's words.
  TimetableMoves moves(*model);
  const TargetVerdict verdict = moves.verdict(k.classIndex, k.from, k.to);
  EXPECT_EQ(verdict.kind, TargetKind::Illegal);
  EXPECT_EQ(verdict.reason, QString::fromUtf16(k.reason));

  // Made by force, the validator finds it at that slot in the same words.
  SchoolModel forced = *model;
  std::swap(forced.slotSubject[k.from][k.classIndex], forced.slotSubject[k.to][k.classIndex]);
  std::swap(forced.slotTeacher[k.from][k.classIndex], forced.slotTeacher[k.to][k.classIndex]);
  const std::vector<Finding> findings = timetableFindings(forced);
  ASSERT_EQ(findings.size(), 1u) << timetableProblems(forced).join(u'|').toStdString();
  EXPECT_EQ(findings[0].kind, k.kind);
  EXPECT_EQ(findings[0].day, k.to / kPeriodsPerDay);
  if (k.kind == Finding::Kind::TeacherDayLimit) {
    EXPECT_EQ(findings[0].teacher, teacher);
  } else {
    EXPECT_EQ(findings[0].slot, k.to);
    EXPECT_EQ(findings[0].subject, k.subject);
  }
  EXPECT_TRUE(findings[0].text.endsWith(QString::fromUtf16(k.reason))) << findings[0].text.toStdString();

  // Attempts of the engine never put a lesson there.
  Scheduler engine(input);
  int completed = 0;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    SchedulerRandom random(seed);
    if (engine.runAttempt(random).outcome != AttemptOutcome::Completed) continue;
    ++completed;
    SchoolModel done = *model;
    engine.timetable().applyTo(done);
    ASSERT_EQ(timetableProblems(done), QStringList()) << "seed " << seed;
  }
  EXPECT_GT(completed, 0);

  // The repair puts the lessons of the pair back without breaking the limit.
  TimetableState stripped;
  stripped.loadFrom(*model);
  for (int t = 0; t < kWeekSlots; ++t)
    if (stripped.subjectAt(k.classIndex, t) == k.subject) stripped.clear(k.classIndex, t);
  for (std::uint64_t seed = 1; seed <= 10; ++seed) {
    TimetableRepair repair(plan);
    repair.load(stripped.timetable());
    SchedulerRandom random(seed);
    const std::atomic<bool> stop{false};
    ASSERT_EQ(repair.run(random, 20000, stop), RepairOutcome::Completed) << "seed " << seed;
    SchoolModel done = *model;
    repair.timetable().applyTo(done);
    ASSERT_EQ(timetableProblems(done), QStringList()) << "seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Constraints, Limits, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           std::string name;
                           for (const char ch : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

// The counting proofs before a run: a limit that leaves too few slots is
// refused with both numbers; one that leaves just enough passes.
TEST(Constraints, ProofsCountTheSlotsEachLimitLeaves) {
  struct Proof {
    std::function<void(SchoolModel&)> set;
    bool refused;
    PreRunCheck check;
    const char16_t* text;
  };
  const SlotSet monday = 0x7F, tuesday = SlotSet{0x7F} << 7;
  const Proof proofs[] = {
      // 王芳's five lessons fit the eight slots she keeps: Monday and Tuesday's first.
      {[&](SchoolModel& m) { m.teachers[1].unavailable = kAllWeekSlots & ~(monday | SlotSet{1} << 7); }, false, PreRunCheck::TeacherSlots, u""},
      {[&](SchoolModel& m) { m.teachers[1].unavailable = kAllWeekSlots & ~SlotSet{0xF}; }, true, PreRunCheck::TeacherSlots,
       u"教师王芳有 5 节课要排，但除去不排课时间（含教研活动）只剩 4 个可排时段，请减少其课时或修改不排课时间"},
      {[&](SchoolModel& m) {
         m.teachers[4].unavailable = kAllWeekSlots & ~(monday | tuesday);
         m.activities.push_back({QStringLiteral("语文教研"), Chinese, monday | (tuesday & ~(SlotSet{0xF} << 7))});
       },
       true, PreRunCheck::TeacherSlots,
       u"教师赵敏有 5 节课要排，但除去不排课时间（含教研活动）只剩 4 个可排时段，请减少其课时或修改不排课时间"},
      // One lesson a day on five days holds 王芳's five; with Friday kept free it does not.
      {[](SchoolModel& m) { m.teachers[1].maxPerDay = 1; }, false, PreRunCheck::TeacherSlots, u""},
      {[](SchoolModel& m) {
         m.teachers[1].maxPerDay = 1;
         m.teachers[1].unavailable = SlotSet{0x7F} << 28;
       },
       true, PreRunCheck::TeacherSlots, u"王芳每周 5 节课，但每天最多 1 节、可上课 4 天，最多 4 节，请放宽每天最多节数或减少其课时"},
      // No two in a row on Monday alone holds four of her five (periods 1, 3, 5, 7);
      // Monday and Tuesday hold eight.
      {[&](SchoolModel& m) {
         m.teachers[1].maxConsecutive = 1;
         m.teachers[1].unavailable = kAllWeekSlots & ~(monday | tuesday);
       },
       false, PreRunCheck::TeacherSlots, u""},
      {[&](SchoolModel& m) {
         m.teachers[1].maxConsecutive = 1;
         m.teachers[1].unavailable = kAllWeekSlots & ~monday;
       },
       true, PreRunCheck::TeacherSlots, u"王芳每周 5 节课，但最多连上 1 节，可上课的 1 天最多排 4 节，请放宽这些限制或减少其课时"},
      {[](SchoolModel& m) { m.venueLimits.push_back({Sports, 1}); }, false, PreRunCheck::VenueSlots, u""},
      {[](SchoolModel& m) {
         m.venueLimits.push_back({Sports, 1});
         m.curriculumSchemes[0].periods[7][Sports] = 18;
       },
       true, PreRunCheck::VenueSlots,
       u"体育场地每节最多 1 个班，可排体育的 35 个时段最多上 35 节，但全校有 36 节体育课，请放宽场地限制或减少课时"},
  };
  for (const Proof& p : proofs) {
    auto model = twoClasses();
    p.set(*model);
    const std::optional<PreRunMessage> proof = SchoolConstraints(*model).proof(SchedulerInput(*model));
    ASSERT_EQ(proof.has_value(), p.refused) << (proof ? proof->text.toStdString() : std::string());
    if (!proof) continue;
    EXPECT_EQ(proof->check, p.check);
    EXPECT_FALSE(proof->question);
    EXPECT_EQ(proof->text, QString::fromUtf16(p.text));
  }
}

// A run of lessons stops at noon, unless the school counts across it: then
// the teacher's last morning period (the third, when their week has no
// fourth) and the first afternoon period are one after another.
TEST(Constraints, ARunOfLessonsIsCountedWithinAHalfDayOrAcrossNoon) {
  struct Run {
    bool acrossNoon, shortMorning;
    unsigned day;  // periods 0..6 of one day
    int longest;
  };
  const Run runs[] = {
      {false, false, 0b0011000, 1}, {true, false, 0b0011000, 2}, {true, false, 0b0111100, 4},
      {false, false, 0b1110111, 3}, {true, true, 0b0010100, 2},  {true, false, 0b0010100, 1},
      {true, true, 0b1110111, 6},   {false, true, 0b1110111, 3}, {true, false, 0, 0},
  };
  for (const Run& r : runs) {
    TeacherDayLimit limit;
    limit.maxConsecutive = 2;
    limit.acrossNoon = r.acrossNoon;
    limit.shortMorning = r.shortMorning;
    EXPECT_EQ(limit.longestRun(r.day), r.longest) << r.day << " " << r.acrossNoon << r.shortMorning;
  }
  // One more lesson on Tuesday: refused where it would make a third in a row
  // or a fourth of the day, never on another day.
  TeacherDayLimit limit;
  limit.maxConsecutive = 2;
  const SlotSet tuesday = SlotSet{0b0000011} << 7;
  EXPECT_EQ(limit.refusals(tuesday), SlotSet{0b0000100} << 7);
  limit.maxPerDay = 3;
  EXPECT_EQ(limit.refusals(tuesday | slotBit(7 + 5)), SlotSet{0b1011100} << 7);
}

// A lesson that only the teacher's limit on a day keeps out says so.
TEST(Constraints, AnUnplacedLessonNamesTheDayLimitThatStopsIt) {
  auto model = twoClasses();
  bothClasses(*model, 1);
  model->teachers[1].maxPerDay = 1;
  model->slotSubject[7][0] = 0;  // class 0's Tuesday 语文 is missing
  model->slotTeacher[7][0] = 0;
  const SchedulerInput input(*model);
  const RepairPlan plan(input);
  TimetableState state;
  state.loadFrom(*model);
  const std::vector<UnplacedLesson> unplaced = unplacedLessons(plan, state.timetable());
  ASSERT_EQ(unplaced.size(), 1u);
  EXPECT_EQ(unplaced[0].subject, Chinese);
  EXPECT_TRUE(unplaced[0].text.contains(QStringLiteral("会超出教师的限制（王芳 每天最多 1 节）"))) << unplaced[0].text.toStdString();
}

// A teacher's own time and the meetings are told together, once each.
TEST(Constraints, ATeachersTimesAreToldOnceWithTheirName) {
  auto model = twoClasses();
  model->teachers[1].unavailable = SlotSet{0x7F} << 14;  // Wednesday
  model->activities.push_back({QStringLiteral("语文教研"), Chinese, (SlotSet{1} << 15) | (SlotSet{1} << 13)});
  const SchoolConstraints limits(*model);
  EXPECT_EQ(limits.teacherTimesText(1), QStringLiteral("王芳 周三全天不排课、周二下午第三节有语文教研"));
  EXPECT_EQ(limits.unavailableReason(1, 15), QStringLiteral("王芳 周三全天不排课"));  // her own time comes first
  EXPECT_EQ(limits.unavailableReason(1, 13), QStringLiteral("王芳 周二下午第三节有语文教研"));
  EXPECT_EQ(limits.unavailableReason(1, 12), QString());
  EXPECT_EQ(limits.teacherTimesText(2), QString());  // 李强 teaches 体育: no 语文 meeting
  EXPECT_EQ(limits.venueReason(Sports), QString());
}

// Each limit checks its own values the way the document reader does.
TEST(Constraints, EachLimitValidatesItsOwnValues) {
  auto model = twoClasses();
  model->activities.push_back({QStringLiteral("教研"), Chinese, 1});
  model->activities.push_back({QStringLiteral("教研"), Sports, 2});
  model->venueLimits.push_back({Sports, 0});
  QStringList problems;
  QStringList keys;
  model->teachers[2].maxPerDay = 8;
  model->teachers[3].maxConsecutive = -1;
  const SchoolConstraints limits(*model);
  for (const auto& constraint : limits.all()) {
    problems << constraint->validate();
    keys << constraint->documentKey();
  }
  EXPECT_EQ(keys, (QStringList{QStringLiteral("teachers[].unavailable"), QStringLiteral("activities"), QStringLiteral("venueLimits"),
                               QStringLiteral("teachers[].maxPerDay")}));
  EXPECT_EQ(problems, (QStringList{QStringLiteral("教研活动“教研”重名"), QStringLiteral("体育 场地的班级数 0 不在 1 到 403 之间"),
                                   QStringLiteral("李强 的每天最多节数 8 不在 1 到 7 之间"), QStringLiteral("周洋 的最多连上节数 -1 不在 1 到 7 之间")}));
}

}  // namespace
