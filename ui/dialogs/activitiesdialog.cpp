/*
 * Edits two lists of a school, the meetings of subject groups and the limits on how many classes
 * may have a subject at once. The constructor copies both lists from the model, and the buttons
 * change only these copies; nothing here writes to the model. A click reads the fields, checks
 * them, changes the vector and then rebuilds the list widget from it. Row i of a widget is
 * therefore entry i of its vector, and the change and remove methods depend on that. Choosing a
 * meeting loads it back into the fields.
 */
#include "activitiesdialog.h"

#include "dialogs.h"
#include "naming.h"
#include "weekslotgrid.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Enforced only by the input field; activityFromFields() does not check the length again.
constexpr int kNameLength = 20;

// The parent owns the button, so callers may keep the plain pointer. The object name lets it be
// found with findChild().
QPushButton* button(const QString& text, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

// Every subject that can be taught, 1..26; entry i is subject i + 1.
void fillSubjects(QComboBox* box, const SchoolModel& model) {
  for (int s = 1; s < kListedSubjects; ++s) box->addItem(subjectDisplayName(model, s));
  // Adding the first item selects it, so the selection is cleared again. With nothing chosen,
  // currentIndex() + 1 is 0, which the checks refuse as a subject.
  box->setCurrentIndex(-1);
}

}  // namespace

ActivitiesDialog::ActivitiesDialog(const SchoolModel& model, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent),
      model_(model),
      dialogs_(dialogs),
      activities_(model.activities),
      venueLimits_(model.venueLimits) {
  setObjectName(QStringLiteral("ActivitiesDialog"));
  setWindowTitle(QStringLiteral("教研活动与场地"));

  // Meetings: the list, and the fields of the one chosen or about to be added.
  auto* meetings = new QGroupBox(QStringLiteral("教研活动（该科目的专业教师在这些时间不排课）"), this);
  activityList_ = new QListWidget(meetings);
  activityList_->setObjectName(QStringLiteral("activityList"));
  activityName_ = new QLineEdit(meetings);
  activityName_->setObjectName(QStringLiteral("activityName"));
  activityName_->setMaxLength(kNameLength);
  activityName_->setPlaceholderText(QStringLiteral("如：数学教研"));
  activitySubject_ = new QComboBox(meetings);
  activitySubject_->setObjectName(QStringLiteral("activitySubject"));
  fillSubjects(activitySubject_, model);
  activitySlots_ = new WeekSlotGrid(meetings);
  activitySlots_->setObjectName(QStringLiteral("activitySlots"));
  // The grid offers the union of the teaching slots of the divisions taking part: a slot that only
  // one of them uses can still be chosen.
  SlotSet week = 0;
  for (int d = 0; d < kDivisions; ++d)
    if (model.divisionSettings[d].takesPart) week |= teachingSlotsOfDivision(model, d);
  // With no division taking part yet, the longest week any division can have.
  if (week == 0)
    for (int t = 0; t < kWeekSlots; ++t)
      if (isTeachingSlotFor(4, 3, LastSlotCode{5, 3}.code(), t)) week |= slotBit(t);
  // Has to be set before showActivities() runs at the end, which reads the grid's week to put the
  // slots into words.
  activitySlots_->setWeek(week);
  activitySlots_->setFixedSize(activitySlots_->fullSize());
  auto* addActivityButton = button(QStringLiteral("添加"), QStringLiteral("addActivity"), meetings);
  auto* changeActivityButton = button(QStringLiteral("修改"), QStringLiteral("changeActivity"), meetings);
  auto* removeActivityButton = button(QStringLiteral("删除"), QStringLiteral("removeActivity"), meetings);

  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(QStringLiteral("名称"), meetings), 0, 0);
  fields->addWidget(activityName_, 0, 1);
  fields->addWidget(new QLabel(QStringLiteral("教研组科目"), meetings), 1, 0);
  fields->addWidget(activitySubject_, 1, 1);
  fields->addWidget(new QLabel(QStringLiteral("时间（点选节次，可点星期或节次整列整行选择）"), meetings), 2, 0, 1, 2);
  fields->addWidget(activitySlots_, 3, 0, 1, 2, Qt::AlignLeft | Qt::AlignTop);
  auto* activityButtons = new QHBoxLayout;
  activityButtons->addWidget(addActivityButton);
  activityButtons->addWidget(changeActivityButton);
  activityButtons->addWidget(removeActivityButton);
  activityButtons->addStretch();
  fields->addLayout(activityButtons, 4, 0, 1, 2);
  auto* meetingsLayout = new QHBoxLayout(meetings);
  meetingsLayout->addWidget(activityList_, 2);
  meetingsLayout->addLayout(fields, 5);

  // Venues: one limit per subject.
  auto* venues = new QGroupBox(QStringLiteral("场地（每节课同时上该科目的班级数不超过上限）"), this);
  venueList_ = new QListWidget(venues);
  venueList_->setObjectName(QStringLiteral("venueList"));
  venueSubject_ = new QComboBox(venues);
  venueSubject_->setObjectName(QStringLiteral("venueSubject"));
  fillSubjects(venueSubject_, model);
  venueMax_ = new QLineEdit(venues);
  venueMax_->setObjectName(QStringLiteral("venueMax"));
  // Only bounds the typing; addVenueLimit() checks the number itself.
  venueMax_->setMaxLength(6);
  venueMax_->setMaximumWidth(80);
  venueSubject_->setMinimumWidth(100);
  auto* addVenueButton = button(QStringLiteral("添加"), QStringLiteral("addVenueLimit"), venues);
  auto* removeVenueButton = button(QStringLiteral("删除"), QStringLiteral("removeVenueLimit"), venues);
  auto* venueFields = new QHBoxLayout;
  venueFields->addWidget(new QLabel(QStringLiteral("科目"), venues));
  venueFields->addWidget(venueSubject_);
  venueFields->addWidget(new QLabel(QStringLiteral("每节最多"), venues));
  venueFields->addWidget(venueMax_);
  venueFields->addWidget(new QLabel(QStringLiteral("个班"), venues));
  venueFields->addWidget(addVenueButton);
  venueFields->addWidget(removeVenueButton);
  venueFields->addStretch();
  auto* venuesLayout = new QVBoxLayout(venues);
  venuesLayout->addWidget(venueList_);
  venuesLayout->addLayout(venueFields);
  venueList_->setMaximumHeight(110);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  // Enter in a field must not close the dialog.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(meetings, 3);
  layout->addWidget(venues, 1);
  layout->addWidget(buttons);
  resize(860, 600);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The methods return whether they changed the list; the buttons have no use for that, so the
  // lambdas drop it.
  connect(addActivityButton, &QPushButton::clicked, this, [this] { addActivity(); });
  connect(changeActivityButton, &QPushButton::clicked, this, [this] { changeActivity(); });
  connect(removeActivityButton, &QPushButton::clicked, this, [this] { removeActivity(); });
  connect(addVenueButton, &QPushButton::clicked, this, [this] { addVenueLimit(); });
  connect(removeVenueButton, &QPushButton::clicked, this, [this] { removeVenueLimit(); });
  connect(activityList_, &QListWidget::currentRowChanged, this, [this](int row) { loadActivity(row); });

  // Nothing is selected at first, so the fields start empty, ready for a new entry.
  showActivities(-1);
  showVenueLimits(-1);
}

// Rebuilds the whole list and selects row `current`, or none for -1. Signals are blocked because
// clear() and setCurrentRow() would otherwise call loadActivity() and overwrite the fields. After
// adding or changing, the fields thus keep what the user entered.
void ActivitiesDialog::showActivities(int current) {
  const QSignalBlocker block(activityList_);
  activityList_->clear();
  for (const Activity& a : activities_)
    activityList_->addItem(a.name + QStringLiteral("（") + subjectDisplayName(model_, a.subject) + QStringLiteral("）") +
                           weekSlotsText(a.weekSlots, activitySlots_->week()));
  activityList_->setCurrentRow(current);
}

// Needs no signal blocker: no slot is connected to this list's selection. A limit is not loaded
// back into the fields; it is changed by removing it and adding it anew.
void ActivitiesDialog::showVenueLimits(int current) {
  venueList_->clear();
  for (const VenueLimit& v : venueLimits_)
    venueList_->addItem(subjectDisplayName(model_, v.subject) + QStringLiteral(" 每节最多 ") +
                        QString::number(v.maxClasses) + QStringLiteral(" 个班"));
  venueList_->setCurrentRow(current);
}

void ActivitiesDialog::loadActivity(int row) {
  // The row is -1 when the selection goes away; the fields then keep their contents.
  if (row < 0 || row >= int(activities_.size())) return;
  const Activity& a = activities_[std::size_t(row)];
  activityName_->setText(a.name);
  // Undoes the index + 1 used when reading the field: subject 5 is entry 4.
  activitySubject_->setCurrentIndex(a.subject - 1);
  activitySlots_->setChosen(a.weekSlots);
}

// Reads the fields into `out` and shows a message for the first rule they break. `out` is filled
// before it is checked, so it may be used only when the result is true. `replacing` is the row
// being changed, which may keep its own name, or -1 for a new meeting, whose name is compared with
// every entry.
bool ActivitiesDialog::activityFromFields(Activity& out, int replacing) {
  out.name = activityName_->text().trimmed();
  out.subject = activitySubject_->currentIndex() + 1;
  // Stored as chosen. The check below asks for at least one slot inside the week shown, not that
  // all of them lie in it.
  out.weekSlots = activitySlots_->chosen();
  QString problem;
  if (out.name.isEmpty()) {
    problem = QStringLiteral("请填写教研活动的名称。");
  } else if (out.subject < 1 || out.subject >= kListedSubjects) {
    problem = QStringLiteral("请选择教研活动所属的科目（该科目的专业教师参加）。");
  } else if ((out.weekSlots & activitySlots_->week()) == 0) {
    problem = QStringLiteral("请在周表中点选教研活动的时间，至少一节。");
  } else {
    for (std::size_t i = 0; i < activities_.size(); ++i)
      if (int(i) != replacing && activities_[i].name == out.name)
        problem = QStringLiteral("已有名为“%1”的教研活动，请换一个名称。").arg(out.name);
  }
  if (problem.isEmpty()) return true;
  dialogs_.message(problem, MessageButtons::Ok, MessageIcon::Warning);
  return false;
}

bool ActivitiesDialog::addActivity() {
  // Tested before the fields are read, so a full list is reported even when the fields are
  // incomplete.
  if (int(activities_.size()) >= kMaxActivities) {
    dialogs_.message(QStringLiteral("教研活动最多 %1 个，请先删除不用的活动。").arg(kMaxActivities),
                     MessageButtons::Ok, MessageIcon::Warning);
    return false;
  }
  Activity a;
  if (!activityFromFields(a, -1)) return false;
  activities_.push_back(a);
  showActivities(int(activities_.size()) - 1);
  return true;
}

bool ActivitiesDialog::changeActivity() {
  const int row = activityList_->currentRow();
  if (row < 0 || row >= int(activities_.size())) {
    dialogs_.message(QStringLiteral("请先在列表中选择要修改的教研活动。"), MessageButtons::Ok, MessageIcon::Warning);
    return false;
  }
  Activity a;
  if (!activityFromFields(a, row)) return false;
  // Replaced in place, so the order of the meetings and the selected row stay the same.
  activities_[std::size_t(row)] = a;
  showActivities(row);
  return true;
}

bool ActivitiesDialog::removeActivity() {
  const int row = activityList_->currentRow();
  if (row < 0 || row >= int(activities_.size())) {
    dialogs_.message(QStringLiteral("请先在列表中选择要删除的教研活动。"), MessageButtons::Ok, MessageIcon::Warning);
    return false;
  }
  activities_.erase(activities_.begin() + row);
  // Selects the entry that moved up into the gap, or the new last one. Removing row 2 of 3 gives
  // min(2, 1) = 1; removing the only entry gives min(0, -1) = -1, which selects nothing.
  showActivities(std::min(row, int(activities_.size()) - 1));
  return true;
}

bool ActivitiesDialog::addVenueLimit() {
  const int subject = venueSubject_->currentIndex() + 1;
  bool number = false;
  // `number` becomes false for empty text, for text such as "12a" and for values an int cannot
  // hold, so `most` counts only together with it.
  const int most = venueMax_->text().trimmed().toInt(&number);
  QString problem;
  if (subject < 1 || subject >= kListedSubjects) {
    problem = QStringLiteral("请选择使用该场地的科目。");
  } else if (!number || most < 1 || most > kMaxClasses) {
    problem = QStringLiteral("每节最多的班数请填 1 到 %1 之间的整数。").arg(kMaxClasses);
  } else {
    // A subject has at most one limit. A second is refused rather than replacing the first, and
    // the message names the existing value.
    for (const VenueLimit& v : venueLimits_)
      if (v.subject == subject)
        problem = QStringLiteral("%1 已有场地限制（每节最多 %2 个班），请先删除原来的再添加。")
                      .arg(subjectDisplayName(model_, subject))
                      .arg(v.maxClasses);
  }
  if (!problem.isEmpty()) {
    dialogs_.message(problem, MessageButtons::Ok, MessageIcon::Warning);
    return false;
  }
  venueLimits_.push_back({subject, most});
  showVenueLimits(int(venueLimits_.size()) - 1);
  return true;
}

bool ActivitiesDialog::removeVenueLimit() {
  const int row = venueList_->currentRow();
  if (row < 0 || row >= int(venueLimits_.size())) {
    dialogs_.message(QStringLiteral("请先在列表中选择要删除的场地限制。"), MessageButtons::Ok, MessageIcon::Warning);
    return false;
  }
  venueLimits_.erase(venueLimits_.begin() + row);
  // Same choice of the next row as in removeActivity(), with -1 once the list is empty.
  showVenueLimits(std::min(row, int(venueLimits_.size()) - 1));
  return true;
}

}  // namespace kelvora
