#pragma once

#include "attemptresult.h"
#include "prerunchecks.h"
#include "schedulerinput.h"
#include "timetable.h"
#include "unplacedlesson.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace kelvora {

class RepairPlan;
class Scheduler;
class SchedulerRandom;
class TimetableRepair;

// A run of the scheduler behind "电脑排课", in two phases on worker threads.
//
// First the attempts, back to back, attempt k seeded with seed + k, until an
// attempt completes or meets failure 1, or until the attempt budget
// (attemptBudget()) is used up; the lowest-numbered such attempt ends the run,
// the one a single thread trying seed, seed + 1, ... would reach. Failures 2
// and 3 can come from an unlucky draw: once the budget is used up, the lowest
// failed attempt whose lessons the repair plan shows cannot all fit ends the
// run with its failure, and any other is one more abandoned attempt.
//
// Then the repair, from the attempt that placed the most lessons (the
// lowest-numbered of equals): it moves placed lessons to make room for the
// missing ones (TimetableRepair). Its restarts r = 0, 1, ... are seeded with
// seed + budget + r and take up to repairStepLimit() steps each, fewer when
// they stall. The restarts are judged in their order: the first that places
// every lesson, or that is left only with lessons no timetable can hold, ends
// the run; so does the first after which repairGiveUp() restarts in a row
// found no new lowest count of missing lessons (State::Incomplete, with the
// fullest timetable found, the earliest of equals). So how a run ends depends
// on the seed alone, not on timing or the number of threads, and every run
// ends by itself; a run that is stopped shows the furthest it got by then.
//
// A run told to keep searching (setPersistent: a time limit was given) never
// gives up, unless the school is proven impossible: past the give-up point its restarts start from the fullest
// timetable the restarts judged so far had found (restart r from those below
// r - kLag, so no restart waits long and none depends on timing), every
// fourth one from the attempts' fullest, and each may take more steps than
// the last round's. It ends complete, proven impossible (Exhausted), or when
// stopped; timeUp() stops it as TimedOut, with the fullest timetable found.
//
// A stop takes effect between attempts and between repair steps. The window
// polls latest() and applies what it gets in one step, so nobody sees a
// half-reset timetable.
class SchedulerRun {
 public:
  enum class State : std::uint8_t {
    Running,
    Completed,   // the timetable is complete
    Failed,      // the timetable is the failed attempt; result.message says why (failures 1 to 3)
    Stopped,     // stopped by the user; the timetable is the last attempt, or the repair's best so far
    Incomplete,  // the repair gave up: the fullest timetable found, unplacedLessons lists what it lacks
    TimedOut,    // the time given ran out: the fullest timetable found, unplacedLessons lists what it lacks
  };
  enum class Phase : std::uint8_t { Attempts, Repair };

  struct Snapshot {
    State state = State::Running;
    Phase phase = Phase::Attempts;
    std::uint64_t attempts = 0;         // attempts finished so far
    std::uint64_t repairSteps = 0;      // repair steps taken so far, all workers
    std::uint64_t repairRestarts = 0;   // repair restarts judged so far
    std::chrono::milliseconds elapsed{0};
    bool hasTimetable = false;          // false until an attempt finished: nothing to apply
    std::uint64_t attempt = 0;          // number k of the attempt shown, or the one the repair started from
    AttemptResult result;               // what the timetable shown came to
    int unplaced = 0;                   // lessons the timetable shown still lacks
    Timetable timetable;
    // At the end of a run whose repair did not complete: each class and
    // subject still short of lessons, and why.
    std::vector<UnplacedLesson> unplacedLessons;
    // The end is proven: no timetable of the school holds every lesson
    // (failure 1, a failure or a shortfall the plan's shortages account for).
    bool proven = false;
    // When the school itself is proven impossible (the counting and matching
    // proofs of the checks before a run): why, in their words.
    QString proof;
    std::uint64_t version = 0;          // changes with the timetable shown and when the run ends
  };

  // `threads` 0: one worker per core. `attemptBudget` 0: attemptBudgetFor(input).
  SchedulerRun(std::shared_ptr<const SchedulerInput> input, std::uint64_t seed, int threads = 0,
               std::uint64_t attemptBudget = 0);
  ~SchedulerRun();  // stops and waits
  SchedulerRun(const SchedulerRun&) = delete;
  SchedulerRun& operator=(const SchedulerRun&) = delete;

  // Starts the workers; a run starts once.
  void start();
  // Asks the workers to stop at the next attempt or repair step; returns at once.
  void requestStop();
  // The same when the time given has run out: the run ends TimedOut.
  void timeUp();
  // Before start(): keep searching until complete, proven impossible or stopped.
  void setPersistent(bool on) { persistent_ = on; }
  bool persistent() const { return persistent_; }
  // Waits until every worker has ended.
  void wait();
  // Waits until the run has ended or `timeout` has passed; returns finished().
  bool waitFor(std::chrono::milliseconds timeout);
  bool finished() const { return finished_.load(std::memory_order_acquire); }

  Snapshot latest() const;
  // Brings `into` up to date, reusing its storage; the timetable is copied only
  // when a newer one is shown. Returns whether it was.
  bool latest(Snapshot& into) const;

  std::uint64_t seed() const { return seed_; }
  int threadCount() const { return threadCount_; }
  std::uint64_t attemptBudget() const { return attemptBudget_; }
  std::uint64_t repairStepLimit() const { return repairStepLimit_; }
  std::uint64_t repairGiveUp() const { return repairGiveUp_; }

  // Restarts in a row without a new lowest count of missing lessons before
  // the repair gives up: more for larger schools, whose restarts each settle
  // fewer of the missing lessons.
  static std::uint64_t repairGiveUpFor(int lessonsToPlace);

  // The attempts a run makes before the repair takes over: about half a
  // million lesson placements' worth, so that the attempts keep schools they
  // finish in a moment and hand large dense schools to the repair after a
  // few milliseconds.
  static std::uint64_t attemptBudgetFor(const SchedulerInput& input);

  // A seed from the clock, for runs the user starts.
  static std::uint64_t clockSeed();

 private:
  static constexpr std::uint64_t kUndecided = ~std::uint64_t{0};
  // How far behind the restart it starts a persistent restart looks.
  static constexpr std::uint64_t kLag = 4;
  enum class Decision : std::uint8_t { None, Attempt, Repair };

  void work();
  void runAttempts(Scheduler& engine, SchedulerRandom& random);
  bool awaitRepair();
  void decide();
  void show(std::uint64_t attempt, const AttemptResult& result, const Timetable& timetable);
  void runRepairs(SchedulerRandom& random);
  // Where persistent restart `restart` starts; false when the run ended first.
  bool startOf(std::uint64_t restart, Timetable& out);
  std::uint64_t stepLimitOf(std::uint64_t restart) const;
  void publish(std::uint64_t attempt, const AttemptResult& result, const Timetable& timetable);
  void publishRepair(const TimetableRepair& repair, std::uint64_t newSteps);
  void judgeRestart(std::uint64_t restart, RepairOutcome outcome, const TimetableRepair& repair,
                    std::uint64_t newSteps);
  void endRepair(std::uint64_t restart, const Timetable& timetable, int missing);
  void finish();
  // Asks the proofs whether the school is impossible (impossible_, proof_);
  // without the lock, once.
  void prove();
  std::optional<PreRunMessage> proofOf(const RepairPlan& plan) const;
  AttemptResult repairResult(int missing) const;
  std::chrono::milliseconds elapsedLocked() const;

  const std::shared_ptr<const SchedulerInput> input_;
  const std::uint64_t seed_;
  const int threadCount_;
  const std::uint64_t attemptBudget_;
  const int lessons_;  // lessons an attempt places when it completes
  const std::uint64_t repairStepLimit_;
  const std::uint64_t repairStallLimit_;
  const std::uint64_t repairGiveUp_;
  std::vector<std::thread> workers_;
  std::atomic<std::uint64_t> nextAttempt_{0};
  std::atomic<std::uint64_t> decided_{kUndecided};  // lowest attempt that completed or failed
  std::atomic<std::uint64_t> nextRestart_{0};
  std::atomic<std::uint64_t> decidedRestart_{kUndecided};  // lowest restart that ended the repair
  std::atomic<bool> stop_{false};
  std::atomic<bool> timeUp_{false};
  bool persistent_ = false;
  std::atomic<bool> finished_{false};
  std::atomic<int> liveWorkers_{0};

  mutable std::mutex mutex_;  // guards everything below
  std::condition_variable changed_;
  Snapshot shown_;
  Decision decision_ = Decision::None;
  std::uint64_t attemptsInBudget_ = 0;  // attempts below the budget that finished
  std::uint64_t bestAttempt_ = kUndecided;
  int bestPlaced_ = -1;
  Timetable bestTimetable_;             // the attempt the repair starts from
  std::vector<std::pair<std::uint64_t, AttemptResult>> failures_;  // attempts that met failure 2 or 3
  std::unique_ptr<const RepairPlan> plan_;
  // Restarts that ended but wait for a lower one to be judged first: the
  // fewest lessons each left missing and that timetable; none that ended the
  // repair (Completed, Exhausted) is kept past its judging.
  struct RestartEnd {
    bool ends = false;
    int missing = 0;
    std::uint64_t steps = 0;  // all it took: the seed alone decides them
    Timetable timetable;
  };
  std::map<std::uint64_t, RestartEnd> ended_;
  std::uint64_t nextJudged_ = 0;  // the lowest restart not judged yet
  // Steps of the restarts judged so far: at the end, the account of the run,
  // whatever the restarts past the decided one took on other threads.
  std::uint64_t judgedSteps_ = 0;
  int lowest_ = 0;                // fewest missing so far in restart order, from the attempt's
  Timetable lowestTimetable_;
  // Each new lowest in restart order: the restart that found it, and its timetable.
  std::vector<std::pair<std::uint64_t, Timetable>> lows_;
  std::uint64_t sinceLowest_ = 0;  // restarts judged since the last new lowest
  bool planStarted_ = false;
  // The school is proven impossible (a shortage of the plan, or a proof of
  // the checks): a persistent run then gives up as one without time does.
  bool impossible_ = false;
  bool proved_ = false;
  QString proof_;
  std::chrono::steady_clock::time_point startTime_{};
  std::chrono::steady_clock::time_point endTime_{};
};

// A run's time in seconds as the messages give it: "12.3"; under a tenth of
// a second to the millisecond ("0.004"), so a quick run does not read as no time.
QString secondsText(std::chrono::milliseconds elapsed);

}  // namespace kelvora
