#include "schedulerrun.h"

#include <algorithm>

namespace kelvora {

SchedulerRun::SchedulerRun(std::shared_ptr<const SchedulerInput> input, std::uint64_t seed, int threads)
    : input_(std::move(input)),
      seed_(seed),
      threadCount_(threads > 0 ? threads : std::max(1, static_cast<int>(std::thread::hardware_concurrency()))) {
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

void SchedulerRun::requestStop() { stop_.store(true, std::memory_order_relaxed); }

void SchedulerRun::wait() {
  for (std::thread& worker : workers_)
    if (worker.joinable()) worker.join();
}

bool SchedulerRun::waitFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return ended_.wait_for(lock, timeout, [this] { return finished(); });
}

void SchedulerRun::work() {
  // Each worker has its own engine: its buffers are made here once and reused
  // by every attempt it runs.
  Scheduler engine(*input_);
  SchedulerRandom random;
  while (!stop_.load(std::memory_order_relaxed)) {
    const std::uint64_t attempt = nextAttempt_.fetch_add(1);
    // An attempt after the decided one cannot change the outcome.
    if (attempt >= decided_.load(std::memory_order_acquire)) break;
    random.seed(seed_ + attempt);
    const AttemptResult result = engine.runAttempt(random);
    publish(attempt, result, engine.timetable());
  }
  if (liveWorkers_.fetch_sub(1) == 1) {
    const std::lock_guard lock(mutex_);
    endTime_ = std::chrono::steady_clock::now();
    const bool decided = decided_.load() != kUndecided;
    shown_.state = !decided ? State::Stopped
                            : (shown_.result.outcome == AttemptOutcome::Completed ? State::Completed : State::Failed);
    shown_.elapsed = elapsedLocked();
    ++shown_.version;
    finished_.store(true, std::memory_order_release);
    ended_.notify_all();
  }
}

void SchedulerRun::publish(std::uint64_t attempt, const AttemptResult& result, const Timetable& timetable) {
  const std::lock_guard lock(mutex_);
  ++shown_.attempts;
  const std::uint64_t decided = decided_.load(std::memory_order_relaxed);
  if (result.outcome != AttemptOutcome::Stuck) {
    if (attempt > decided) return;
    decided_.store(attempt, std::memory_order_release);
  } else if (decided != kUndecided) {
    return;  // the decided attempt stays shown
  }
  shown_.hasTimetable = true;
  shown_.attempt = attempt;
  shown_.result = result;
  shown_.timetable = timetable;  // same size: no allocation
  ++shown_.version;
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
  into.attempts = shown_.attempts;
  into.elapsed = shown_.state == State::Running ? elapsedLocked() : shown_.elapsed;
  into.hasTimetable = shown_.hasTimetable;
  into.attempt = shown_.attempt;
  into.version = shown_.version;
  if (changed) {
    into.result = shown_.result;
    into.timetable = shown_.timetable;
  }
  return changed;
}

}  // namespace kelvora
