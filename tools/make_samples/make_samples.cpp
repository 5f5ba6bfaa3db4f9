// Writes the sample files that ship beside Kelvora: a teacher list to import
// (teachers-sample.xls) and an allocation file (sample.mkl) that gives every
// teaching unit of the shipped school to those teachers. Regenerate with
//   cmake --build build --target make_samples
//   build/tools/make_samples/make_samples data
// The folder must hold the shipped school's data files; the allocation is
// checked against them: every unit exactly once, no unit that does not exist.
//
// Teacher k of the allocation is the k-th row of the list, as the import
// numbers them. Main-subject teachers take both classes of a grade (one class
// each in grades 1 and 2, whose 8 periods of 语文 would otherwise crowd the
// mornings) and head one of them, so they also take its 班会; nobody teaches
// more than 17 periods or fewer than 3.

#include "allocationfile.h"
#include "datafiles.h"
#include "schooldocument.h"
#include "schoolstartup.h"
#include "xls/workbook.h"
#include "xls/workbookbuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <vector>

using namespace kelvora;

namespace {

// The values are the school's subject numbers: allocate() uses them directly as indexes into
// periods[grade][...] and assignment[...], so they must agree with the data files. The enum is
// unscoped so that it converts to an index without a cast.
enum Subject : int {
  Chinese = 1, Maths = 2, English = 3, Music = 4, PE = 5, Art = 6, Morality = 8, History = 9,
  ClassMeeting = 10, Science = 11, Physics = 12, Chemistry = 13, Geography = 14, Biology = 15,
  Activity = 17, IT = 20, Labour = 23, Calligraphy = 24, Practice = 25,
};

// Grades 学前 (0), 一 to 六 (1-6), 初一 to 初三 (7-9); `which` picks the
// grade's classes: both, or only its first or second.
enum Which { Both, First, Second };
// One subject taught in one or more grades. Each grade stands for up to two teaching units:
// {Chinese, {3}} gives both classes of grade 3, while {ClassMeeting, {3}, First} gives a single
// unit.
struct Duty {
  Subject subject;
  std::vector<int> grades;
  Which which = Both;
};

// One row of the teacher list together with the lessons behind it. The strings point to literals,
// so nothing here owns or frees them. Empty duties are allowed: such a person gets a row and a
// number but no unit.
struct StaffMember {
  const char16_t* name;
  const char16_t* gender;
  const char16_t* subject;  // as the school writes it; matched against the subject names
  const char16_t* title;
  const char16_t* note;
  std::vector<Duty> duties;
};

// The position in this list is the teacher's number in both output files, so inserting or moving a
// row renumbers everybody after it, and both files have to be written again together. The list is
// built on the first call and shared by later ones.
const std::vector<StaffMember>& staff() {
  static const std::vector<StaffMember> list = {
      // 语文组
      {u"王秀英", u"女", u"语文", u"高级教师", u"", {{Chinese, {0}}, {Morality, {0}}, {ClassMeeting, {0}, First}}},
      {u"李静", u"女", u"语文", u"一级教师", u"", {{Chinese, {1}, First}, {Morality, {1}, First}, {ClassMeeting, {1}, First}}},
      {u"张丽娟", u"女", u"语文", u"一级教师", u"", {{Chinese, {1}, Second}, {Morality, {1}, Second}, {ClassMeeting, {1}, Second}}},
      {u"刘芳", u"女", u"语文", u"二级教师", u"", {{Chinese, {2}, First}, {Morality, {2}, First}, {ClassMeeting, {2}, First}}},
      {u"陈晓燕", u"女", u"语文", u"一级教师", u"", {{Chinese, {2}, Second}, {Morality, {2}, Second}, {ClassMeeting, {2}, Second}}},
      {u"杨敏", u"女", u"语文", u"高级教师", u"", {{Chinese, {3}}, {ClassMeeting, {3}, First}}},
      {u"赵春梅", u"女", u"语文", u"一级教师", u"", {{Chinese, {4}}, {ClassMeeting, {4}, First}}},
      {u"黄文杰", u"男", u"语文", u"高级教师", u"", {{Chinese, {5}}, {Calligraphy, {5}}, {ClassMeeting, {5}, First}}},
      {u"周玉兰", u"女", u"语文", u"一级教师", u"", {{Chinese, {6}}, {Calligraphy, {6}}, {ClassMeeting, {6}, First}}},
      {u"吴海燕", u"女", u"语文", u"一级教师", u"", {{Chinese, {7}}, {ClassMeeting, {7}, First}}},
      {u"徐建华", u"男", u"语文", u"高级教师", u"", {{Chinese, {8}}, {ClassMeeting, {8}, First}}},
      {u"孙丽华", u"女", u"语文", u"二级教师", u"", {{Chinese, {9}}, {ClassMeeting, {9}, First}}},
      // 数学组
      {u"马志强", u"男", u"数学", u"一级教师", u"", {{Maths, {0}}, {Science, {0}}, {ClassMeeting, {0}, Second}}},
      {u"朱国平", u"男", u"数学", u"高级教师", u"", {{Maths, {1}}, {Science, {1}}}},
      {u"胡晓东", u"男", u"数学", u"一级教师", u"", {{Maths, {2}}, {Science, {2}}}},
      {u"郭伟", u"男", u"数学", u"二级教师", u"", {{Maths, {3}}, {ClassMeeting, {3}, Second}}},
      {u"何丽", u"女", u"数学", u"一级教师", u"", {{Maths, {4}}, {ClassMeeting, {4}, Second}}},
      {u"高建国", u"男", u"数学", u"高级教师", u"", {{Maths, {5}}, {ClassMeeting, {5}, Second}}},
      {u"林秀珍", u"女", u"数学", u"一级教师", u"", {{Maths, {6}}, {ClassMeeting, {6}, Second}}},
      {u"罗敏", u"女", u"数学", u"二级教师", u"", {{Maths, {7}}, {ClassMeeting, {7}, Second}}},
      {u"郑涛", u"男", u"数学", u"一级教师", u"", {{Maths, {8}}, {ClassMeeting, {8}, Second}}},
      {u"梁红霞", u"女", u"数学", u"高级教师", u"", {{Maths, {9}}, {ClassMeeting, {9}, Second}}},
      // 英语组
      {u"谢婷婷", u"女", u"英语", u"一级教师", u"", {{English, {3, 4, 5}}}},
      {u"宋佳", u"女", u"英语", u"二级教师", u"", {{English, {6, 7}}}},
      {u"唐雪梅", u"女", u"英语", u"一级教师", u"", {{English, {8}}}},
      {u"许雯", u"女", u"英语", u"二级教师", u"", {{English, {9}}}},
      // 艺体组
      {u"韩雪", u"女", u"音乐", u"一级教师", u"", {{Music, {0, 1, 2}}}},
      {u"冯丹丹", u"女", u"音乐", u"二级教师", u"", {{Music, {3, 4, 5}}}},
      {u"邓琳", u"女", u"音乐", u"二级教师", u"", {{Music, {6, 7, 8, 9}}}},
      {u"曹勇", u"男", u"体育", u"一级教师", u"", {{PE, {0, 1}}}},
      {u"彭磊", u"男", u"体育", u"二级教师", u"", {{PE, {2, 3}}}},
      {u"曾志刚", u"男", u"体育", u"高级教师", u"", {{PE, {4, 5}}}},
      {u"肖军", u"男", u"体育", u"一级教师", u"", {{PE, {6, 7}}}},
      {u"田刚", u"男", u"体育", u"二级教师", u"", {{PE, {8, 9}}}},
      {u"董一鸣", u"男", u"美术", u"一级教师", u"", {{Art, {0, 1, 2}}}},
      {u"袁媛", u"女", u"美术", u"二级教师", u"", {{Art, {3, 4, 5}}, {Calligraphy, {3, 4}}}},
      {u"潘晓琳", u"女", u"美术", u"一级教师", u"", {{Art, {6, 7, 8, 9}}}},
      // 综合组
      {u"蒋桂芳", u"女", u"品德", u"一级教师", u"", {{Morality, {3, 4, 5, 6}}}},
      {u"蔡淑珍", u"女", u"思想品德", u"高级教师", u"", {{Morality, {7, 8, 9}}}},
      {u"贾明", u"男", u"历史", u"一级教师", u"", {{History, {7, 8, 9}}}},
      {u"丁建军", u"男", u"科学", u"一级教师", u"", {{Science, {3, 4, 5, 6}}}},
      {u"魏东", u"男", u"物理", u"高级教师", u"", {{Physics, {8, 9}}}},
      {u"薛红", u"女", u"化学", u"一级教师", u"", {{Chemistry, {9}}}},
      {u"叶青", u"女", u"地理", u"二级教师", u"", {{Geography, {7, 8}}}},
      {u"闫小平", u"男", u"生物", u"一级教师", u"", {{Biology, {7, 8}}}},
      {u"余洁", u"女", u"活动", u"二级教师", u"少先队辅导员", {{Activity, {0, 7, 8, 9}}}},
      {u"杜鹏", u"男", u"信息技术", u"一级教师", u"", {{IT, {3, 4, 5, 6, 7, 8}}}},
      {u"程建设", u"男", u"劳技", u"二级教师", u"", {{Labour, {3, 4, 5, 6, 7, 8, 9}}}},
      {u"苏芸", u"女", u"综合", u"二级教师", u"", {{Practice, {1, 2, 3, 4}}, {Labour, {1, 2}}}},
      {u"吕洪波", u"男", u"综合", u"一级教师", u"", {{Practice, {5, 6, 7, 8, 9}}}},
      // Staff without lessons this term.
      {u"任志宏", u"男", u"语文", u"正高级教师", u"校长", {}},
      {u"姜丽萍", u"女", u"数学", u"高级教师", u"副校长", {}},
      {u"范文斌", u"男", u"英语", u"高级教师", u"教务主任", {}},
      {u"方晓红", u"女", u"品德", u"一级教师", u"德育主任", {}},
      {u"石磊", u"男", u"心理健康", u"二级教师", u"心理辅导", {}},
      {u"姚静", u"女", u"语文", u"二级教师", u"图书管理", {}},
      {u"谭卫东", u"男", u"化学", u"三级教师", u"实验管理", {}},
      {u"廖雪", u"女", u"卫生", u"", u"校医", {}},
      {u"邹小燕", u"女", u"体育与健康", u"一级教师", u"产假", {}},
      {u"熊伟", u"男", u"信息技术", u"二级教师", u"网络管理", {}},
  };
  // The 50 people with duties come first, so numbers 51 to 60 appear in the workbook but never in
  // the allocation.
  return list;
}

// Without a length fromUtf16 reads up to the terminating zero, which the literals in staff() have.
QString text(const char16_t* s) { return QString::fromUtf16(s); }

// Finds the index of a class in classInfo from its grade and its place in the grade. `number`
// counts from 0 but ClassCode from 1, so grade 3, number 1 looks for ClassCode{3, 2}. Returns -1
// when the school has no such class.
int classOf(const SchoolModel& m, int grade, int number) {
  for (int c = 0; c < m.classCount; ++c)
    if (m.classInfo[c].code == ClassCode{grade, number + 1}.code()) return c;
  return -1;
}

// The allocation, checked against the school. Returns the problems found.
QStringList allocate(SchoolModel& m) {
  // Problems are collected rather than stopping at the first, so one run shows everything wrong
  // with the list.
  QStringList problems;
  // Whatever allocation the data files held is dropped first. 0 then means "nobody yet", which
  // both the duplicate check and the final check depend on.
  for (auto& row : m.assignment) row.fill(0);
  const auto& list = staff();
  for (std::size_t k = 0; k < list.size(); ++k) {
    // Numbers start at 1 because 0 marks a unit without a teacher.
    const int teacher = int(k) + 1;
    for (const Duty& duty : list[k].duties)
      for (const int grade : duty.grades)
        for (int n = 0; n < 2; ++n) {
          // n is the class's place in its grade: First keeps only n = 0, Second only n = 1, Both
          // keeps the two.
          if ((duty.which == First && n != 0) || (duty.which == Second && n != 1)) continue;
          const int c = classOf(m, grade, n);
          // A missing class counts as 0 periods, which also keeps -1 from being used as an index.
          // The periods come from the class's own curriculum scheme, so two classes of a grade may
          // differ.
          const int periods = c < 0 ? 0 : m.curriculumSchemes[m.classInfo[c].curriculumScheme].periods[grade][duty.subject];
          if (periods == 0) {
            problems << QStringLiteral("%1: no unit %2 in grade %3 class %4")
                            .arg(text(list[k].name)).arg(int(duty.subject)).arg(grade).arg(n + 1);
            // Must skip the rest: c may be -1 here, and a unit without periods must not get a
            // teacher.
            continue;
          }
          if (m.assignment[duty.subject][c] != 0)
            problems << QStringLiteral("%1: unit %2 of class %3 given twice").arg(text(list[k].name)).arg(int(duty.subject)).arg(c);
          // Teacher numbers are stored in one byte, so the list may not grow past 255. A unit
          // given twice ends up with the later teacher, but main() writes no file once a problem
          // is reported.
          m.assignment[duty.subject][c] = std::uint8_t(teacher);
        }
  }
  // The opposite check: the loop above finds duties without a unit, this one finds units without a
  // duty. It walks all listed subjects, not just those in Subject, and all classes, so a third
  // class in a grade would be reported too if it has lessons.
  for (int c = 0; c < m.classCount; ++c)
    for (int s = 1; s < kListedSubjects; ++s)
      if (m.curriculumSchemes[m.classInfo[c].curriculumScheme].periods[ClassCode::decode(m.classInfo[c].code).grade][s] > 0 && m.assignment[s][c] == 0)
        problems << QStringLiteral("unit %1 of class %2 has no teacher").arg(s).arg(c);
  return problems;
}

// Works in two passes: the builder lays out fonts, borders, widths and empty formatted cells, then
// the finished stream is opened as a workbook and the texts are written into it. An empty result
// means failure, and writeFile() refuses it.
QByteArray teacherList(const QString& schoolName) {
  WorkbookBuilder builder;
  const int bold = builder.addFont({QStringLiteral("宋体"), 11, true});
  const int title = builder.addFont({QStringLiteral("黑体"), 16, true});
  CellStyle box{0, CellStyle::Align::Center};
  box.left = box.right = box.top = box.bottom = CellStyle::Line::Thin;
  const int cellXf = builder.cellFormat(box);
  // Copied from box after its borders are set, so the heading cells differ from the others only in
  // their font.
  CellStyle head = box;
  head.font = bold;
  const int headXf = builder.cellFormat(head);
  const int titleXf = builder.cellFormat({title, CellStyle::Align::Center});

  PageSetup page;
  page.landscape = false;
  page.fitHeight = 0;
  // Row 2 holds the column headings written below; row 1 is the merged title.
  page.titleRowFirst = 2;
  page.titleRowLast = 2;
  const int sheet = builder.addSheet(QStringLiteral("教师名单"), page);
  // One width per heading, in the same order. The six columns also appear in the merge, the loops
  // and `heads`, which have to change together.
  const double widths[] = {6, 10, 6, 12, 12, 14};
  for (int c = 0; c < 6; ++c) builder.setColumnWidth(sheet, c + 1, c + 1, widths[c]);
  builder.setRow(sheet, 1, 30);
  builder.setFormattedCell(sheet, 1, 1, titleXf);
  builder.merge(sheet, 1, 1, 1, 6);
  // The title and heading rows come on top of one row per person: 60 people end at row 62.
  const int rows = int(staff().size()) + 2;
  for (int r = 2; r <= rows; ++r) {
    builder.setRow(sheet, r, 18);
    for (int c = 1; c <= 6; ++c) builder.setFormattedCell(sheet, r, c, r == 2 ? headXf : cellXf);
  }

  auto book = Workbook::fromStream(builder.stream());
  if (!book) return {};
  book->writeText(sheet, 1, 1, schoolName + QStringLiteral("教师名单"));
  const QString heads[] = {QStringLiteral("序号"), QStringLiteral("姓名"), QStringLiteral("性别"),
                           QStringLiteral("任教学科"), QStringLiteral("职称"), QStringLiteral("备注")};
  for (int c = 0; c < 6; ++c) book->writeText(sheet, 2, c + 1, heads[c]);
  for (std::size_t k = 0; k < staff().size(); ++k) {
    const StaffMember& p = staff()[k];
    // Rows count from 1 and the first two are taken, so entry 0 lands in row 3 with number 1, the
    // same number allocate() gives it.
    const int r = int(k) + 3;
    book->writeText(sheet, r, 1, QString::number(k + 1));
    book->writeText(sheet, r, 2, text(p.name));
    book->writeText(sheet, r, 3, text(p.gender));
    book->writeText(sheet, r, 4, text(p.subject));
    book->writeText(sheet, r, 5, text(p.title));
    book->writeText(sheet, r, 6, text(p.note));
  }
  auto data = book->toData();
  return data ? data.value() : QByteArray();
}

// QSaveFile writes to a temporary file and replaces the target only in commit(). When an earlier
// step fails, the chain stops and the existing file stays as it was. Empty data counts as a
// failure because teacherList() reports its errors that way.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace

// Returns 2 for wrong usage, 1 when reading, checking or writing fails, and 0 when both files are
// written.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream err(stderr);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 2) {
    err << "usage: make_samples <data folder>\n";
    return 2;
  }
  const QDir folder(args[1]);
  // The school is read from copies: opening data files may touch them.
  QTemporaryDir work;
  // The cast relies on the File values running from 0 to kFileCount - 1 without gaps.
  for (int i = 0; i < DataFiles::kFileCount; ++i) {
    const QString name = DataFiles::fileName(static_cast<DataFiles::File>(i));
    if (!QFile::copy(folder.filePath(name), work.filePath(name))) {
      err << "missing " << folder.filePath(name) << '\n';
      return 1;
    }
  }
  // Copied apart from the loop and without a check, so a folder lacking mm.dat does not stop the
  // run at this step.
  QFile::copy(folder.filePath(QStringLiteral("mm.dat")), work.filePath(QStringLiteral("mm.dat")));
  DataFiles files(work.path());
  files.openAll();
  const auto school = schoolFromDataFiles(files);
  files.closeAll();
  SchoolModel& model = school->model;

  // Fills model.assignment in place, so it has to run before the allocation file is written.
  // Neither output is touched until the check comes back without problems.
  const QStringList problems = allocate(model);
  if (!problems.isEmpty()) {
    err << problems.join(u'\n') << '\n';
    return 1;
  }
  if (!writeFile(folder.filePath(QStringLiteral("teachers-sample.xls")), teacherList(school->schoolName))) {
    err << "could not write teachers-sample.xls\n";
    return 1;
  }
  QString why;
  if (!AllocationFile::write(folder.filePath(QStringLiteral("sample.mkl")), model.assignment, &why)) {
    err << "could not write sample.mkl: " << why << '\n';
    return 1;
  }
  return 0;
}
