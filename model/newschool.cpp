/*
 * Checks the choices for a new school and builds its document from them. SchoolWeek turns a week
 * such as "5.5x4+3" into the last-slot code and the number of teaching slots that the rest works
 * with. newSchoolProblem has to be asked first, because makeNewSchool does not check the choices
 * again. makeNewSchool fills in names, division settings, period times, curriculum and rules, then
 * classes and placeholder teachers.
 */
#include "newschool.h"

#include "classlist.h"
#include "periodtimes.h"
#include "subjectnames.h"

#include <QRegularExpression>

#include <algorithm>

namespace kelvora {

namespace {

using namespace templateSubject;

// Start times of the seven periods: a long break after the second morning
// period, the afternoon from 14:00.
QString startTime(int period, int minutes) {
  constexpr int kShortBreak = 10, kLongBreak = 30;
  int at = 0;
  // With 40-minute periods, period 2 starts at 480 + 2 × 50 + 20 = 600 minutes, 10:00. The long
  // break replaces a short one, so only the difference of 20 is added.
  if (period < 4) at = 8 * 60 + period * (minutes + kShortBreak) + (period >= 2 ? kLongBreak - kShortBreak : 0);
  else at = 14 * 60 + (period - 4) * (minutes + kShortBreak);
  // Both parts are padded to two digits because endTimeOf reads the first two and the last two
  // characters.
  return QStringLiteral("%1:%2").arg(at / 60, 2, 10, QLatin1Char('0')).arg(at % 60, 2, 10, QLatin1Char('0'));
}

bool hasClasses(const NewSchoolChoices& choices, int division) {
  for (int g = 0; g < kGrades; ++g)
    if (divisionOfGrade(g) == division && choices.classCounts[g] > 0) return true;
  return false;
}

// The additional half day has a morning, so 5.5 days of 4 periods give 6 × 4 = 24 slots.
int morningSlots(const SchoolWeek& week) { return (week.wholeDays + (week.halfDayMore ? 1 : 0)) * week.morning; }

// The flags are kept per subject, not per grade: one grade whose weekly periods fit the whole days
// is enough to set the once-a-day rule for a subject. The flags cleared near the end may have been
// set by the grade loop, so that step must stay after it.
void setUsualRules(SchoolModel& m, const NewSchoolChoices& choices) {
  auto& rules = m.ruleFlags[0];
  const int days = choices.week.wholeDays;
  int mostMorningLessons = 0;
  for (int g = 0; g < kGrades; ++g) {
    if (choices.classCounts[g] == 0) continue;
    const auto periods = templatePeriods(choices.curriculum, g);
    // The grade with the most lessons in the three subjects decides. A 5x4 week has 20 morning
    // slots, and 20 × 3 / 4 = 15 is the most that still gets the morning rule.
    mostMorningLessons = std::max(mostMorningLessons, periods[Chinese] + periods[Maths] + periods[English]);
    // Once a day where possible, for what the days can hold once each.
    for (int s = 1; s < kListedSubjects; ++s)
      if (periods[s] > 0 && periods[s] <= days) rules[RuleOncePerDay][s] = 1;
  }
  // The main subjects in the morning, when the mornings hold them with room to spare.
  if (mostMorningLessons > 0 && mostMorningLessons <= morningSlots(choices.week) * 3 / 4)
    for (const int s : {Chinese, Maths, English}) rules[RuleMorningOnly][s] = 1;
  rules[RuleNotFirstMorning][Sports] = 1;
  // The class meeting, the school's flexible periods go wherever room is left.
  for (const int s : {ClassMeeting, Practice, SelfStudy}) rules[RuleOncePerDay][s] = 0;
  rules[RuleOnlyLastAfternoon][ClassMeeting] = 1;
}

}  // namespace

int SchoolWeek::lastSlotCode() const {
  if (morning < 3 || morning > 4 || afternoon < 2 || afternoon > 3) return 0;
  // Four whole days count only with a further morning, and seven leave no day for one.
  if (wholeDays < 4 || wholeDays > 7 || (wholeDays == 4 && !halfDayMore) || (wholeDays == 7 && halfDayMore)) return 0;
  // The first number counts half-days from Friday morning as 0: 5 whole days give 1, Friday
  // afternoon; 5.5 give 2, Saturday morning; 7 give 5, Sunday afternoon. The second is the number
  // of periods in that last half.
  const LastSlotCode code = halfDayMore ? LastSlotCode{2 * (wholeDays - 4), morning}
                                        : LastSlotCode{2 * (wholeDays - 5) + 1, afternoon};
  return code.isValid() ? code.code() : 0;
}

int SchoolWeek::teachingSlots() const {
  const int code = lastSlotCode();
  // Code 0 marks an invalid week and must not go into the count.
  return code == 0 ? 0 : weeklyPeriodCountFor(morning, afternoon, code);
}

QString SchoolWeek::text() const {
  return QStringLiteral("%1%2x%3+%4").arg(wholeDays).arg(halfDayMore ? QStringLiteral(".5") : QString()).arg(morning).arg(afternoon);
}

std::optional<SchoolWeek> SchoolWeek::parse(const QString& text) {
  // Accepts blanks around the parts and x, X, × or * between days and periods; text() writes the
  // plain x.
  static const QRegularExpression pattern(QStringLiteral("^\\s*([4-7])(\\.5)?\\s*[xX×*]\\s*([34])\\s*\\+\\s*([23])\\s*$"));
  const QRegularExpressionMatch match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  SchoolWeek week{match.captured(1).toInt(), match.capturedLength(2) > 0, match.captured(3).toInt(), match.captured(4).toInt()};
  // The pattern also lets through "4x4+3" and "7.5x4+3", which lastSlotCode refuses.
  if (week.lastSlotCode() == 0) return std::nullopt;
  return week;
}

// Reports the first problem found. The week is checked before the curriculum, since the comparison
// with teachingSlots makes sense only for a valid week.
QString newSchoolProblem(const NewSchoolChoices& choices) {
  if (choices.schoolName.trimmed().isEmpty()) return QStringLiteral("请输入学校名称");
  if (choices.week.lastSlotCode() == 0)
    return QStringLiteral("一周的安排无效：上课 5 到 7 天（可再加半天上午），上午 3 或 4 节，下午 2 或 3 节");
  int classes = 0;
  for (int g = 0; g < kGrades; ++g) {
    if (choices.classCounts[g] < 0 || choices.classCounts[g] > kMaxClassesPerGrade)
      return QStringLiteral("%1的班级数为 %2，每个年级应有 0 到 %3 个班").arg(gradeLongName(g)).arg(choices.classCounts[g]).arg(kMaxClassesPerGrade);
    classes += choices.classCounts[g];
  }
  if (classes == 0) return QStringLiteral("请至少为一个年级设定班级数");
  const int teaching = choices.week.teachingSlots();
  for (int g = 0; g < kGrades; ++g) {
    // A grade without classes may exceed the week, as its curriculum is not going to be taught.
    if (choices.classCounts[g] == 0) continue;
    const int total = templateWeeklyTotal(choices.curriculum, g);
    if (total > teaching)
      return QStringLiteral("%1每周 %2 节，超过一周的 %3 个上课时段：请增加上课天数或每天的节数，或选用“空白”课标")
          .arg(gradeLongName(g)).arg(total).arg(teaching);
  }
  return {};
}

SchoolDocument makeNewSchool(const NewSchoolChoices& choices) {
  SchoolDocument d;
  SchoolModel& m = d.model;
  d.schoolName = choices.schoolName.trimmed();
  // Any value other than 1 counts as spring.
  d.term = choices.term == 1 ? 1 : 0;
  fillSubjectNames(m);
  fillGradeShortNames(m);
  // Periods last 40 minutes when neither division 1 nor division 2 has classes, else 45. The start
  // and end times below both follow from this.
  const bool primaryOnly = !hasClasses(choices, 1) && !hasClasses(choices, 2);
  d.minutesPerPeriod = primaryOnly ? 40 : 45;
  for (int division = 0; division < kDivisions; ++division) {
    // Divisions without classes keep their default settings.
    if (!hasClasses(choices, division)) continue;
    DivisionSettings& s = m.divisionSettings[division];
    s.takesPart = 1;
    s.morning = std::uint8_t(choices.week.morning);
    s.afternoon = std::uint8_t(choices.week.afternoon);
    s.lastSlot = std::uint8_t(choices.week.lastSlotCode());
  }
  // The export page's hidden participation mirrors.
  d.exportOptions[4] = m.divisionSettings[0].takesPart != 0;
  d.exportOptions[5] = m.divisionSettings[1].takesPart != 0;

  for (int r = 0; r < kTerms; ++r)
    for (int p = 0; p < kPeriodsPerDay; ++p) m.periodTimes[r][p] = startTime(p, d.minutesPerPeriod);
  // Needs the start times just written to rows 0 and 1, from which it derives the end times.
  computeEndTimes(m, d.minutesPerPeriod);

  // The name follows the divisions with classes: no classes in division 2 gives the compulsory
  // plan, classes in division 2 alone the senior one, and a mix the combined name.
  m.curriculumSchemes[0].name = choices.curriculum == CurriculumTemplate::Blank ? QStringLiteral("空白")
                                : primaryOnly || !hasClasses(choices, 2) ? QStringLiteral("义务教育课程方案（2022年版）")
                                : !hasClasses(choices, 0) && !hasClasses(choices, 1)
                                    ? QStringLiteral("普通高中课程方案（2017年版2020年修订）")
                                    : QStringLiteral("义务教育2022与普通高中2020课程方案");
  for (int g = 0; g < kGrades; ++g) m.curriculumSchemes[0].periods[g] = templatePeriods(choices.curriculum, g);
  if (choices.curriculum != CurriculumTemplate::Blank) setUsualRules(m, choices);
  // Comes after fillSubjectNames, so that the template's names replace the standard ones.
  for (const TemplateName& n : templateNames(choices.curriculum, hasClasses(choices, 0) || hasClasses(choices, 1), hasClasses(choices, 2)))
    renameSubject(m, n.subject, n.name);

  for (int g = 0; g < kGrades; ++g) m.classCounts[g] = choices.classCounts[g];
  fillClassList(m);
  resetMaster(m);
  m.teacherCount = kMaxTeachers;
  // Numbering starts at 1; record 0 is left as it is.
  for (int n = 1; n <= kMaxTeachers; ++n) m.teachers[n] = {QStringLiteral("教师") + QString::number(n), 0};
  return d;
}

int gradeByName(const QString& text) {
  const QString name = text.trimmed();
  // Leaves before the comparison, so blank input cannot match a grade.
  if (name.isEmpty()) return -1;
  for (int g = 0; g < kGrades; ++g)
    if (name == gradeLongName(g) || name == gradeShortNameOf(g)) return g;
  return -1;
}

}  // namespace kelvora
