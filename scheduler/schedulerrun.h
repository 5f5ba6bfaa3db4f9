#pragma once

#include "scheduler.h"
#include "schedulerinput.h"
#include "timetable.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kelvora {

// A run of the scheduler behind "电脑排课": attempts back to back on worker
// threads, attempt k seeded with seed + k, until an attempt completes or fails
// or the user stops. The outcome does not depend on timing or thread count:
// the run ends with the lowest-numbered attempt that completes or fails, the
// same one a single thread trying seed, seed + 1, ... would reach. A stop takes
// effect between attempts. The window polls latest() and applies what it gets
// to the model in one step, so nobody sees a half-reset timetable.
class SchedulerRun {
 public:
  enum class State : std::uint8_t {
    Running,
    Completed,  // the timetable is the completed attempt
    Failed,     // the timetable is the failed attempt; result.message says why
    Stopped,    // stopped by the user; the timetable is the last attempt that finished
  };

  struct Snapshot {
    State state = State::Running;
    std::uint64_t attempts = 0;         // attempts finished so far
    std::chrono::milliseconds elapsed{0};
    bool hasTimetable = false;          // false until an attempt finished: nothing to apply
    std::uint64_t attempt = 0;          // number k of the attempt shown (seed + k)
    AttemptResult result;               // its result
    Timetable timetable;                // what it left
    std::uint64_t version = 0;          // changes with the attempt shown and when the run ends
  };

  // `threads` 0: one worker per core.
  SchedulerRun(std::shared_ptr<const SchedulerInput> input, std::uint64_t seed, int threads = 0);
  ~SchedulerRun();  // stops and waits
  SchedulerRun(const SchedulerRun&) = delete;
  SchedulerRun& operator=(const SchedulerRun&) = delete;

  // Starts the workers; a run starts once.
  void start();
  // Asks the workers to start no further attempt; returns at once.
  void requestStop();
  // Waits until every worker has ended (at most the attempts in progress).
  void wait();
  // Waits until the run has ended or `timeout` has passed; returns finished().
  bool waitFor(std::chrono::milliseconds timeout);
  bool finished() const { return finished_.load(std::memory_order_acquire); }

  Snapshot latest() const;
  // Brings `into` up to date, reusing its storage; the timetable is copied only
  // when a newer attempt is shown. Returns whether it was.
  bool latest(Snapshot& into) const;

  std::uint64_t seed() const { return seed_; }
  int threadCount() const { return threadCount_; }

  // A seed from the clock, for runs the user starts.
  static std::uint64_t clockSeed();

 private:
  static constexpr std::uint64_t kUndecided = ~std::uint64_t{0};

  void work();
  void publish(std::uint64_t attempt, const AttemptResult& result, const Timetable& timetable);
  std::chrono::milliseconds elapsedLocked() const;

  const std::shared_ptr<const SchedulerInput> input_;
  const std::uint64_t seed_;
  const int threadCount_;
  std::vector<std::thread> workers_;
  std::atomic<std::uint64_t> nextAttempt_{0};
  std::atomic<std::uint64_t> decided_{kUndecided};  // lowest attempt that completed or failed
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::atomic<int> liveWorkers_{0};

  mutable std::mutex mutex_;  // guards everything below
  std::condition_variable ended_;
  Snapshot shown_;
  std::chrono::steady_clock::time_point startTime_{};
  std::chrono::steady_clock::time_point endTime_{};
};

}  // namespace kelvora
