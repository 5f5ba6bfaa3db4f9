#include "classplanpage.h"

#include "flexgrid.h"
#include "dialogs.h"
#include "pagehost.h"
#include "schoolmodel.h"
#include "schoolsession.h"
#include "classlist.h"

#include <QComboBox>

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
  placeControls();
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
  MSFBJ->setGeometry(8, 8, 1081, 569);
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

void ClassPlanPage::fillRuleSchemeList() {
  for (int r = 0; r < kRuleSchemes; ++r) Combo3->addItem(ruleSchemeName(r));
}

int ClassPlanPage::weeklyTotal(int classIndex, int scheme) const {
  const auto& m = model();
  if (scheme < 0 || scheme >= kCurriculumSchemes) return 0;
  const int grade = gradeOfClass(m, classIndex);
  int total = 0;
  for (int s = 0; s < kListedSubjects; ++s) total += m.curriculumSchemes[scheme].periods[grade][s];
  return total;
}

void ClassPlanPage::addCurriculumSchemeName(const QString& name) { Combo5->addItem(name); }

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
  for (int i = 0; i < kCurriculumSchemes && i < Combo5->count(); ++i)
    Combo5->setItemText(i, m.curriculumSchemes[i].name);
  const int teachers = std::clamp(m.teacherCount, 0, kMaxTeachers);
  if (Combo10->count() != teachers) {
    Combo10->clear();
    for (int n = 1; n <= teachers; ++n) Combo10->addItem(m.teachers[n].name);
  } else {
    for (int n = 1; n <= teachers; ++n) Combo10->setItemText(n - 1, m.teachers[n].name);
  }
  for (int c = 0; c < m.classCount && c + 1 < MSFBJ->rows(); ++c) {
    const int scheme = m.classInfo[c].curriculumScheme;
    if (scheme >= 0 && scheme < kCurriculumSchemes) MSFBJ->setText(c + 1, 2, m.curriculumSchemes[scheme].name);
    const int head = m.classInfo[c].headTeacher;
    MSFBJ->setText(c + 1, 4, head > 0 && head <= teachers ? m.teachers[head].name : QString());
  }
}

void ClassPlanPage::showEvent(QShowEvent* event) {
  Page::showEvent(event);
  refreshNames();
}

void ClassPlanPage::MSFBJ_MouseDown() {
  const int r = MSFBJ->row();
  const int k = MSFBJ->col();
  QComboBox* choosers[5] = {nullptr, Combo3, Combo5, nullptr, Combo10};
  for (int col = 0; col < 5; ++col)
    if (choosers[col] && col != k) hideEditor(choosers[col]);
  editRow = r;
  editCol = k;
  if (k < 0 || k >= 5 || !choosers[k]) return;
  QComboBox* chooser = choosers[k];
  if (!placeEditor(chooser, MSFBJ, r, k)) return;
  // Preselect the cell's entry without applying it; keep the old selection
  // when no entry matches.
  const int match = chooser->findText(MSFBJ->text(r, k), Qt::MatchExactly);
  if (match >= 0) chooser->setCurrentIndex(match);
  chooser->setFocus();
}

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
    dropped = dropUntaughtAssignments(doc.model);
  });
  if (!dropped.isEmpty()) dialogs().message(QStringLiteral("以下任课因课时为 0 已取消：") + dropped.join(QStringLiteral("、")));
}

void ClassPlanPage::Combo10_Click(int p) {
  const int c = editRow - 1;
  if (c < 0 || c >= model().classCount || p < 0 || p >= kMaxTeachers) return;
  session().edit(QStringLiteral("修改%1的班主任").arg(classLabel(model(), c)),
                 [&](SchoolDocument& doc) { doc.model.classInfo[c].headTeacher = p + 1; });
}

}  // namespace kelvora
