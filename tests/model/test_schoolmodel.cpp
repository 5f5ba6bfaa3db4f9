#include "gbk.h"
#include "naming.h"
#include "schoolmodel.h"
#include "classlist.h"

#include <gtest/gtest.h>

#include <bit>

using namespace kelvora;

TEST(SchoolModelCodes, WeeklyPeriodCount) {
  struct Case { int m, a, code, expected; };
  const Case cases[] = {
      {4, 3, 16 * 1 + 2, 34},  // Friday afternoon, two periods
      {3, 2, 16 * 5 + 4, 35},  // Sunday afternoon: n limited to the 2 afternoon periods
      {4, 3, 16 * 0 + 4, 32},  // Friday morning, all four
      {4, 3, 16 * 0 + 9, 32},  // n above m is limited in a morning
      {0, 0, 0, 0},            // an empty ks.dat
      {4, 3, 16 * 7 + 3, 31},  // unknown half-day: L = 0, N unlimited
  };
  for (const auto& c : cases)
    EXPECT_EQ(weeklyPeriodCountFor(c.m, c.a, c.code), c.expected) << c.m << ' ' << c.a << ' ' << c.code;
}

TEST(SchoolModelCodes, TeachingSlot) {
  // m = 3: the fourth morning period is never taught, even on Monday.
  EXPECT_FALSE(isTeachingSlotFor(3, 3, 16 + 3, 3));
  EXPECT_TRUE(isTeachingSlotFor(4, 3, 16 + 3, 3));
  // a = 2: no third afternoon period.
  EXPECT_FALSE(isTeachingSlotFor(4, 2, 16 + 2, 6));
  // Friday afternoon after its 3rd period: slots up to 27 + 4 + 3 = 34.
  EXPECT_TRUE(isTeachingSlotFor(4, 3, 16 + 3, 34));
  EXPECT_FALSE(isTeachingSlotFor(4, 3, 16 + 3, 35));
  // Friday morning after period 2: slot 29 is the last one taught.
  EXPECT_TRUE(isTeachingSlotFor(4, 3, 2, 29));
  EXPECT_FALSE(isTeachingSlotFor(4, 3, 2, 30));
  EXPECT_FALSE(isTeachingSlotFor(4, 3, 2, 32));
}

// The week a division teaches, seen slot by slot, holds exactly as many
// periods as the weekly count says, for every code a school can hold.
TEST(SchoolModelCodes, TeachingSlotsAddUpToTheWeeklyCount) {
  for (int m : {3, 4})
    for (int a : {2, 3})
      for (int code = 0; code < 256; ++code) {
        if (!LastSlotCode::decode(code).isValid()) continue;
        int taught = 0;
        for (int slot = 0; slot < kWeekSlots; ++slot) taught += isTeachingSlotFor(m, a, code, slot) ? 1 : 0;
        EXPECT_EQ(taught, weeklyPeriodCountFor(m, a, code)) << m << ' ' << a << ' ' << code;
      }
}

TEST(SchoolModelCodes, ValidLastSlotCodes) {
  struct Case { int code; bool valid; };
  const Case cases[] = {
      {0, false},           {16 * 0 + 1, true},  {16 * 0 + 4, true},  {16 * 0 + 5, false},
      {16 * 1 + 3, true},   {16 * 1 + 4, false}, {16 * 4 + 4, true},  {16 * 5 + 3, true},
      {16 * 5 + 4, false},  {16 * 6 + 1, false}, {16 * 2 + 0, false},
  };
  for (const Case& c : cases) {
    const LastSlotCode last = LastSlotCode::decode(c.code);
    EXPECT_EQ(last.isValid(), c.valid) << c.code;
    EXPECT_EQ(last.code(), c.code);
  }
  EXPECT_EQ(ClassCode::decode(7 * 32 + 2).grade, 7);
  EXPECT_EQ(ClassCode::decode(7 * 32 + 2).number, 3);
  EXPECT_EQ((ClassCode{12, 32}).code(), 12 * 32 + 31);
  EXPECT_EQ((WeekSlot{4, 3}).slot(), 31);
  EXPECT_EQ(WeekSlot::decode(48).day, 6);
  EXPECT_EQ(WeekSlot::decode(48).period, 6);
}

TEST(SchoolModelCodes, TextsAndLabels) {
  EXPECT_EQ(chineseNumeral(7), QStringLiteral("日"));
  EXPECT_EQ(chineseNumeral(0), QStringLiteral("零"));
  EXPECT_EQ(chineseNumeral(10), QString());
  EXPECT_EQ(chineseNumeral(-1), QString());
  EXPECT_EQ(yesNoText(0), QStringLiteral("否"));
  EXPECT_EQ(yesNoText(200), QStringLiteral("是"));
  EXPECT_EQ(lastSlotLabel(18), QStringLiteral("周五下午 第二节"));
  EXPECT_EQ(lastSlotLabel(0), QStringLiteral("周五上午 第零节"));
  EXPECT_EQ(lastSlotLabel(16 * 9 + 1), QStringLiteral("第一节"));

  SchoolModel model;
  fillGradeShortNames(model);
  fillSubjectNames(model);
  model.classInfo[0].code = 7 * 32 + 2;
  EXPECT_EQ(classLabel(model, 0), QStringLiteral("初一<3>"));
  EXPECT_EQ(divisionOfClass(model, 0), 1);
  EXPECT_EQ(model.subjectNames[0][1], QStringLiteral("[无]"));
  EXPECT_EQ(model.subjectNames[27][1], QStringLiteral("[空]"));
  EXPECT_EQ(subjectInitial(model, 5), QStringLiteral("体"));
  EXPECT_EQ(subjectInitial(model, 0), QString());
  EXPECT_EQ(subjectInitial(model, 200), QString());
}

TEST(SchoolModelCodes, DivisionOfGrade) {
  const int expected[13] = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2};
  for (int g = 0; g < 13; ++g) EXPECT_EQ(divisionOfGrade(g), expected[g]);
}

TEST(TeacherTime, UnavailableSlotsAndFreeSlotCount) {
  SchoolModel m;
  // Primary: 4 + 3 periods, Friday afternoon after period 3 (35 slots);
  // senior: 4 + 2, Saturday morning after period 4 (34 slots).
  m.divisionSettings = {{{1, 4, 3, 16 * 1 + 3}, {0, 0, 0, 0}, {1, 4, 2, 16 * 2 + 4}}};
  m.classCounts[1] = 2;   // two classes of grade one
  m.classCounts[10] = 1;  // one of 高一
  fillClassList(m);
  ASSERT_EQ(m.classCount, 3);
  m.teachers[1] = {QStringLiteral("王秀英"), 2, slotBit(0) | slotBit(1)};
  m.teachers[2] = {QStringLiteral("李明"), 2, 0};
  m.teachers[3] = {QStringLiteral("张伟"), 5, 0};
  m.assignment[2][0] = 1;  // teacher 1: primary only
  m.assignment[2][2] = 2;  // teacher 2: primary and senior
  m.assignment[2][1] = 2;
  // Teacher 3 teaches nothing yet: the weeks of every division taking part.
  m.activities.push_back({QStringLiteral("数学教研"), 2, slotBit(1) | slotBit(16)});
  m.activities.push_back({QStringLiteral("语文教研"), 1, slotBit(20)});

  const SlotSet primary = teachingSlotsOfDivision(m, 0);
  const SlotSet senior = teachingSlotsOfDivision(m, 2);
  ASSERT_EQ(std::popcount(primary), 35);
  ASSERT_EQ(std::popcount(senior), 34);
  EXPECT_EQ(teacherUnavailableSlots(m, 1), slotBit(0) | slotBit(1) | slotBit(16));
  EXPECT_EQ(teacherUnavailableSlots(m, 2), slotBit(1) | slotBit(16));
  EXPECT_EQ(teacherUnavailableSlots(m, 3), SlotSet{0});
  EXPECT_EQ(teacherUnavailableSlots(m, 0), SlotSet{0});
  EXPECT_EQ(teacherUnavailableSlots(m, 256), SlotSet{0});

  EXPECT_EQ(teacherWeekSlots(m, 1), primary);
  EXPECT_EQ(teacherWeekSlots(m, 2), primary | senior);
  EXPECT_EQ(teacherWeekSlots(m, 3), primary | senior);
  EXPECT_EQ(teacherFreeSlotCount(m, 1), 35 - 3);
  EXPECT_EQ(teacherFreeSlotCount(m, 2), std::popcount(primary | senior) - 2);
  // An activity at a slot outside the teacher's week takes nothing from it.
  m.teachers[3].unavailable = slotBit(48);
  EXPECT_EQ(teacherFreeSlotCount(m, 3), std::popcount(primary | senior));

  EXPECT_TRUE(hasTimeConstraints(m));
  m.activities.clear();
  EXPECT_TRUE(hasTimeConstraints(m));
  m.teachers[1].unavailable = m.teachers[3].unavailable = 0;
  EXPECT_FALSE(hasTimeConstraints(m));
  m.venueLimits.push_back({5, 3});
  EXPECT_TRUE(hasTimeConstraints(m));
  EXPECT_EQ(venueLimitOf(m, 5), 3);
  EXPECT_EQ(venueLimitOf(m, 20), 0);
}

TEST(TeacherTime, SlotsInWords) {
  // A week of 4 + 3 periods on Monday..Friday, with Wednesday's last period free.
  SlotSet week = 0;
  for (int t = 0; t < 35; ++t) week |= slotBit(t);
  week &= ~slotBit(20);
  const auto day = [](int d, std::initializer_list<int> periods) {
    SlotSet s = 0;
    for (const int p : periods) s |= slotBit(d * 7 + p);
    return s;
  };
  struct Case {
    SlotSet set;
    const char16_t* text;
  };
  const Case cases[] = {
      {day(2, {0, 1, 2, 3, 4, 5}), u"周三全天"},  // the free last period does not count
      {day(2, {0, 1, 2, 3, 4, 5, 6}), u"周三全天"},
      {day(0, {0}), u"周一上午第一节"},
      {day(4, {4, 5, 6}), u"周五下午"},
      {day(3, {0, 1, 2, 3, 5}), u"周四上午、周四下午第二节"},
      {day(3, {1, 4, 5, 6}), u"周四上午第二节、周四下午"},
      {day(0, {3}) | day(6, {0}) | day(1, {6}), u"周一上午第四节、周二下午第三节"},  // Sunday is not taught
      {0, u""},
  };
  for (const Case& c : cases) EXPECT_EQ(weekSlotsText(c.set, week), QString::fromUtf16(c.text)) << c.set;
  EXPECT_EQ(weekSlotsText(day(6, {0}), 0), QStringLiteral("周日上午第一节"));
  EXPECT_EQ(weekSlotName(48), QStringLiteral("周日下午第三节"));
  EXPECT_EQ(weekSlotName(49), QString());
}

TEST(Gbk, RoundTripAndTruncation) {
  const QString name = QStringLiteral("国家课程");
  EXPECT_EQ(toGbk(name).size(), 8);
  EXPECT_EQ(fromGbk(toGbk(name)), name);
  // Cut at a character boundary, never in the middle of a two-byte character.
  EXPECT_EQ(truncateToGbkBytes(QStringLiteral("a国家"), 4), QStringLiteral("a国"));
  EXPECT_EQ(truncateToGbkBytes(QStringLiteral("ab"), 94), QStringLiteral("ab"));
  // A lone lead byte at the end is reported, not dropped.
  EXPECT_EQ(fromGbk(QByteArray("\xb9", 1)).size(), 1);
}
