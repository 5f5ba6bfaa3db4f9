// Weekly periods per subject and grade, totals, and scheme names.
#include "curriculumpage.h"
#include "masterpage.h"
#include "rulespage.h"
#include "teacherpage.h"
#include "schoolsession.h"
#include "datafiles.h"
#include "flexgrid.h"
#include "subjectnames.h"
#include "testwindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

TEST(CurriculumValue, LeadingNumberRounding) {
  struct Case { const char16_t* text; std::optional<int> value; };
  // Halves go to the even neighbour, so 3.5 gives 4 but 2.5 gives 2. Leading blanks and text after
  // the number are skipped, no number counts as 0, and one too large for an int gives no value. 21
  // and -1 pass through: the range check is the page's.
  const Case cases[] = {{u"20", 20}, {u"21", 21}, {u"-1", -1}, {u"abc", 0}, {u"", 0},
                        {u"3.5", 4}, {u"2.5", 2}, {u" 7节", 7}, {u"99999999999", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(roundedLeadingValue(QString::fromUtf16(c.text)), c.value);
}

namespace {
// Every test gets its own window, opened on the curriculum page. f and page point into that window
// and are valid only as long as w.
struct CurriculumFixture : ::testing::Test {
  TestWindow w;
  Form1* f = nullptr;
  CurriculumPage* page = nullptr;
  void SetUp() override {
    f = &w.open();
    f->show();
    f->pageButtonClick(4);
    page = f->Picture4;
  }
  QByteArray record(int scheme) const {
    // kb.dat holds records of 512 bytes, so scheme 3 starts at byte 1536. The file is read anew on
    // each call, which shows what has been written so far.
    return w.fileBytes(QStringLiteral("kb.dat")).mid(512 * scheme, 512);
  }
};
}  // namespace

TEST_F(CurriculumFixture, OutOfRangeValuesAreRefused) {
  const QByteArray before = w.fileBytes(QStringLiteral("kb.dat"));
  // The nearest values outside 0 to 20, one on each side. The cell is pressed again for each, and
  // each must bring its own message.
  for (const char* text : {"21", "-1"}) {
    pressCell(control<FlexGrid>(page, QStringLiteral("MSKB")), 2, 1);
    control<QLineEdit>(page, QStringLiteral("Text1"))->setText(QString::fromLatin1(text));
    page->Command4_Click();
  }
  const QString range = QStringLiteral("超出范围：每周课时应在 0 到 20 之间");
  EXPECT_EQ(w.dialogs->messageTexts(), (QStringList{range, range}));
  EXPECT_EQ(w.fileBytes(QStringLiteral("kb.dat")), before);
}

TEST_F(CurriculumFixture, RectangleEditWritesTheRecordAndTotals) {
  // Subjects 3..5 (rows 4..6) in grades 1..2 (columns 2..3).
  dragCells(control<FlexGrid>(page, QStringLiteral("MSKB")), 4, 2, 6, 3);
  // Set after the drag, because pressing a cell puts that cell's value in the box.
  control<QLineEdit>(page, QStringLiteral("Text1"))->setText(QStringLiteral("3"));
  editSchool(*f, [](SchoolModel& m) { m.assignment[1][0] = 3; });
  page->Command4_Click();
  for (int s = 3; s <= 5; ++s)
    for (int g = 1; g <= 2; ++g) {
      EXPECT_EQ(f->model().curriculumSchemes[0].periods[g][s], 3);
      EXPECT_EQ(control<FlexGrid>(page, QStringLiteral("MSKB"))->text(s + 1, g + 1), QStringLiteral("3"));
      // A record starts with a two-byte name length and the name, then 32 bytes per grade, one for
      // each subject. With a 4-byte name, subject 3 of grade 1 is at 2 + 4 + 32 + 3 = 41. The low
      // length byte is enough for names this short.
      EXPECT_EQ(std::uint8_t(record(0).at(2 + record(0).at(0) + 32 * g + s)), 3);
    }
  int total = 0;
  for (int s = 0; s < kListedSubjects; ++s) total += f->model().curriculumSchemes[0].periods[1][s];
  // Row 1 shows each grade's total against the slots in its week, so it must follow the edit
  // without a reload.
  EXPECT_EQ(control<FlexGrid>(page, QStringLiteral("MSKB"))->text(1, 2), QString::number(total) + QStringLiteral("/35"));
  // A subject that still has periods keeps its teacher, on the page and after it.
  f->pageButtonClick(2);
  EXPECT_EQ(f->model().assignment[1][0], 3);
  EXPECT_TRUE(w.dialogs->messages.empty());
}

TEST_F(CurriculumFixture, ASubjectSetToNoPeriodsLosesOnlyItsTeachers) {
  // 语文 (row 2) of grade 一 (column 2) to 0: only the 一年级 classes' 语文
  // teachers go, named in one message; their 数学 teachers stay.
  editSchool(*f, [](SchoolModel& m) {
    // The first index is the subject, the second the class. The three entries differ in subject or
    // grade, so clearing too much would show in one of the two that must stay.
    m.assignment[1][2] = 3;  // 一<1> 语文
    m.assignment[2][2] = 4;  // 一<1> 数学
    m.assignment[1][0] = 5;  // 学前<1> 语文
  });
  pressCell(control<FlexGrid>(page, QStringLiteral("MSKB")), 2, 2);
  control<QLineEdit>(page, QStringLiteral("Text1"))->setText(QStringLiteral("0"));
  page->Command4_Click();
  EXPECT_EQ(f->model().assignment[1][2], 0);
  EXPECT_EQ(f->model().assignment[2][2], 4);
  EXPECT_EQ(f->model().assignment[1][0], 5);
  EXPECT_EQ(w.dialogs->messageTexts(), QStringList{QStringLiteral("以下任课因课时为 0 已取消：一<1> 语文（教师3）")});
  // Undo brings the periods and the teacher back, in the file too.
  const QByteArray changed = w.fileBytes(QStringLiteral("kb.dat"));
  // One undo must restore both, since the periods and the teachers lost with them are a single
  // step.
  ASSERT_TRUE(f->undo());
  EXPECT_EQ(f->model().assignment[1][2], 3);
  EXPECT_NE(w.fileBytes(QStringLiteral("kb.dat")), changed);
  EXPECT_GT(f->model().curriculumSchemes[0].periods[1][1], 0);
}

TEST_F(CurriculumFixture, Rename) {
  control<QComboBox>(page, QStringLiteral("Combo4"))->setCurrentIndex(3);
  // No value stands for a cancelled dialog: the prompt appears, but nothing may be written. An
  // empty string, tried further down, is a real answer.
  w.dialogs->inputs.push_back(std::nullopt);
  const QByteArray before = w.fileBytes(QStringLiteral("kb.dat"));
  page->Command3_Click();
  EXPECT_EQ(w.fileBytes(QStringLiteral("kb.dat")), before);
  EXPECT_EQ(w.dialogs->inputPrompts, QStringList{QStringLiteral("请输入课标名称")});

  w.dialogs->inputs.push_back(QStringLiteral("文科"));
  page->Command3_Click();
  const QByteArray rec = record(3);
  // The length 4 comes first, low byte first, then 文科 in GBK at two bytes a character.
  EXPECT_EQ(rec.left(6), QByteArray("\x04\x00\xce\xc4\xbf\xc6", 6));
  EXPECT_EQ(control<QComboBox>(page, QStringLiteral("Combo4"))->itemText(3), QStringLiteral("文科"));

  // An empty text gives the scheme an empty name.
  w.dialogs->inputs.push_back(QString());
  page->Command3_Click();
  EXPECT_EQ(f->model().curriculumSchemes[3].name, QString());
  // The explicit size matters: without it the literal would end at its first zero byte and compare
  // as empty.
  EXPECT_EQ(record(3).left(2), QByteArray("\x00\x00", 2));

  // A name too long for its record is cut at a character boundary.
  w.dialogs->inputs.push_back(QString(60, QChar(0x8BFE)));
  page->Command3_Click();
  // 60 characters would take 120 bytes; 47 are kept, so the length byte reads 94 and no character
  // is split.
  EXPECT_EQ(f->model().curriculumSchemes[3].name.size(), 47);
  EXPECT_EQ(std::uint8_t(record(3).at(0)), 94);
}

TEST_F(CurriculumFixture, LookingKeepsTheAssignments) {
  // Viewing another scheme, or writing the values a cell already holds,
  // changes no teaching unit.
  control<QComboBox>(page, QStringLiteral("Combo4"))->setCurrentIndex(3);
  control<QComboBox>(page, QStringLiteral("Combo4"))->setCurrentIndex(0);
  pressCell(control<FlexGrid>(page, QStringLiteral("MSKB")), 3, 2);
  control<QLineEdit>(page, QStringLiteral("Text1"))->setText(control<FlexGrid>(page, QStringLiteral("MSKB"))->text(3, 2));
  editSchool(*f, [](SchoolModel& m) { m.assignment[1][0] = 3; });
  page->Command4_Click();
  f->pageButtonClick(2);
  EXPECT_EQ(f->model().assignment[1][0], 3);
  // Writing what the cell holds is no edit.
  EXPECT_EQ(f->session().undoText(), QStringLiteral("测试准备"));
}

TEST_F(CurriculumFixture, TypingReplacesTheValueAndAnOverfullGradeIsSaid) {
  // A press puts the cell's value in the box, selected: typing replaces it,
  // Enter applies it.
  pressCell(control<FlexGrid>(page, QStringLiteral("MSKB")), 2, 2);
  auto* value = control<QLineEdit>(page, QStringLiteral("Text1"));
  // The box is not cleared first: the result is exactly 20 only if the press selected the old
  // value.
  QTest::keyClicks(value, QStringLiteral("20"));
  EXPECT_EQ(value->text(), QStringLiteral("20"));
  QTest::keyClick(value, Qt::Key_Return);
  EXPECT_EQ(f->model().curriculumSchemes[0].periods[1][1], 20);
  // 一年级 now has more lessons than its week has slots: red, and said.
  const QString total = control<FlexGrid>(page, QStringLiteral("MSKB"))->text(1, 2);
  // The cell reads lessons/room, so a text of 40/35 gives 40 and 35. Taking both from the cell
  // keeps the expected message in step with the default scheme.
  const int lessons = total.section(u'/', 0, 0).toInt();
  const int room = total.section(u'/', 1, 1).toInt();
  // If the grade still fitted its week, the overfull label would have nothing to say and the next
  // check would mean nothing.
  ASSERT_GT(lessons, room);
  EXPECT_EQ(control<QLabel>(page, QStringLiteral("overfull"))->text(),
            QStringLiteral("一年级每周 %1 节，超过 %2 个上课时段").arg(lessons).arg(room));
  ASSERT_TRUE(f->undo());
  EXPECT_EQ(control<QLabel>(page, QStringLiteral("overfull"))->text(), QString());
}

TEST_F(CurriculumFixture, RenamingASubjectShowsOnEveryPageAndUndoes) {
  auto* grid = control<FlexGrid>(page, QStringLiteral("MSKB"));
  // A double click on 品德's name.
  w.dialogs->inputs.push_back(QStringLiteral("道德与法治"));
  pressCell(grid, 9, 0);
  // cellRect is in the grid's coordinates, but the mouse event goes to its viewport, so the point
  // has to be converted.
  const QPoint at = grid->viewport()->mapFrom(grid, grid->cellRect(9, 0).center());
  QMouseEvent second(QEvent::MouseButtonDblClick, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
  // pressCell supplied the first click of the pair; this event is the second one.
  QCoreApplication::sendEvent(grid->viewport(), &second);
  EXPECT_EQ(w.dialogs->inputPrompts, QStringList{QStringLiteral("请输入科目“品德”的新名称（最多 6 个字）")});
  EXPECT_EQ(grid->text(9, 0), QStringLiteral("道德与法治"));
  // Subject 8 sits in row 9 of the grids, below the heading row, but is entry 8 in the choosers.
  // All of them must show the new name without their pages being opened.
  EXPECT_EQ(control<FlexGrid>(f->Picture3, QStringLiteral("MSFKM"))->text(9, 0), QStringLiteral("道德与法治"));
  EXPECT_EQ(control<QComboBox>(f->Picture5, QStringLiteral("Combo6"))->itemText(8), QStringLiteral("道德与法治"));
  EXPECT_EQ(control<QComboBox>(f->Picture7, QStringLiteral("Combo7"))->itemText(8), QStringLiteral("道德与法治"));
  EXPECT_TRUE(w.fileBytes(QStringLiteral("kmmc.dat")).startsWith("8\t"));
  EXPECT_TRUE(f->session().isModified());

  // A taken name is refused and says why; nothing changes.
  w.dialogs->inputs.push_back(QStringLiteral("语文"));
  control<QPushButton>(page, QStringLiteral("renameSubject"))->click();
  EXPECT_EQ(w.dialogs->messageTexts(), QStringList{QStringLiteral("已有科目名为“语文”，请换一个名称")});

  // A single undo reaches the rename, because the refused name left no step of its own.
  ASSERT_TRUE(f->undo());
  EXPECT_EQ(grid->text(9, 0), QStringLiteral("品德"));
  EXPECT_EQ(control<QComboBox>(f->Picture5, QStringLiteral("Combo6"))->itemText(8), QStringLiteral("品德"));
}

TEST_F(CurriculumFixture, AddingASubjectNamesTheFirstFreeNumber) {
  // Subject 26 loses its periods in every scheme and grade, so that a free number is there to be
  // found.
  editSchool(*f, [](SchoolModel& m) {
    for (auto& scheme : m.curriculumSchemes)
      for (auto& grade : scheme.periods) grade[26] = 0;
  });
  // Asked before the click, since adding the subject takes this number.
  const int free = freeSubjectNumber(f->model());
  ASSERT_GT(free, 0);
  w.dialogs->inputs.push_back(QStringLiteral("心理健康"));
  control<QPushButton>(page, QStringLiteral("addSubject"))->click();
  EXPECT_EQ(f->model().subjectNames[free][0], QStringLiteral("心理健康"));
  auto* grid = control<FlexGrid>(page, QStringLiteral("MSKB"));
  EXPECT_EQ(grid->text(free + 1, 0), QStringLiteral("心理健康"));
  // The new row becomes the current one, ready for the weekly periods the message asks for.
  EXPECT_EQ(grid->row(), free + 1);
  EXPECT_EQ(w.dialogs->messageTexts(), QStringList{QStringLiteral("已添加科目“心理健康”，请在表格中填写各年级的周课时")});
}
