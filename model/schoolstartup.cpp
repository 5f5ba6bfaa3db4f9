#include "schoolstartup.h"

#include "classlist.h"
#include "datafiles.h"
#include "periodtimes.h"
#include "schooldocument.h"

#include <algorithm>

namespace kelvora {

std::unique_ptr<SchoolDocument> schoolFromDataFiles(const DataFiles& files) {
  auto document = std::make_unique<SchoolDocument>();
  SchoolModel& m = document->model;
  document->schoolName = files.readSchoolName().value_or(QStringLiteral("输入学校名称"));
  const ExportSettings settings = files.readSettings();
  document->minutesPerPeriod = settings.minutesPerPeriod;
  for (int i = 0; i < 3; ++i) document->exportOptions[i + 1] = settings.exportChecks[i] != 0;

  files.loadPeriodTimes(m);
  for (int r = 0; r < kTerms; ++r)
    for (int p = 0; p < kPeriodsPerDay; ++p)
      m.periodTimes[r + 2][p] = endTimeOf(m.periodTimes[r][p], document->minutesPerPeriod);
  files.loadMaster(m);
  files.loadCurriculumSchemes(m);
  files.loadDivisions(m);
  // The hidden participation mirrors on the export page.
  document->exportOptions[4] = m.divisionSettings[0].takesPart != 0;
  document->exportOptions[5] = m.divisionSettings[1].takesPart != 0;
  files.loadRules(m);
  files.loadSubjectNames(m);
  fillGradeShortNames(m);

  // The class list of start-up matches the stored timetable rows by position,
  // so the master is kept as read.
  const auto counts = defaultClassCounts(m);
  std::copy(counts.begin(), counts.end(), m.classCounts.begin());
  fillClassList(m);
  m.teacherCount = kMaxTeachers;
  for (int n = 1; n <= kMaxTeachers; ++n) m.teachers[n] = {QStringLiteral("教师") + QString::number(n), 0};
  return document;
}

}  // namespace kelvora
