/*
 * Supplies starting curricula from one constant table of weekly periods, with a row per subject
 * and a column per grade. templatePeriods takes a grade's column and spreads it over an array
 * indexed by subject number, and the weekly total is summed from that array. Subject names are
 * chosen separately, by which school stages take part. The blank template yields no periods and no
 * names.
 */
#include "curriculumtemplates.h"

namespace kelvora {

namespace {

using namespace templateSubject;

// A row has no entry for 学前 (grade 0), so grade g is at periods[g - 1].
struct Row {
  int subject;
  // Weekly periods in grades 1..12.
  std::array<std::uint8_t, 12> periods;
};

// A synthesis within the national ranges, grade by grade (see
// docs/curriculum-templates.md): 综合实践、班队与校本 share one column there and
// go to 综合实践活动, 班会 and 自习 here.
constexpr Row kRows[] = {
    //                 1  2  3  4  5  6  7  8  9 10 11 12
    {Morals,       {{2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0}}},
    {Politics,     {{0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 3}}},
    {Chinese,      {{8, 8, 7, 7, 6, 6, 5, 5, 5, 5, 5, 5}}},
    {Maths,        {{4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5}}},
    {English,      {{0, 0, 2, 2, 3, 3, 4, 4, 4, 5, 5, 5}}},
    {Science,      {{1, 1, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0}}},
    {Biology,      {{0, 0, 0, 0, 0, 0, 2, 2, 0, 2, 3, 3}}},
    {Physics,      {{0, 0, 0, 0, 0, 0, 0, 2, 3, 3, 3, 3}}},
    {Chemistry,    {{0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 3}}},
    {History,      {{0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 3}}},
    {Geography,    {{0, 0, 0, 0, 0, 0, 2, 2, 0, 2, 2, 2}}},
    {Computing,    {{0, 0, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0}}},
    {Sports,       {{4, 4, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2}}},
    {Music,        {{2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0}}},
    {Art,          {{2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0}}},
    {Labour,       {{1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0}}},
    {Practice,     {{1, 1, 2, 2, 2, 2, 2, 2, 1, 0, 1, 0}}},
    {Calligraphy,  {{0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}}},
    {SelfStudy,    {{0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 0, 0}}},
    {ClassMeeting, {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}},
};

}  // namespace

QString curriculumTemplateName(CurriculumTemplate which) {
  return which == CurriculumTemplate::Blank
             ? QStringLiteral("空白")
             : QStringLiteral("义务教育课程方案（2022年版）/普通高中课程方案（2017年版2020年修订）");
}

std::array<std::uint8_t, kSubjects> templatePeriods(CurriculumTemplate which, int grade) {
  std::array<std::uint8_t, kSubjects> out{};
  if (which == CurriculumTemplate::Blank || grade < 1 || grade >= kGrades) return out;
  // For Chinese in grade 3 this reads periods[2], which is 7. Subjects without a row stay 0, and a
  // second row for the same subject would replace the first, not add to it.
  for (const Row& row : kRows) out[row.subject] = row.periods[grade - 1];
  return out;
}

int templateWeeklyTotal(CurriculumTemplate which, int grade) {
  int total = 0;
  // Grade 1 adds up to 26; a grade out of range gives an array of zeros and so a total of 0.
  for (const std::uint8_t p : templatePeriods(which, grade)) total += p;
  return total;
}

std::vector<TemplateName> templateNames(CurriculumTemplate which, bool compulsory, bool senior) {
  if (which == CurriculumTemplate::Blank) return {};
  // Subjects not listed here get no name from the template. When both stages take part, compulsory
  // decides for 信息科技, and the two additions below make six names.
  std::vector<TemplateName> out = {
      {Sports, QStringLiteral("体育与健康")},
      {Labour, QStringLiteral("劳动")},
      {Practice, QStringLiteral("综合实践活动")},
      {Computing, compulsory ? QStringLiteral("信息科技") : QStringLiteral("信息技术")},
  };
  if (compulsory) out.push_back({Morals, QStringLiteral("道德与法治")});
  if (senior) out.push_back({Politics, QStringLiteral("思想政治")});
  return out;
}

}  // namespace kelvora
