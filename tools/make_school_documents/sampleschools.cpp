#include "sampleschools.h"

#include "datafiles.h"
#include "schooldocument.h"
#include "schoolstartup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace kelvora {

namespace {

using namespace test::subject;

// The sample school's staff, in the order teachers are taken on.
const char16_t* const kTeacherNames[] = {
    u"王芳", u"李强", u"张伟", u"刘洋", u"陈静", u"杨帆", u"赵敏", u"黄磊", u"周婷", u"吴刚",
    u"徐丽", u"孙涛", u"胡军", u"朱琳", u"高峰", u"林娜", u"何勇", u"郭燕", u"马超", u"罗霞",
    u"梁斌", u"宋佳", u"郑凯", u"谢红", u"韩冰", u"唐亮", u"冯雪", u"于洋", u"董梅", u"萧然",
    u"程浩", u"曹颖", u"袁媛", u"邓杰", u"许晴", u"傅强", u"沈洁", u"曾毅", u"彭辉", u"吕萍",
    u"苏建", u"卢敏", u"蒋琴", u"蔡明", u"贾玲", u"丁宁", u"魏巍", u"薛莉", u"叶青", u"阎伟",
    u"余鹏", u"潘静", u"杜娟", u"戴军", u"夏雨", u"钟华", u"汪洋", u"田甜", u"任重", u"姜涛",
    u"范冰", u"方圆", u"石磊", u"姚瑶", u"谭雯", u"廖凡", u"邹平", u"熊伟", u"金鑫", u"陆原",
};
constexpr int kNamedTeachers = int(std::size(kTeacherNames));

// Most weekly periods one teacher gets: main lessons stay at 70 % of the
// week's mornings, so the checks ask nothing.
constexpr int kMainLoad = 14;
constexpr int kMinorLoad = 16;

class Staffing {
 public:
  explicit Staffing(SchoolModel& model) : m_(model) {}

  bool ok() const { return next_ <= kNamedTeachers + 1; }

  // One teacher for as many classes of a grade as the load allows.
  void byGrade(int s, int maxLoad) {
    for (int g = 0; g < kGrades; ++g) walk(s, maxLoad, [g](int grade) { return grade == g; });
  }
  // Consecutive classes across the whole school.
  void bySchool(int s, int maxLoad) { walk(s, maxLoad, [](int) { return true; }); }

  // The 语文 teacher of each class heads it and holds its 班会.
  void headTeachers() {
    for (int c = 0; c < m_.classCount; ++c) {
      const int head = m_.assignment[Chinese][c];
      m_.classInfo[c].headTeacher = head;
      if (demand(c, ClassMeeting) > 0) m_.assignment[ClassMeeting][c] = std::uint8_t(head);
    }
  }

 private:
  template <typename GradeFilter>
  void walk(int s, int maxLoad, GradeFilter inGroup) {
    int previous = 0, teacher = 0, load = 0;
    std::vector<int> taught;  // classes of the current teacher
    for (int c = 0; c < m_.classCount; ++c) {
      const int periods = demand(c, s);
      if (periods == 0 || !inGroup(gradeOfClass(m_, c))) continue;
      if (teacher == 0 || load + periods > maxLoad) {
        previous = teacher;
        teacher = next_++;
        if (teacher <= kMaxTeachers) m_.teachers[teacher].subject = s;
        load = 0;
        taught.clear();
      }
      if (teacher <= kMaxTeachers) m_.assignment[s][c] = std::uint8_t(teacher);
      load += periods;
      taught.push_back(c);
    }
    // A remainder of one or two periods goes to the teacher before: a week
    // that short is not a teacher's job, and the checks would ask about it.
    if (previous != 0 && load < 3) {
      for (const int c : taught) m_.assignment[s][c] = std::uint8_t(previous);
      if (teacher <= kMaxTeachers) m_.teachers[teacher].subject = 0;
      --next_;
    }
  }
  int demand(int c, int s) const {
    return m_.curriculumSchemes[m_.classInfo[c].curriculumScheme].periods[gradeOfClass(m_, c)][s];
  }

  SchoolModel& m_;
  int next_ = 1;
};

}  // namespace

std::unique_ptr<SchoolDocument> benchmarkSchoolDocument(test::SchoolSize size) {
  auto document = std::make_unique<SchoolDocument>();
  document->model = *test::buildSchool(size);
  document->schoolName = QStringLiteral("基准学校 %1").arg(QString::fromLatin1(test::schoolSizeName(size)));
  return document;
}

QString benchmarkSchoolFileName(test::SchoolSize size) {
  return QString::fromLatin1(test::schoolSizeName(size)) + kSchoolDocumentExtension;
}

std::unique_ptr<SchoolDocument> infeasibleSchoolDocument(test::SchoolSize size) {
  auto document = std::make_unique<SchoolDocument>();
  document->model = *test::infeasibleSchool(size);
  document->schoolName = QStringLiteral("排不完的学校 %1").arg(QString::fromLatin1(test::schoolSizeName(size)));
  return document;
}

QString infeasibleSchoolFileName(test::SchoolSize size) {
  return QString::fromLatin1(test::schoolSizeName(size)) + QStringLiteral("-infeasible") + kSchoolDocumentExtension;
}

std::unique_ptr<SchoolDocument> sampleSchoolDocument(const QString& dataFolder) {
  // Opening data files may create missing ones: work on copies.
  QTemporaryDir copy;
  if (!copy.isValid()) return nullptr;
  const QStringList names = {QStringLiteral("mm.dat"), QStringLiteral("set.ini"), QStringLiteral("ks.dat"),
                             QStringLiteral("kmgh.dat"), QStringLiteral("kb.dat"), QStringLiteral("prec.dat"),
                             QStringLiteral("pyrec.dat"), QStringLiteral("sjj.dat")};
  for (const QString& name : names)
    if (!QFile::copy(QDir(dataFolder).filePath(name), copy.filePath(name))) return nullptr;
  DataFiles files(copy.path());
  files.openAll();
  std::unique_ptr<SchoolDocument> document = schoolFromDataFiles(files);
  files.closeAll();

  SchoolModel& m = document->model;
  Staffing staff(m);
  staff.byGrade(Chinese, kMainLoad);
  staff.byGrade(Maths, kMainLoad);
  staff.bySchool(English, kMainLoad);
  for (int s = 1; s < kListedSubjects; ++s)
    if (s != Chinese && s != Maths && s != English && s != ClassMeeting) staff.bySchool(s, kMinorLoad);
  staff.headTeachers();
  if (!staff.ok()) return nullptr;
  for (int n = 1; n <= kNamedTeachers; ++n) m.teachers[n].name = QString::fromUtf16(kTeacherNames[n - 1]);
  return document;
}

}  // namespace kelvora
