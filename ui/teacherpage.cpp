/*
 * Builds and lays out the teacher page: a grid with a row per teacher, two in-cell editors, a
 * pop-up with its own list and buttons, and three buttons beneath the grid. The grid holds text
 * copies of what the model stores, so initTeachers and clearAssignments write both sides together.
 * initTeachers also creates the teacher rows, so clearAssignments reaches their summaries only
 * after it has run.
 */
#include "teacherpage.h"

#include "classplanpage.h"
#include "flexgrid.h"
#include "form1.h"
#include "schoolmodel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace kelvora {

QString classShortCode(int code) {
  // The quotient by 32 picks the prefix and the remainder counts classes from zero: 129 gives 4
  // and 1, hence "4-2"; 288 gives 9 and 0, hence "M3-1".
  const int g = code / 32;
  const int n = code % 32 + 1;
  QString prefix;
  if (g >= 10 && g <= 12) prefix = QStringLiteral("H") + QString::number(g - 9);
  else if (g >= 7 && g <= 9) prefix = QStringLiteral("M") + QString::number(g - 6);
  else prefix = QString::number(g);
  return prefix + u'-' + QString::number(n);
}

TeacherPage::TeacherPage(Form1& f, QWidget* parent) : Page(f, parent) {
  MSFLS = new FlexGrid(this);
  MSFLS->setObjectName(QStringLiteral("MSFLS"));
  MSFLS->setCols(4);
  MSFLS->setRows(1);
  MSFLS->setFixedRows(1);
  MSFLS->setFixedCols(0);
  Text2 = new QLineEdit(this);
  Text2->setObjectName(QStringLiteral("Text2"));
  Combo6 = new QComboBox(this);
  Combo6->setObjectName(QStringLiteral("Combo6"));
  Command12 = new QPushButton(QStringLiteral("从电子表格导入教师姓名"), this);
  Command12->setObjectName(QStringLiteral("Command12"));
  Command13 = new QPushButton(QStringLiteral("保存分配方式"), this);
  Command13->setObjectName(QStringLiteral("Command13"));
  Command14 = new QPushButton(QStringLiteral("截入分配方式"), this);
  Command14->setObjectName(QStringLiteral("Command14"));

  // Created after the grid, so it stacks above it; its child widgets show and hide with it.
  Picture6 = new QWidget(this);
  Picture6->setObjectName(QStringLiteral("Picture6"));
  Picture6->setAutoFillBackground(true);
  Picture6->setGeometry(376, 8, 265, 521);
  Command9 = new QPushButton(Picture6);
  Command9->setObjectName(QStringLiteral("Command9"));
  List1 = new QListWidget(Picture6);
  List1->setObjectName(QStringLiteral("List1"));
  // Each click toggles one line and keeps the others, so several units can be selected at once.
  List1->setSelectionMode(QAbstractItemView::MultiSelection);
  Command6 = new QPushButton(QStringLiteral("确定"), Picture6);
  Command6->setObjectName(QStringLiteral("Command6"));
  Command7 = new QPushButton(QStringLiteral("取消"), Picture6);
  Command7->setObjectName(QStringLiteral("Command7"));
  Command8 = new QPushButton(QStringLiteral("排列"), Picture6);
  Command8->setObjectName(QStringLiteral("Command8"));
  Command9->setGeometry(8, 8, 249, 28);
  List1->setGeometry(8, 44, 249, 429);
  Command6->setGeometry(8, 481, 76, 32);
  Command7->setGeometry(94, 481, 76, 32);
  Command8->setGeometry(180, 481, 76, 32);
  Picture6->hide();

  hideEditor(Text2);
  hideEditor(Combo6);
}

void TeacherPage::writeFixedTexts() {
  MSFLS->setText(0, 1, QStringLiteral("姓名"));
  MSFLS->setText(0, 2, QStringLiteral("专业*"));
  MSFLS->setText(0, 3, QStringLiteral("任教学科"));
  MSFLS->setColWidth(0, 0);  // the teacher's number, kept out of sight
  MSFLS->setColWidth(1, 1500);
  MSFLS->setColWidth(2, 1200);
  fitToPanel();
}

void TeacherPage::fitToPanel() {
  const int margin = 8;
  const int buttonsHeight = 32;
  // Three margins: above the grid, below it and under the buttons. A height of 600 gives a grid of
  // 544 ending at 552, with buttons at 560. The clamp stops a tiny panel producing a negative
  // size.
  MSFLS->setGeometry(margin, margin, std::max(0, width() - 2 * margin),
                     std::max(0, height() - 3 * margin - buttonsHeight));
  const int y = height() - margin - buttonsHeight;
  Command12->setGeometry(margin, y, 190, buttonsHeight);
  Command13->setGeometry(margin + 198, y, 120, buttonsHeight);
  Command14->setGeometry(margin + 326, y, 120, buttonsHeight);
  MSFLS->setColWidth(3, std::max(0, width() - 136) * 20);
}

void TeacherPage::resizeEvent(QResizeEvent* event) {
  Page::resizeEvent(event);
  fitToPanel();
}

void TeacherPage::fillSubjectList() {
  // Adding the first entry to an empty combo box makes it current, which would otherwise signal a
  // choice nobody made.
  const QSignalBlocker block(Combo6);
  for (int s = 0; s < kListedSubjects; ++s) Combo6->addItem(subjectDisplayName(model(), s));
  Combo6->setCurrentIndex(-1);
}

void TeacherPage::initTeachers() {
  auto& m = model();
  m.teacherCount = kMaxTeachers;
  // Row 0 holds the headings, so teacher n sits in row n.
  MSFLS->setRows(kMaxTeachers + 1);
  for (int n = 1; n <= kMaxTeachers; ++n) {
    m.teachers[n].name = QStringLiteral("教师") + QString::number(n);
    MSFLS->setText(n, 0, QString::number(n));
    MSFLS->setText(n, 1, m.teachers[n].name);
    MSFLS->setText(n, 2, subjectDisplayName(m, m.teachers[n].subject));
  }
  form.teachersRenamed();
}

void TeacherPage::clearAssignments() {
  for (int r = 1; r < MSFLS->rows(); ++r) MSFLS->setText(r, 3, QStringLiteral("[0]"));
  for (auto& row : model().assignment) row.fill(0);
}

void TeacherPage::refreshAssignmentList() {}

}  // namespace kelvora
