/*
 * Drives one scheduling run at a time and keeps the school, the master grid and the status line in
 * step with it. launch() opens a history group and starts the run; the timer then calls poll(),
 * which takes over the newest snapshot. A run ends either when poll() sees it decided or through
 * stop(), and both wait for it, apply its last snapshot and close the group in finishRun().
 * snapshot_ outlives run_, so texts and the report can still be built from it afterwards.
 */
#include "runcontrol.h"

#include "dialogs.h"
#include "masterpage.h"
#include "schedulerinput.h"
#include "schoolmodel.h"
#include "schoolsession.h"

#include <QTimer>

#include <chrono>

namespace kelvora {

namespace {
// The count is the sum of the listed lessons.
QString unplacedHeadline(const SchedulerRun::Snapshot& s) {
  // Lessons with counts 2 and 3 give "有 5 节课". Running out of time is tested before proven, so it
  // decides the wording when both hold.
  int total = 0;
  for (const auto& lesson : s.unplacedLessons) total += lesson.count;
  if (s.state == SchedulerRun::State::TimedOut) return QStringLiteral("未在时限内完成：有 %1 节课未排").arg(total);
  if (s.proven) return QStringLiteral("无法完成：有 %1 节课排不下").arg(total);
  return QStringLiteral("排课未完成：有 %1 节课排不下").arg(total);
}
}  // namespace

// Reads snapshot_, so it has to run before the next launch() empties that.
void RunControl::keepReport() {
  reportHeadline_ = unplacedHeadline(snapshot_);
  reportLessons_ = snapshot_.unplacedLessons;
}

QString unplacedText(const SchedulerRun::Snapshot& s) {
  // A long list scrolls in the message box.
  QString text = unplacedHeadline(s);
  for (const auto& lesson : s.unplacedLessons) text += u'\n' + lesson.text;
  return text;
}

RunControl::RunControl(SchoolSession& session, MasterPage& master, Dialogs& dialogs, QObject* parent)
    : QObject(parent), session_(session), master_(master), dialogs_(dialogs), timer_(new QTimer(this)) {
  timer_->setObjectName(QStringLiteral("Timer1"));
  timer_->setInterval(100);
  connect(timer_, &QTimer::timeout, this, [this] { poll(); });
}

// Waits for the run but applies nothing: the session and the grid are not touched during
// destruction.
RunControl::~RunControl() {
  if (run_) {
    run_->requestStop();
    run_->wait();
  }
}

void RunControl::start() { launch(false, 0); }

void RunControl::continueFor(int seconds) {
  // launch() comes first, so isRunning() is already true when onContinue is called.
  launch(true, seconds);
  if (onContinue) onContinue();
}

void RunControl::launch(bool persistent, int seconds) {
  clearReport();
  // Has to precede beginGroup(): stopping an earlier run closes that run's own history group.
  stop();
  session_.beginGroup(persistent ? QStringLiteral("继续尝试排课") : QStringLiteral("电脑排课"));
  auto input = std::make_shared<const SchedulerInput>(session_.model());
  // A seed that was set stays in force for later runs too, until setSeed() changes it.
  run_ = std::make_unique<SchedulerRun>(input, seed_.value_or(SchedulerRun::clockSeed()));
  run_->setPersistent(persistent);
  timeLimitSeconds_ = persistent ? seconds : 0;
  // poll() compares the elapsed time before it fetches a new snapshot; an old run's time left here
  // could end a continued run at its first tick.
  snapshot_ = {};
  snapshotTaken_ = true;
  run_->start();
  master_.showRunStatus(QStringLiteral("正在排课……"));
  timer_->start();
}

// The button positions depend on proven: without proof 继续尝试 is 0, 手工补排 1 and 确定 2; with it 手工补排 is
// 0 and 确定 1. Hence the lookup by text below.
void RunControl::offerToContinue(const QString& text, bool proven) {
  // The fullest timetable stays: it can be finished by hand in the timetable
  // window, whose tray lists what is missing; unless no timetable can hold
  // it all, more time may help too.
  QStringList buttons;
  if (!proven) buttons << QStringLiteral("继续尝试");
  buttons << QStringLiteral("手工补排") << QStringLiteral("确定");
  const int choice = dialogs_.choose(text, buttons);
  if (choice == buttons.indexOf(QStringLiteral("手工补排"))) {
    if (onOpenTimetable) onOpenTimetable();
    return;
  }
  if (proven || choice != 0) return;
  const auto answer = dialogs_.input(QStringLiteral("继续尝试多少秒？（1 到 3600）"),
                                     QString::number(kDefaultContinueSeconds), QStringLiteral("继续尝试"));
  if (!answer) return;
  bool ok = false;
  const int seconds = answer->trimmed().toInt(&ok);
  // ok is false for empty text, non-numbers and values too large for int; surrounding blanks were
  // trimmed, so " 60 " passes.
  if (!ok || seconds < 1 || seconds > 3600) {
    dialogs_.message(QStringLiteral("“%1”不是 1 到 3600 之间的秒数，请重新点“电脑排课”后再试。").arg(*answer));
    return;
  }
  continueFor(seconds);
}

void RunControl::applySnapshot() {
  if (!run_) return;
  // latest() comes first in the test, so snapshot_ is refreshed for the progress display even when
  // it brings no timetable.
  if (run_->latest(snapshot_) && snapshot_.hasTimetable) {
    session_.edit(QStringLiteral("电脑排课"), [this](SchoolDocument& doc) {
      snapshot_.timetable.applyTo(doc.model);
      doc.hasTimetable = true;
      // This week comes from the run, not from hand edits, so the edited mark is taken off.
      doc.model.timetableEdited = false;
    }, {.quiet = true});
    master_.showRunTimetable();
  }
}

void RunControl::showProgress() {
  const auto& s = snapshot_;
  const QString seconds = secondsText(s.elapsed);
  // While running, a time limit decides the text first, then the repair phase; the attempt count
  // is what remains.
  switch (s.state) {
    case SchedulerRun::State::Running:
      if (timeLimitSeconds_ > 0)
        master_.showRunStatus(QStringLiteral("继续尝试：还有 %1 节课未排，已用 %2 秒，共 %3 秒")
                                  .arg(s.unplaced).arg(seconds).arg(timeLimitSeconds_));
      else if (s.phase == SchedulerRun::Phase::Repair)
        master_.showRunStatus(QStringLiteral("正在调整：还有 %1 节课未排，已用 %2 秒").arg(s.unplaced).arg(seconds));
      else
        master_.showRunStatus(QStringLiteral("正在排课：第 %1 次尝试，已用 %2 秒").arg(s.attempts).arg(seconds));
      break;
    case SchedulerRun::State::Completed:
      if (s.repairSteps > 0)
        master_.showRunStatus(QStringLiteral("排课完成：共尝试 %1 次，调整 %2 步，用时 %3 秒")
                                  .arg(s.attempts).arg(s.repairSteps).arg(seconds));
      else
        master_.showRunStatus(QStringLiteral("排课完成：共尝试 %1 次，用时 %2 秒").arg(s.attempts).arg(seconds));
      break;
    case SchedulerRun::State::Incomplete:
    case SchedulerRun::State::TimedOut:
      master_.showRunStatus(unplacedHeadline(s) + QStringLiteral("，用时 %1 秒").arg(seconds));
      break;
    case SchedulerRun::State::Failed:
      master_.showRunStatus(QStringLiteral("排课失败：共尝试 %1 次，用时 %2 秒").arg(s.attempts).arg(seconds));
      break;
    case SchedulerRun::State::Stopped:
      master_.showRunStatus(QStringLiteral("已停止排课：共尝试 %1 次，用时 %2 秒").arg(s.attempts).arg(seconds));
      break;
  }
}

void RunControl::poll() {
  if (!run_) {
    timer_->stop();
    return;
  }
  // Uses the time from the previous tick's snapshot. With a limit of 60, the poll that first reads
  // 60 s only shows it, and the next one calls timeUp().
  if (timeLimitSeconds_ > 0 && snapshot_.elapsed >= std::chrono::seconds(timeLimitSeconds_)) run_->timeUp();
  applySnapshot();
  showProgress();
  const SchedulerRun::State state = snapshot_.state;
  if (state == SchedulerRun::State::Running) return;
  // Stopped before the message boxes below, whose event loops would let the timer fire into this
  // method again.
  timer_->stop();
  run_->wait();
  // Fetched once more after the wait, to take in what the run published between the first fetch
  // and its end.
  applySnapshot();
  // Copied out now because the callbacks and dialogs below may start another run, which empties
  // snapshot_.
  const QString message = snapshot_.result.message;
  const QString missing = unplacedText(snapshot_);
  const bool proven = snapshot_.proven;
  finishRun();
  clearReport();
  const bool unfinished = state == SchedulerRun::State::Incomplete || state == SchedulerRun::State::TimedOut;
  // Kept before onFinished, so the callback already finds the new report; other ends leave it
  // empty.
  if (unfinished) keepReport();
  if (state == SchedulerRun::State::Completed) {
    if (onFinished) onFinished();
    if (dialogs_.messageWithAction(QStringLiteral("排课完成"), QStringLiteral("查看与调整课表")) && onOpenTimetable)
      onOpenTimetable();
  } else if (unfinished) {
    // The fullest timetable found stays, to be finished by hand; what is
    // missing, and why. Unless no timetable can hold it, more time may help.
    if (onFinished) onFinished();
    offerToContinue(missing, proven);
  } else if (state == SchedulerRun::State::Failed) {
    // Only "停止排课" stays enabled until the user presses it.
    dialogs_.message(message);
  }
}

// Ends a run as poll() does, but without messages or callbacks. With no run it merely stops the
// timer.
void RunControl::stop() {
  timer_->stop();
  if (!run_) return;
  run_->requestStop();
  run_->wait();
  applySnapshot();
  showProgress();
  finishRun();
}

void RunControl::finishRun() {
  run_.reset();
  timeLimitSeconds_ = 0;
  // endGroup() returns bit flags; a run that changed nothing under PartMaster leaves the run mark
  // alone.
  if ((session_.endGroup() & PartMaster) != 0) session_.markRunTimetable();
}

QString RunControl::stopByUser() {
  timer_->stop();
  // Read before stop(), whose last snapshot may carry another phase.
  const bool wasRepairing = run_ && snapshot_.phase == SchedulerRun::Phase::Repair;
  stop();
  // A repair stopped before it finished says which lessons are still missing.
  if (wasRepairing && snapshotTaken_ && snapshot_.state == SchedulerRun::State::Stopped &&
      !snapshot_.unplacedLessons.empty()) {
    keepReport();
    return unplacedText(snapshot_);
  }
  return {};
}

}  // namespace kelvora
