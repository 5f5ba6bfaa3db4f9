// Writes the school that Kelvora ships with into a program folder, through the
// program's own DataFiles code. Regenerate the shipped files with
//   cmake --build build --target make_default_school
//   build/tools/make_default_school/make_default_school data
// The school: primary (with the pre-school grade) and junior divisions taking
// part, the senior division set up but off; 4 morning and 3 afternoon periods,
// Monday to Friday afternoon (35 periods); the national curriculum in scheme 0;
// the usual placement rules; a master timetable reset for 2 classes per grade.

#include "datafiles.h"
#include "schoolmodel.h"
#include "classlist.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>


using namespace kelvora;

namespace {

enum Subject : int {
  Chinese = 1, Maths = 2, English = 3, Music = 4, PE = 5, Art = 6, Politics = 7, Morality = 8,
  History = 9, ClassMeeting = 10, Science = 11, Physics = 12, Chemistry = 13, Geography = 14,
  Biology = 15, Activity = 17, IT = 20, Labour = 23, Calligraphy = 24, Practice = 25,
};

// Weekly periods of one subject in grades 学前, 一..六, 初一..初三, 高一..高三.
struct SubjectRow {
  Subject subject;
  std::array<std::uint8_t, kGrades> periods;
};

// Grades 1-9 follow the 2022 compulsory-education plan (26 / 30 / 30 / 34 a
// week): 道德与法治 as 品德, 信息科技 as 信息, 劳动 as 劳技, 综合实践 as 综合,
// 班队 as 班会, school courses as 活动 and 书法. The senior grades follow the
// usual 35-period high-school week.
constexpr SubjectRow kCurriculum[] = {
    //                   学 1  2  3  4  5  6  7  8  9 10 11 12
    {Chinese,           {6, 8, 8, 7, 7, 6, 6, 5, 5, 5, 5, 5, 5}},
    {Maths,             {4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5}},
    {English,           {0, 0, 0, 2, 2, 3, 3, 4, 4, 4, 5, 5, 5}},
    {Music,             {3, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1}},
    {PE,                {4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2}},
    {Art,               {3, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1}},
    {Politics,          {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2}},
    {Morality,          {1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0}},
    {History,           {0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2}},
    {ClassMeeting,      {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {Science,           {1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0}},
    {Physics,           {0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 3, 3, 3}},
    {Chemistry,         {0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 3}},
    {Geography,         {0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 2, 2, 2}},
    {Biology,           {0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 2, 2, 2}},
    {Activity,          {3, 0, 0, 0, 0, 0, 0, 2, 1, 1, 0, 0, 0}},
    {IT,                {0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1}},
    {Labour,            {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0}},
    {Calligraphy,       {0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}},
    {Practice,          {0, 1, 1, 2, 2, 1, 1, 2, 1, 2, 0, 0, 0}},
};

SchoolModel defaultSchool() {
  SchoolModel model;

  // Divisions: takes part, morning periods, afternoon periods, last slot
  // (Friday afternoon after its third period).
  model.divisionSettings[0] = {1, 4, 3, 16 * 1 + 3};
  model.divisionSettings[1] = {1, 4, 3, 16 * 1 + 3};
  model.divisionSettings[2] = {0, 4, 3, 16 * 1 + 3};

  // Rules, the same in every scheme as a starting point: main subjects in the
  // morning, no 体育 first thing, 班会 closing the week's afternoons, and each
  // subject spread over the days.
  for (auto& scheme : model.ruleFlags) {
    for (Subject s : {Chinese, Maths, English}) scheme[RuleMorningOnly][s] = 1;
    scheme[RuleNotFirstMorning][PE] = 1;
    scheme[RuleOnlyLastAfternoon][ClassMeeting] = 1;
    for (int s = 1; s < kListedSubjects; ++s)
      if (s != ClassMeeting) scheme[RuleOncePerDay][s] = 1;
  }

  // Curriculum schemes: 0 covers every grade, so each class has a plan after
  // start-up; 1 is the senior plan alone; the rest are left for the school.
  CurriculumScheme& national = model.curriculumSchemes[0];
  national.name = QStringLiteral("国家课程方案");
  for (const auto& row : kCurriculum)
    for (int g = 0; g < kGrades; ++g) national.periods[g][row.subject] = row.periods[g];
  CurriculumScheme& senior = model.curriculumSchemes[1];
  senior.name = QStringLiteral("高中课程方案");
  for (int g = 10; g < kGrades; ++g) senior.periods[g] = national.periods[g];
  for (int i = 2; i < kCurriculumSchemes; ++i)
    model.curriculumSchemes[i].name = QStringLiteral("方案%1").arg(i + 1);

  // Period start times, the same in both terms: 45-minute periods with a
  // 20-minute break after the second.
  const QString times[kPeriodsPerDay] = {
      QStringLiteral("08:00"), QStringLiteral("08:55"), QStringLiteral("10:00"),
      QStringLiteral("10:55"), QStringLiteral("14:00"), QStringLiteral("14:55"),
      QStringLiteral("15:50")};
  for (int r = 0; r < kTerms; ++r)
    for (int p = 0; p < kPeriodsPerDay; ++p) model.periodTimes[r][p] = times[p];

  // The class list of start-up (2 classes per grade of a taking-part
  // division) and the master reset on it: every class row free where its
  // division teaches and 31 where it does not; rows without a class blank.
  commitClassCounts(model, defaultClassCounts(model));
  return model;
}

constexpr std::array<int, DataFiles::kFileCount> kFileSizes = {4, 12, 1536, 5120, 20384, 20384,
                                                               168};

bool writeSchool(const SchoolModel& model, const QString& folder) {
  for (int i = 0; i < DataFiles::kFileCount; ++i)
    QFile::remove(folder + u'/' + DataFiles::fileName(static_cast<DataFiles::File>(i)));
  DataFiles files(folder);
  if (!files.openAll().allWritable()) return false;
  bool ok = true;
  // Every file at its full size, so nothing is read past an end.
  for (int i = 0; i < DataFiles::kFileCount; ++i)
    ok &= files.writeBytes(static_cast<DataFiles::File>(i), 0, QByteArray(kFileSizes[i], '\0'));
  ok &= files.writeSettings({45, {1, 1, 1}});
  for (int d = 0; d < kDivisions; ++d)
    for (int k = 0; k < 4; ++k) ok &= files.writeDivisionSetting(d, k, model.divisionSettings[d].byte(k));
  for (int r = 0; r < kRuleSchemes; ++r)
    for (int k = 0; k < kRuleKinds; ++k)
      for (int s = 0; s < kListedSubjects; ++s) ok &= files.writeRuleFlag(r, k, s, model.ruleFlags[r][k][s]);
  for (int i = 0; i < kCurriculumSchemes; ++i)
    ok &= files.writeSchemeRecord(i, model.curriculumSchemes[i]);
  ok &= files.writeMaster(model);
  for (int r = 0; r < kTerms; ++r)
    for (int p = 0; p < kPeriodsPerDay; ++p) ok &= files.writeTime(r, p, model.periodTimes[r][p]);
  files.closeAll();
  ok &= files.writeSchoolName(QStringLiteral("示范学校"));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream err(stderr);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 2) {
    err << "usage: make_default_school <folder>\n";
    return 2;
  }
  const SchoolModel model = defaultSchool();
  for (int g = 0; g < kGrades; ++g) {
    int total = 0;
    for (int s = 0; s < kListedSubjects; ++s) total += model.curriculumSchemes[0].periods[g][s];
    if (total > weeklyPeriodCount(model, divisionOfGrade(g))) {
      err << "grade " << g << " has " << total << " periods, more than its week\n";
      return 1;
    }
  }
  if (!writeSchool(model, args[1])) {
    err << "could not write the data files in " << args[1] << '\n';
    return 1;
  }
  return 0;
}
