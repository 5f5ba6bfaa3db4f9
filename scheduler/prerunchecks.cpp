/*
 * Decides before a scheduling run whether it may start, and what to ask or tell the user first.
 * Teacher loads are weighed against the week of the tightest division; only if none of these
 * refuses is a SchedulerInput built for the proofs, which look for a class, teacher or slot that
 * cannot work out. Questions pile up in one list and the first refusal ends it, so a list holds at
 * most one refusal, in last place. The walk over the answers relies on that order.
 */
#include "prerunchecks.h"

#include "countingproofs.h"
#include "lpproof.h"
#include "matchingproofs.h"
#include "repairplan.h"

#include "ruletable.h"
#include "schedulerinput.h"
#include "schoolconstraints.h"
#include "teachingunits.h"

#include <QStringList>

#include <algorithm>
#include <bit>
#include <optional>

namespace kelvora {

namespace {

// Thresholds of the questions, in thousandths to keep the arithmetic exact.
constexpr int kCrowdedPerMille = 700;
constexpr int kHeavyWeekPerMille = 666;

// Strict comparison in whole numbers: at 700 per mille of 30, the value 21 gives 21000 > 21000 and
// stays quiet, while 22 passes the threshold.
bool above(int value, int perMille, int of) { return value * 1000 > perMille * of; }

QString num(int n) { return QString::number(n); }

// Lessons of a subject still to place after its presets.
int toPlace(const SchedulerInput::ClassData& cls, int s) {
  // Presets beyond the demand count as nothing left, so a surplus in one subject cannot hide
  // missing room for another when the callers add these up.
  return std::max(0, cls.demand[static_cast<std::size_t>(s)] - cls.presetCount[static_cast<std::size_t>(s)]);
}

// A class with more lessons than free teaching slots, or with more lessons
// bound to the mornings (afternoons) than free slots there.
std::optional<PreRunMessage> slotShortage(const SchedulerInput& input) {
  for (int c = 0; c < input.classCount(); ++c) {
    const SchedulerInput::ClassData& cls = input.classData(c);
    // Preset lessons are taken out of the slots here and out of the demand in toPlace; both must
    // happen, or a preset would be counted twice or not at all.
    const std::uint64_t free = cls.usableSlots & ~cls.week.presetLessons;
    int lessons = 0;
    for (int s = 1; s <= kScheduledSubjects; ++s) lessons += toPlace(cls, s);
    const int room = std::popcount(free);
    // An exact fit passes: 30 lessons in 30 free slots are no shortage.
    if (lessons > room)
      return PreRunMessage{PreRunCheck::ClassSlots, false,
                           QStringLiteral("%1有 %2 节课要排，但除去不排和预设的时段只剩 %3 个可排时段，请减少该班课时或修改预设")
                               .arg(input.classLabel(c)).arg(lessons).arg(room)};
    // Passes 2 and 4 keep to the mornings, 3 and 5 to the afternoons.
    for (const auto& [passes, half] : {std::pair{std::array{2, 4}, QStringLiteral("上午")},
                                      std::pair{std::array{3, 5}, QStringLiteral("下午")}}) {
      // The lessons of both passes are added up against the union of their regions. This can miss
      // a shortage inside one pass, but a refusal holds, since no lesson counted here has a slot
      // outside the union.
      int bound = 0;
      std::uint64_t region = 0, ruled = 0;
      QStringList subjects;
      for (int s = 1; s <= kScheduledSubjects; ++s) {
        const int pass = passFor(cls.rules[static_cast<std::size_t>(s)], cls.teacher[static_cast<std::size_t>(s)] != 0);
        // A subject with nothing left to place must not widen the region or appear in the message.
        if ((pass != passes[0] && pass != passes[1]) || toPlace(cls, s) == 0) continue;
        // Same slots as the region below but with the presets left in; the difference between the
        // two tells how many slots the presets took.
        ruled |= passRegion(pass, cls.week) & cls.usableSlots;
        region |= passRegion(pass, cls.week) & free;
        bound += toPlace(cls, s);
        subjects << input.subjectName(s);
      }
      if (bound > std::popcount(region)) {
        // What took the half's other slots: the rules, and the presets.
        const std::uint64_t halfSlots = cls.usableSlots & (passes[0] == 2 ? kMorningSlots : kAfternoonSlots);
        // The explanation has to add up: of 15 usable afternoon slots, 3 outside every region and
        // 2 held by presets leave the 10 that the message reports. A part that took nothing is
        // left out.
        QStringList taken;
        if (const int rules = std::popcount(halfSlots & ~ruled); rules > 0)
          taken << QStringLiteral("排课规则除去 %1 个").arg(rules);
        if (const int presets = std::popcount(ruled & ~region); presets > 0) taken << QStringLiteral("预设占 %1 个").arg(presets);
        const QString why = taken.isEmpty() ? QString()
                                            : QStringLiteral("（%1共 %2 个时段，%3）")
                                                  .arg(half)
                                                  .arg(std::popcount(halfSlots))
                                                  .arg(taken.join(QStringLiteral("、")));
        return PreRunMessage{PreRunCheck::HalfDaySlots, false,
                             QStringLiteral("%1只能排在%2的课（%3）有 %4 节，但%2只剩 %5 个可排时段%6，请修改排课规则、教学计划或预设")
                                 .arg(input.classLabel(c), half, subjects.join(QStringLiteral("、")))
                                 .arg(bound)
                                 .arg(std::popcount(region))
                                 .arg(why)};
      }
    }
  }
  return std::nullopt;
}

// "周一第四节": the day, and the period among the class's teaching periods of that day.
QString presetSlotText(const SchedulerInput::ClassData& cls, int t) {
  static const QString days = QStringLiteral("一二三四五六日");
  static const QString periods = QStringLiteral("一二三四五六七");
  const int d = t / kPeriodsPerDay;
  // Keeps the teaching slots of day d up to and including t. For t = 10, day 1 and fourth place in
  // the day, a class not taught in slot 9 has slots 7, 8 and 10 left, so the text says the third
  // period.
  const std::uint64_t before = cls.teachingSlots & (std::uint64_t{0x7F} << (d * kPeriodsPerDay)) &
                               ((std::uint64_t{2} << t) - 1);
  // With no teaching slot up to t on that day the count is 0, and the clamp keeps the index below
  // from becoming -1.
  const int period = std::clamp(std::popcount(before), 1, kPeriodsPerDay);
  return QStringLiteral("周") + days[d] + QStringLiteral("第") + periods[period - 1] + QStringLiteral("节");
}

// One teacher fixed by presets in two classes at the same time.
std::optional<PreRunMessage> presetClash(const SchedulerInput& input) {
  for (int t = 0; t < kWeekSlots; ++t) {
    // Filled anew for each slot: the first class found with each teacher at this time, or -1.
    std::array<int, kTeacherRecords> classOf;
    classOf.fill(-1);
    for (int c = 0; c < input.classCount(); ++c) {
      const SchedulerInput::ClassData& cls = input.classData(c);
      const int preset = cls.presets[static_cast<std::size_t>(t)];
      // Other preset values do not name a scheduled subject, so they tie no teacher to the slot.
      if (preset < 1 || preset > kScheduledSubjects) continue;
      const int m = cls.teacher[static_cast<std::size_t>(preset)];
      // Number 0 is nobody, and two classes without a teacher do not clash.
      if (m == 0) continue;
      int& first = classOf[static_cast<std::size_t>(m)];
      if (first < 0) {
        first = c;
        continue;
      }
      return PreRunMessage{PreRunCheck::PresetClash, false,
                           QStringLiteral("%1在%2同时预设在%3和%4，请修改预设或任课分配")
                               .arg(input.teacherTitle(m), presetSlotText(input.classData(first), t), input.classLabel(first),
                                    input.classLabel(c))};
    }
  }
  return std::nullopt;
}

}  // namespace

// Morning and afternoon are minimised separately, so the two figures may come from different
// divisions.
WeekCapacity weekCapacity(const SchoolModel& model) {
  WeekCapacity cap;
  for (const auto& d : model.divisionSettings) {
    if (d.takesPart != 1) continue;
    const LastSlotCode last = LastSlotCode::decode(d.lastSlot);
    // Whole mornings and afternoons of the week: Monday to Thursday, plus the
    // half-days before the last one taught.
    const int mornings = 4 + last.fullMorningsBefore();
    const int afternoons = 4 + last.fullAfternoonsBefore();
    // The last half-day taught adds its own period count instead of a whole half. With 4 morning
    // and 3 afternoon periods, five whole mornings, four whole afternoons and a last afternoon of
    // 2 give 20 and 14.
    const int morning = mornings * d.morning + (last.inMorning() ? last.periods : 0);
    const int afternoon = afternoons * d.afternoon + (last.inMorning() ? 0 : last.periods);
    cap.morning = std::min(cap.morning, morning);
    cap.afternoon = std::min(cap.afternoon, afternoon);
  }
  return cap;
}

std::array<TeacherLoad, kTeacherRecords> teacherLoads(const SchoolModel& model) {
  std::array<TeacherLoad, kTeacherRecords> loads{};
  const int classes = std::clamp(model.classCount, 0, kClassRows);
  for (int c = 0; c < classes; ++c) {
    const int ruleScheme = model.classInfo[c].ruleScheme;
    for (int s = 1; s <= 26; ++s) {
      const int t = model.assignment[s][c];
      if (t == 0) continue;
      const int periods = unitPeriods(model, c, s);
      // A rule scheme outside the table carries no morning-only rule, so its lessons count as
      // minor; the range test must come before the lookup.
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
  // Returns a copy of the list including the refusal, so that a caller can add it and leave in one
  // statement.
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
    // A row with a teacher number out of range gets an empty load instead of reading past the
    // table.
    const TeacherLoad load = t >= 1 && t < kTeacherRecords ? loads[t] : TeacherLoad{};
    const QString name = t >= 0 && t < kTeacherRecords ? model.teachers[t].name : QString();
    // Minor lessons are not tied to the afternoon: they may take every
    // teaching slot that the teacher's main lessons leave.
    const int roomForMinor = a + p - load.main;
    // One morning slot must stay over: with 20 morning slots, 19 main lessons pass and 20 refuse.
    // Past this line the room for minor lessons is therefore at least p + 1.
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
    // Teachers without lessons do not count as the smallest load; if nobody has any, it stays 99
    // and Q4 is not asked.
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
  // Compares twice the periods given out with the units less one: for 100 units, a sum of 49
  // refuses (98 < 99) and 50 passes.
  if (2 * sum < teachingUnits - 1)
    return refuse(PreRunCheck::M4, QStringLiteral("由于大部分课程未分配，无法执行，请分配任教学科"));

  const SchedulerInput input(model);
  // All three proofs are worked out before the loop starts; the order in the list decides which
  // refusal is reported when several hold.
  for (const auto& proof : {slotShortage(input), presetClash(input), SchoolConstraints(model).proof(input)})
    if (proof) return refuse(proof->check, proof->text);
  if (const auto proof = countingProof(input)) return refuse(proof->check, proof->text);
  // The matching proof and the linear programme share this plan, so it is built once, after the
  // proofs that do without it.
  const RepairPlan plan(input);
  if (const auto proof = matchingProof(input, plan)) return refuse(proof->check, proof->text);
  if (const auto proof = lpProof(input, plan)) return refuse(proof->check, proof->text);
  // Reached without a refusal: the list holds questions alone, or nothing.
  return out;
}

bool walkPreRunMessages(const std::vector<PreRunMessage>& messages,
                        const std::function<PreRunAnswer(const PreRunMessage&)>& show) {
  bool cancelled = false;
  for (const PreRunMessage& message : messages) {
    // Tested before the cancelled flag, so a refusal is shown even after Cancel. With Q1 answered
    // Cancel, then Q3 and M4, Q3 is skipped, M4 appears and the result is false.
    if (!message.question) {
      show(message);
      return false;
    }
    if (cancelled) continue;
    const PreRunAnswer answer = show(message);
    if (answer == PreRunAnswer::No) return false;
    // Cancel silences the later questions but does not stop the run by itself.
    if (answer == PreRunAnswer::Cancel) cancelled = true;
  }
  return true;
}

}  // namespace kelvora
