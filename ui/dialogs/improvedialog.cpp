/*
 * Runs the timetable search on a worker thread and keeps the window live meanwhile. The worker
 * touches no widget: it writes its progress into atomics, which a 100 ms timer copies to the
 * screen on the GUI thread. When the worker has raised done_, the next poll joins it and applies
 * the result to the session, so this dialog edits the school on the GUI thread only. A search
 * counts as running until that join, not just until the worker ends, so a new one cannot start
 * over a result not yet applied.
 */
#include "improvedialog.h"

#include "dialogs.h"
#include "schoolsession.h"
#include "timetableimprover.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

namespace {

QSpinBox* weightBox(QWidget* parent, const char* name) {
  auto* box = new QSpinBox(parent);
  box->setRange(0, 50);
  box->setMaximumWidth(80);
  box->setObjectName(QString::fromLatin1(name));
  box->setToolTip(QStringLiteral("权重：0 为不考虑，越大越重要"));
  return box;
}

}  // namespace

ImproveDialog::ImproveDialog(SchoolSession& session, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), session_(session), dialogs_(dialogs) {
  setWindowTitle(QStringLiteral("优化课表"));
  // Keeps the user out of the other windows, so the timetable is not edited by hand while a search
  // works from it.
  setModal(true);

  auto* weightsForm = new QFormLayout;
  // The order is fixed: weights(), setWeights() and the form rows below address the boxes by
  // index, 0 idle, 1 consecutive, 2 balance, 3 spread, 4 inStep.
  weightBoxes_ = {weightBox(this, "idleWeight"), weightBox(this, "consecutiveWeight"), weightBox(this, "balanceWeight"),
                  weightBox(this, "spreadWeight"), weightBox(this, "inStepWeight")};
  maxRun_ = new QSpinBox(this);
  maxRun_->setObjectName(QStringLiteral("maxRun"));
  maxRun_->setRange(1, 7);
  maxRun_->setMaximumWidth(60);
  auto* runRow = new QHBoxLayout;
  runRow->addWidget(weightBoxes_[1]);
  runRow->addWidget(new QLabel(QStringLiteral("N ="), this));
  runRow->addWidget(maxRun_);
  runRow->addStretch(1);
  weightsForm->addRow(QStringLiteral("减少空堂"), weightBoxes_[0]);
  weightsForm->addRow(QStringLiteral("连上不超过 N 节"), runRow);
  weightsForm->addRow(QStringLiteral("每天课时均衡"), weightBoxes_[2]);
  weightsForm->addRow(QStringLiteral("同科分散"), weightBoxes_[3]);
  weightsForm->addRow(QStringLiteral("平行班进度一致"), weightBoxes_[4]);
  seed_ = new QSpinBox(this);
  seed_->setObjectName(QStringLiteral("seed"));
  seed_->setRange(0, 999999);
  seed_->setMaximumWidth(100);
  seed_->setValue(1);
  seed_->setToolTip(QStringLiteral("相同的种子总得到相同的结果；换一个种子试另一种优化"));
  weightsForm->addRow(QStringLiteral("种子"), seed_);
  // Has to come before the measuring at the end of the constructor, which reads these boxes; until
  // here they hold the low ends of their ranges.
  setWeights(QualityWeights{});

  progress_ = new QProgressBar(this);
  progress_->setRange(0, 1000);
  progress_->setValue(0);
  objective_ = new QLabel(this);
  objective_->setObjectName(QStringLiteral("objectiveLabel"));

  figures_ = new QTableWidget(0, 3, this);
  figures_->setObjectName(QStringLiteral("figuresTable"));
  figures_->setHorizontalHeaderLabels({QStringLiteral("项目"), QStringLiteral("优化前"), QStringLiteral("优化后")});
  figures_->verticalHeader()->hide();
  figures_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  figures_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  figures_->setMinimumHeight(300);

  startButton_ = new QPushButton(QStringLiteral("开始优化"), this);
  startButton_->setObjectName(QStringLiteral("startButton"));
  stopButton_ = new QPushButton(QStringLiteral("停止"), this);
  stopButton_->setObjectName(QStringLiteral("stopButton"));
  stopButton_->setToolTip(QStringLiteral("停止优化，保留目前最好的课表"));
  stopButton_->setEnabled(false);
  closeButton_ = new QPushButton(QStringLiteral("关闭"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(startButton_);
  buttons->addWidget(stopButton_);
  buttons->addStretch(1);
  buttons->addWidget(closeButton_);

  auto* note = new QLabel(QStringLiteral("优化只在遵守全部排课规则、教师限制、预排和固定课的前提下调整课表；"
                                         "完成后作为一步应用，可用“撤销”恢复。"),
                          this);
  note->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(weightsForm);
  layout->addWidget(note);
  layout->addWidget(progress_);
  layout->addWidget(objective_);
  layout->addWidget(figures_, 1);
  layout->addLayout(buttons);
  resize(520, 680);

  timer_ = new QTimer(this);
  timer_->setInterval(100);
  connect(timer_, &QTimer::timeout, this, [this] { poll(); });
  connect(startButton_, &QPushButton::clicked, this, [this] { start(); });
  connect(stopButton_, &QPushButton::clicked, this, [this] { stop(); });
  connect(closeButton_, &QPushButton::clicked, this, [this] { reject(); });

  qualityBefore_ = measureQuality(session_.model(), weights());
  showFigures(qualityBefore_, nullptr);
}

// The worker writes to members of this object, and destroying a std::thread that is still joinable
// ends the program, so the search is told to stop and waited for. Its result is dropped, not
// applied.
ImproveDialog::~ImproveDialog() {
  stopFlag_ = true;
  if (worker_.joinable()) worker_.join();
}

QualityWeights ImproveDialog::weights() const {
  QualityWeights w;
  w.idle = weightBoxes_[0]->value();
  w.consecutive = weightBoxes_[1]->value();
  w.maxRun = maxRun_->value();
  w.balance = weightBoxes_[2]->value();
  w.spread = weightBoxes_[3]->value();
  w.inStep = weightBoxes_[4]->value();
  return w;
}

// A spin box clamps what is outside its range, so weights() need not return what was set: an idle
// weight of 60 reads back as 50, a maxRun of 0 as 1.
void ImproveDialog::setWeights(const QualityWeights& w) {
  weightBoxes_[0]->setValue(w.idle);
  weightBoxes_[1]->setValue(w.consecutive);
  maxRun_->setValue(w.maxRun);
  weightBoxes_[2]->setValue(w.balance);
  weightBoxes_[3]->setValue(w.spread);
  weightBoxes_[4]->setValue(w.inStep);
}

bool ImproveDialog::start() {
  if (running()) return false;
  if (!session_.school().hasTimetable) {
    dialogs_.message(QStringLiteral("还没有课表，请先排课，再优化课表。"));
    return false;
  }
  ImproveOptions options;
  options.weights = weights();
  options.seed = static_cast<std::uint64_t>(seed_->value());
  // hardware_concurrency() is 0 when the count is unknown: 0 gives 1 thread, 8 gives 2.
  options.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 2u));
  qualityBefore_ = measureQuality(session_.model(), options.weights);
  showFigures(qualityBefore_, nullptr);
  // Shared with the worker's lambda, which keeps the improver alive after start() returns.
  auto improver = std::make_shared<TimetableImprover>(session_.model(), options);
  before_ = improver->objectiveBefore();
  best_ = before_;
  steps_ = 0;
  totalSteps_ = 1;
  // Both flags may still be up from the last run: stopFlag_ would reach the new search as a
  // request to stop, and done_ would send poll() to a result that is not there. They are cleared
  // before the thread starts.
  stopFlag_ = false;
  done_ = false;
  result_.reset();
  worker_ = std::thread([this, improver] {
    auto result = std::make_unique<ImproveResult>(improver->run(&stopFlag_, [this](const ImproveProgress& p) {
      steps_ = p.steps;
      // At least 1, since poll() divides by it.
      totalSteps_ = std::max<std::uint64_t>(p.totalSteps, 1);
      best_ = p.best;
    }));
    result_ = std::move(result);  // read only after done_ is seen
    // The worker's last write. result_ is a plain pointer, and it is this atomic store that makes
    // it visible to the GUI thread.
    done_ = true;
  });
  // Locked until applyResult(), so the measuring there uses the weights the search was started
  // with.
  for (QSpinBox* box : weightBoxes_) box->setEnabled(false);
  maxRun_->setEnabled(false);
  seed_->setEnabled(false);
  startButton_->setEnabled(false);
  stopButton_->setEnabled(true);
  closeButton_->setEnabled(false);
  timer_->start();
  // Shows the starting score without waiting for the first tick; a search that is already over is
  // applied here, before start() returns.
  poll();
  return true;
}

// Only a request: buttons and timetable stay as they are until the worker has returned and poll()
// sees done_.
void ImproveDialog::stop() { stopFlag_ = true; }

// Blocks for the rest of the search, as it does not raise stopFlag_. The worker sets done_ before
// it ends, so the single poll() after the join is certain to apply the result.
void ImproveDialog::finish() {
  if (!running()) return;
  worker_.join();
  poll();
}

// Esc and the window's own close button come through here too, so neither can close the dialog
// during a search.
void ImproveDialog::reject() {
  if (running()) return;  // 停止 first: the search ends with its best week
  QDialog::reject();
}

void ImproveDialog::poll() {
  const double share = static_cast<double>(steps_.load()) / static_cast<double>(totalSteps_.load());
  // 250 of 1000 steps is a share of 0.25 and 250 on the bar. The two counters are stored one after
  // the other, so a poll in between can see a share above 1, which is capped.
  progress_->setValue(static_cast<int>(1000 * std::min(share, 1.0)));
  objective_->setText(QStringLiteral("综合评分：%1 → %2").arg(before_).arg(best_.load()));
  if (!done_) return;
  timer_->stop();
  // After finish() the thread is joined already, and a second join would throw.
  if (worker_.joinable()) worker_.join();
  applyResult();
}

void ImproveDialog::applyResult() {
  const ImproveResult& r = *result_;
  // A search that changed nothing makes no edit, so the history gets no empty step.
  if (r.changedCells > 0)
    session_.edit(QStringLiteral("优化课表"), [&](SchoolDocument& d) {
      r.timetable.applyTo(d.model);
      d.model.timetableEdited = true;
    });
  const TimetableQuality after = measureQuality(session_.model(), weights());
  showFigures(qualityBefore_, &after);
  // A stopped search leaves the bar where it was; a full one fills it, even if the last progress
  // report came short of the total.
  progress_->setValue(r.stopped ? progress_->value() : progress_->maximum());
  QString text = QStringLiteral("综合评分：%1 → %2").arg(r.before).arg(r.after);
  if (r.changedCells == 0)
    text += QStringLiteral("（没有找到更好的课表，课表未改动）");
  else
    text += QStringLiteral("（%1已应用，改动 %2 处，可撤销）").arg(r.stopped ? QStringLiteral("已停止，目前最好的课表") : QString()).arg(r.changedCells);
  objective_->setText(text);
  for (QSpinBox* box : weightBoxes_) box->setEnabled(true);
  maxRun_->setEnabled(true);
  seed_->setEnabled(true);
  startButton_->setEnabled(true);
  stopButton_->setEnabled(false);
  closeButton_->setEnabled(true);
}

void ImproveDialog::showFigures(const TimetableQuality& before, const TimetableQuality* after) {
  const QStringList was = before.summaryLines();
  const QStringList is = after ? after->summaryLines() : QStringList();
  figures_->setRowCount(static_cast<int>(was.size()));
  for (int row = 0; row < was.size() && row < figures_->rowCount(); ++row) {
    const auto cell = [&](int col, const QString& text) { figures_->setItem(row, col, new QTableWidgetItem(text)); };
    // Each line is split at its first full-width colon: "甲：3：4" gives "甲" for the first column and
    // "3：4" for the value. Without an `after`, the last column stays blank.
    cell(0, was[row].section(u'：', 0, 0));
    cell(1, was[row].section(u'：', 1));
    cell(2, row < is.size() ? is[row].section(u'：', 1) : QString());
  }
}

}  // namespace kelvora
