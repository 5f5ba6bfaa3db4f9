/*
 * Lists the classes in a grid and lets the user change a class's rule scheme, curriculum scheme
 * and head teacher through choosers laid over the cells. A press records the cell in editRow and
 * editCol, places the column's chooser there and preselects the present value; a pick then reads
 * editRow to know which class to change. Changes go through session().edit(), while the display is
 * written from the model by showClassList() and refreshNames(). Class c stands in grid row c + 1,
 * below the header.
 */
#include "classplanpage.h"

#include "flexgrid.h"
#include "dialogs.h"
#include "pagehost.h"
#include "schoolmodel.h"
#include "schoolsession.h"
#include "classlist.h"
#include "naming.h"

#include <QComboBox>
#include <QPushButton>

namespace kelvora {

ClassPlanPage::ClassPlanPage(PageHost& host, QWidget* parent) : Page(host, parent) {
  MSFBJ = new FlexGrid(this);
  MSFBJ->setObjectName(QStringLiteral("MSFBJ"));
  MSFBJ->setCols(5);
  MSFBJ->setRows(1);
  MSFBJ->setFixedRows(1);
  MSFBJ->setFixedCols(1);
  Combo3 = new QComboBox(this);
  Combo3->setObjectName(QStringLiteral("Combo3"));
  Combo5 = new QComboBox(this);
  Combo5->setObjectName(QStringLiteral("Combo5"));
  Combo10 = new QComboBox(this);
  Combo10->setObjectName(QStringLiteral("Combo10"));
  fromClassMeeting = new QPushButton(QStringLiteral("班会教师即班主任"), this);
  fromClassMeeting->setObjectName(QStringLiteral("fromClassMeeting"));
  fromClassMeeting->setToolTip(QStringLiteral("没有班主任的班级，以该班的班会教师为班主任"));
  connect(fromClassMeeting, &QPushButton::clicked, this, [this] { headTeachersFromClassMeeting(); });
  placeControls();
  // The choosers start hidden and appear only when a press places them on a cell.
  for (auto* c : {Combo3, Combo5, Combo10}) hideEditor(c);
  connect(MSFBJ, &FlexGrid::mousePressed, this, [this] { MSFBJ_MouseDown(); });
  // Only a pick by the user is a choice; the preselection on a press is not.
  connect(Combo3, &QComboBox::activated, this, [this](int p) { Combo3_Click(p); });
  connect(Combo5, &QComboBox::activated, this, [this](int p) { Combo5_Click(p); });
  connect(Combo10, &QComboBox::activated, this, [this](int p) { Combo10_Click(p); });
}

void ClassPlanPage::placeControls() {
  // Design size 1097 x 585.
  resize(1097, 585);
  MSFBJ->setGeometry(8, 8, 1081, 529);
  fromClassMeeting->setGeometry(8, 545, 160, 32);
}

void ClassPlanPage::writeFixedTexts() {
  const QString heads[5] = {QStringLiteral("班级"), QStringLiteral("排课规则"),
                            QStringLiteral("课标方案"), QStringLiteral("周课时数"),
                            QStringLiteral("班主任*")};
  for (int c = 0; c < 5; ++c) MSFBJ->setText(0, c, heads[c]);
  MSFBJ->setColWidth(0, 1500);
  MSFBJ->setColWidth(1, 1500);
  MSFBJ->setColWidth(2, 2000);
}

// Combo3_Click() stores the position picked as the rule scheme, so entries must stay in scheme
// order. Each call appends, so a second one would double the list.
void ClassPlanPage::fillRuleSchemeList() {
  for (int r = 0; r < kRuleSchemes; ++r) Combo3->addItem(ruleSchemeName(r));
}

// Adds up the periods the scheme gives the class's grade. A scheme number out of range counts as
// 0, which lets showClassList() pass the class record's value unchecked.
int ClassPlanPage::weeklyTotal(int classIndex, int scheme) const {
  const auto& m = model();
  if (scheme < 0 || scheme >= kCurriculumSchemes) return 0;
  const int grade = gradeOfClass(m, classIndex);
  int total = 0;
  for (int s = 0; s < kListedSubjects; ++s) total += m.curriculumSchemes[scheme].periods[grade][s];
  return total;
}

// Call in scheme order: refreshNames() and Combo5_Click() both take the position in the list as
// the scheme number.
void ClassPlanPage::addCurriculumSchemeName(const QString& name) { Combo5->addItem(name); }

// Writes columns 0, 1 and 3 and leaves 2 and 4 to refreshNames(). The rows must be set before that
// call, since refreshNames() fills only rows that exist.
void ClassPlanPage::showClassList() {
  auto& m = model();
  const int count = std::clamp(m.classCount, 0, kMaxClasses);
  MSFBJ->setRows(count + 1);
  host.classListShown();
  for (int c = 0; c < count; ++c) {
    MSFBJ->setText(c + 1, 0, classLabel(m, c));
    MSFBJ->setText(c + 1, 1, ruleSchemeName(m.classInfo[c].ruleScheme));
    MSFBJ->setText(c + 1, 3, QString::number(weeklyTotal(c, m.classInfo[c].curriculumScheme)));
  }
  refreshNames();
}

void ClassPlanPage::refreshNames() {
  auto& m = model();
  // Subject 10 is the class meeting, under whatever name the school gives it.
  const QString meeting = subjectText(m, 10);
  fromClassMeeting->setText(QStringLiteral("%1教师即班主任").arg(meeting));
  fromClassMeeting->setToolTip(QStringLiteral("没有班主任的班级，以该班的%1教师为班主任").arg(meeting));
  for (int i = 0; i < kCurriculumSchemes && i < Combo5->count(); ++i)
    Combo5->setItemText(i, m.curriculumSchemes[i].name);
  const int teachers = std::clamp(m.teacherCount, 0, kMaxTeachers);
  // The head-teacher chooser lists the teachers with a name of their own; a
  // school without names lists those who teach, and one without an assignment
  // everyone. A class's head teacher is always listed.
  std::vector<bool> named(std::size_t(teachers) + 1, false), teaching(named), listed(named);
  // Teacher numbers start at 1, so entry 0 of the three vectors stays unused. A name that merely
  // equals the teacher's number name does not count as a name of their own.
  bool anyNamed = false, anyTeaching = false;
  for (int n = 1; n <= teachers; ++n) {
    const QString& name = m.teachers[n].name;
    named[std::size_t(n)] = !name.trimmed().isEmpty() && name != teacherNumberName(n);
    anyNamed = anyNamed || named[std::size_t(n)];
  }
  for (int c = 0; c < m.classCount; ++c)
    for (int s = 1; s < kSubjects; ++s)
      if (const int t = m.assignment[s][c]; t >= 1 && t <= teachers) teaching[std::size_t(t)] = anyTeaching = true;
  // With three teachers of whom only number 2 is named, this lists 2 alone; if some class has 3 as
  // head teacher, the next loop adds 3 as well.
  for (int n = 1; n <= teachers; ++n)
    listed[std::size_t(n)] = anyNamed ? named[std::size_t(n)] : (anyTeaching ? teaching[std::size_t(n)] : true);
  for (int c = 0; c < m.classCount; ++c)
    if (const int h = m.classInfo[c].headTeacher; h >= 1 && h <= teachers) listed[std::size_t(h)] = true;
  // Rebuilding the list applies nothing, because only a user's pick emits activated. The list can
  // have gaps, so each entry carries its teacher number as data; its position says nothing about
  // the number.
  Combo10->clear();
  for (int n = 1; n <= teachers; ++n)
    if (listed[std::size_t(n)]) Combo10->addItem(teacherDisplayName(m, n), n);
  // The page can be shown before showClassList() has made the rows, so the grid's row count limits
  // the loop too.
  for (int c = 0; c < m.classCount && c + 1 < MSFBJ->rows(); ++c) {
    const int scheme = m.classInfo[c].curriculumScheme;
    if (scheme >= 0 && scheme < kCurriculumSchemes) MSFBJ->setText(c + 1, 2, m.curriculumSchemes[scheme].name);
    const int head = m.classInfo[c].headTeacher;
    MSFBJ->setText(c + 1, 4, head > 0 && head <= teachers ? m.teachers[head].name : QString());
  }
}

// Names can change while another page is in front, so they are read again each time this page
// appears.
void ClassPlanPage::showEvent(QShowEvent* event) {
  Page::showEvent(event);
  refreshNames();
}

void ClassPlanPage::MSFBJ_MouseDown() {
  const int r = MSFBJ->row();
  const int k = MSFBJ->col();
  // Indexed by grid column; null marks columns without a chooser. A press there still hides the
  // chooser left open elsewhere.
  QComboBox* choosers[5] = {nullptr, Combo3, Combo5, nullptr, Combo10};
  for (int col = 0; col < 5; ++col)
    if (choosers[col] && col != k) hideEditor(choosers[col]);
  // Stored before the early returns, so a later pick never refers to the cell of an earlier press.
  editRow = r;
  editCol = k;
  if (k < 0 || k >= 5 || !choosers[k]) return;
  QComboBox* chooser = choosers[k];
  if (!placeEditor(chooser, MSFBJ, r, k)) return;
  // Preselect the cell's entry without applying it: the head teacher by
  // number, nothing for a class without one.
  if (chooser == Combo10) {
    const int c = r - 1;
    const int head = c >= 0 && c < model().classCount ? model().classInfo[c].headTeacher : 0;
    // Looked up by number, since the cell shows the stored name while the list uses
    // teacherDisplayName(). With -1 the chooser shows no entry, so no teacher seems to be set.
    chooser->setCurrentIndex(head > 0 ? chooser->findData(head) : -1);
  } else if (const int match = chooser->findText(MSFBJ->text(r, k), Qt::MatchExactly); match >= 0) {
    chooser->setCurrentIndex(match);
  }
  chooser->setFocus();
}

// editRow 0 is the header and gives c = -1, which is rejected along with classes that no longer
// exist.
void ClassPlanPage::Combo3_Click(int p) {
  const int c = editRow - 1;
  if (c < 0 || c >= model().classCount || p < 0 || p >= kRuleSchemes) return;
  session().edit(QStringLiteral("修改%1的排课规则").arg(classLabel(model(), c)),
                 [&](SchoolDocument& doc) { doc.model.classInfo[c].ruleScheme = p; });
}

void ClassPlanPage::Combo5_Click(int p) {
  const int c = editRow - 1;
  if (c < 0 || c >= model().classCount || p < 0 || p >= kCurriculumSchemes) return;
  // Teachers of subjects the new scheme gives no periods go; the others stay.
  QStringList dropped;
  session().edit(QStringLiteral("修改%1的课标方案").arg(classLabel(model(), c)), [&](SchoolDocument& doc) {
    doc.model.classInfo[c].curriculumScheme = p;
    // Runs after the new scheme is set, because it judges the assignments by the periods now in
    // force. Being in the same edit, both changes belong together; the message waits until the
    // edit is done.
    dropped = dropUntaughtAssignments(doc.model);
  });
  if (!dropped.isEmpty()) dialogs().message(QStringLiteral("以下任课因课时为 0 已取消：") + dropped.join(QStringLiteral("、")));
}

void ClassPlanPage::Combo10_Click(int p) {
  const int c = editRow - 1;
  // A position outside the list becomes teacher 0, which the check below rejects.
  const int teacher = p >= 0 && p < Combo10->count() ? Combo10->itemData(p).toInt() : 0;
  if (c < 0 || c >= model().classCount || teacher < 1 || teacher > kMaxTeachers) return;
  session().edit(QStringLiteral("修改%1的班主任").arg(classLabel(model(), c)),
                 [&](SchoolDocument& doc) { doc.model.classInfo[c].headTeacher = teacher; });
}

// Fills gaps only: a head teacher already set is kept, and a class without a class meeting teacher
// is passed over. With 3 classes lacking a head teacher and 2 of them having a meeting teacher,
// filled ends at 2 and the message reports 2 classes.
void ClassPlanPage::headTeachersFromClassMeeting() {
  constexpr int kClassMeeting = 10;  // 班会
  int filled = 0;
  const QString meeting = subjectText(model(), kClassMeeting);
  session().edit(QStringLiteral("%1教师即班主任").arg(meeting), [&filled](SchoolDocument& doc) {
    SchoolModel& m = doc.model;
    for (int c = 0; c < std::clamp(m.classCount, 0, kMaxClasses); ++c)
      if (m.classInfo[c].headTeacher == 0 && m.assignment[kClassMeeting][c] != 0) {
        m.classInfo[c].headTeacher = m.assignment[kClassMeeting][c];
        ++filled;
      }
  });
  dialogs().message(filled > 0 ? QStringLiteral("已为 %1 个班级设定班主任（该班的%2教师）。").arg(filled).arg(meeting)
                               : QStringLiteral("没有可设定的班级：没有班主任的班级都还没有%1教师。").arg(meeting));
}

}  // namespace kelvora
