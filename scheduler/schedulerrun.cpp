#include "schedulerrun.h"

#include "countingproofs.h"
#include "matchingproofs.h"
#include "repairplan.h"
#include "scheduler.h"
#include "timetablerepair.h"

#include <algorithm>

namespace kelvora {

namespace {

// Lessons an attempt places when it completes: every pair's demand less its presets.
int lessonsToPlace(const SchedulerInput& input) {
  int lessons = 0;
  for (int pass = 1; pass <= kPasses; ++pass)
    for (const SchedulerPair& pair : input.passPairs(pass)) lessons += std::max<int>(pair.remaining, 0);
  return lessons;
}

// Repair steps between two looks at the other workers and two progress reports.
constexpr std::uint64_t kRepairChunk = 2048;

// The repair's patience: restarts without a new low, one for every so many
// lessons of the school, within these bounds.
constexpr int kGiveUpLessons = 200;
constexpr int kGiveUpLeast = 8;
constexpr int kGiveUpMost = 64;

}  // namespace

std::uint64_t SchedulerRun::attemptBudgetFor(const SchedulerInput& input) {
  constexpr int kPlacements = 1 << 19;
  return static_cast<std::uint64_t>(std::clamp(kPlacements / std::max(lessonsToPlace(input), 1), 8, 1024));
}

std::uint64_t SchedulerRun::repairGiveUpFor(int lessonsToPlace) {
  return static_cast<std::uint64_t>(std::clamp(lessonsToPlace / kGiveUpLessons, kGiveUpLeast, kGiveUpMost));
}

SchedulerRun::SchedulerRun(std::shared_ptr<const SchedulerInput> input, std::uint64_t seed, int threads,
                           std::uint64_t attemptBudget)
    : input_(std::move(input)),
      seed_(seed),
      threadCount_(threads > 0 ? threads : std::max(1, static_cast<int>(std::thread::hardware_concurrency()))),
      attemptBudget_(attemptBudget != 0 ? attemptBudget : attemptBudgetFor(*input_)),
      lessons_(lessonsToPlace(*input_)),
      // A restart usually needs about one step per missing lesson; one that
      // went astray, or finds no new low for a while, starts afresh.
      repairStepLimit_(std::max<std::uint64_t>(20000, 20 * static_cast<std::uint64_t>(lessons_))),
      repairStallLimit_(std::max<std::uint64_t>(2000, static_cast<std::uint64_t>(lessons_))),
      repairGiveUp_(repairGiveUpFor(lessons_)) {
  shown_.timetable.resize(input_->classCount());
}

SchedulerRun::~SchedulerRun() {
  requestStop();
  wait();
}

std::uint64_t SchedulerRun::clockSeed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

void SchedulerRun::start() {
  if (!workers_.empty()) return;
  {
    const std::lock_guard lock(mutex_);
    startTime_ = std::chrono::steady_clock::now();
  }
  liveWorkers_.store(threadCount_);
  workers_.reserve(static_cast<std::size_t>(threadCount_));
  for (int i = 0; i < threadCount_; ++i) workers_.emplace_back([this] { work(); });
}

void SchedulerRun::requestStop() {
  stop_.store(true, std::memory_order_relaxed);
  const std::lock_guard lock(mutex_);  // wakes a worker waiting for the repair
  changed_.notify_all();
}

void SchedulerRun::timeUp() {
  timeUp_.store(true, std::memory_order_relaxed);
  requestStop();
}

void SchedulerRun::wait() {
  for (std::thread& worker : workers_)
    if (worker.joinable()) worker.join();
}

bool SchedulerRun::waitFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return finished(); });
}

void SchedulerRun::work() {
  SchedulerRandom random;
  {
    // Each worker has its own engine: its buffers are made here once and
    // reused by every attempt it runs.
    Scheduler engine(*input_);
    runAttempts(engine, random);
  }
  if (awaitRepair()) runRepairs(random);
  if (liveWorkers_.fetch_sub(1) == 1) finish();
}

void SchedulerRun::runAttempts(Scheduler& engine, SchedulerRandom& random) {
  while (!stop_.load(std::memory_order_relaxed)) {
    const std::uint64_t attempt = nextAttempt_.fetch_add(1);
    // An attempt after the decided one cannot change the outcome, and none
    // runs past the budget.
    if (attempt >= attemptBudget_ || attempt >= decided_.load(std::memory_order_acquire)) break;
    random.seed(seed_ + attempt);
    const AttemptResult result = engine.runAttempt(random);
    publish(attempt, result, engine.timetable());
  }
}

void SchedulerRun::publish(std::uint64_t attempt, const AttemptResult& result, const Timetable& timetable) {
  const std::lock_guard lock(mutex_);
  ++shown_.attempts;
  if (++attemptsInBudget_ == attemptBudget_) changed_.notify_all();
  const std::uint64_t decided = decided_.load(std::memory_order_relaxed);
  // Failure 1 meets every attempt that reaches the pair; failures 2 and 3 may
  // come from an unlucky draw and are judged when the attempts are over.
  const bool decisive = result.outcome == AttemptOutcome::Completed || result.failure == 1;
  if (decisive) {
    if (attempt > decided) return;
    decided_.store(attempt, std::memory_order_release);
    decision_ = Decision::Attempt;
  } else {
    if (result.outcome == AttemptOutcome::Failed) failures_.emplace_back(attempt, result);
    // Whatever an attempt left keeps the rules: the fullest is where the repair starts.
    if (result.lessonsPlaced > bestPlaced_ || (result.lessonsPlaced == bestPlaced_ && attempt < bestAttempt_)) {
      bestPlaced_ = result.lessonsPlaced;
      bestAttempt_ = attempt;
      bestTimetable_ = timetable;
    }
    if (decided != kUndecided) return;  // the decided attempt stays shown
  }
  show(attempt, result, timetable);
}

void SchedulerRun::show(std::uint64_t attempt, const AttemptResult& result, const Timetable& timetable) {
  shown_.hasTimetable = true;
  shown_.attempt = attempt;
  shown_.result = result;
  shown_.unplaced = lessons_ - result.lessonsPlaced;
  shown_.timetable = timetable;  // same size: no allocation
  ++shown_.version;
}

// Waits until every attempt of the budget has finished; true when all got
// stuck and the repair is to run. The first worker here builds the plan.
bool SchedulerRun::awaitRepair() {
  std::unique_lock lock(mutex_);
  const auto stopped = [this] { return stop_.load(std::memory_order_relaxed); };
  changed_.wait(lock, [&] {
    return stopped() || decided_.load(std::memory_order_relaxed) != kUndecided || attemptsInBudget_ >= attemptBudget_;
  });
  if (stopped() || decision_ != Decision::None) return false;
  if (!planStarted_) {
    planStarted_ = true;
    lock.unlock();
    auto plan = std::make_unique<const RepairPlan>(*input_);
    // Searching on is pointless where a proof says no timetable exists.
    const bool shortage = plan->lowerBound() > 0;
    std::optional<PreRunMessage> proof;
    if (persistent_ && !shortage) proof = proofOf(*plan);
    lock.lock();
    impossible_ = shortage || proof.has_value();
    proved_ = persistent_ && !shortage;
    if (proof) proof_ = proof->text;
    plan_ = std::move(plan);
    decide();
    changed_.notify_all();
  } else {
    changed_.wait(lock, [&] { return plan_ != nullptr || stopped(); });
  }
  return plan_ != nullptr && decision_ == Decision::None && !stopped();
}

// With every attempt of the budget stuck or failed: the lowest failed attempt
// whose lessons the plan shows cannot all fit ends the run with its failure;
// so does failure 1, which no attempt may have reached. Otherwise the repair
// starts, from the fullest attempt.
void SchedulerRun::decide() {
  std::sort(failures_.begin(), failures_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [attempt, result] : failures_) {
    const std::size_t pair = RepairPlan::pairIndex(result.failureClass, result.failureSubject);
    if (plan_->teacherShortageOf(pair) < 0 && plan_->classShortageOf(pair) < 0) continue;
    decision_ = Decision::Attempt;
    decidedRestart_.store(0);
    // The failed attempt again, for the timetable it left.
    Scheduler engine(*input_);
    SchedulerRandom random(seed_ + attempt);
    engine.runAttempt(random);
    show(attempt, result, engine.timetable());
    return;
  }
  if (plan_->presetExcessClass() >= 0) {
    decision_ = Decision::Attempt;
    decidedRestart_.store(0);
    const int s = plan_->presetExcessSubject();
    show(bestAttempt_, {AttemptOutcome::Failed, 1, plan_->presetExcessClass(), s, bestPlaced_,
                        failureMessage(1, input_->subjectName(s))}, bestTimetable_);
    return;
  }
  shown_.phase = Phase::Repair;
  lowest_ = lessons_ - bestPlaced_;
  lowestTimetable_ = bestTimetable_;
  show(bestAttempt_, {AttemptOutcome::Stuck, 0, -1, 0, bestPlaced_, {}}, bestTimetable_);
}

void SchedulerRun::runRepairs(SchedulerRandom& random) {
  TimetableRepair repair(*plan_);
  Timetable start;
  while (!stop_.load(std::memory_order_relaxed)) {
    const std::uint64_t restart = nextRestart_.fetch_add(1);
    if (restart >= decidedRestart_.load(std::memory_order_acquire)) break;
    random.seed(seed_ + attemptBudget_ + restart);
    if (persistent_ && !impossible_ && restart >= repairGiveUp_) {
      if (!startOf(restart, start)) break;
      repair.load(start);
    } else {
      repair.load(bestTimetable_);  // fixed since the attempts ended
    }
    const std::uint64_t stepLimit = stepLimitOf(restart);
    repair.setStallLimit(repairStallLimit_ * (stepLimit / repairStepLimit_));
    std::uint64_t reported = 0;
    TimetableRepair::Outcome outcome = TimetableRepair::Outcome::StepLimit;
    bool overtaken = false;
    for (;;) {
      outcome = repair.run(random, std::min(kRepairChunk, stepLimit - repair.steps()), stop_);
      if (outcome != TimetableRepair::Outcome::StepLimit || repair.steps() >= stepLimit) break;
      // A lower restart ended the repair: this one cannot change the outcome.
      if (restart > decidedRestart_.load(std::memory_order_acquire)) {
        overtaken = true;
        break;
      }
      publishRepair(repair, repair.steps() - reported);
      reported = repair.steps();
    }
    if (overtaken || outcome == TimetableRepair::Outcome::Stopped)
      publishRepair(repair, repair.steps() - reported);
    else
      judgeRestart(restart, outcome, repair, repair.steps() - reported);
  }
}

// Past the give-up point each round of restarts may go deeper: twice the
// steps, three times, ... up to eight times those of the first round.
std::uint64_t SchedulerRun::stepLimitOf(std::uint64_t restart) const {
  if (!persistent_ || impossible_ || restart < repairGiveUp_) return repairStepLimit_;
  return repairStepLimit_ * std::min<std::uint64_t>(8, 1 + restart / repairGiveUp_);
}

bool SchedulerRun::startOf(std::uint64_t restart, Timetable& out) {
  const std::uint64_t below = restart - kLag;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] {
    return stop_.load(std::memory_order_relaxed) || decidedRestart_.load(std::memory_order_relaxed) != kUndecided ||
           nextJudged_ >= below;
  });
  if (stop_.load(std::memory_order_relaxed) || decidedRestart_.load(std::memory_order_relaxed) != kUndecided)
    return false;
  // Every fourth from the attempts' fullest, for a fresh start; the others
  // from the lowest found by the restarts below.
  const Timetable* from = &bestTimetable_;
  if (restart % 4 != 3)
    for (const auto& [found, timetable] : lows_)
      if (found < below) from = &timetable;
  out = *from;
  return true;
}

// Progress while a restart runs: the fewest lessons missing that anybody has
// seen, until the repair has ended.
void SchedulerRun::publishRepair(const TimetableRepair& repair, std::uint64_t newSteps) {
  const std::lock_guard lock(mutex_);
  shown_.repairSteps += newSteps;
  if (decidedRestart_.load(std::memory_order_relaxed) != kUndecided) return;  // the decided one stays shown
  if (repair.bestMissing() >= shown_.unplaced) return;
  shown_.timetable = repair.best();
  shown_.unplaced = repair.bestMissing();
  shown_.result = repairResult(shown_.unplaced);
  ++shown_.version;
}

// A restart has ended; the restarts are judged in their order, each as soon
// as every lower one has been.
void SchedulerRun::judgeRestart(std::uint64_t restart, RepairOutcome outcome,
                                const TimetableRepair& repair, std::uint64_t newSteps) {
  const bool ends = outcome == TimetableRepair::Outcome::Completed || outcome == TimetableRepair::Outcome::Exhausted;
  {
    const std::lock_guard lock(mutex_);
    shown_.repairSteps += newSteps;
    if (restart >= decidedRestart_.load(std::memory_order_relaxed)) return;
    RestartEnd& end = ended_[restart];
    end.ends = ends;
    // The state it ended in when that ends the repair, else its fullest.
    end.missing = ends ? repair.missing() : repair.bestMissing();
    end.steps = repair.steps();
    end.timetable = ends ? repair.timetable() : repair.best();
    while (decidedRestart_.load(std::memory_order_relaxed) == kUndecided) {
      const auto next = ended_.find(nextJudged_);
      if (next == ended_.end()) break;
      const std::uint64_t judged = nextJudged_++;
      ++shown_.repairRestarts;
      judgedSteps_ += next->second.steps;
      if (next->second.ends) {
        endRepair(judged, next->second.timetable, next->second.missing);
      } else {
        if (next->second.missing < lowest_) {
          lowest_ = next->second.missing;
          lowestTimetable_ = std::move(next->second.timetable);
          sinceLowest_ = 0;
          if (persistent_) lows_.emplace_back(judged, lowestTimetable_);
        } else {
          ++sinceLowest_;
        }
        if (sinceLowest_ >= repairGiveUp_ && (!persistent_ || impossible_)) endRepair(judged, lowestTimetable_, lowest_);
      }
      ended_.erase(next);
    }
    if (decidedRestart_.load(std::memory_order_relaxed) != kUndecided) ended_.clear();
  }
  changed_.notify_all();  // persistent restarts wait for the judging
}

// Ends the repair with restart `restart`, showing `timetable`. Under the lock.
void SchedulerRun::endRepair(std::uint64_t restart, const Timetable& timetable, int missing) {
  decidedRestart_.store(restart, std::memory_order_release);
  decision_ = Decision::Repair;
  shown_.timetable = timetable;
  shown_.unplaced = missing;
  shown_.result = repairResult(missing);
  ++shown_.version;
}

AttemptResult SchedulerRun::repairResult(int missing) const {
  AttemptResult result;
  result.outcome = missing == 0 ? AttemptOutcome::Completed : AttemptOutcome::Stuck;
  result.lessonsPlaced = lessons_ - missing;
  return result;
}

std::optional<PreRunMessage> SchedulerRun::proofOf(const RepairPlan& plan) const {
  if (auto proof = countingProof(*input_)) return proof;
  return matchingProof(*input_, plan);
}

void SchedulerRun::prove() {
  if (proved_ || !plan_) return;
  const std::optional<PreRunMessage> proof = proofOf(*plan_);
  const std::lock_guard lock(mutex_);
  proved_ = true;
  if (proof) {
    impossible_ = true;
    proof_ = proof->text;
  }
}

void SchedulerRun::finish() {
  // An unfinished end says whether it is proven: the proofs are asked only
  // then, and only when the plan's shortages do not prove it already (their
  // lessons say why in the list of unplaced lessons).
  bool unfinished = false;
  {
    const std::lock_guard lock(mutex_);
    unfinished = decision_ == Decision::Repair && shown_.unplaced > 0 && !impossible_;
  }
  if (unfinished) prove();
  const std::lock_guard lock(mutex_);
  endTime_ = std::chrono::steady_clock::now();
  switch (decision_) {
    case Decision::None:
      shown_.state = timeUp_.load(std::memory_order_relaxed) ? State::TimedOut : State::Stopped;
      break;
    case Decision::Attempt:
      shown_.state = shown_.result.outcome == AttemptOutcome::Completed ? State::Completed : State::Failed;
      shown_.proven = shown_.state == State::Failed;
      // The attempts one thread would have made to get there; other threads
      // may have begun later ones, which change nothing.
      if (const std::uint64_t decided = decided_.load(std::memory_order_relaxed); decided != kUndecided)
        shown_.attempts = decided + 1;
      break;
    case Decision::Repair:
      shown_.state = shown_.unplaced == 0 ? State::Completed : State::Incomplete;
      shown_.proven = shown_.unplaced > 0 && impossible_;
      shown_.proof = proof_;
      shown_.repairSteps = judgedSteps_;
      break;
  }
  if (shown_.state == State::TimedOut) {
    // The fullest timetable found is kept: the attempts' fullest when the
    // time ran out before the repair began, or the repair's lowest.
    if (shown_.phase == Phase::Attempts && bestPlaced_ >= 0) {
      show(bestAttempt_, {AttemptOutcome::Stuck, 0, -1, 0, bestPlaced_, {}}, bestTimetable_);
    } else if (shown_.phase == Phase::Repair && lowest_ < shown_.unplaced) {
      shown_.timetable = lowestTimetable_;
      shown_.unplaced = lowest_;
      shown_.result = repairResult(lowest_);
    }
    if (!plan_ && shown_.hasTimetable) plan_ = std::make_unique<const RepairPlan>(*input_);
  }
  if (plan_ && shown_.hasTimetable && shown_.state != State::Completed && shown_.state != State::Failed &&
      (shown_.phase == Phase::Repair || shown_.state == State::TimedOut))
    shown_.unplacedLessons = unplacedLessons(*plan_, shown_.timetable);
  shown_.elapsed = elapsedLocked();
  ++shown_.version;
  finished_.store(true, std::memory_order_release);
  changed_.notify_all();
}

std::chrono::milliseconds SchedulerRun::elapsedLocked() const {
  using Clock = std::chrono::steady_clock;
  if (startTime_ == Clock::time_point{}) return std::chrono::milliseconds{0};
  const Clock::time_point end = endTime_ != Clock::time_point{} ? endTime_ : Clock::now();
  return std::chrono::duration_cast<std::chrono::milliseconds>(end - startTime_);
}

SchedulerRun::Snapshot SchedulerRun::latest() const {
  Snapshot out;
  latest(out);
  return out;
}

bool SchedulerRun::latest(Snapshot& into) const {
  const std::lock_guard lock(mutex_);
  const bool changed = into.version != shown_.version || into.timetable.classCount != shown_.timetable.classCount;
  into.state = shown_.state;
  into.phase = shown_.phase;
  into.attempts = shown_.attempts;
  into.repairSteps = shown_.repairSteps;
  into.repairRestarts = shown_.repairRestarts;
  into.elapsed = shown_.state == State::Running ? elapsedLocked() : shown_.elapsed;
  into.hasTimetable = shown_.hasTimetable;
  into.attempt = shown_.attempt;
  into.unplaced = shown_.unplaced;
  into.proven = shown_.proven;
  into.version = shown_.version;
  if (changed) {
    into.result = shown_.result;
    into.timetable = shown_.timetable;
    into.unplacedLessons = shown_.unplacedLessons;
    into.proof = shown_.proof;
  }
  return changed;
}

QString secondsText(std::chrono::milliseconds elapsed) {
  const double seconds = double(elapsed.count()) / 1000.0;
  return QString::number(seconds, 'f', elapsed.count() < 100 ? 3 : 1);
}

}  // namespace kelvora
