// The sample files shipped in data/: the teacher list imports whole and the
// allocation staffs the shipped school with loads the checks before a run
// accept without a question.
#include "allocationfile.h"
#include "datafiles.h"
#include "prerunchecks.h"
#include "schooldocument.h"
#include "schoolstartup.h"
#include "teacherimport.h"
#include "teachingunits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvora;

namespace {

// Points into the source tree, so the tests don't depend on the working directory.
const QString kData = QStringLiteral(KELVORA_SOURCE_DIR "/data/");
constexpr int kStaff = 60;
constexpr int kTeaching = 50;  // the rest of the list has no lessons this term

// Works on copies in a temporary directory, so that opening the data files can't change the
// shipped ones. The files are closed before the return, since the directory and the copies are
// deleted there.
std::unique_ptr<SchoolDocument> shippedSchool() {
  QTemporaryDir dir;
  const QDir data(kData);
  for (const QString& name : data.entryList({QStringLiteral("*.dat"), QStringLiteral("*.ini")}, QDir::Files))
    QFile::copy(data.filePath(name), dir.filePath(name));
  DataFiles files(dir.path());
  files.openAll();
  auto school = schoolFromDataFiles(files);
  files.closeAll();
  return school;
}

}  // namespace

TEST(SampleData, TeacherListImportsSixtyTeachersWithTheirSubjects) {
  const auto school = shippedSchool();
  const TeacherImport found = importTeachers(kData + QStringLiteral("teachers-sample.xls"), school->model.subjectNames);
  ASSERT_EQ(found.outcome, TeacherImport::Outcome::Complete);
  EXPECT_EQ(found.message, QStringLiteral("导入完成,共导入60个数据"));
  ASSERT_EQ(int(found.teachers.size()), kStaff);
  QStringList unmatched;
  QSet<QString> names;
  for (const ImportedTeacher& t : found.teachers) {
    EXPECT_GE(t.name.size(), 2);
    names.insert(t.name);
    if (t.subject == 0) unmatched << t.subjectText;
  }
  // A set drops duplicates, so 60 entries mean that no name occurs twice.
  EXPECT_EQ(names.size(), kStaff);
  // One teacher has a subject text that matches no subject; the import keeps the text and leaves
  // the subject at 0.
  EXPECT_EQ(unmatched, QStringList{QStringLiteral("心理健康")});
  EXPECT_EQ(found.teachers[0].subject, 1);
  EXPECT_EQ(found.teachers[12].subject, 2);
}

TEST(SampleData, AllocationStaffsEveryUnitWithinSensibleLoads) {
  auto school = shippedSchool();
  SchoolModel& m = school->model;
  ASSERT_EQ(m.classCount, 20);
  const auto table = AllocationFile::read(kData + QStringLiteral("sample.mkl"));
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(QFileInfo(kData + QStringLiteral("sample.mkl")).size(), 13312);
  // teacherLoads() and the checks before a run get the allocation through the model, so it must be
  // in place first.
  m.assignment = *table;

  // Every unit has a teacher of the list, and nothing else is assigned.
  std::array<int, kTeacherRecords> total{};
  int assigned = 0;
  for (const TeachingUnit& unit : teachingUnits(m, 0)) {
    const int t = m.assignment[unit.subject][unit.classIndex];
    EXPECT_TRUE(t >= 1 && t <= kTeaching) << unit.classIndex << ',' << unit.subject << ": " << t;
    total[t] += unit.periods;
    ++assigned;
  }
  int cells = 0;
  for (const auto& row : *table)
    for (const std::uint8_t t : row) cells += t != 0;
  // The loop above expects a teacher for each unit, so equal counts mean that no cell outside the
  // units is filled.
  EXPECT_EQ(cells, assigned);

  const auto loads = teacherLoads(m);
  std::vector<TeacherRow> rows;
  for (int t = 1; t <= kTeaching; ++t) {
    // total holds the periods summed from the units, so a teacher among the first 50 without
    // lessons would fail here with 0.
    EXPECT_GE(total[t], 3) << t;
    EXPECT_LE(total[t], 17) << t;
    EXPECT_LE(loads[t].main, 14) << t;
    rows.push_back({t, total[t]});
  }
  EXPECT_TRUE(preRunMessages(m, rows, teachingUnitCount(m)).empty());
}
