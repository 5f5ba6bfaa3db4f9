#include "prerunchecks.h"

#include "teachingunits.h"

#include <algorithm>

namespace kelvora {

namespace {

// Thresholds of the questions, in thousandths to keep the arithmetic exact.
constexpr int kCrowdedPerMille = 700;
constexpr int kHeavyWeekPerMille = 666;

bool above(int value, int perMille, int of) { return value * 1000 > perMille * of; }

QString num(int n) { return QString::number(n); }

}  // namespace

WeekCapacity weekCapacity(const SchoolModel& model) {
  WeekCapacity cap;
  for (const auto& d : model.divisionSettings) {
    if (d[0] != 1) continue;
    const int b = d[3];
    const int h = b / 16;
    const int n = b % 16;
    // Whole mornings and afternoons of the week: Monday to Thursday, plus the
    // half-days up to the last one taught.
    const int mornings = (b + 16) / 32 + 4;
    const int afternoons = b / 32 + 4;
    const int morning = mornings * d[1] + (h % 2 == 0 ? n : 0);
    const int afternoon = afternoons * d[2] + (h % 2 == 1 ? n : 0);
    cap.morning = std::min(cap.morning, morning);
    cap.afternoon = std::min(cap.afternoon, afternoon);
  }
  return cap;
}

std::array<TeacherLoad, kTeacherRecords> teacherLoads(const SchoolModel& model) {
  std::array<TeacherLoad, kTeacherRecords> loads{};
  const int classes = std::clamp(model.classCount, 0, kClassRows);
  for (int c = 0; c < classes; ++c) {
    const int ruleScheme = model.classInfo[1][c];
    for (int s = 1; s <= 26; ++s) {
      const int t = model.assignment[s][c];
      if (t == 0) continue;
      const int periods = unitPeriods(model, c, s);
      const bool morningOnly = ruleScheme >= 0 && ruleScheme < kRuleSchemes &&
                               model.ruleFlags[ruleScheme][RuleMorningOnly][s] == 1;
      (morningOnly ? loads[t].main : loads[t].minor) += periods;
    }
  }
  return loads;
}

std::vector<PreRunMessage> preRunMessages(const SchoolModel& model,
                                          const std::vector<TeacherRow>& rows,
                                          int teachingUnits) {
  std::vector<PreRunMessage> out;
  auto ask = [&](PreRunCheck check, const QString& text) { out.push_back({check, true, text}); };
  auto refuse = [&](PreRunCheck check, const QString& text) {
    out.push_back({check, false, text});
    return out;
  };
  const QString tail = QStringLiteral("，没有足够空间安排，请重新分配任教学科");

  const WeekCapacity cap = weekCapacity(model);
  const int a = cap.morning;
  const int p = cap.afternoon;
  const auto loads = teacherLoads(model);

  for (const TeacherRow& row : rows) {
    if (row.weeklyPeriods <= 0) continue;
    const int t = row.teacher;
    const TeacherLoad load = t >= 1 && t < kTeacherRecords ? loads[t] : TeacherLoad{};
    const QString name = t >= 0 && t < kTeacherRecords ? model.teachers[t].name : QString();
    // Minor lessons are not tied to the afternoon: they may take every
    // teaching slot that the teacher's main lessons leave.
    const int roomForMinor = a + p - load.main;
    if (load.main > a - 1)
      return refuse(PreRunCheck::M1, QStringLiteral("由于") + name + QStringLiteral("的正课数大于") + num(a - 1) + tail);
    if (load.minor > roomForMinor)
      return refuse(PreRunCheck::M2, QStringLiteral("由于") + name + QStringLiteral("的副课数大于") + num(roomForMinor) + tail);
    if (above(load.main, kCrowdedPerMille, a))
      ask(PreRunCheck::Q1, name + QStringLiteral("正课过多，您确定需要这样排课吗？"));
    if (above(load.minor, kCrowdedPerMille, roomForMinor))
      ask(PreRunCheck::Q2, name + QStringLiteral("副课过多，您确定需要这样排课吗？"));
  }

  int largest = 0;
  int smallest = 99;
  int sum = 0;
  for (const TeacherRow& row : rows) {
    largest = std::max(largest, row.weeklyPeriods);
    if (row.weeklyPeriods != 0) smallest = std::min(smallest, row.weeklyPeriods);
    sum += row.weeklyPeriods;
  }
  const int week = a + p;
  if (largest > week)
    return refuse(PreRunCheck::M3, QStringLiteral("由于有教师周课时数大于") + num(week) +
                                       QStringLiteral("，无法执行，请重新分配任教学科"));
  if (above(largest, kHeavyWeekPerMille, week))
    ask(PreRunCheck::Q3, QStringLiteral("由于有教师周课时数大于") + num((kHeavyWeekPerMille * week + 500) / 1000) +
                             QStringLiteral("，排课可能会失败，要继续吗？"));
  if (smallest < 3) ask(PreRunCheck::Q4, QStringLiteral("有教师周课时小于3，您确定需要这样排课吗？"));
  if (2 * sum < teachingUnits - 1)
    return refuse(PreRunCheck::M4, QStringLiteral("由于大部分课程未分配，无法执行，请分配任教学科"));
  return out;
}

bool walkPreRunMessages(const std::vector<PreRunMessage>& messages,
                        const std::function<PreRunAnswer(const PreRunMessage&)>& show) {
  bool cancelled = false;
  for (const PreRunMessage& message : messages) {
    if (!message.question) {
      show(message);
      return false;
    }
    if (cancelled) continue;
    const PreRunAnswer answer = show(message);
    if (answer == PreRunAnswer::No) return false;
    if (answer == PreRunAnswer::Cancel) cancelled = true;
  }
  return true;
}

}  // namespace kelvora
