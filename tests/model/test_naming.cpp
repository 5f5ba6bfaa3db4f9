// The names every layer shows and parses back: a week slot's name in the
// validator's lines is what the timetable window looks for.
#include "naming.h"
#include "pinyin.h"
#include "schoolmodel.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kelvora;

TEST(Naming, PeriodsDaysAndSlots) {
  struct Case {
    int slot;
    const char16_t* shortName;
    const char16_t* longName;
  };
  const Case cases[] = {
      {0, u"周一上午第一节", u"星期一上午第一节"},  {3, u"周一上午第四节", u"星期一上午第四节"},
      {4, u"周一下午第一节", u"星期一下午第一节"},  {13, u"周二下午第三节", u"星期二下午第三节"},
      {44, u"周日上午第三节", u"星期日上午第三节"}, {48, u"周日下午第三节", u"星期日下午第三节"},
      {-1, u"", u""},                               {49, u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(weekSlotName(c.slot), QString::fromUtf16(c.shortName)) << c.slot;
    EXPECT_EQ(weekSlotLongName(c.slot), QString::fromUtf16(c.longName)) << c.slot;
  }
  // The pieces the grids' headings are made of.
  QStringList halves, numerals, numbers;
  for (int p = 0; p < kPeriodsPerDay; ++p) {
    halves << halfDayName(p);
    numerals << periodNumeral(p);
    numbers << periodNumberName(p);
  }
  EXPECT_EQ(halves.join(u' '), QStringLiteral("上午 上午 上午 上午 下午 下午 下午"));
  EXPECT_EQ(numerals.join(u' '), QStringLiteral("一 二 三 四 一 二 三"));
  EXPECT_EQ(numbers.join(u' '), QStringLiteral("第一节 第二节 第三节 第四节 第一节 第二节 第三节"));
  EXPECT_EQ(weekDayNumeral(6), QStringLiteral("日"));
  for (const int outside : {-1, 7}) {
    EXPECT_EQ(periodName(outside), QString());
    EXPECT_EQ(halfDayName(outside), QString());
    EXPECT_EQ(weekDayName(outside), QString());
  }
}

TEST(Naming, TeachersAndSubjects) {
  auto model = std::make_unique<SchoolModel>();
  fillSubjectNames(*model);
  model->teachers[1].name = QStringLiteral("王秀英");
  model->teachers[2].name = QStringLiteral("  ");
  EXPECT_EQ(teacherDisplayName(*model, 1), QStringLiteral("王秀英"));
  EXPECT_EQ(teacherDisplayName(*model, 2), QStringLiteral("教师2"));
  EXPECT_EQ(teacherDisplayName(*model, 3), QStringLiteral("教师3"));
  EXPECT_EQ(teacherDisplayName(*model, 0), QString());
  EXPECT_EQ(teacherDisplayName(*model, kTeacherRecords), QString());

  EXPECT_EQ(subjectDisplayName(*model, 2), QStringLiteral("数学"));
  EXPECT_EQ(subjectText(*model, 2), QStringLiteral("数学"));
  // In a sentence a subject without a name still reads as something.
  EXPECT_EQ(subjectText(*model, 0), QStringLiteral("科目0"));
  EXPECT_EQ(subjectText(*model, 40), QStringLiteral("科目40"));
  EXPECT_EQ(subjectInitial(*model, 2), QStringLiteral("数"));
}

TEST(Naming, PinyinInitialsFindATeacherByTyping) {
  const std::pair<const char16_t*, const char*> cases[] = {
      {u"王芳", "wf"}, {u"李强", "lq"}, {u"张伟", "zw"}, {u"欧阳娜娜", "oynn"}, {u"胡军", "hj"},
      {u"教师12", "js12"}, {u"Anna 李", "annal"}, {u"", ""},
      // Name characters outside the common set, and GBK's additions that
      // share lead bytes with it (祎 is not a d).
      {u"闫昊", "yh"}, {u"琪琪", "qq"}, {u"卞婧", "bj"}, {u"王祎", "wy"}, {u"李喆", "lz"}, {u"龘", ""},
  };
  for (const auto& [name, initials] : cases)
    EXPECT_EQ(pinyinInitials(QString::fromUtf16(name)), QString::fromLatin1(initials)) << QString::fromUtf16(name).toStdString();
}
