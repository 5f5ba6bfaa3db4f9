#include "gbk.h"
#include "schoolmodel.h"

#include <gtest/gtest.h>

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
