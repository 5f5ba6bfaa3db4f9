// A ladder of hard limited schools, each decided or not within its time: the
// dense junior school of 78 classes with, rung by rung, more half-days off per
// teacher (2 to 4), weekly meetings of more subject groups (3 to 8, two
// afternoon periods each) and a 体育 venue fuller at every slot (65 % to 98 %
// of its places taken). Each rung runs the checks before a run, then a run
// given the time (all cores, persistent). Counters: complete, proven
// impossible (refused before the run, or a proven end), undecided (the time
// ran out), the lessons still missing and the seconds taken.
//
// The time per school is KELVORA_HARD_SECONDS (default 60). With
// KELVORA_HARD_SAVE=folder each school is also saved there as rung-K.kelvora,
// to be run by kelvora-cli or opened in the window.

#include "prerunchecks.h"
#include "ruletable.h"
#include "schedulerrun.h"
#include "schooldocument.h"
#include "schoolfixtures.h"
#include "teachingunits.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>

using namespace kelvora;
using namespace kelvora::test;

namespace {

constexpr int kRungs = 14;

struct Rung {
  int halfDaysOff;  // per teacher with lessons
  int meetings;     // subject groups with a weekly meeting
  int venuePercent; // 体育 lessons over the venue's places
};

Rung rungOf(int k) {
  const double x = double(k) / double(kRungs - 1);
  return {2 + static_cast<int>(std::lround(2.0 * x)), 3 + static_cast<int>(std::lround(5.0 * x)),
          65 + static_cast<int>(std::lround(33.0 * x))};
}

// The subject groups that meet, in order; junior school teaches them all.
constexpr int kGroups[] = {subject::Chinese, subject::Maths,   subject::English, subject::Physics,
                           subject::Politics, subject::History, subject::Geography, subject::Biology};

std::unique_ptr<SchoolModel> hardSchool(int k, DenseSchool base = DenseSchool::Junior78) {
  const Rung rung = rungOf(k);
  auto model = buildDenseSchool(base);
  std::mt19937_64 random(0x4B454C56ull + static_cast<std::uint64_t>(k));
  std::array<bool, kTeacherRecords> teaching{};
  int sports = 0;
  for (int c = 0; c < model->classCount; ++c)
    for (int s = 1; s <= 26; ++s) {
      const int periods = model->curriculumSchemes[0].periods[gradeOfClass(*model, c)][s];
      if (periods == 0) continue;
      teaching[model->assignment[s][c]] = true;
      if (s == subject::Sports) sports += periods;
    }
  // Half-days off: afternoons for the teachers of the morning-only subjects,
  // whose mornings hold those lessons; mostly afternoons for the others.
  for (int n = 1; n <= kMaxTeachers; ++n) {
    if (!teaching[static_cast<std::size_t>(n)]) continue;
    const int taught = model->teachers[static_cast<std::size_t>(n)].subject;
    const bool mornings = model->ruleFlags[0][RuleMorningOnly][taught] == 1;
    SlotSet& off = model->teachers[static_cast<std::size_t>(n)].unavailable;
    int taken = 0;
    while (taken < rung.halfDaysOff) {
      const int day = static_cast<int>(random() % 5);
      const bool afternoon = mornings || random() % 10 < 7;
      const SlotSet half = afternoon ? SlotSet{0x70} << (day * kPeriodsPerDay) : SlotSet{0x0F} << (day * kPeriodsPerDay);
      if ((off & half) != 0) continue;
      off |= half;
      ++taken;
    }
  }
  // Meetings: the second and third afternoon periods, one group a day in turn.
  for (int g = 0; g < rung.meetings; ++g) {
    const int day = g % 5;
    model->activities.push_back({QStringLiteral("教研%1").arg(g + 1), kGroups[g],
                                 slotBit(day * kPeriodsPerDay + 5) | slotBit(day * kPeriodsPerDay + 6)});
  }
  // 体育 is never first in the morning: 30 slots a week.
  const int places = 30;
  const int limit = std::max(1, static_cast<int>(std::ceil(double(sports) * 100.0 / (rung.venuePercent * places))));
  model->venueLimits = {{subject::Sports, limit}};
  return model;
}

int secondsPerSchool() {
  if (const char* text = std::getenv("KELVORA_HARD_SECONDS")) return std::max(1, std::atoi(text));
  return 60;
}

// The checks before a run as the command line runs them, every question
// answered yes: the refusal, or nothing.
QString refusal(const SchoolModel& model) {
  const auto loads = teacherLoads(model);
  std::vector<TeacherRow> rows;
  for (int t = 1; t <= std::clamp(model.teacherCount, 0, kMaxTeachers); ++t) rows.push_back({t, loads[t].main + loads[t].minor});
  const auto messages = preRunMessages(model, rows, teachingUnitCount(model));
  return !messages.empty() && !messages.back().question ? messages.back().text : QString();
}

void BM_HardSchool(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  const Rung rung = rungOf(k);
  // KELVORA_HARD_BASE=24 or 48: the same ladder over a smaller junior school.
  const char* base = std::getenv("KELVORA_HARD_BASE");
  const auto model = hardSchool(k, base && std::atoi(base) == 24   ? DenseSchool::Junior24
                                   : base && std::atoi(base) == 48 ? DenseSchool::Junior48
                                                                   : DenseSchool::Junior78);
  if (const char* folder = std::getenv("KELVORA_HARD_SAVE")) {
    SchoolDocument document;
    document.model = *model;
    saveSchoolDocument(document, QStringLiteral("%1/rung-%2.kelvora").arg(QString::fromLocal8Bit(folder)).arg(k));
  }
  const auto limit = std::chrono::seconds(secondsPerSchool());
  double complete = 0, proven = 0, undecided = 0, missing = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    if (const QString why = refusal(*model); !why.isEmpty()) {
      proven = 1;
      state.SetLabel(why.left(40).toStdString());
    } else {
      SchedulerRun run(std::make_shared<const SchedulerInput>(*model), 1000 + static_cast<std::uint64_t>(k), 0);
      run.setPersistent(true);
      run.start();
      if (!run.waitFor(limit)) run.timeUp();
      run.wait();
      const SchedulerRun::Snapshot end = run.latest();
      missing = end.unplaced;
      if (end.state == SchedulerRun::State::Completed)
        complete = 1;
      else if (end.proven)
        proven = 1;
      else
        undecided = 1;
    }
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
  }
  state.counters["halfdays_off"] = rung.halfDaysOff;
  state.counters["meetings"] = rung.meetings;
  state.counters["venue_pct"] = rung.venuePercent;
  state.counters["complete"] = complete;
  state.counters["proven"] = proven;
  state.counters["undecided"] = undecided;
  state.counters["missing"] = missing;
}

}  // namespace

BENCHMARK(BM_HardSchool)->DenseRange(0, kRungs - 1)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
