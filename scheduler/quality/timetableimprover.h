#pragma once

#include "qualityscorer.h"
#include "schoolmodel.h"
#include "timetable.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace kelvora {

struct ImproveOptions {
  QualityWeights weights;
  std::uint64_t seed = 1;
  // Steps of each restart; 0: defaultSteps(classes). The budget, not the
  // clock, ends a search, so a seed and a budget give one result anywhere.
  std::uint64_t steps = 0;
  int restarts = 2;  // independent searches from the same week, the best kept
  int threads = 2;   // at most this many restarts at once; never changes the result

  static std::uint64_t defaultSteps(int classCount);
};

struct ImproveProgress {
  std::uint64_t steps = 0;       // taken so far, all restarts together
  std::uint64_t totalSteps = 0;  // the whole budget
  std::int64_t best = 0;         // the lowest objective found so far
};

struct ImproveResult {
  Timetable timetable;   // the improved week (the given one when nothing better was found)
  std::int64_t before = 0;
  std::int64_t after = 0;
  std::uint64_t steps = 0;
  int changedCells = 0;  // class slots that hold something else than before
  bool stopped = false;  // the stop flag ended it early; the best so far is kept
  // The validator found something in the best week that the given one did
  // not have, so the given week was kept. Never expected: the steps judge
  // alike; it guards the user's timetable all the same.
  bool refused = false;
};

// 优化课表: a local search over a finished timetable that lowers the weighted
// blemishes of its teachers' and classes' weeks. A step swaps two slots of one
// class (a lesson with a free slot or with another lesson) and, when a teacher
// of the swap is busy elsewhere at the other slot, the same two slots of every
// class the teachers join into the chain (a Kempe chain), so moves that a
// single swap cannot make stay reachable. A step is kept only when it leaves
// every rule as the validator judges it: regions, presets and fixed lessons
// (never moved), "NA(不排)", rule 5 and the day counts, teachers in one class
// at a time, their unavailable slots and meetings, their day limits, venues.
// Simulated annealing decides which steps it takes; restarts with seeds of
// their own run side by side and the best one wins, the first of equals.
class TimetableImprover {
 public:
  // `model` holds the timetable to improve (slotSubject, slotTeacher).
  TimetableImprover(const SchoolModel& model, const ImproveOptions& options);
  ~TimetableImprover();

  // Runs the whole budget unless `stop` is set; `progress` is called on the
  // calling thread now and then.
  ImproveResult run(const std::atomic<bool>* stop = nullptr,
                    const std::function<void(const ImproveProgress&)>& progress = {});

  std::int64_t objectiveBefore() const;

  // What the restarts share, read-only.
  struct Shared;

 private:
  std::unique_ptr<Shared> shared_;
  ImproveOptions options_;
};

}  // namespace kelvora
