#pragma once

#include "schedulerrun.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace kelvora {

class Dialogs;
class MasterPage;
class SchoolSession;

// One scheduling run seen from the window: starts the worker run, polls it
// with Timer1, copies each finished attempt into the school (the whole run is
// one step of its history) and the master grid, shows the progress and the
// end, and stops it on request.
class RunControl : public QObject {
  Q_OBJECT
 public:
  RunControl(SchoolSession& session, MasterPage& master, Dialogs& dialogs, QObject* parent);
  ~RunControl() override;

  // The seed of the next run; by default it comes from the clock.
  void setSeed(std::optional<std::uint64_t> seed) { seed_ = seed; }
  // A new run over the school as it stands (a run still going is stopped).
  void start();
  // "继续尝试": a run that keeps searching for `seconds` (or until complete
  // or proven impossible) over the school as it stands.
  void continueFor(int seconds);
  // What continueFor() offers first, in seconds.
  static constexpr int kDefaultContinueSeconds = 60;
  // Ends a run still going, keeping and showing what it reached.
  void stop();
  // "停止排课": stops; when a repair was cut short, returns the text saying
  // which lessons are still missing, empty otherwise.
  QString stopByUser();
  bool isRunning() const { return run_ != nullptr; }
  // The poll of a run (Timer1): copies the latest finished attempt into the
  // model and the master grid, shows the progress, and ends the run when it
  // is decided.
  void poll();

  QTimer* timer() const { return timer_; }

  // What the last run left unplaced: its headline and the lessons, for the
  // timetable window's list; empty after a complete run or another school.
  const QString& reportHeadline() const { return reportHeadline_; }
  const std::vector<UnplacedLesson>& reportLessons() const { return reportLessons_; }
  void clearReport() {
    reportHeadline_.clear();
    reportLessons_.clear();
  }

  // Called when a run ends complete or incomplete, before its message shows.
  std::function<void()> onFinished;
  // The completion message's "查看与调整课表" button.
  std::function<void()> onOpenTimetable;
  // A continued run has started: the window shows the run as running.
  std::function<void()> onContinue;

 private:
  void applySnapshot();
  void launch(bool persistent, int seconds);
  // After an unfinished end: 手工补排 opens the timetable window on the kept
  // week; unless the end is proven, 继续尝试 with the time to give.
  void offerToContinue(const QString& text, bool proven);
  // The run is over: its step goes into the history.
  void finishRun();
  void showProgress();

  SchoolSession& session_;
  MasterPage& master_;
  Dialogs& dialogs_;
  QTimer* timer_;
  std::unique_ptr<SchedulerRun> run_;
  SchedulerRun::Snapshot snapshot_;
  bool snapshotTaken_ = false;
  std::optional<std::uint64_t> seed_;
  int timeLimitSeconds_ = 0;  // the continued run's time; 0: none
  QString reportHeadline_;
  std::vector<UnplacedLesson> reportLessons_;

  void keepReport();
};

// What is still missing at the end of an unfinished run: the headline (排课未完成,
// 无法完成 when proven, 未在时限内完成 when the time ran out), then one line a
// class and subject.
QString unplacedText(const SchedulerRun::Snapshot& snapshot);

}  // namespace kelvora
