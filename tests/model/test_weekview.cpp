// A class's and a teacher's week as print and the timetable window show it:
// which days and periods, and what each cell says.
#include "naming.h"
#include "classlist.h"
#include "weekview.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kelvora;

namespace {

constexpr int kMaths = 2;
constexpr int kChinese = 1;

// A primary class 一<1> (4 + 3 periods, the week ends after Friday's
// afternoon) and a junior class 初一<1> (3 + 2 periods, the week ends after
// Friday's third morning period), both taught by 王秀英 (teacher 1).
std::unique_ptr<SchoolModel> twoDivisions() {
  auto m = std::make_unique<SchoolModel>();
  fillSubjectNames(*m);
  fillGradeShortNames(*m);
  m->divisionSettings[0] = {1, 4, 3, 16 * 1 + 3};
  m->divisionSettings[1] = {1, 3, 2, 16 * 0 + 3};
  std::array<int, kGrades> counts{};
  counts[1] = 1;
  counts[7] = 1;
  commitClassCounts(*m, counts);
  m->teachers[1].name = QStringLiteral("王秀英");
  m->teachers[2].name = QString();
  const auto lesson = [&](int c, int slot, int subject, int teacher) {
    m->slotSubject[slot][c] = std::uint8_t(subject);
    m->slotTeacher[slot][c] = std::uint8_t(teacher);
  };
  lesson(0, 0, kMaths, 1);
  lesson(1, 8, kMaths, 1);
  lesson(0, 2, kChinese, 2);  // a teacher without a name
  lesson(0, 5, kChinese, 0);  // a lesson nobody teaches yet
  m->slotPreset[1][0] = kSubjectNA;
  // Presets alone give 王秀英 both classes on Tuesday's third period.
  lesson(0, 9, kMaths, 1);
  lesson(1, 9, kMaths, 1);
  m->slotPreset[9][0] = m->slotPreset[9][1] = kMaths;
  return m;
}

std::vector<int> range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

}  // namespace

TEST(WeekView, ClassWeekTextsAndLayout) {
  const auto m = twoDivisions();
  const WeekView primary = WeekView::ofClass(*m, 0);
  EXPECT_EQ(primary.name, QStringLiteral("一<1>"));
  EXPECT_EQ(primary.cell(0).text(), QStringLiteral("数学\n王秀英"));
  EXPECT_EQ(primary.cell(2).lower(), QStringLiteral("教师2"));
  EXPECT_EQ(primary.cell(5).text(), QStringLiteral("语文\n"));
  EXPECT_EQ(primary.cell(5).lower(), QString());
  EXPECT_TRUE(primary.cell(1).keptFree);
  EXPECT_EQ(primary.cell(1).text(), QStringLiteral("不排"));
  EXPECT_EQ(primary.cell(1).upper(), QStringLiteral("不排"));
  EXPECT_FALSE(primary.cell(0).fixed());
  EXPECT_TRUE(primary.cell(9).fixed());
  EXPECT_TRUE(primary.cell(34).taught);  // Friday's last afternoon period
  EXPECT_FALSE(primary.cell(35).taught);
  const WeekLayout layout = WeekLayout::of(primary.taught);
  EXPECT_EQ(layout.days, range(0, 4));
  EXPECT_EQ(layout.rows(), (std::vector<int>{0, 1, 2, 3, -1, 4, 5, 6}));

  // 3 + 2 periods: no fourth morning nor third afternoon period, on any day.
  const WeekView junior = WeekView::ofClass(*m, 1);
  EXPECT_FALSE(junior.cell(3).taught);
  EXPECT_FALSE(junior.cell(32).taught);  // Friday afternoon is past the week's end
  EXPECT_EQ(WeekLayout::of(junior.taught).rows(), (std::vector<int>{0, 1, 2, -1, 4, 5}));
  EXPECT_EQ(junior.week, junior.taught);
}

TEST(WeekView, TeacherWeekSpansTheirClasses) {
  const auto m = twoDivisions();
  const WeekView week = WeekView::ofTeacher(*m, 1);
  EXPECT_EQ(week.name, QStringLiteral("王秀英"));
  EXPECT_EQ(week.cell(0).text(), QStringLiteral("一<1>\n数学"));
  EXPECT_EQ(week.cell(8).text(), QStringLiteral("初一<1>\n数学"));
  // Two classes at once: one line each, and both on paper.
  EXPECT_EQ(week.cell(9).text(), QStringLiteral("一<1> 数学\n初一<1> 数学"));
  EXPECT_EQ(week.cell(9).upper(), QStringLiteral("一<1>、初一<1>"));
  EXPECT_EQ(week.cell(9).lower(), QStringLiteral("数学、数学"));
  EXPECT_TRUE(week.cell(9).fixed());
  EXPECT_EQ(week.cell(2).text(), QString());  // another teacher's lesson
  // The days and periods of both classes' weeks.
  EXPECT_EQ(week.taught, WeekView::ofClass(*m, 0).taught | WeekView::ofClass(*m, 1).taught);
  EXPECT_EQ(WeekLayout::of(week.taught).rows(), (std::vector<int>{0, 1, 2, 3, -1, 4, 5, 6}));

  const WeekView nameless = WeekView::ofTeacher(*m, 2);
  EXPECT_EQ(nameless.name, QStringLiteral("教师2"));
  EXPECT_EQ(nameless.cell(2).text(), QStringLiteral("一<1>\n语文"));
  // A teacher without lessons has no taught slots, but the whole week of the
  // divisions taking part to adjust in.
  const WeekView idle = WeekView::ofTeacher(*m, 3);
  EXPECT_EQ(idle.taught, SlotSet{0});
  EXPECT_EQ(idle.week, teachingSlotsOfDivision(*m, 0) | teachingSlotsOfDivision(*m, 1));
}

TEST(WeekView, LayoutOfSlots) {
  EXPECT_TRUE(WeekLayout::of(0).rows().empty());
  // Afternoons only: no break row.
  const WeekLayout afternoons = WeekLayout::of(slotBit(WeekSlot{2, 5}.slot()) | slotBit(WeekSlot{6, 4}.slot()));
  EXPECT_EQ(afternoons.days, (std::vector<int>{2, 6}));
  EXPECT_EQ(afternoons.rows(), (std::vector<int>{4, 5}));
}

TEST(WeekView, PeriodTimes) {
  auto m = std::make_unique<SchoolModel>();
  m->periodTimes[1][0] = QStringLiteral(" 8:00 ");
  m->periodTimes[3][0] = QStringLiteral("8:40");
  m->periodTimes[1][1] = QStringLiteral("8:50");
  m->periodTimes[3][2] = QStringLiteral("10:30");
  EXPECT_EQ(periodTimeText(*m, 1, 0), QStringLiteral("8:00-8:40"));
  EXPECT_EQ(periodTimeText(*m, 1, 1), QStringLiteral("8:50"));
  EXPECT_EQ(periodTimeText(*m, 1, 2), QString());  // an end without a start
  EXPECT_EQ(periodTimeText(*m, 0, 0), QString());  // the other term
  EXPECT_EQ(withPeriodTime(periodName(0), *m, 1, 0), QStringLiteral("上午第一节\n8:00-8:40"));
  EXPECT_EQ(withPeriodTime(periodName(2), *m, 1, 2), QStringLiteral("上午第三节"));
  // The export writes the times as the grid holds them.
  EXPECT_EQ(periodTimes(*m, 1, 0).start, QStringLiteral(" 8:00 "));
}
