/*
 * Builds a wizard of three pages and turns its fields into a NewSchoolChoices whenever they are
 * asked for; no copy of the choices is kept. A change to a class count, the week, the curriculum
 * or the name rewrites the summary on the last page and makes that page report anew whether it is
 * complete. The summary's red line and the Finish button both rest on newSchoolProblem(), so they
 * agree. Since choices() reads fields of all three pages, it may be called only once the
 * constructor has made them all.
 */
#include "newschoolwizard.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace kelvora {

namespace {

// The last taught half-day's entries, as whole days and a morning more.
struct DaysEntry {
  const char16_t* text;
  int wholeDays;
  bool halfDayMore;
};
// The index in this table is the index in the days box, so a new entry needs no other change.
// wholeDays leaves out the day with only a morning: "周一至周四，周五上午" is 4 and true.
constexpr DaysEntry kWeekChoices[] = {
    {u"周一至周五", 5, false},         {u"周一至周四，周五上午", 4, true}, {u"周一至周五，周六上午", 5, true},
    {u"周一至周六", 6, false},         {u"周一至周六，周日上午", 6, true}, {u"周一至周日", 7, false},
};

// The last page: it may finish only when the school can be made.
class WeekPage : public QWizardPage {
 public:
  WeekPage(NewSchoolWizard* wizard) : wizard_(wizard) {}
  // QWizard asks this to enable the Finish button, but only again after completeChanged; without a
  // call to changed() the button would keep its old state.
  bool isComplete() const override { return wizard_->problem().isEmpty(); }
  void changed() { emit completeChanged(); }

 private:
  NewSchoolWizard* wizard_;
};

}  // namespace

NewSchoolWizard::NewSchoolWizard(QWidget* parent) : QWizard(parent) {
  setWindowTitle(QStringLiteral("新建学校"));
  setWizardStyle(QWizard::ClassicStyle);
  setButtonText(QWizard::NextButton, QStringLiteral("下一步 >"));
  setButtonText(QWizard::BackButton, QStringLiteral("< 上一步"));
  setButtonText(QWizard::FinishButton, QStringLiteral("完成"));
  setButtonText(QWizard::CancelButton, QStringLiteral("取消"));

  auto* school = new QWizardPage(this);
  school->setTitle(QStringLiteral("学校"));
  school->setSubTitle(QStringLiteral("学校名称和学期，打印和导出的课表上都有。"));
  schoolName = new QLineEdit(QStringLiteral("新学校"), school);
  schoolName->setObjectName(QStringLiteral("schoolName"));
  term = new QComboBox(school);
  term->setObjectName(QStringLiteral("term"));
  term->addItems({QStringLiteral("春季学期"), QStringLiteral("秋季学期")});
  auto* schoolForm = new QFormLayout(school);
  schoolForm->addRow(QStringLiteral("学校名称："), schoolName);
  schoolForm->addRow(QStringLiteral("学期："), term);
  addPage(school);

  auto* grades = new QWizardPage(this);
  grades->setTitle(QStringLiteral("年级与班级"));
  grades->setSubTitle(QStringLiteral("填写各年级的班数；0 表示该年级不参加排课。"));
  auto* grid = new QGridLayout(grades);
  for (int division = 0; division < kDivisions; ++division)
    grid->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(divisionName(division)), grades), 0, division * 2, 1, 2);
  // The next free grid row of each division; row 0 holds the headings. Each division takes two
  // columns, so the second grade of division 1 has its label at row 2, column 2 and its box in
  // column 3. A fourth division would need a 1 of its own here, or it would start on its heading.
  std::array<int, kDivisions> row{1, 1, 1};
  for (int g = 0; g < kGrades; ++g) {
    const int division = divisionOfGrade(g);
    classes[g] = new QSpinBox(grades);
    classes[g]->setObjectName(QStringLiteral("classes%1").arg(g));
    classes[g]->setRange(0, kMaxClassesPerGrade);
    classes[g]->setSuffix(QStringLiteral(" 个班"));
    grid->addWidget(new QLabel(gradeLongName(g), grades), row[division], division * 2);
    grid->addWidget(classes[g], row[division]++, division * 2 + 1);
    // showFit() reads fields of the last page, which do not exist yet. No box may change its value
    // between this connection and the end of the constructor's field building; the range is set
    // above and leaves the value at 0.
    connect(classes[g], &QSpinBox::valueChanged, this, [this] { showFit(); });
  }
  addPage(grades);

  auto* week = new WeekPage(this);
  week->setTitle(QStringLiteral("作息与课标"));
  week->setSubTitle(QStringLiteral("每周上课的日子和每天的节数；课标按国家课程方案给出各年级的周课时，也可从空白开始。"));
  days = new QComboBox(week);
  days->setObjectName(QStringLiteral("days"));
  for (const DaysEntry& d : kWeekChoices) days->addItem(QString::fromUtf16(d.text));
  morning = new QSpinBox(week);
  morning->setObjectName(QStringLiteral("morning"));
  morning->setRange(3, 4);
  morning->setValue(4);
  morning->setSuffix(QStringLiteral(" 节"));
  afternoon = new QSpinBox(week);
  afternoon->setObjectName(QStringLiteral("afternoon"));
  afternoon->setRange(2, 3);
  afternoon->setValue(3);
  afternoon->setSuffix(QStringLiteral(" 节"));
  curriculum = new QComboBox(week);
  curriculum->setObjectName(QStringLiteral("curriculum"));
  // choices() tells the two entries apart by position: index 1 is the blank curriculum, anything
  // else the national one.
  curriculum->addItem(QStringLiteral("义务教育课程方案（2022年版）/ 普通高中课程方案（2017年版2020年修订）"));
  curriculum->addItem(QStringLiteral("空白"));
  fit = new QLabel(week);
  fit->setObjectName(QStringLiteral("fit"));
  fit->setWordWrap(true);
  auto* weekForm = new QFormLayout(week);
  weekForm->addRow(QStringLiteral("上课日："), days);
  weekForm->addRow(QStringLiteral("上午："), morning);
  weekForm->addRow(QStringLiteral("下午："), afternoon);
  weekForm->addRow(QStringLiteral("课标："), curriculum);
  weekForm->addRow(fit);
  addPage(week);

  const auto update = [this, week] {
    showFit();
    week->changed();
  };
  connect(days, &QComboBox::currentIndexChanged, this, update);
  connect(morning, &QSpinBox::valueChanged, this, update);
  connect(afternoon, &QSpinBox::valueChanged, this, update);
  connect(curriculum, &QComboBox::currentIndexChanged, this, update);
  connect(schoolName, &QLineEdit::textChanged, this, update);
  // A second connection for these boxes, as the week page was not there when the first was made.
  // Slots run in the order they were connected, so the summary is rewritten first.
  for (QSpinBox* box : classes) connect(box, &QSpinBox::valueChanged, this, [week] { week->changed(); });
  resize(640, 460);
  // Fills the summary for the starting values, which have sent no signal to it.
  showFit();
}

NewSchoolChoices NewSchoolWizard::choices() const {
  NewSchoolChoices out;
  out.schoolName = schoolName->text();
  out.term = term->currentIndex() == 1 ? 1 : 0;
  for (int g = 0; g < kGrades; ++g) out.classCounts[g] = classes[g]->value();
  // A combo box with nothing selected has index -1, which becomes 0 here; with six entries the
  // highest index let through is 5.
  const DaysEntry& d = kWeekChoices[std::clamp(days->currentIndex(), 0, int(std::size(kWeekChoices)) - 1)];
  out.week = {d.wholeDays, d.halfDayMore, morning->value(), afternoon->value()};
  out.curriculum = curriculum->currentIndex() == 1 ? CurriculumTemplate::Blank : CurriculumTemplate::National;
  return out;
}

// Takes the choices once, so that the lines and the problem describe the same state. Grades with 0
// classes are left out.
void NewSchoolWizard::showFit() {
  const NewSchoolChoices s = choices();
  const QString why = newSchoolProblem(s);
  QStringList lines;
  lines << QStringLiteral("每周 %1 个上课时段。").arg(s.week.teachingSlots());
  for (int g = 0; g < kGrades; ++g)
    if (s.classCounts[g] > 0)
      lines << QStringLiteral("%1：%2 个班，每周 %3 节").arg(gradeLongName(g)).arg(s.classCounts[g]).arg(templateWeeklyTotal(s.curriculum, g));
  // The label shows rich text, so the problem is escaped: a "<" in it would otherwise be read as
  // the start of a tag.
  if (!why.isEmpty()) lines << QStringLiteral("<span style=\"color:#c00000\">%1</span>").arg(why.toHtmlEscaped());
  fit->setText(lines.join(QStringLiteral("<br>")));
}

}  // namespace kelvora
