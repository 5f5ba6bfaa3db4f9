// The checks before a run: week capacity, teacher loads, and which questions
// and refusals the user meets in which order.
#include "lpproof.h"
#include "matchingproofs.h"
#include "prerunchecks.h"
#include "repairplan.h"
#include "schedulerinput.h"
#include "schoolfixtures.h"
#include "schoolmodel.h"
#include "teachingunits.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace kelvora;

namespace {

constexpr int kChinese = 1;   // 语文: morning only in rule scheme 0
constexpr int kSports = 5;    // 体育: no morning rule
constexpr int kMath = 2;      // 数学: morning only in rule scheme 0

// One class per grade 0..12 (class c is grade c), every division taking part
// with 4 + 3 periods up to Friday afternoon (A = 20, P = 15) unless a test
// changes it. Teachers 1..3 are 张老师, 李老师, 王老师.
struct School {
  SchoolModel m;
  School() {
    fillSubjectNames(m);
    fillGradeShortNames(m);
    for (auto& d : m.divisionSettings) d = {1, 4, 3, 16 * 1 + 3};
    m.classCount = 13;
    for (int c = 0; c < 13; ++c) m.classInfo[c].code = c * 32;
    m.ruleFlags[0][RuleMorningOnly][kChinese] = 1;
    m.ruleFlags[0][RuleMorningOnly][kMath] = 1;
    m.teacherCount = kMaxTeachers;
    for (int t = 1; t <= kMaxTeachers; ++t) m.teachers[t].name = QStringLiteral("教师") + QString::number(t);
    m.teachers[1].name = QStringLiteral("张老师");
    m.teachers[2].name = QStringLiteral("李老师");
    m.teachers[3].name = QStringLiteral("王老师");
  }
  // Teacher t teaches `periods` lessons of subject s in class c.
  void give(int t, int c, int s, int periods) {
    m.curriculumSchemes[0].periods[c][s] = std::uint8_t(periods);
    m.assignment[s][c] = std::uint8_t(t);
  }
  // Teacher t gets `main` morning-only and `minor` other lessons in class c,
  // spread over subjects so that no subject passes two lessons a day.
  void load(int t, int c, int main, int minor) {
    spread(t, c, main, {kChinese, kMath});
    spread(t, c, minor, {kSports, 4, 6, 9});
  }
  void spread(int t, int c, int lessons, std::initializer_list<int> subjects) {
    const int parts = int(subjects.size());
    int k = 0;
    for (const int s : subjects) {
      const int share = lessons / parts + (k++ < lessons % parts ? 1 : 0);
      if (share > 0) give(t, c, s, share);
    }
  }
};

struct Shown {
  PreRunCheck check;
  QString text;
  bool operator==(const Shown&) const = default;
};

std::vector<Shown> shown(const std::vector<PreRunMessage>& messages) {
  std::vector<Shown> out;
  for (const auto& msg : messages) out.push_back({msg.check, msg.text});
  return out;
}

void PrintTo(const Shown& s, std::ostream* os) { *os << int(s.check) << ' ' << s.text.toStdString(); }

}  // namespace

TEST(WeekCapacity, TightestTakingPartDivision) {
  struct Case {
    const char* what;
    std::array<DivisionSettings, kDivisions> divisions;
    int morning, afternoon;
  };
  const Case cases[] = {
      {"Friday afternoon, 3 periods (h = 1)", {{{1, 4, 3, 16 + 3}, {0, 3, 2, 0}, {0, 3, 2, 0}}}, 20, 15},
      {"Friday morning, 2 periods (h = 0)", {{{1, 4, 3, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}}}, 18, 12},
      {"Saturday morning, 3 periods (h = 2)", {{{1, 4, 3, 32 + 3}, {0, 0, 0, 0}, {0, 0, 0, 0}}}, 23, 15},
      {"Sunday afternoon, 2 periods (h = 5)", {{{1, 3, 2, 80 + 2}, {0, 0, 0, 0}, {0, 0, 0, 0}}}, 21, 14},
      {"smallest of two, per half-day", {{{1, 4, 2, 16 + 2}, {1, 3, 3, 16 + 3}, {0, 1, 1, 0}}}, 15, 10},
      {"no division taking part", {{{0, 4, 3, 19}, {0, 4, 3, 19}, {0, 4, 3, 19}}}, 99, 99},
  };
  for (const Case& c : cases) {
    SchoolModel m;
    m.divisionSettings = c.divisions;
    const WeekCapacity cap = weekCapacity(m);
    EXPECT_EQ(cap.morning, c.morning) << c.what;
    EXPECT_EQ(cap.afternoon, c.afternoon) << c.what;
  }
}

TEST(TeacherLoads, SplitByEachClassRuleSchemeAndOnlyListedClasses) {
  School s;
  s.give(1, 0, kChinese, 5);  // main in rule scheme 0
  s.give(1, 1, kChinese, 6);
  s.m.classInfo[1].ruleScheme = 3;    // class 1 follows 艺体, where 语文 has no morning rule
  s.give(1, 2, kSports, 2);
  s.give(2, 2, kMath, 4);
  // A class row past the class list (possible after loading an allocation file).
  s.m.classInfo[20].code = 0;
  s.m.assignment[kChinese][20] = 1;
  // Another curriculum scheme for class 3: its own periods count.
  s.m.classInfo[3].curriculumScheme = 4;
  s.m.curriculumSchemes[4].periods[3][kMath] = 7;
  s.m.assignment[kMath][3] = 2;

  const auto loads = teacherLoads(s.m);
  EXPECT_EQ(loads[1].main, 5);
  EXPECT_EQ(loads[1].minor, 8);
  EXPECT_EQ(loads[2].main, 11);
  EXPECT_EQ(loads[2].minor, 0);
  EXPECT_EQ(loads[0].main + loads[0].minor, 0);
  EXPECT_EQ(loads[3].main + loads[3].minor, 0);
}

TEST(TeachingUnits, BothOrdersSkipSubjectsWithoutPeriods) {
  School s;
  s.m.classCount = 2;
  s.m.curriculumSchemes[0].periods[0][kChinese] = 8;
  s.m.curriculumSchemes[0].periods[0][kMath] = 4;
  s.m.curriculumSchemes[0].periods[1][kChinese] = 7;
  s.m.curriculumSchemes[0].periods[1][26] = 1;
  s.m.curriculumSchemes[0].periods[1][0] = 3;   // the blank subject is never a unit
  s.m.curriculumSchemes[0].periods[1][27] = 2;  // nor is "NA(不排)"
  auto pairs = [](const std::vector<TeachingUnit>& units) {
    std::vector<std::pair<int, int>> out;
    for (const auto& u : units) out.emplace_back(u.classIndex, u.subject);
    return out;
  };
  using P = std::vector<std::pair<int, int>>;
  EXPECT_EQ(pairs(teachingUnits(s.m, 0)), (P{{0, 1}, {0, 2}, {1, 1}, {1, 26}}));
  EXPECT_EQ(pairs(teachingUnits(s.m, 1)), (P{{0, 1}, {1, 1}, {0, 2}, {1, 26}}));
  EXPECT_EQ(teachingUnitCount(s.m), 4);
  EXPECT_EQ(teachingUnits(s.m, 0)[0].periods, 8);
}

// One teacher (张老师, teacher 1) with given main and minor lessons in a week
// of A = 20 morning and P = 15 afternoon slots.
TEST(PreRunChecks, OneTeacherTable) {
  const QString tail = QStringLiteral("，没有足够空间安排，请重新分配任教学科");
  const QString q1 = QStringLiteral("张老师正课过多，您确定需要这样排课吗？");
  const QString q2 = QStringLiteral("张老师副课过多，您确定需要这样排课吗？");
  auto q3 = [](int n) { return QStringLiteral("由于有教师周课时数大于%1，排课可能会失败，要继续吗？").arg(n); };
  struct Case {
    const char* what;
    int main, minor;
    std::vector<Shown> expected;
  };
  const std::vector<Case> cases = {
      {"main equal to A", 20, 0,
       {{PreRunCheck::M1, QStringLiteral("由于张老师的正课数大于19") + tail}}},
      {"main just below A", 19, 0, {{PreRunCheck::Q1, q1}}},
      {"main at 0.7 A is not too many", 14, 0, {}},
      {"main just above 0.7 A", 15, 0, {{PreRunCheck::Q1, q1}}},
      {"minor equal to A + P - main", 10, 25, {{PreRunCheck::Q2, q2}, {PreRunCheck::Q3, q3(23)}}},
      {"minor one above A + P - main", 10, 26,
       {{PreRunCheck::M2, QStringLiteral("由于张老师的副课数大于25") + tail}}},
      // A 体育 teacher with 16 lessons: more than the 15 afternoon slots, but
      // minor lessons may take morning slots too, so there is room.
      {"minor above P fits beside no main lessons", 0, 16, {}},
      {"minor at 0.7 of its room", 0, 24, {{PreRunCheck::Q3, q3(23)}}},
      {"minor above 0.7 of its room", 0, 25, {{PreRunCheck::Q2, q2}, {PreRunCheck::Q3, q3(23)}}},
      {"both crowded", 15, 15, {{PreRunCheck::Q1, q1}, {PreRunCheck::Q2, q2}, {PreRunCheck::Q3, q3(23)}}},
      {"fewer than 3 a week", 0, 2, {{PreRunCheck::Q4, QStringLiteral("有教师周课时小于3，您确定需要这样排课吗？")}}},
  };
  for (const Case& c : cases) {
    School s;
    s.load(1, 0, c.main, c.minor);
    const std::vector<TeacherRow> rows = {{1, c.main + c.minor}, {2, 0}};
    EXPECT_EQ(shown(preRunMessages(s.m, rows, 1)), c.expected) << c.what;
  }
}

TEST(PreRunChecks, WholeStaffTable) {
  struct Case {
    const char* what;
    std::vector<TeacherRow> rows;
    int units;
    std::vector<Shown> expected;
  };
  const QString m3 = QStringLiteral("由于有教师周课时数大于35，无法执行，请重新分配任教学科");
  const QString m4 = QStringLiteral("由于大部分课程未分配，无法执行，请分配任教学科");
  const std::vector<Case> cases = {
      // Only the summaries speak here: nobody has lessons in the assignment.
      {"a summary above A + P", {{1, 36}}, 0, {{PreRunCheck::M3, m3}}},
      {"a summary equal to A + P", {{1, 35}}, 0,
       {{PreRunCheck::Q3, QStringLiteral("由于有教师周课时数大于23，排课可能会失败，要继续吗？")}}},
      {"nothing assigned, two units", {{1, 0}, {2, 0}}, 2, {{PreRunCheck::M4, m4}}},
      {"nothing assigned, one unit", {{1, 0}}, 1, {}},
      {"twice the sum just below units - 1", {{1, 5}, {2, 5}}, 22,
       {{PreRunCheck::M4, m4}}},
      {"twice the sum equal to units - 1", {{1, 5}, {2, 5}}, 21, {}},
  };
  for (const Case& c : cases) {
    School s;
    EXPECT_EQ(shown(preRunMessages(s.m, c.rows, c.units)), c.expected) << c.what;
  }
}

TEST(PreRunChecks, RowsInGridOrderNamedByTheirOwnTeacher) {
  School s;
  s.load(3, 0, 15, 0);  // Q1
  s.load(2, 1, 20, 0);  // M1
  s.load(1, 2, 20, 0);  // M1 too, but after 李老师 in this grid order
  // A sorted grid: row 1 shows teacher 3, row 2 teacher 2, row 3 teacher 1.
  const auto messages = preRunMessages(s.m, {{3, 15}, {2, 20}, {1, 20}}, 0);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].text, QStringLiteral("王老师正课过多，您确定需要这样排课吗？"));
  EXPECT_TRUE(messages[0].question);
  EXPECT_EQ(messages[1].text.left(9), QStringLiteral("由于李老师的正课数"));
  EXPECT_FALSE(messages[1].question);
}

TEST(PreRunChecks, RowsWithoutPeriodsAreNotCheckedOneByOne) {
  School s;
  s.load(1, 0, 25, 0);  // lessons in the assignment, but the summary says 0
  EXPECT_TRUE(preRunMessages(s.m, {{1, 0}}, 0).empty());
}

TEST(PreRunChecks, DivisionNotTakingPartIsIgnored) {
  School s;
  // Division 2 offers a shorter week but does not take part; its class still
  // has an assignment.
  s.m.divisionSettings[2] = {0, 3, 2, 0};
  s.load(1, 11, 19, 0);
  EXPECT_EQ(shown(preRunMessages(s.m, {{1, 19}}, 0)),
            (std::vector<Shown>{{PreRunCheck::Q1, QStringLiteral("张老师正课过多，您确定需要这样排课吗？")}}));
  s.m.divisionSettings[2].takesPart = 1;  // once it takes part, A = 12
  EXPECT_EQ(preRunMessages(s.m, {{1, 19}}, 0).front().check, PreRunCheck::M1);
}

TEST(PreRunChecks, AnswersDecideOnlyWhatIsShownAndWhetherTheRunStarts) {
  School s;
  s.load(1, 0, 15, 0);   // Q1
  s.load(2, 1, 0, 30);   // Q2 and then Q3 for the staff
  s.load(3, 2, 0, 1);    // Q4
  const std::vector<TeacherRow> rows = {{1, 15}, {2, 30}, {3, 1}};
  const auto passing = preRunMessages(s.m, rows, 0);
  ASSERT_EQ(passing.size(), 4u);
  const auto refused = preRunMessages(s.m, rows, 200);  // M4 at the end
  ASSERT_EQ(refused.size(), 5u);

  struct Case {
    const char* what;
    const std::vector<PreRunMessage>* messages;
    std::vector<PreRunAnswer> answers;
    bool mayStart;
    std::vector<PreRunCheck> seen;
  };
  using A = PreRunAnswer;
  using C = PreRunCheck;
  const std::vector<Case> cases = {
      {"Yes to all", &passing, {A::Yes, A::Yes, A::Yes, A::Yes}, true, {C::Q1, C::Q2, C::Q3, C::Q4}},
      {"No to Q3", &passing, {A::Yes, A::Yes, A::No}, false, {C::Q1, C::Q2, C::Q3}},
      {"Cancel silences later questions", &passing, {A::Cancel}, true, {C::Q1}},
      {"Cancel, then the refusal still shows", &refused, {A::Yes, A::Cancel}, false, {C::Q1, C::Q2, C::M4}},
  };
  for (const Case& c : cases) {
    std::vector<PreRunCheck> seen;
    std::size_t next = 0;
    const bool mayStart = walkPreRunMessages(*c.messages, [&](const PreRunMessage& msg) {
      seen.push_back(msg.check);
      return msg.question && next < c.answers.size() ? c.answers[next++] : A::Yes;
    });
    EXPECT_EQ(mayStart, c.mayStart) << c.what;
    EXPECT_EQ(seen, c.seen) << c.what;
  }
}

// Schools no timetable can hold are refused before any attempt, with the class
// (or teacher) and the numbers; a school just inside each limit is not.
TEST(PreRunChecks, ProofsThatTheSchoolCannotBeScheduled) {
  using namespace kelvora::test;
  // Two classes of grade 1 in a week of 5 days with 4 + 3 periods.
  const auto base = [] {
    auto model = emptySchool();
    setDivision(*model, 0, {});
    std::array<int, kGrades> counts{};
    counts[1] = 2;
    setClassCounts(*model, counts);
    model->teachers[1].name = QStringLiteral("张伟");
    return model;
  };
  const auto periods = [](SchoolModel& m, int s, int n) { m.curriculumSchemes[0].periods[1][s] = std::uint8_t(n); };
  // 25 lessons, one of them a preset 语文 on Monday morning; the first `na`
  // afternoon periods of the first class not taught.
  const auto crowded = [&](SchoolModel& m, int na) {
    periods(m, subject::Chinese, 10);
    periods(m, subject::Maths, 5);
    periods(m, subject::Sports, 10);
    for (int k = 0; k < na; ++k) setPreset(m, 0, k / 3 * 7 + 4 + k % 3, kSubjectNA);
    setPreset(m, 0, 0, subject::Chinese);
  };
  // Morning-only 语文 and 数学, 10 each, with two mornings of the first class not taught.
  const auto mornings = [&](SchoolModel& m, int maths) {
    m.ruleFlags[0][RuleMorningOnly][subject::Chinese] = m.ruleFlags[0][RuleMorningOnly][subject::Maths] = 1;
    periods(m, subject::Chinese, 10);
    periods(m, subject::Maths, maths);
    setPreset(m, 0, 0, kSubjectNA);
    setPreset(m, 0, 8, kSubjectNA);
  };
  // 张伟 teaches 数学 in both classes; 数学 is preset on Monday's fourth period
  // of the first class and in `slot` of the second.
  const auto presets = [&](SchoolModel& m, int slot, int secondTeacher) {
    periods(m, subject::Maths, 4);
    m.assignment[subject::Maths][0] = 1;
    m.assignment[subject::Maths][1] = std::uint8_t(secondTeacher);
    setPreset(m, 0, 3, subject::Maths);
    setPreset(m, 1, slot, subject::Maths);
  };
  // `classes` classes of grade 1.
  const auto classes = [](SchoolModel& m, int n) {
    std::array<int, kGrades> counts{};
    counts[1] = n;
    setClassCounts(m, counts);
  };
  // 张伟 teaches `n` lessons of subject s in each of the first `count` classes.
  const auto teaches = [&](SchoolModel& m, int s, int n, int count) {
    classes(m, count);
    periods(m, s, n);
    for (int c = 0; c < count; ++c) m.assignment[s][c] = 1;
  };
  // 张伟 teaches 数学, two lessons, in the first class, and cannot teach at `away`.
  const auto unavailable = [&](SchoolModel& m, SlotSet away) {
    periods(m, subject::Maths, 2);
    m.assignment[subject::Maths][0] = 1;
    m.teachers[1].unavailable = away;
  };
  // Class c taught only at the slots of `open`: every other slot of its week "NA".
  const auto onlyAt = [](SchoolModel& m, int c, SlotSet open) {
    for (int t = 0; t < 5 * kPeriodsPerDay; ++t)
      if (!hasSlot(open, t)) setPreset(m, c, t, kSubjectNA);
  };
  // 一<1> taught at `open`: 语文 by 张伟 and 数学 by 李强, one each; 二<1>
  // has 张伟's 语文 and 三<1> 李强's 数学, at Monday's first period only.
  const auto twoTeachers = [&](SchoolModel& m, SlotSet open) {
    std::array<int, kGrades> counts{};
    counts[1] = counts[2] = counts[3] = 1;
    setClassCounts(m, counts);
    m.teachers[2].name = QStringLiteral("李强");
    m.curriculumSchemes[0].periods[1][subject::Chinese] = m.curriculumSchemes[0].periods[1][subject::Maths] = 1;
    m.curriculumSchemes[0].periods[2][subject::Chinese] = m.curriculumSchemes[0].periods[3][subject::Maths] = 1;
    m.assignment[subject::Chinese][0] = m.assignment[subject::Chinese][1] = 1;
    m.assignment[subject::Maths][0] = m.assignment[subject::Maths][2] = 2;
    onlyAt(m, 0, open);
    onlyAt(m, 1, 0b1);
    onlyAt(m, 2, 0b1);
  };
  struct Case {
    const char* what;
    std::function<void(SchoolModel&)> change;
    std::optional<PreRunCheck> check;
    QString text;
  };
  const Case cases[] = {
      {"24 lessons to place, 23 free slots after 11 NA and a preset", [&](SchoolModel& m) { crowded(m, 11); },
       PreRunCheck::ClassSlots, QStringLiteral("一<1>有 24 节课要排，但除去不排和预设的时段只剩 23 个可排时段，请减少该班课时或修改预设")},
      // Counting sees 24 slots for 24 lessons; but three subjects at two a
      // day fill only 6 of Friday's 7 slots.
      {"24 lessons of three subjects in 24 free slots", [&](SchoolModel& m) { crowded(m, 10); },
       PreRunCheck::ClassMatching, QStringLiteral("一<1> 语文 9 节、数学 5 节 和 体育 10 节 只能排在周一上午第二、三、四节、周二、周三上午、周四上午、下午第二、三节、周五全天的 24 个时段"
                      "，按每天、每半天的节数限制最多排 23 节，请减少课时，或修改排课规则、预设、不排课时间")},
      {"24 lessons of four subjects in 24 free slots",
       [&](SchoolModel& m) {
         crowded(m, 10);
         periods(m, subject::Sports, 9);
         periods(m, subject::Music, 1);
       },
       std::nullopt, {}},
      // 音乐 of the first two classes fits each class's three Monday slots,
      // and the teacher has the week for all six lessons; but not four of them
      // in those three slots.
      {"a teacher's lessons of two classes that share three slots",
       [&](SchoolModel& m) {
         teaches(m, subject::Music, 2, 3);
         onlyAt(m, 0, 0b111);
         onlyAt(m, 1, 0b111);
       },
       PreRunCheck::TeacherMatching, QStringLiteral("教师张伟的课 一<1> 音乐 2 节 和 一<2> 音乐 2 节 只能排在周一上午第一、二、三节的 3 个时段"
                      "，请减少其课时、修改排课规则或分给别的教师")},
      {"a teacher's lessons of two classes that share four slots",
       [&](SchoolModel& m) {
         teaches(m, subject::Music, 2, 3);
         onlyAt(m, 0, 0b1111);
         onlyAt(m, 1, 0b1111);
       },
       std::nullopt, {}},
      // The school's 35 slots hold its six lessons; the three slots the first
      // two classes share hold three of their four.
      {"体育 of two classes for a venue of one, in three shared slots",
       [&](SchoolModel& m) {
         classes(m, 3);
         periods(m, subject::Sports, 2);
         m.venueLimits.push_back({subject::Sports, 1});
         onlyAt(m, 0, 0b111);
         onlyAt(m, 1, 0b111);
       },
       PreRunCheck::VenueMatching, QStringLiteral("体育 场地每节最多 1 个班：一<1> 体育 2 节 和 一<2> 体育 2 节 只能排在周一上午第一、二、三节的 3 个时段"
                      "，共 3 个班次，请放宽场地限制、减少课时或修改排课规则、预设")},
      // Both classes full on Monday morning, 数学 not first: the first period
      // needs the teacher's 语文 in both classes at once.
      {"two full classes that need their 语文 teacher at the same time",
       [&](SchoolModel& m) {
         teaches(m, subject::Chinese, 2, 2);
         periods(m, subject::Maths, 2);
         m.ruleFlags[0][RuleNotFirstMorning][subject::Maths] = 1;
         onlyAt(m, 0, 0b1111);
         onlyAt(m, 1, 0b1111);
       },
       PreRunCheck::JointMatching, QStringLiteral("教师张伟任课的 一<1>、一<2> 合起来看：一<1> 语文 2 节、一<1> 数学 2 节、一<2> 语文 2 节 和 一<2> 数学 2 节 只能排在周一上午的 4 个时段"
                      "，教师张伟同一时段只能上一个班的课，最多排 7 节，请减少课时、把部分课分给别的教师，或修改排课规则、预设")},
      {"two full classes sharing their 语文 teacher",
       [&](SchoolModel& m) {
         teaches(m, subject::Chinese, 2, 2);
         periods(m, subject::Maths, 2);
         onlyAt(m, 0, 0b1111);
         onlyAt(m, 1, 0b1111);
       },
       std::nullopt, {}},
      // 一<1> has two slots for 张伟's 语文 and 李强's 数学; 二<1> and 三<1>
      // hold their one lesson of each teacher at the first slot, so both of
      // 一<1>'s lessons need the second. Each class, teacher and teacher's
      // classes alone find room; only all of them together do not.
      {"two teachers each needed elsewhere at one of a class's two slots",
       [&](SchoolModel& m) { twoTeachers(m, 0b11); },
       PreRunCheck::JointProgramme,
       QStringLiteral("合并计算：教师张伟、教师李强，一<1>的可排时段合起来容纳不下这些课，全校尚需排 4 节，最多只能排 3 节"
                      "，请减少课时、放宽场地限制或教师不排课时间，或修改排课规则、预设")},
      {"two teachers each needed elsewhere, a class with three slots", [&](SchoolModel& m) { twoTeachers(m, 0b111); },
       std::nullopt, {}},
      {"20 morning lessons, 18 free mornings", [&](SchoolModel& m) { mornings(m, 10); }, PreRunCheck::HalfDaySlots,
       QStringLiteral("一<1>只能排在上午的课（语文、数学）有 20 节，但上午只剩 18 个可排时段，请修改排课规则、教学计划或预设")},
      {"18 morning lessons in 18 free mornings", [&](SchoolModel& m) { mornings(m, 8); }, std::nullopt, {}},
      {"16 afternoon-only lessons, 15 afternoons",
       [&](SchoolModel& m) {
         m.ruleFlags[0][RuleAfternoonOnly][subject::Music] = 1;
         periods(m, subject::Music, 16);
       },
       PreRunCheck::HalfDaySlots,
       QStringLiteral("一<1>只能排在下午的课（音乐）有 16 节，但下午只剩 15 个可排时段，请修改排课规则、教学计划或预设")},
      {"one teacher preset in two classes at once", [&](SchoolModel& m) { presets(m, 3, 1); }, PreRunCheck::PresetClash,
       QStringLiteral("教师张伟在周一第四节同时预设在一<1>和一<2>，请修改预设或任课分配")},
      {"the same teacher preset at another time", [&](SchoolModel& m) { presets(m, 4, 1); }, std::nullopt, {}},
      {"another teacher preset at the same time", [&](SchoolModel& m) { presets(m, 3, 2); }, std::nullopt, {}},
      {"two lessons, one slot the teacher can teach at", [&](SchoolModel& m) { unavailable(m, kAllWeekSlots & ~slotBit(0)); },
       PreRunCheck::TeacherSlots,
       QStringLiteral("教师张伟有 2 节课要排，但除去不排课时间（含教研活动）只剩 1 个可排时段，请减少其课时或修改不排课时间")},
      {"the last slot taken by the group's activity",
       [&](SchoolModel& m) {
         unavailable(m, kAllWeekSlots & ~slotBit(0) & ~slotBit(1));
         m.teachers[1].subject = subject::Maths;
         m.activities.push_back({QStringLiteral("数学教研"), subject::Maths, slotBit(1)});
       },
       PreRunCheck::TeacherSlots,
       QStringLiteral("教师张伟有 2 节课要排，但除去不排课时间（含教研活动）只剩 1 个可排时段，请减少其课时或修改不排课时间")},
      {"two lessons, two slots", [&](SchoolModel& m) { unavailable(m, kAllWeekSlots & ~slotBit(0) & ~slotBit(30)); },
       std::nullopt, {}},
      {"40 lessons of 体育 for a venue of one class in 35 slots",
       [&](SchoolModel& m) {
         classes(m, 4);
         periods(m, subject::Sports, 10);
         m.venueLimits.push_back({subject::Sports, 1});
       },
       PreRunCheck::VenueSlots,
       QStringLiteral("体育场地每节最多 1 个班，可排体育的 35 个时段最多上 35 节，但全校有 40 节体育课，请放宽场地限制或减少课时")},
      // Not first in the morning nor last in the afternoon: 25 of the 35 slots.
      {"54 lessons of 体育 for a venue of two classes in the 25 slots rule 6 leaves",
       [&](SchoolModel& m) {
         m.ruleFlags[0][RuleNotFirstMorning][subject::Sports] = m.ruleFlags[0][RuleNotLastAfternoon][subject::Sports] = 1;
         classes(m, 6);
         periods(m, subject::Sports, 9);
         m.venueLimits.push_back({subject::Sports, 2});
       },
       PreRunCheck::VenueSlots,
       QStringLiteral("体育场地每节最多 2 个班，可排体育的 25 个时段最多上 50 节，但全校有 54 节体育课，请放宽场地限制或减少课时")},
      {"a preset lesson where its teacher is away",
       [&](SchoolModel& m) {
         presets(m, 4, 2);
         m.teachers[1].unavailable = SlotSet{0x7F};  // all Monday
       },
       PreRunCheck::PresetAtUnavailableSlot,
       QStringLiteral("一<1>的数学预设在周一上午第四节，但张伟 周一全天不排课，请修改预设或不排课时间")},
      {"a preset lesson in its teacher's meeting",
       [&](SchoolModel& m) {
         presets(m, 4, 2);
         m.teachers[1].subject = subject::Maths;
         m.activities.push_back({QStringLiteral("数学教研"), subject::Maths, slotBit(3)});
       },
       PreRunCheck::PresetAtUnavailableSlot,
       QStringLiteral("一<1>的数学预设在周一上午第四节，但张伟 周一上午第四节有数学教研，请修改预设或不排课时间")},
      {"a clash of a teacher whose name says 教师",
       [&](SchoolModel& m) {
         presets(m, 3, 1);
         m.teachers[1].name = QStringLiteral("教师1");
       },
       PreRunCheck::PresetClash, QStringLiteral("教师1在周一第四节同时预设在一<1>和一<2>，请修改预设或任课分配")},
      {"40 lessons of 体育 for a venue of two classes",
       [&](SchoolModel& m) {
         classes(m, 4);
         periods(m, subject::Sports, 10);
         m.venueLimits.push_back({subject::Sports, 2});
       },
       std::nullopt, {}},
      {"11 语文 in a class, at most twice a day over 5 days", [&](SchoolModel& m) { periods(m, subject::Chinese, 11); },
       PreRunCheck::DailyCap,
       QStringLiteral("一<1>语文每周 11 节，但每天最多 2 节，可排的 5 天最多排 10 节，请减少课时或修改排课规则、预设")},
      {"10 语文 in a class, twice a day over 5 days", [&](SchoolModel& m) { periods(m, subject::Chinese, 10); }, std::nullopt, {}},
      {"a teacher's 21 morning-only lessons for 20 mornings",
       [&](SchoolModel& m) {
         m.ruleFlags[0][RuleMorningOnly][subject::Chinese] = 1;
         teaches(m, subject::Chinese, 7, 3);
       },
       PreRunCheck::TeacherHalfDay,
       QStringLiteral("教师张伟只能排在上午的课有 21 节（一<1>语文 7 节、一<2>语文 7 节、一<3>语文 7 节），"
                      "但上午只有 20 个可排时段，请减少其课时、修改排课规则或分给别的教师")},
      {"a teacher's 16 morning-only lessons, rule 6 leaving 15 mornings",
       [&](SchoolModel& m) {
         m.ruleFlags[0][RuleMorningOnly][subject::Chinese] = m.ruleFlags[0][RuleNotFirstMorning][subject::Chinese] = 1;
         teaches(m, subject::Chinese, 8, 2);
       },
       PreRunCheck::TeacherHalfDay,
       QStringLiteral("教师张伟只能排在上午的课有 16 节（一<1>语文 8 节、一<2>语文 8 节），"
                      "但上午只有 15 个可排时段（共 20 个，排课规则除去 5 个），请减少其课时、修改排课规则或分给别的教师")},
      {"a teacher's 18 afternoon-only lessons for 15 afternoons",
       [&](SchoolModel& m) {
         m.ruleFlags[0][RuleAfternoonOnly][subject::Music] = 1;
         teaches(m, subject::Music, 6, 3);
       },
       PreRunCheck::TeacherHalfDay,
       QStringLiteral("教师张伟只能排在下午的课有 18 节（一<1>音乐 6 节、一<2>音乐 6 节、一<3>音乐 6 节），"
                      "但下午只有 15 个可排时段，请减少其课时、修改排课规则或分给别的教师")},
      {"a teacher's 15 afternoon-only lessons in 15 afternoons",
       [&](SchoolModel& m) {
         m.ruleFlags[0][RuleAfternoonOnly][subject::Music] = 1;
         teaches(m, subject::Music, 5, 3);
       },
       std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto model = base();
    c.change(*model);
    const auto messages = preRunMessages(*model, {}, 0);
    if (!c.check) {
      EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
      continue;
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].check, *c.check);
    EXPECT_FALSE(messages[0].question);
    EXPECT_EQ(messages[0].text, c.text);
  }
}

// The whole week as one programme refuses nothing that has a timetable: the
// dense schools (the 78-class one also with teachers' afternoons off, meetings
// and a 体育 venue of a quarter of the classes) and the largest school.
TEST(PreRunChecks, TheWholeWeekProgrammeRefusesNoSchoolWithATimetable) {
  using namespace kelvora::test;
  std::vector<std::pair<const char*, std::unique_ptr<SchoolModel>>> schools;
  schools.emplace_back("Junior24", buildDenseSchool(DenseSchool::Junior24));
  schools.emplace_back("Junior78", buildDenseSchool(DenseSchool::Junior78));
  schools.emplace_back("constrained Junior78", buildConstrainedDenseSchool(DenseSchool::Junior78));
  schools.emplace_back("XL", buildSchool(SchoolSize::XL));
  for (const auto& [name, model] : schools) {
    SCOPED_TRACE(name);
    const SchedulerInput input(*model);
    const auto refusal = lpProof(input, RepairPlan(input));
    EXPECT_FALSE(refusal.has_value()) << refusal->text.toStdString();
  }
}

// Slots in a proof's words: runs of days with the same periods joined.
TEST(PreRunChecks, SlotGroupsInWords) {
  const auto afternoon = [](int day) { return SlotSet{0x70} << (day * kPeriodsPerDay); };
  const SlotSet week = (SlotSet{1} << (5 * kPeriodsPerDay)) - 1;  // Monday to Friday
  struct Case {
    SlotSet set;
    const char* text;
  };
  const Case cases[] = {
      {afternoon(1) | afternoon(2) | afternoon(3), "周二至周四下午"},
      {afternoon(0) | afternoon(2), "周一下午、周三下午"},
      {afternoon(0) | afternoon(1) | (SlotSet{0x7F} << 28), "周一、周二下午、周五全天"},
      {slotBit(0) | slotBit(1) | slotBit(7 + 5), "周一上午第一、二节、周二下午第二节"},
  };
  for (const Case& c : cases) EXPECT_EQ(slotGroupsText(c.set, week), QString::fromUtf8(c.text));
}
