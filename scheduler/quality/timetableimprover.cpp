#include "timetableimprover.h"

#include "placementrules.h"
#include "ruletable.h"
#include "schoolconstraints.h"
#include "timetablequality.h"
#include "timetablestate.h"
#include "timetablevalidator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace kelvora {

std::uint64_t ImproveOptions::defaultSteps(int classCount) {
  return std::uint64_t{6000} * static_cast<std::uint64_t>(std::max(classCount, 1));
}

// What every restart reads and none changes.
struct TimetableImprover::Shared {
  SchoolModel model;
  SchoolConstraints limits;
  QualityScorer scorer;
  std::vector<ClassPlacementRules> rules;
  std::vector<SlotSet> movable;  // per class: slots whose content may change (no preset, taught)
  std::vector<int> classes;      // classes with two movable slots or more
  std::array<SlotSet, kTeacherRecords> blocked{};
  Timetable start;
  std::int64_t before = 0;

  QualityFigures startFigures;
  QualityFigures hinge;  // per unit a kept measure ends above where it started

  Shared(const SchoolModel& m, const QualityWeights& weights)
      : model(m), limits(model), scorer(model, weights, startLongestRun(model)) {
    const int count = std::clamp(model.classCount, 0, kClassRows);
    // Work the lazily kept answers out now: the restarts read them from
    // several threads.
    for (int t = 1; t < kTeacherRecords; ++t) blocked[static_cast<std::size_t>(t)] = limits.teacherBlocks(t);
    rules.reserve(static_cast<std::size_t>(count));
    for (int c = 0; c < count; ++c) {
      rules.emplace_back(model, c, limits);
      SlotSet open = 0;
      for (int t = 0; t < kWeekSlots; ++t)
        if (model.slotPreset[t][c] == 0 && rules.back().teaching(t) && sound(c, t)) open |= slotBit(t);
      movable.push_back(open);
      if (std::popcount(open) >= 2) classes.push_back(c);
    }
    TimetableState state;
    state.loadFrom(model);
    start = state.timetable();
    for (int t = 1; t < kTeacherRecords; ++t) startFigures += scorer.teacherFigures(t, state.teacherSlots(t));
    for (int c = 0; c < state.classCount(); ++c) {
      startFigures += scorer.classFigures(c, state.occupied(c));
      for (int sub = 1; sub <= kScheduledSubjects; ++sub) startFigures += scorer.pairFigures(c, sub, state.held(c, sub));
    }
    for (const ParallelGroup& g : scorer.groups()) startFigures += scorer.groupFigures(g, state);
    before = scorer.weighted(startFigures);
    for (int k : kKept) hinge[k] = 2 * scorer.unitWeights()[k] + 40;
  }

  // The measures no improvement may make worse: each the user sees.
  static constexpr std::array<int, 8> kKept = {QualityFigures::Idle,   QualityFigures::Noon,     QualityFigures::CapExcess,
                                               QualityFigures::Spread, QualityFigures::Holes,    QualityFigures::Adjacent,
                                               QualityFigures::Twice,  QualityFigures::OutOfStep};

  // A cell the validator has nothing to say about on its own: an empty one,
  // or a lesson the scheduler places with its assigned teacher (none, for a
  // unit without one). Anything else (a damaged value, a teacher without a
  // lesson, another teacher) stays where it is, so its finding stays where
  // the user saw it.
  bool sound(int c, int t) const {
    const int sub = model.slotSubject[t][c], m = model.slotTeacher[t][c];
    if (sub == 0) return m == 0;
    return sub <= kScheduledSubjects && m == model.assignment[sub][c];
  }

  static int startLongestRun(const SchoolModel& model) { return measureQuality(model).longestRun; }

  // The objective a search lowers: the weighted measures, and a toll on
  // every measure above where it started, so the search does not buy fewer
  // free periods with more of something else.
  std::int64_t objective(const QualityFigures& f) const {
    std::int64_t sum = scorer.weighted(f);
    for (int k : kKept) sum += hinge[k] * std::max<std::int64_t>(0, f[k] - startFigures[k]);
    return sum;
  }
  // No kept measure above where it started: a week that may be handed out.
  bool admissible(const QualityFigures& f) const {
    for (int k : kKept)
      if (f[k] > startFigures[k]) return false;
    return true;
  }
};

namespace {

constexpr int kMaxChain = 8;  // classes one step may swap at once

// One restart: a state, the parts of its objective, and its own random numbers.
class Search {
 public:
  Search(const TimetableImprover::Shared& shared, std::uint64_t seed) : s_(shared), random_(seed) {
    state_.load(s_.start);
    const int classes = state_.classCount();
    for (int m = 1; m < kTeacherRecords; ++m) {
      teacherFig_[static_cast<std::size_t>(m)] = s_.scorer.teacherFigures(m, state_.teacherSlots(m));
      total_ += teacherFig_[static_cast<std::size_t>(m)];
    }
    classFig_.resize(static_cast<std::size_t>(classes));
    pairFig_.assign(static_cast<std::size_t>(classes) * kPairSubjects, {});
    for (int c = 0; c < classes; ++c) {
      classFig_[static_cast<std::size_t>(c)] = s_.scorer.classFigures(c, state_.occupied(c));
      total_ += classFig_[static_cast<std::size_t>(c)];
      for (int sub = 1; sub <= kScheduledSubjects; ++sub) {
        QualityFigures& f = pairFig_[TimetableState::pairIndex(c, sub)];
        f = s_.scorer.pairFigures(c, sub, state_.held(c, sub));
        total_ += f;
      }
    }
    for (const ParallelGroup& g : s_.scorer.groups()) {
      groupFig_.push_back(s_.scorer.groupFigures(g, state_));
      total_ += groupFig_.back();
    }
    objective_ = s_.objective(total_);
    best_ = state_.timetable();
    bestObjective_ = s_.scorer.weighted(total_);
  }

  std::int64_t objective() const { return objective_; }
  std::int64_t bestObjective() const { return bestObjective_; }
  const Timetable& best() const { return best_; }

  // Steps first..last-1 of a budget of `total`.
  void run(std::uint64_t first, std::uint64_t last, std::uint64_t total) {
    for (std::uint64_t k = first; k < last; ++k) {
      // The temperature falls over the budget from about one free period's
      // weight to a fraction of the smallest unit, where only gains are taken.
      const double progress = static_cast<double>(k) / static_cast<double>(std::max<std::uint64_t>(total, 1));
      temperature_ = hot_ * std::pow(cold_ / hot_, progress);
      step();
    }
  }

 private:
  std::uint64_t next() { return random_(); }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  static int pickBit(SlotSet set, int k) {
    for (int i = 0; i < k; ++i) set &= set - 1;
    return std::countr_zero(set);
  }

  void step() {
    if (s_.classes.empty()) return;
    const int c = s_.classes[static_cast<std::size_t>(below(static_cast<int>(s_.classes.size())))];
    const SlotSet open = s_.movable[static_cast<std::size_t>(c)];
    // A lesson of a class drawn at random and another slot of its week, half
    // the time on the lesson's own day (where most free periods are closed).
    const SlotSet lessons = open & state_.occupied(c);
    if (lessons == 0) return;
    const int t1 = pickBit(lessons, below(std::popcount(lessons)));
    SlotSet targets = open & ~slotBit(t1);
    if ((next() & 1) != 0 && (targets & daySlots(t1)) != 0) targets &= daySlots(t1);
    if (targets == 0) return;
    const int t2 = pickBit(targets, below(std::popcount(targets)));
    if (state_.subjectAt(c, t1) == state_.subjectAt(c, t2) && state_.teacherAt(c, t1) == state_.teacherAt(c, t2)) return;
    if (!buildChain(c, t1, t2)) return;

    collectTouched();
    QualityFigures next = total_;
    for (int m : teachers_) next -= teacherFig_[static_cast<std::size_t>(m)];
    for (int x : chain_) next -= classFig_[static_cast<std::size_t>(x)];
    for (std::size_t p : pairs_) next -= pairFig_[p];
    for (int g : groups_) next -= groupFig_[static_cast<std::size_t>(g)];

    swapChain();
    newFigures_.clear();
    for (int m : teachers_) next += push(s_.scorer.teacherFigures(m, state_.teacherSlots(m)));
    for (int x : chain_) next += push(s_.scorer.classFigures(x, state_.occupied(x)));
    for (std::size_t p : pairs_)
      next += push(s_.scorer.pairFigures(static_cast<int>(p / kPairSubjects), static_cast<int>(p % kPairSubjects), state_.held(p)));
    for (int g : groups_) next += push(s_.scorer.groupFigures(s_.scorer.groups()[static_cast<std::size_t>(g)], state_));

    const std::int64_t nextObjective = s_.objective(next);
    const std::int64_t delta = nextObjective - objective_;
    const bool take = delta <= 0 || unit() < std::exp(-static_cast<double>(delta) / temperature_);
    if (!take || !legal()) {
      swapChain();  // a swap is its own undo
      return;
    }
    std::size_t i = 0;
    for (int m : teachers_) teacherFig_[static_cast<std::size_t>(m)] = newFigures_[i++];
    for (int x : chain_) classFig_[static_cast<std::size_t>(x)] = newFigures_[i++];
    for (std::size_t p : pairs_) pairFig_[p] = newFigures_[i++];
    for (int g : groups_) groupFig_[static_cast<std::size_t>(g)] = newFigures_[i++];
    total_ = next;
    objective_ = nextObjective;
    // The best week is the lowest weighted one among those where no measure
    // the user sees got worse.
    if (const std::int64_t weighted = s_.scorer.weighted(total_); weighted < bestObjective_ && s_.admissible(total_)) {
      bestObjective_ = weighted;
      best_ = state_.timetable();
    }
  }

  const QualityFigures& push(const QualityFigures& figures) {
    newFigures_.push_back(figures);
    return figures;
  }

  // The classes that must swap t1 and t2 together so no teacher of theirs
  // ends up in two places: a teacher at one of the slots in a class of the
  // chain brings every class that has them at the other slot. False when
  // the chain grows too long or reaches a slot that may not change.
  bool buildChain(int c, int t1, int t2) {
    t1_ = t1;
    t2_ = t2;
    chain_.clear();
    chain_.push_back(c);
    for (std::size_t i = 0; i < chain_.size(); ++i) {
      const int x = chain_[i];
      const SlotSet need = slotBit(t1) | slotBit(t2);
      if ((s_.movable[static_cast<std::size_t>(x)] & need) != need) return false;
      for (const auto& [here, there] : {std::pair{t1, t2}, std::pair{t2, t1}}) {
        const int m = state_.teacherAt(x, here);
        if (m == 0) continue;
        const int count = state_.teacherCount(m, there);
        if (count == 0) continue;
        int y = state_.classOfTeacher(m, there);
        for (int found = 0; found < count && y >= 0; ++found) {
          if (std::find(chain_.begin(), chain_.end(), y) == chain_.end()) {
            if (static_cast<int>(chain_.size()) == kMaxChain) return false;
            chain_.push_back(y);
          }
          if (count == 1) break;
          y = nextClassOf(m, there, y);
        }
      }
    }
    return true;
  }
  int nextClassOf(int m, int slot, int after) const {
    for (int y = after + 1; y < state_.classCount(); ++y)
      if (state_.teacherAt(y, slot) == m) return y;
    return -1;
  }

  void collectTouched() {
    teachers_.clear();
    pairs_.clear();
    groups_.clear();
    const auto addUnique = [](auto& list, auto value) {
      if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
    };
    for (int x : chain_)
      for (int t : {t1_, t2_}) {
        const int m = state_.teacherAt(x, t);
        if (m != 0) addUnique(teachers_, m);
        const int sub = state_.subjectAt(x, t);
        if (sub != 0 && sub < kPairSubjects) {
          addUnique(pairs_, TimetableState::pairIndex(x, sub));
          if (const int g = s_.scorer.groupOf(x, sub); g >= 0) addUnique(groups_, g);
        }
      }
    teacherBefore_.clear();
    for (int m : teachers_) teacherBefore_.push_back(state_.teacherSlots(m));
    venueBefore_.clear();
    for (std::size_t p : pairs_) {
      const int sub = static_cast<int>(p % kPairSubjects);
      venueBefore_.push_back({state_.subjectCount(sub, t1_), state_.subjectCount(sub, t2_)});
    }
  }

  void swapChain() {
    for (int x : chain_) {
      const auto s1 = state_.subjectAt(x, t1_), m1 = state_.teacherAt(x, t1_);
      const auto s2 = state_.subjectAt(x, t2_), m2 = state_.teacherAt(x, t2_);
      state_.set(x, t1_, s2, m2);
      state_.set(x, t2_, s1, m1);
    }
  }

  static bool contains(const std::vector<RuleViolation>& list, const RuleViolation& v) {
    return std::find(list.begin(), list.end(), v) != list.end();
  }

  // The swapped state judged as the validator judges a timetable: nothing it
  // would find that it did not find before the step.
  bool legal() {
    for (int x : chain_) {
      const ClassPlacementRules& rules = s_.rules[static_cast<std::size_t>(x)];
      for (int t : {t1_, t2_}) {
        const int sub = state_.subjectAt(x, t), m = state_.teacherAt(x, t);
        if (sub == 0) continue;
        if (!rules.inRegion(sub, t)) return false;
        if (hasSlot(s_.blocked[static_cast<std::size_t>(m)], t)) return false;
        if (state_.teacherCount(m, t) > 1) return false;
      }
      const int a = state_.subjectAt(x, t1_), b = state_.subjectAt(x, t2_);
      if (a == b) continue;
      for (int t = 0; t < kWeekSlots; ++t) week_[static_cast<std::size_t>(t)] = state_.subjectAt(x, t);
      ClassWeek was = week_;
      std::swap(was[static_cast<std::size_t>(t1_)], was[static_cast<std::size_t>(t2_)]);
      for (int sub : {a, b}) {
        if (sub == 0) continue;
        violationsBefore_.clear();
        violationsAfter_.clear();
        rules.addViolations(was, sub, violationsBefore_);
        rules.addViolations(week_, sub, violationsAfter_);
        for (const RuleViolation& v : violationsAfter_)
          if (!contains(violationsBefore_, v)) return false;
      }
    }
    if (s_.limits.hasDayLimits())
      for (std::size_t i = 0; i < teachers_.size(); ++i) {
        const int m = teachers_[i];
        if (!s_.limits.dayLimitRefusal(m, teacherBefore_[i], state_.teacherSlots(m)).isEmpty()) return false;
      }
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
      const int sub = static_cast<int>(pairs_[i] % kPairSubjects);
      const int cap = s_.limits.venueLimit(sub);
      if (cap == 0) continue;
      const int now1 = state_.subjectCount(sub, t1_), now2 = state_.subjectCount(sub, t2_);
      if ((now1 > cap && now1 > venueBefore_[i].first) || (now2 > cap && now2 > venueBefore_[i].second)) return false;
    }
    return true;
  }

  const TimetableImprover::Shared& s_;
  std::mt19937_64 random_;
  TimetableState state_;
  std::array<QualityFigures, kTeacherRecords> teacherFig_{};
  std::vector<QualityFigures> classFig_, pairFig_, groupFig_;
  QualityFigures total_;
  std::int64_t objective_ = 0;
  Timetable best_;
  std::int64_t bestObjective_ = 0;
  double temperature_ = 1;
  const double hot_ = 4.0 * std::max(1, s_.scorer.weights().idle);
  const double cold_ = 0.3;

  int t1_ = 0, t2_ = 0;
  std::vector<int> chain_, teachers_, groups_;
  std::vector<std::size_t> pairs_;
  std::vector<SlotSet> teacherBefore_;
  std::vector<std::pair<int, int>> venueBefore_;
  std::vector<QualityFigures> newFigures_;
  std::vector<RuleViolation> violationsBefore_, violationsAfter_;
  ClassWeek week_{};
};

std::uint64_t restartSeed(std::uint64_t seed, int restart) {
  return seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(restart) * 0xBF58476D1CE4E5B9ull + 1;
}

int changedCells(const Timetable& a, const Timetable& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.subject.size() && i < b.subject.size(); ++i)
    n += a.subject[i] != b.subject[i] || a.teacher[i] != b.teacher[i] ? 1 : 0;
  return n;
}

}  // namespace

TimetableImprover::TimetableImprover(const SchoolModel& model, const ImproveOptions& options)
    : shared_(std::make_unique<Shared>(model, options.weights)), options_(options) {
  options_.restarts = std::max(options_.restarts, 1);
  options_.threads = std::clamp(options_.threads, 1, options_.restarts);
  if (options_.steps == 0) options_.steps = ImproveOptions::defaultSteps(shared_->model.classCount);
}

TimetableImprover::~TimetableImprover() = default;

std::int64_t TimetableImprover::objectiveBefore() const { return shared_->before; }

ImproveResult TimetableImprover::run(const std::atomic<bool>* stop, const std::function<void(const ImproveProgress&)>& progress) {
  const int restarts = options_.restarts;
  const std::uint64_t budget = options_.steps;
  std::vector<std::unique_ptr<Search>> searches(static_cast<std::size_t>(restarts));
  std::vector<std::atomic<std::uint64_t>> done(static_cast<std::size_t>(restarts));
  std::vector<std::atomic<std::int64_t>> bests(static_cast<std::size_t>(restarts));
  for (auto& b : bests) b = shared_->before;
  std::atomic<bool> stopped{false};
  constexpr std::uint64_t kChunk = 2048;

  const auto report = [&] {
    ImproveProgress p;
    p.totalSteps = budget * static_cast<std::uint64_t>(restarts);
    for (const auto& d : done) p.steps += d.load();
    p.best = shared_->before;
    for (const auto& b : bests) p.best = std::min(p.best, b.load());
    progress(p);
  };
  const auto runRestart = [&](int r, bool reporting) {
    auto search = std::make_unique<Search>(*shared_, restartSeed(options_.seed, r));
    for (std::uint64_t k = 0; k < budget; k += kChunk) {
      if (stop && stop->load(std::memory_order_relaxed)) {
        stopped = true;
        break;
      }
      search->run(k, std::min(budget, k + kChunk), budget);
      done[static_cast<std::size_t>(r)] = std::min(budget, k + kChunk);
      bests[static_cast<std::size_t>(r)] = search->bestObjective();
      if (reporting && progress) report();
    }
    searches[static_cast<std::size_t>(r)] = std::move(search);
  };

  // Restarts in rounds of `threads`: the caller's thread runs the first of a
  // round and reports, helpers the others.
  for (int first = 0; first < restarts; first += options_.threads) {
    std::vector<std::thread> helpers;
    const int last = std::min(restarts, first + options_.threads);
    for (int r = first + 1; r < last; ++r) helpers.emplace_back(runRestart, r, false);
    runRestart(first, true);
    for (std::thread& h : helpers) h.join();
  }
  if (progress) report();  // the helpers' last steps too

  ImproveResult result;
  result.before = shared_->before;
  result.timetable = shared_->start;
  result.after = shared_->before;
  result.stopped = stopped;
  for (int r = 0; r < restarts; ++r) {
    result.steps += done[static_cast<std::size_t>(r)];
    const Search& s = *searches[static_cast<std::size_t>(r)];
    if (s.bestObjective() < result.after) {
      result.after = s.bestObjective();
      result.timetable = s.best();
    }
  }

  // The last word is the validator's: a week it finds anything new in is
  // not handed out, whatever the steps judged.
  if (result.after < result.before) {
    SchoolModel improved = shared_->model;
    result.timetable.applyTo(improved);
    const std::vector<Finding> was = timetableFindings(shared_->model);
    for (const Finding& f : timetableFindings(improved))
      if (std::find(was.begin(), was.end(), f) == was.end()) {
        result.timetable = shared_->start;
        result.after = shared_->before;
        result.refused = true;
        break;
      }
  }
  result.changedCells = changedCells(result.timetable, shared_->start);
  return result;
}

}  // namespace kelvora
