// New schools from the wizard's choices: the week's notation, the templates'
// totals against the week, and a new school that schedules once it has
// teachers.
#include "naming.h"
#include "newschool.h"
#include "schedulerinput.h"
#include "schedulerrun.h"
#include "subjectnames.h"
#include "timetablevalidator.h"

#include <gtest/gtest.h>

using namespace kelvora;

namespace {

// The week must be in a notation that SchoolWeek::parse accepts, because its result is
// dereferenced unchecked.
NewSchoolChoices choices(std::initializer_list<std::pair<int, int>> gradeClasses, const QString& week = QStringLiteral("5x4+3")) {
  NewSchoolChoices s;
  s.schoolName = QStringLiteral("实验学校");
  for (const auto& [grade, classes] : gradeClasses) s.classCounts[grade] = classes;
  s.week = *SchoolWeek::parse(week);
  return s;
}

// A sample staff: each subject's teachers take classes in order up to 16
// periods a week; a class's 语文 teacher heads it and holds its 班会.
void giveTeachers(SchoolModel& m) {
  constexpr int kChinese = 1, kClassMeeting = 10;
  // Numbers start at 1 because 0 in an assignment means that nobody teaches the subject.
  int next = 1;
  for (int s = 1; s < kListedSubjects; ++s) {
    // 班会 is left to the last loop, which needs the 语文 assignments to be complete.
    if (s == kClassMeeting) continue;
    // Starting again for each subject keeps a teacher from getting classes in two subjects here.
    int teacher = 0, load = 0;
    for (int c = 0; c < m.classCount; ++c) {
      const int periods = unitPeriods(m, c, s);
      if (periods == 0) continue;
      // With 6 periods a class, the first teacher takes two classes (12); a third would make 18,
      // so the next teacher starts there. A class above 16 by itself still gets one teacher.
      if (teacher == 0 || load + periods > 16) {
        teacher = next++;
        load = 0;
        m.teachers[teacher] = {QStringLiteral("%1老师%2").arg(subjectDisplayName(m, s)).arg(teacher), s};
      }
      // Assignments hold eight bits, so the staff must stay within 255 teachers.
      m.assignment[s][c] = std::uint8_t(teacher);
      load += periods;
    }
  }
  for (int c = 0; c < m.classCount; ++c) {
    m.classInfo[c].headTeacher = m.assignment[kChinese][c];
    if (unitPeriods(m, c, kClassMeeting) > 0) m.assignment[kClassMeeting][c] = m.assignment[kChinese][c];
  }
}

}  // namespace

TEST(NewSchool, WeekNotation) {
  struct Case {
    const char* text;
    int teaching;  // 0: refused
  };
  // The total is days times periods, and a half day adds its morning only: 5.5x4+3 is 5 * 7 + 4 =
  // 39. Refused are too few or too many days, a fifth morning or fourth afternoon period, and a
  // text without the afternoon part.
  const Case cases[] = {{"5x4+3", 35}, {"5.5x4+3", 39}, {"6x4+3", 42}, {"4.5x4+3", 32}, {"5x3+2", 25},
                        {" 5 × 4 + 3 ", 35}, {"7x4+3", 49}, {"7.5x4+3", 0}, {"4x4+3", 0}, {"5x5+3", 0},
                        {"5x4+4", 0}, {"8x4+3", 0}, {"5x4", 0}, {"", 0}};
  for (const Case& c : cases) {
    const auto week = SchoolWeek::parse(QString::fromUtf8(c.text));
    EXPECT_EQ(week ? week->teachingSlots() : 0, c.teaching) << c.text;
    if (week) {
      // What text() writes must read back as the same week, also when the input had spaces or
      // another multiplication sign.
      EXPECT_EQ(SchoolWeek::parse(week->text()), week) << c.text;
    }
  }
}

TEST(NewSchool, TemplateTotalsFitTheUsualWeek) {
  // Indexed by grade; entry 0 stands for no grade and has no periods.
  const int expected[kGrades] = {0, 26, 26, 30, 30, 30, 30, 34, 34, 34, 35, 35, 35};
  const int week = SchoolWeek{}.teachingSlots();
  for (int g = 0; g < kGrades; ++g) {
    EXPECT_EQ(templateWeeklyTotal(CurriculumTemplate::National, g), expected[g]) << g;
    EXPECT_LE(expected[g], week);
    EXPECT_EQ(templateWeeklyTotal(CurriculumTemplate::Blank, g), 0);
  }
  // A week too short for the curriculum is refused with both numbers.
  EXPECT_EQ(newSchoolProblem(choices({{7, 6}, {9, 6}}, QStringLiteral("5x3+3"))),
            QStringLiteral("初一每周 34 节，超过一周的 30 个上课时段：请增加上课天数或每天的节数，或选用“空白”课标"));
  // The blank curriculum asks for no periods, so even a week of 25 slots holds it.
  NewSchoolChoices blank = choices({{7, 6}}, QStringLiteral("5x3+2"));
  blank.curriculum = CurriculumTemplate::Blank;
  EXPECT_EQ(newSchoolProblem(blank), QString());
  EXPECT_EQ(newSchoolProblem(choices({})), QStringLiteral("请至少为一个年级设定班级数"));
  EXPECT_EQ(newSchoolProblem(choices({{7, 32}})), QStringLiteral("初一的班级数为 32，每个年级应有 0 到 31 个班"));
  NewSchoolChoices unnamed = choices({{7, 1}});
  // A name of spaces alone counts as missing.
  unnamed.schoolName = QStringLiteral("  ");
  EXPECT_EQ(newSchoolProblem(unnamed), QStringLiteral("请输入学校名称"));
}

TEST(NewSchool, IsReadyWithTodaysNamesAndTheUsualRules) {
  const SchoolDocument d = makeNewSchool(choices({{7, 6}, {8, 6}, {9, 6}}));
  const SchoolModel& m = d.model;
  EXPECT_EQ(m.classCount, 18);
  EXPECT_EQ(classLabel(m, 0), QStringLiteral("初一<1>"));
  EXPECT_EQ(m.divisionSettings[1], (DivisionSettings{1, 4, 3, 16 + 3}));
  // No primary grade was chosen, so that division stays out of the school.
  EXPECT_EQ(m.divisionSettings[0].takesPart, 0);
  EXPECT_EQ(m.curriculumSchemes[0].name, QStringLiteral("义务教育课程方案（2022年版）"));
  for (const auto& [s, name] : {std::pair{8, "道德与法治"}, {20, "信息科技"}, {23, "劳动"}, {5, "体育与健康"}, {25, "综合实践活动"}, {11, "科学"}})
    EXPECT_EQ(subjectDisplayName(m, s), QString::fromUtf8(name));
  EXPECT_EQ(subjectByName(m, QStringLiteral("品德")), 8);  // old lists still match
  EXPECT_EQ(m.ruleFlags[0][RuleMorningOnly][1], 1);
  EXPECT_EQ(m.ruleFlags[0][RuleMorningOnly][3], 1);
  EXPECT_EQ(m.ruleFlags[0][RuleOnlyLastAfternoon][10], 1);
  // Row 0 holds the starts and row 2 the ends of the same term, so the first period lasts 45
  // minutes.
  EXPECT_EQ(m.periodTimes[0][0], QStringLiteral("08:00"));
  EXPECT_EQ(m.periodTimes[2][0], QStringLiteral("08:45"));
  // A new school comes without staff: subject 1 of class 0 has no teacher, and teacher 1 has no
  // subject.
  EXPECT_EQ(m.assignment[1][0], 0);
  EXPECT_EQ(m.teachers[1].subject, 0);
  EXPECT_FALSE(d.hasTimetable);
}

TEST(NewSchool, SchedulesOnceItHasTeachers) {
  // The senior school's week has 39 slots for 35 periods a class, so its schedule also has to cope
  // with a half day.
  const std::pair<const char*, NewSchoolChoices> schools[] = {
      {"junior", choices({{7, 6}, {8, 6}, {9, 6}})},
      {"primary", choices({{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}})},
      {"senior, Saturday morning", choices({{10, 3}, {11, 3}, {12, 3}}, QStringLiteral("5.5x4+3"))},
  };
  for (const auto& [what, choices] : schools) {
    SCOPED_TRACE(what);
    ASSERT_EQ(newSchoolProblem(choices), QString());
    SchoolDocument made = makeNewSchool(choices);
    giveTeachers(made.model);
    // Through the document, as the window saves and opens it.
    const SchoolDocumentResult read = parseSchoolDocument(schoolDocumentJson(made));
    // Has to stop the test on failure, since the document is dereferenced next.
    ASSERT_TRUE(read.document) << read.error.toStdString();
    // Scheduling uses the model that was read back, so anything the document loses that the
    // scheduler needs can show up here.
    SchoolModel m = read.document->model;
    EXPECT_EQ(m.subjectNames, made.model.subjectNames);
    SchedulerRun run(std::make_shared<const SchedulerInput>(m), 7, 1);
    run.start();
    // The result is taken only after the run has ended; before that, latest() could give an
    // unfinished timetable.
    run.wait();
    const auto result = run.latest();
    ASSERT_EQ(result.state, SchedulerRun::State::Completed) << result.unplaced << result.result.message.toStdString();
    result.timetable.applyTo(m);
    // A completed run is not taken at its word: the validator checks the timetable again, once it
    // is in the model.
    EXPECT_EQ(timetableProblems(m), QStringList());
  }
}
