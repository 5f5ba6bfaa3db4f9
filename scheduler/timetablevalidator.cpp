#include "timetablevalidator.h"

#include "scheduler.h"
#include "schedulerinput.h"

#include <algorithm>
#include <array>

namespace kelvora {

namespace {

// 星期一, … 星期日.
QString dayText(int d) { return QStringLiteral("星期") + chineseNumeral(d == 6 ? 7 : d + 1); }

// 星期一上午第一节 for slot 0.
QString slotText(int t) {
  const int p = t % 7;
  return dayText(t / 7) + (p < 4 ? QStringLiteral("上午第") + chineseNumeral(p + 1)
                                 : QStringLiteral("下午第") + chineseNumeral(p - 3)) +
         QStringLiteral("节");
}

QString subjectText(const SchoolModel& model, int s) {
  const QString name = subjectDisplayName(model, s);
  return name.isEmpty() ? QStringLiteral("科目%1").arg(s) : name;
}

QString where(const SchoolModel& model, int c, int t) {
  return QStringLiteral("%1 %2：").arg(classLabel(model, c), slotText(t));
}

// One class's rules and week, read from the model.
struct ClassRules {
  const SchoolModel& model;
  int c;
  int scheme;

  bool rule(int kind, int s) const {
    return scheme >= 0 && scheme < kRuleSchemes && model.ruleFlags[scheme][kind][s] == 1;
  }
  std::uint8_t rules(int s) const {
    std::uint8_t bits = 0;
    for (int kind = 0; kind < kRuleKinds; ++kind)
      if (rule(kind, s)) bits |= static_cast<std::uint8_t>(1 << kind);
    return bits;
  }
  int preset(int t) const { return model.slotPreset[t][c]; }
  bool teaching(int t) const { return preset(t) != kPresetNotTaught; }
  int subject(int t) const { return model.slotSubject[t][c]; }
  // Periods low..high of day d hold a teaching slot.
  bool teachingIn(int d, int low, int high) const {
    for (int p = low; p <= high; ++p)
      if (teaching(d * 7 + p)) return true;
    return false;
  }
  int count(int s, int d, int low, int high) const {
    int n = 0;
    for (int p = low; p <= high; ++p) n += subject(d * 7 + p) == s ? 1 : 0;
    return n;
  }
  bool placedIn(int s, int d, int low, int high) const {
    for (int p = low; p <= high; ++p)
      if (subject(d * 7 + p) == s && preset(d * 7 + p) == 0) return true;
    return false;
  }
};

// Where the pass that takes a pair may put its lessons: the stepping range,
// less the last afternoon period in passes 3, 6 and 7, and in pass 1 the last
// teaching slot of a day with afternoon lessons.
bool inRegion(const ClassRules& k, int pass, int t) {
  const int d = t / 7, p = t % 7;
  if (pass == 1) {
    if (d >= passOneDayCount(k.model.divisionSettings[divisionOfClass(k.model, k.c)][3])) return false;
    for (int q = p + 1; q < kPeriodsPerDay; ++q)
      if (k.teaching(d * 7 + q)) return false;
    return true;
  }
  const Scheduler::PassShape& shape = Scheduler::passShape(pass);
  if (p < shape.low || p > shape.high) return false;
  const bool lastAfternoon = p >= 4 && (p == 6 || !k.teaching(t + 1));
  return !((shape.lastPeriodBeforeOccupied || shape.lastPeriodAfterOccupied) && lastAfternoon);
}

void checkClass(const SchoolModel& model, int c, QStringList& problems) {
  const ClassRules k{model, c, model.classInfo[1][c]};
  std::array<int, kSubjects> count{};
  for (int t = 0; t < kWeekSlots; ++t) {
    const int s = k.subject(t);
    const int teacher = model.slotTeacher[t][c];
    if (k.preset(t) >= kSubjectNA) {
      if (s != 0 || teacher != 0) problems << where(model, c, t) + QStringLiteral("不排的时段排了课");
      continue;
    }
    if (k.preset(t) != 0 && s != k.preset(t)) problems << where(model, c, t) + QStringLiteral("预设的课没有保留");
    if (s == 0) {
      if (teacher != 0) problems << where(model, c, t) + QStringLiteral("没有课却有任课教师");
      continue;
    }
    if (s > kScheduledSubjects) {
      problems << where(model, c, t) + QStringLiteral("科目%1不是可排的科目").arg(s);
      continue;
    }
    ++count[s];
    if (teacher != model.assignment[s][c]) problems << where(model, c, t) + QStringLiteral("任课教师与分配的不同");
    if (k.preset(t) != 0) continue;  // the user's own placement: rules are the user's business
    if (!inRegion(k, SchedulerInput::passFor(k.rules(s), model.assignment[s][c] != 0), t))
      problems << where(model, c, t) + QStringLiteral("不在排课规则允许的时段");
  }

  for (int s = 1; s <= kScheduledSubjects; ++s) {
    const int pass = SchedulerInput::passFor(k.rules(s), model.assignment[s][c] != 0);
    if (pass == 1 || count[s] == 0) continue;  // pass 1 tests neither rule 4 nor 5 nor the day

    // Rule 5: one lesson a half-day; rules 4 and 7 add one double period,
    // two lessons side by side.
    if (k.rule(RuleOncePerHalfDay, s)) {
      int doubles = 0;
      for (int d = 0; d < kDays; ++d)
        for (const auto& [low, high] : {std::pair{0, 3}, std::pair{4, 6}}) {
          if (!k.placedIn(s, d, low, high) || k.count(s, d, low, high) < 2) continue;
          bool side = false;
          for (int p = low; p < high; ++p) side = side || (k.subject(d * 7 + p) == s && k.subject(d * 7 + p + 1) == s);
          const bool allowed = k.rule(RuleOncePerDay, s) && k.rule(RuleDoublePeriod, s) && side &&
                               k.count(s, d, low, high) == 2 && ++doubles == 1;
          if (!allowed) problems << QStringLiteral("%1 %2 %3：违反“每半日不能重复”").arg(classLabel(model, c), subjectText(model, s), dayText(d));
        }
    }

    // Never three a day, and two only once every teaching day of the pass's
    // half holds one (rule 4) or where rule 4 does not apply.
    const DayHalf half = Scheduler::passShape(pass).half;
    const int low = half == DayHalf::Afternoon ? 4 : 0, high = half == DayHalf::Morning ? 3 : 6;
    bool everyDay = true;
    for (int d = 0; d < kDays; ++d)
      if (k.teachingIn(d, low, high) && k.count(s, d, low, high) == 0) everyDay = false;
    for (int d = 0; d < kDays; ++d) {
      if (!k.placedIn(s, d, 0, 6)) continue;
      const int n = k.count(s, d, 0, 6);
      if (n >= 3 || (n == 2 && k.rule(RuleOncePerDay, s) && !everyDay))
        problems << QStringLiteral("%1 %2 %3：一天有 %4 节").arg(classLabel(model, c), subjectText(model, s), dayText(d)).arg(n);
    }
  }

  const int curriculum = model.classInfo[2][c];
  for (int s = 1; s <= kScheduledSubjects; ++s) {
    const int demand = curriculum >= 0 && curriculum < kCurriculumSchemes
                           ? model.curriculumSchemes[curriculum].periods[gradeOfClass(model, c)][s]
                           : 0;
    if (count[s] != demand)
      problems << QStringLiteral("%1 %2：排了 %3 节，应排 %4 节")
                      .arg(classLabel(model, c), subjectText(model, s)).arg(count[s]).arg(demand);
  }
}

}  // namespace

QStringList timetableProblems(const SchoolModel& model) {
  QStringList problems;
  const int classCount = std::clamp(model.classCount, 0, kClassRows);
  for (int c = 0; c < classCount; ++c) checkClass(model, c, problems);

  // No teacher in two classes at once, unless presets alone put them there.
  for (int t = 0; t < kWeekSlots; ++t) {
    std::array<int, kTeacherRecords> seen{};
    std::array<bool, kTeacherRecords> placed{};
    for (int c = 0; c < classCount; ++c) {
      const int teacher = model.slotTeacher[t][c];
      if (teacher == 0) continue;
      ++seen[teacher];
      if (model.slotPreset[t][c] == 0) placed[teacher] = true;
    }
    for (int m = 1; m < kTeacherRecords; ++m)
      if (seen[m] > 1 && placed[m])
        problems << QStringLiteral("%1：教师%2同时在 %3 个班上课").arg(slotText(t), model.teachers[m].name).arg(seen[m]);
  }
  return problems;
}

}  // namespace kelvora
