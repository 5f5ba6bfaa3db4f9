// The teacher page's exchange buttons: importing a teacher list, saving and
// loading allocation files.
#include "allocationfile.h"
#include "classplanpage.h"
#include "flexgrid.h"
#include "teacherpage.h"
#include "testwindow.h"
#include "xls/workbook.h"
#include "xls/workbookbuilder.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

constexpr int kChinese = 1;
constexpr int kMaths = 2;

// A one-sheet workbook with the given rows from A1.
QByteArray workbookOf(const std::vector<QStringList>& rows) {
  WorkbookBuilder builder;
  builder.addSheet(QStringLiteral("名单"), PageSetup{});
  auto book = Workbook::fromStream(builder.stream());
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (qsizetype c = 0; c < rows[r].size(); ++c) book->writeText(1, int(r) + 1, int(c) + 1, rows[r][c]);
  return book->toData().value();
}

// The shipped school on the teacher page.
struct TeacherWindow {
  TestWindow w;
  Form1& f;
  TeacherPage* page;
  FlexGrid* grid;

  TeacherWindow() : f(w.open()) {
    f.show();
    f.pageButtonClick(2);
    page = f.Picture5;
    grid = control<FlexGrid>(page, QStringLiteral("MSFLS"));
  }
  ScriptedDialogs& dialogs() { return *w.dialogs; }
  QStringList row(int r) const {
    return {grid->text(r, 0), grid->text(r, 1), grid->text(r, 2), grid->text(r, 3)};
  }
  // Gives teacher t the units (class, subject) through the pop-up's confirm.
  void give(int t, std::initializer_list<std::pair<int, int>> units) {
    editSchool(f, [&](SchoolModel& m) {
      for (const auto& [c, s] : units) m.assignment[s][c] = std::uint8_t(t);
    });
    page->replayConfirm(t);
  }
};

}  // namespace

TEST(TeacherImportInTheWindow, NamesAndSubjectsGoToTheModelAndTheGrid) {
  TeacherWindow tw;
  tw.give(2, {{0, kChinese}});
  const QString summary2 = tw.grid->text(2, 3);
  tw.give(7, {{1, kMaths}});
  tw.w.writeFile(QStringLiteral("名单.xls"),
                 workbookOf({{QStringLiteral("序号"), QStringLiteral("姓 名"), QStringLiteral("科目")},
                             {QStringLiteral("1"), QStringLiteral("王芳"), QStringLiteral("语文")},
                             {QStringLiteral("2"), QStringLiteral("李强"), QStringLiteral("代数")},
                             {QStringLiteral("3"), QStringLiteral("赵敏"), QStringLiteral("心理")}}));
  tw.dialogs().openPaths.push_back(tw.w.path(QStringLiteral("名单.xls")));
  tw.grid->setRow(1);
  tw.page->showFreeSlots();
  ASSERT_TRUE(control<QLabel>(tw.page, QStringLiteral("freeSlotsHint"))->text().startsWith(QStringLiteral("教师1：")));
  QTest::mouseClick(control<QPushButton>(tw.page, QStringLiteral("Command12")), Qt::LeftButton);

  EXPECT_EQ(tw.dialogs().fileDialogTitles, QStringList{QStringLiteral("请选择一个记录有该校教师资料的文件")});
  // The line under the grid names the current row's teacher as imported.
  EXPECT_TRUE(control<QLabel>(tw.page, QStringLiteral("freeSlotsHint"))->text().startsWith(QStringLiteral("王芳：")));
  EXPECT_EQ(tw.dialogs().fileDialogFilters, QStringList{QStringLiteral("*.xls;*.xlsx(Excel电子表格类型) (*.xls *.xlsx)")});
  ASSERT_EQ(tw.dialogs().messages.size(), 2u);
  EXPECT_EQ(tw.dialogs().messages[0].text, QStringLiteral("导入完成,共导入3个数据"));
  // 心理 is no subject: said, with what to do.
  EXPECT_EQ(tw.dialogs().messages[1].text,
            QStringLiteral("以下专业无法识别，这些教师的专业已留空，请在“专业*”一栏选择：心理（1 人）"));
  EXPECT_EQ(tw.dialogs().messages[1].icon, MessageIcon::Warning);
  EXPECT_EQ(tw.dialogs().messages[0].icon, MessageIcon::None);

  const SchoolModel& m = tw.f.model();
  EXPECT_EQ(m.teachers[1].name, QStringLiteral("王芳"));
  EXPECT_EQ(m.teachers[1].subject, kChinese);
  EXPECT_EQ(m.teachers[2].subject, kMaths);
  EXPECT_EQ(m.teachers[3].subject, 0);  // 心理 matches no subject
  EXPECT_EQ(tw.row(1).mid(0, 3), (QStringList{QStringLiteral("1"), QStringLiteral("王芳"), QStringLiteral("语文")}));
  // The grid shows the text as read, here the subject's second name.
  EXPECT_EQ(tw.row(2).mid(0, 3), (QStringList{QStringLiteral("2"), QStringLiteral("李强"), QStringLiteral("代数")}));
  EXPECT_EQ(tw.row(3).mid(0, 3), (QStringList{QStringLiteral("3"), QStringLiteral("赵敏"), QString()}));
  // Imported rows keep their teaching column; the rows after them are reset
  // in the grid only.
  EXPECT_EQ(tw.grid->text(2, 3), summary2);
  EXPECT_EQ(tw.row(7), (QStringList{QStringLiteral("7"), QStringLiteral("教师7"), QString(), QStringLiteral("[0]")}));
  EXPECT_EQ(tw.row(255), (QStringList{QStringLiteral("255"), QStringLiteral("教师255"), QString(), QStringLiteral("[0]")}));
  EXPECT_EQ(m.assignment[kMaths][1], 7);
  // The head-teacher chooser shows the new names.
  EXPECT_EQ(control<QComboBox>(tw.f.Picture2, QStringLiteral("Combo10"))->itemText(0), QStringLiteral("王芳"));
}

TEST(TeacherImportInTheWindow, SortedGridIsWrittenByRowPosition) {
  TeacherWindow tw;
  tw.give(99, {{0, kChinese}});
  pressCell(tw.grid, 0, 1);  // by name, descending: 教师99 comes first
  ASSERT_EQ(tw.grid->text(1, 0), QStringLiteral("99"));
  const QString summary99 = tw.grid->text(1, 3);
  ASSERT_NE(summary99, QStringLiteral("[0]"));
  tw.w.writeFile(QStringLiteral("a.xls"), workbookOf({{QStringLiteral("老师")}, {QStringLiteral("王芳")}}));
  tw.dialogs().openPaths.push_back(tw.w.path(QStringLiteral("a.xls")));
  tw.page->Command12_Click();
  EXPECT_EQ(tw.row(1), (QStringList{QStringLiteral("1"), QStringLiteral("王芳"), QString(), summary99}));
  EXPECT_EQ(tw.row(2).mid(0, 2), (QStringList{QStringLiteral("2"), QStringLiteral("教师2")}));
  EXPECT_EQ(tw.f.model().teachers[99].name, QStringLiteral("教师99"));
}

TEST(TeacherImportInTheWindow, FailuresAndCancelChangeNothing) {
  TeacherWindow tw;
  const QStringList before = tw.row(1);
  // Cancelled dialog.
  tw.page->Command12_Click();
  EXPECT_TRUE(tw.dialogs().messages.empty());
  // No name header: the failure with the error icon.
  tw.w.writeFile(QStringLiteral("b.xls"), workbookOf({{QStringLiteral("科目")}, {QStringLiteral("语文")}}));
  tw.dialogs().openPaths.push_back(tw.w.path(QStringLiteral("b.xls")));
  tw.page->Command12_Click();
  // A file that is not a workbook says so.
  tw.w.writeFile(QStringLiteral("c.xls"), QByteArray("姓名\n王芳\n"));
  tw.dialogs().openPaths.push_back(tw.w.path(QStringLiteral("c.xls")));
  tw.page->Command12_Click();
  ASSERT_EQ(tw.dialogs().messages.size(), 2u);
  EXPECT_EQ(tw.dialogs().messages[0].text, QStringLiteral("导入失败，请规范名称字段为:老师 教师 姓名 名字。"));
  EXPECT_TRUE(tw.dialogs().messages[1].text.startsWith(QStringLiteral("无法读取该文件：不是电子表格文件")));
  for (const auto& message : tw.dialogs().messages) {
    EXPECT_EQ(message.icon, MessageIcon::Critical);
    EXPECT_EQ(message.title, QStringLiteral("提示"));
  }
  EXPECT_EQ(tw.row(1), before);
  EXPECT_EQ(tw.f.model().teachers[1].name, QStringLiteral("教师1"));
}

TEST(TeacherImportInTheWindow, AFullListStopsWithoutResettingTheRest) {
  TeacherWindow tw;
  tw.grid->setText(255, 1, QStringLiteral("留下"));
  std::vector<QStringList> rows{{QStringLiteral("姓名")}};
  for (int i = 1; i <= 260; ++i) rows.push_back({QStringLiteral("甲%1").arg(i)});
  tw.w.writeFile(QStringLiteral("d.xls"), workbookOf(rows));
  tw.dialogs().openPaths.push_back(tw.w.path(QStringLiteral("d.xls")));
  tw.page->Command12_Click();
  EXPECT_EQ(tw.dialogs().messageTexts(), QStringList{QStringLiteral("数据满 ")});
  EXPECT_EQ(tw.grid->text(254, 1), QStringLiteral("甲254"));
  EXPECT_EQ(tw.f.model().teachers[254].name, QStringLiteral("甲254"));
  EXPECT_EQ(tw.grid->text(255, 1), QStringLiteral("留下"));
  EXPECT_EQ(tw.f.model().teachers[255].name, QStringLiteral("教师255"));
}

TEST(AllocationFilesInTheWindow, SaveAsksBeforeReplacingAndBeepsWhenDone) {
  TeacherWindow tw;
  editSchool(tw.f, [](SchoolModel& m) {
    m.assignment[kChinese][0] = 3;
    m.assignment[31][415] = 200;  // a class and subject the school does not use
  });
  const QString path = tw.w.path(QStringLiteral("a.mkl"));
  tw.dialogs().savePaths.push_back(path);
  QTest::mouseClick(control<QPushButton>(tw.page, QStringLiteral("Command13")), Qt::LeftButton);
  EXPECT_EQ(tw.dialogs().fileDialogTitles, QStringList{QStringLiteral("保存在...")});
  EXPECT_EQ(tw.dialogs().fileDialogFilters, QStringList{QStringLiteral("*.mkl(分配表) (*.mkl)")});
  EXPECT_TRUE(tw.dialogs().messages.empty());
  EXPECT_EQ(tw.dialogs().beeps, 1);
  const QByteArray saved = tw.w.fileBytes(QStringLiteral("a.mkl"));
  ASSERT_EQ(saved.size(), 13312);
  EXPECT_EQ(saved[1], 3);
  EXPECT_EQ(std::uint8_t(saved[13311]), 200);

  // No to the question: nothing is written.
  tw.w.writeFile(QStringLiteral("a.mkl"), QByteArray("keep me"));
  tw.dialogs().savePaths.push_back(path);
  tw.dialogs().answers.push_back(MessageAnswer::No);
  tw.page->Command13_Click();
  ASSERT_EQ(tw.dialogs().messages.size(), 1u);
  EXPECT_EQ(tw.dialogs().messages[0].text, QStringLiteral("已经存在的文件，是否换掉原来的？"));
  EXPECT_EQ(tw.dialogs().messages[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(tw.dialogs().messages[0].icon, MessageIcon::Critical);
  EXPECT_EQ(tw.w.fileBytes(QStringLiteral("a.mkl")), QByteArray("keep me"));
  EXPECT_EQ(tw.dialogs().beeps, 1);

  // Yes: replaced, exactly the table.
  tw.dialogs().savePaths.push_back(path);
  tw.dialogs().answers.push_back(MessageAnswer::Yes);
  tw.page->Command13_Click();
  EXPECT_EQ(tw.w.fileBytes(QStringLiteral("a.mkl")), saved);
  EXPECT_EQ(tw.dialogs().beeps, 2);

  // A place that cannot be written says so instead of beeping.
  tw.dialogs().savePaths.push_back(tw.w.path(QStringLiteral("no/such/folder.mkl")));
  tw.page->Command13_Click();
  EXPECT_EQ(tw.dialogs().beeps, 2);
  EXPECT_TRUE(tw.dialogs().messages.back().text.startsWith(QStringLiteral("保存失败：")));

  // Cancel: nothing at all.
  const auto messages = tw.dialogs().messages.size();
  tw.page->Command13_Click();
  EXPECT_EQ(tw.dialogs().messages.size(), messages);
}

TEST(AllocationFilesInTheWindow, LoadRestoresTheTableAndRebuildsEverySummary) {
  TeacherWindow tw;
  const SchoolModel& m = tw.f.model();
  // Class 2 is 一<1>, class 3 一<2>.
  tw.give(12, {{3, kMaths}});
  tw.give(3, {{2, kChinese}, {3, kChinese}});
  editSchool(tw.f, [](SchoolModel& school) { school.assignment[31][415] = 99; });
  const QString path = tw.w.path(QStringLiteral("b.mkl"));
  tw.dialogs().savePaths.push_back(path);
  tw.page->Command13_Click();
  const AssignmentTable saved = m.assignment;
  const QString summary3 = tw.grid->text(tw.page->rowOfTeacher(3), 3);
  const QString summary12 = tw.grid->text(tw.page->rowOfTeacher(12), 3);

  // Change everything: 3 loses its units, 5 gets some, 12 gets more.
  tw.give(5, {{2, kChinese}, {3, kChinese}, {0, kChinese}});
  tw.give(12, {{3, kMaths}, {2, kMaths}});
  editSchool(tw.f, [](SchoolModel& school) { school.assignment[31][415] = 0; });
  tw.page->replayConfirm(3);
  ASSERT_EQ(tw.grid->text(tw.page->rowOfTeacher(3), 3), QStringLiteral("[0] "));

  // Sort so rows and teacher numbers differ, then load.
  pressCell(tw.grid, 0, 1);
  // Each replay ends with its confirm closing the pop-up: note whose it was.
  std::vector<int> popups;
  struct Recorder : QObject {
    TeacherPage* page;
    std::vector<int>* seen;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Hide) seen->push_back(page->popupTeacher());
      return false;
    }
  } recorder;
  recorder.page = tw.page;
  recorder.seen = &popups;
  control<QWidget>(tw.page, QStringLiteral("Picture6"))->installEventFilter(&recorder);
  tw.dialogs().openPaths.push_back(path);
  QTest::mouseClick(control<QPushButton>(tw.page, QStringLiteral("Command14")), Qt::LeftButton);
  control<QWidget>(tw.page, QStringLiteral("Picture6"))->removeEventFilter(&recorder);

  EXPECT_EQ(tw.dialogs().fileDialogTitles.back(), QStringLiteral("打开..."));
  EXPECT_EQ(tw.dialogs().fileDialogFilters.back(), QStringLiteral("*.mkl(分配表) (*.mkl)"));
  EXPECT_TRUE(m.assignment == saved);
  // Teacher 3 comes first in the file (class 2 before class 3), then 12,
  // then 99 of a class the school does not have; each is replayed once.
  EXPECT_EQ(popups, (std::vector<int>{3, 12, 99}));
  EXPECT_FALSE(control<QWidget>(tw.page, QStringLiteral("Picture6"))->isVisible());
  EXPECT_EQ(tw.grid->text(tw.page->rowOfTeacher(3), 3), summary3);
  EXPECT_EQ(tw.grid->text(tw.page->rowOfTeacher(12), 3), summary12);
  EXPECT_EQ(tw.grid->text(tw.page->rowOfTeacher(99), 3), QStringLiteral("[0] "));
  // Teacher 5 has no unit in the file: back to the cleared summary.
  EXPECT_EQ(tw.grid->text(tw.page->rowOfTeacher(5), 3), QStringLiteral("[0]"));
  EXPECT_TRUE(tw.dialogs().messages.empty());
}

TEST(AllocationFilesInTheWindow, MissingAndShortFiles) {
  TeacherWindow tw;
  const SchoolModel& m = tw.f.model();
  tw.give(4, {{0, kChinese}});
  const AssignmentTable before = m.assignment;
  tw.dialogs().openPaths.push_back(tw.w.path(QStringLiteral("nothing.mkl")));
  tw.page->Command14_Click();
  EXPECT_EQ(tw.dialogs().messageTexts(), QStringList{QStringLiteral("文件错误")});
  EXPECT_TRUE(m.assignment == before);

  // Class 0 subject 2 (offset 2) is 6; the file ends there.
  tw.w.writeFile(QStringLiteral("short.mkl"), QByteArray("\x00\x00\x06", 3));
  tw.dialogs().openPaths.push_back(tw.w.path(QStringLiteral("short.mkl")));
  tw.page->Command14_Click();
  EXPECT_EQ(m.assignment[kMaths][0], 6);
  EXPECT_EQ(m.assignment[kChinese][0], 0);
  EXPECT_EQ(tw.grid->text(tw.page->rowOfTeacher(4), 3), QStringLiteral("[0]"));
  EXPECT_TRUE(tw.grid->text(tw.page->rowOfTeacher(6), 3).startsWith(QStringLiteral("[4] ")));
}
