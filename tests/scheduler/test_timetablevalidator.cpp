// The validator states the rules every finished timetable keeps: a sound
// timetable passes, and moving one lesson so that it breaks one rule is found.

#include "naming.h"
#include "schoolfixtures.h"
#include "timetablevalidator.h"

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

using namespace subject;

// Class 0 (初一, Monday to Friday) and class 1 (高一, whose week ends on
// Saturday morning), rule scheme 0:
//   语文 morning only, once a day         (pass 4)
//   数学 once a day, half-day, double     (pass 9: rules 4, 5 and 7)
//   体育 not first, not last afternoon    (pass 6)
//   班会 last afternoon period            (pass 1)
//   音乐 no rule                          (pass 9)
std::unique_ptr<SchoolModel> soundSchool() {
  auto model = emptySchool();
  setDivision(*model, 1, {});
  setDivision(*model, 2, {4, 3, 16 * 2 + 4});
  std::array<int, kGrades> counts{};
  counts[7] = counts[10] = 1;
  setClassCounts(*model, counts);
  const auto flag = [&](int kind, int s) { model->ruleFlags[0][kind][s] = 1; };
  flag(RuleMorningOnly, Chinese);
  flag(RuleOncePerDay, Chinese);
  for (const int kind : {RuleOncePerDay, RuleOncePerHalfDay, RuleDoublePeriod}) flag(kind, Maths);
  flag(RuleNotFirstMorning, Sports);
  flag(RuleNotLastAfternoon, Sports);
  flag(RuleOnlyLastAfternoon, ClassMeeting);

  auto& junior = model->curriculumSchemes[0].periods[7];
  junior[Chinese] = 5;
  junior[Maths] = 6;
  junior[Sports] = 3;
  junior[ClassMeeting] = 1;
  junior[Music] = 3;
  model->curriculumSchemes[0].periods[10][ClassMeeting] = 1;
  const std::pair<int, int> teachers[] = {{Chinese, 1}, {Maths, 2}, {Sports, 3}, {ClassMeeting, 1}, {Music, 4}};
  for (const auto& [s, m] : teachers) model->assignment[s][0] = static_cast<std::uint8_t>(m);
  model->assignment[ClassMeeting][1] = 5;

  const auto put = [&](int c, int t, int s) {
    model->slotSubject[t][c] = static_cast<std::uint8_t>(s);
    model->slotTeacher[t][c] = model->assignment[s][c];
  };
  for (int d = 0; d < 5; ++d) put(0, d * 7 + 3, Chinese);
  for (const int t : {1, 2, 8, 15, 22, 29}) put(0, t, Maths);  // a double on Monday morning
  for (const int t : {4, 11, 18}) put(0, t, Sports);
  for (const int t : {12, 13, 19}) put(0, t, Music);            // twice on Tuesday
  put(0, 34, ClassMeeting);
  put(1, 34, ClassMeeting);
  return model;
}

TEST(TimetableValidator, TeacherTimesAndVenueLimits) {
  auto model = soundSchool();
  model->teachers[2].name = QStringLiteral("王秀英");
  model->teachers[2].subject = Maths;
  model->teachers[2].unavailable = slotBit(1);
  model->activities.push_back({QStringLiteral("数学教研"), Maths, slotBit(22)});
  model->venueLimits.push_back({Sports, 1});
  model->curriculumSchemes[0].periods[10][Sports] = 1;
  model->slotSubject[4][1] = Sports;
  EXPECT_EQ(timetableProblems(*model),
            (QStringList{QStringLiteral("初一<1> 星期一上午第二节：王秀英 周一上午第二节不排课"),
                         QStringLiteral("初一<1> 星期四上午第二节：王秀英 周四上午第二节有数学教研"),
                         QStringLiteral("星期一下午第一节：体育 课有 2 个班同时上，体育 场地每节最多 1 个班")}));
  // The user's own presets are theirs to place.
  setPreset(*model, 0, 1, Maths);
  setPreset(*model, 0, 4, Sports);
  setPreset(*model, 1, 4, Sports);
  EXPECT_EQ(timetableProblems(*model),
            QStringList{QStringLiteral("初一<1> 星期四上午第二节：王秀英 周四上午第二节有数学教研")});
}

TEST(TimetableValidator, SoundTimetablePasses) {
  auto model = soundSchool();
  EXPECT_EQ(timetableProblems(*model), QStringList());
}

// Each rule broken by one lesson moved. 每日尽可能不重复 is kept "where
// possible": a second lesson on a day while another day has none is a note
// of its own, and the timetable has no problem.
TEST(TimetableValidator, EachBrokenRuleIsFound) {
  struct Move {
    const char* rule;
    int classIndex, from, to;
    const char* found;
    bool note = false;
  };
  const Move moves[] = {
      {"morning only", 0, 3, 5, "星期一下午第二节：不在排课规则允许的时段"},
      {"not first morning", 0, 4, 21, "星期四上午第一节：不在排课规则允许的时段"},
      {"not last afternoon", 0, 4, 27, "星期四下午第三节：不在排课规则允许的时段"},
      {"last afternoon period", 0, 34, 33, "星期五下午第二节：不在排课规则允许的时段"},
      {"pass 1 only on days with afternoons", 1, 34, 38, "星期六上午第四节：不在排课规则允许的时段"},
      {"never three a day", 0, 19, 7, "音乐 星期二：一天有 3 节"},
      {"never three a day, rule 5 too", 0, 15, 0, "数学 星期一：一天有 3 节"},
      {"rule 5: apart in one half-day", 0, 1, 0, "数学 星期一：违反“每半日不能重复”"},
      {"rule 5: a second double period", 0, 8, 23, "数学 星期四：违反“每半日不能重复”"},
      {"rule 4: a second before every day has one", 0, 10, 0, "初一<1> 语文 星期一：一天有 2 节（每日尽可能不重复，仅提示）", true},
      {"rule 4, other half-day", 0, 8, 26, "初一<1> 数学 星期四：一天有 2 节（每日尽可能不重复，仅提示）", true},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.rule);
    auto model = soundSchool();
    const int c = move.classIndex;
    ASSERT_EQ(model->slotSubject[move.to][c], 0);
    std::swap(model->slotSubject[move.from][c], model->slotSubject[move.to][c]);
    std::swap(model->slotTeacher[move.from][c], model->slotTeacher[move.to][c]);
    const QStringList problems = timetableProblems(*model);
    const QStringList found = move.note ? timetableNotes(*model) : problems;
    if (move.note) {
      EXPECT_EQ(problems, QStringList());
    }
    EXPECT_TRUE(found.join(u'|').contains(QString::fromUtf8(move.found))) << found.join(u'|').toStdString();
  }
}

}  // namespace

namespace {

TEST(TimetableValidator, ATeacherClashNamesBothClasses) {
  auto model = soundSchool();
  // The first class's teacher of its first lesson also takes the second
  // class then; a name that says 教师 is not said twice.
  const int slot = [&] {
    for (int t = 0; t < kWeekSlots; ++t)
      if (model->slotTeacher[t][0] != 0 && model->slotSubject[t][1] != 0) return t;
    return -1;
  }();
  ASSERT_GE(slot, 0);
  const int teacher = model->slotTeacher[slot][0];
  model->slotTeacher[slot][1] = std::uint8_t(teacher);
  for (const QString& name : {QStringLiteral("宋佳"), QStringLiteral("教师9")}) {
    model->teachers[teacher].name = name;
    const QString who = name.startsWith(QStringLiteral("教师")) ? name : QStringLiteral("教师") + name;
    EXPECT_TRUE(timetableProblems(*model).contains(QStringLiteral("%1：%2同时在 %3 和 %4 上课")
                                                       .arg(weekSlotLongName(slot), who, classLabel(*model, 0), classLabel(*model, 1))))
        << timetableProblems(*model).join(u'|').toStdString();
  }
}

}  // namespace
