#include "schoolstartup.h"

#include "datafiles.h"
#include "periodtimes.h"
#include "schooldocument.h"

#include <algorithm>

namespace kelvora {

void fillClassList(SchoolModel& model) {
  model.classCount = 0;
  for (int g = 0; g < kGrades; ++g) {
    const int count = std::clamp(model.classCounts[g], 0, kMaxClassesPerGrade);
    for (int n = 1; n <= count; ++n) {
      const int c = model.classCount++;
      model.classInfo[c] = ClassRecord{ClassCode{g, n}.code(), 0, 0, 0};
    }
  }
}

void resetMaster(SchoolModel& model) {
  for (int t = 0; t < kWeekSlots; ++t)
    for (int c = 0; c < kClassRows; ++c) {
      const bool taught = c >= model.classCount || isTeachingSlot(model, c, t);
      model.slotSubject[t][c] = 0;
      model.slotTeacher[t][c] = 0;
      model.slotPreset[t][c] = taught ? 0 : kPresetNotTaught;
    }
}

std::array<int, kGrades> defaultClassCounts(const SchoolModel& model) {
  std::array<int, kGrades> counts{};
  for (int g = 0; g < kGrades; ++g) counts[g] = model.divisionSettings[divisionOfGrade(g)].takesPart == 1 ? 2 : 0;
  return counts;
}

void commitClassCounts(SchoolModel& model, const std::array<int, kGrades>& counts) {
  std::copy(counts.begin(), counts.end(), model.classCounts.begin());
  fillClassList(model);
  for (auto& row : model.assignment) row.fill(0);
  resetMaster(model);
}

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
  fillSubjectNames(m);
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
