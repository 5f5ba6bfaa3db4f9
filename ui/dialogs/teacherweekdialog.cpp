/*
 * Builds a form over one teacher's week and lets the caller read back what was marked. The
 * constructor takes the teacher's record and the subject group's meetings from the model, fills
 * the slot grid and the limit boxes, and connects the grid's change signal to the count line below
 * it. Slots are handled as bit sets, one bit a slot, so marks and meetings combine with plain bit
 * operations. The model is read and not written here: results stay in the widgets until the caller
 * fetches them through the accessors.
 */
#include "teacherweekdialog.h"

#include "weekslotgrid.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <bit>

namespace kelvora {

// Keeps a reference to the model, which must outlive the dialog because showCount() reads it again
// after each change of the grid.
TeacherWeekDialog::TeacherWeekDialog(const SchoolModel& model, int teacher, QWidget* parent)
    : QDialog(parent), model_(model), teacher_(teacher) {
  setObjectName(QStringLiteral("TeacherWeekDialog"));
  // An index outside 0..kMaxTeachers is pulled to the nearest end, so the lookup stays in that
  // range; showCount() clamps the same way and so reads the same teacher.
  const Teacher& t = model.teachers[std::size_t(std::clamp(teacher, 0, kMaxTeachers))];
  setWindowTitle(QStringLiteral("不排课时间 - ") + t.name);

  auto* hint = new QLabel(QStringLiteral("点一节课切换“不排课”；点星期切换整天，点节次切换各天的这一节。"
                                         "教研活动的时间以活动名称显示，在“教研活动与场地”中修改。"),
                          this);
  hint->setWordWrap(true);
  grid_ = new WeekSlotGrid(this);
  grid_->setObjectName(QStringLiteral("weekGrid"));
  QHash<int, QString> meetings;
  // Subject 0 gets no meetings. For the others, each pass takes the lowest set bit as the slot
  // number and then clears it: 0b1010 gives slots 1 and 3. If two activities share a slot, the
  // later name replaces the earlier one.
  if (t.subject != 0)
    for (const Activity& a : model.activities)
      if (a.subject == t.subject)
        for (SlotSet bits = a.weekSlots & kAllWeekSlots; bits != 0; bits &= bits - 1)
          meetings.insert(std::countr_zero(bits), a.name);
  grid_->setWeek(teacherWeekSlots(model, teacher), meetings, QStringLiteral("不排课"));
  grid_->setChosen(t.unavailable);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("freeSlotCount"));

  // 每天最多 [N] 节   最多连上 [N] 节, 0 reading 不限.
  const auto limitBox = [this](const QString& name, int value) {
    auto* box = new QSpinBox(this);
    box->setObjectName(name);
    box->setRange(0, kMaxDayLimit);
    // Qt shows this text in place of the minimum, so the box reads 不限 while value() still returns
    // 0.
    box->setSpecialValueText(QStringLiteral("不限"));
    box->setValue(std::clamp(value, 0, kMaxDayLimit));
    return box;
  };
  maxPerDay_ = limitBox(QStringLiteral("maxPerDay"), t.maxPerDay);
  maxConsecutive_ = limitBox(QStringLiteral("maxConsecutive"), t.maxConsecutive);
  maxPerDay_->setToolTip(QStringLiteral("这位教师一天最多上几节课；“不限”为不限制"));
  maxConsecutive_->setToolTip(QStringLiteral("这位教师最多接连上几节课；“不限”为不限制"));
  auto* limits = new QHBoxLayout;
  limits->addWidget(new QLabel(QStringLiteral("每天最多"), this));
  limits->addWidget(maxPerDay_);
  limits->addWidget(new QLabel(QStringLiteral("节"), this));
  limits->addSpacing(24);
  limits->addWidget(new QLabel(QStringLiteral("最多连上"), this));
  limits->addWidget(maxConsecutive_);
  limits->addWidget(new QLabel(QStringLiteral("节"), this));
  limits->addStretch();
  acrossNoon_ = new QCheckBox(QStringLiteral("连上的课跨午休连续计算（全校）"), this);
  acrossNoon_->setObjectName(QStringLiteral("consecutiveAcrossNoon"));
  acrossNoon_->setToolTip(QStringLiteral("选中时，上午最后一节和下午第一节算作连上；此项对全校教师都有效"));
  acrossNoon_->setChecked(model.consecutiveAcrossNoon);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Connected after the marks are set and count_ exists, so the first count needs the direct
  // showCount() call at the end.
  connect(grid_, &WeekSlotGrid::chosenChanged, this, &TeacherWeekDialog::showCount);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(hint);
  layout->addWidget(grid_);
  layout->addWidget(count_);
  layout->addLayout(limits);
  layout->addWidget(acrossNoon_);
  layout->addWidget(buttons);
  grid_->setFixedSize(grid_->fullSize());
  showCount();
}

SlotSet TeacherWeekDialog::unavailable() const { return grid_->chosen(); }
int TeacherWeekDialog::maxPerDay() const { return maxPerDay_->value(); }
int TeacherWeekDialog::maxConsecutive() const { return maxConsecutive_->value(); }
bool TeacherWeekDialog::consecutiveAcrossNoon() const { return acrossNoon_->isChecked(); }

// Counts the slots of the week that are neither marked nor taken by a meeting. The two sets are
// joined before counting, so a slot in both is taken off once: 40 slots with 3 marked, 2 meetings
// and 1 in common leave 36.
void TeacherWeekDialog::showCount() {
  SlotSet meetings = 0;
  const Teacher& t = model_.teachers[std::size_t(std::clamp(teacher_, 0, kMaxTeachers))];
  if (t.subject != 0)
    for (const Activity& a : model_.activities)
      if (a.subject == t.subject) meetings |= a.weekSlots;
  // Masking with the week drops marks and meetings on days the grid does not show.
  const SlotSet week = grid_->week();
  const int free = std::popcount(week & ~(grid_->chosen() | meetings));
  count_->setText(QStringLiteral("可排 %1 节（本周共 %2 节）").arg(free).arg(std::popcount(week)));
}

}  // namespace kelvora
