/*
 * Checks a finished timetable against its presets, assignments, placement rules and curriculum,
 * and returns what it finds without changing the model. Each class is examined alone first, slot
 * by slot and then over its whole week. A second pass goes across the classes slot by slot to
 * catch a teacher standing in two at once, and the school-wide limits run last over an indexed
 * copy. Findings are appended to one vector in that order, and the two text lists at the end split
 * it into problems and notes.
 */
#include "timetablevalidator.h"

#include "naming.h"
#include "placementrules.h"
#include "schoolconstraints.h"
#include "timetablestate.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kelvora {

namespace {

// Findings of one class, each placed at its class and slot.
class ClassFindings {
 public:
  ClassFindings(const SchoolModel& model, int c, std::vector<Finding>& out) : model_(model), c_(c), out_(out) {}

  void at(Finding::Kind kind, int t, int teacher, int subject, const QString& what) {
    out_.push_back({kind, c_, t, t / kPeriodsPerDay, teacher, subject,
                    QStringLiteral("%1 %2：").arg(classLabel(model_, c_), weekSlotLongName(t)) + what});
  }
  // A finding about a day has no single slot or teacher, so these stay -1 and 0.
  void onDay(Finding::Kind kind, int day, int subject, const QString& what) {
    out_.push_back({kind, c_, -1, day, 0, subject,
                    QStringLiteral("%1 %2 %3：").arg(classLabel(model_, c_), subjectText(model_, subject), weekDayLongName(day)) + what});
  }
  void inWeek(Finding::Kind kind, int subject, const QString& what) {
    out_.push_back({kind, c_, -1, -1, 0, subject, QStringLiteral("%1 %2：").arg(classLabel(model_, c_), subjectText(model_, subject)) + what});
  }

 private:
  const SchoolModel& model_;
  int c_;
  std::vector<Finding>& out_;
};

// Appends one class's findings. The slot loop also fills the per-subject counts that the day rules
// and the curriculum comparison below rely on, so it has to run first.
void checkClass(const SchoolModel& model, const SchoolConstraints& limits, int c, std::vector<Finding>& out) {
  using Kind = Finding::Kind;
  const ClassPlacementRules rules(model, c, limits);
  const ClassWeek week = rules.currentWeek();
  ClassFindings found(model, c, out);
  std::array<int, kSubjects> count{};
  for (int t = 0; t < kWeekSlots; ++t) {
    const int s = week[static_cast<std::size_t>(t)];
    const int teacher = model.slotTeacher[t][c];
    // The skip keeps a lesson in an untaught slot out of the counts, so it cannot make up for one
    // the curriculum still wants.
    if (rules.preset(t) >= kSubjectNA) {
      if (s != 0 || teacher != 0) found.at(Kind::LessonInUntaughtSlot, t, teacher, s, QStringLiteral("不排的时段排了课"));
      continue;
    }
    // No skip here: a different lesson standing in the preset's place still goes through the
    // checks below.
    if (rules.preset(t) != 0 && s != rules.preset(t)) found.at(Kind::PresetLost, t, teacher, rules.preset(t), QStringLiteral("预设的课没有保留"));
    if (s == 0) {
      if (teacher != 0) found.at(Kind::TeacherWithoutLesson, t, teacher, 0, QStringLiteral("没有课却有任课教师"));
      continue;
    }
    // Must come before the count and the assignment lookup, which use the subject as an index.
    if (s > kScheduledSubjects) {
      found.at(Kind::UnknownSubject, t, teacher, s, QStringLiteral("科目%1不是可排的科目").arg(s));
      continue;
    }
    ++count[s];
    // Stands before the preset exit, so a preset lesson's teacher is compared too.
    if (teacher != model.assignment[s][c]) found.at(Kind::WrongTeacher, t, teacher, s, QStringLiteral("任课教师与分配的不同"));
    if (rules.preset(t) != 0) continue;  // the user's own placement: rules are the user's business
    if (!rules.inRegion(s, t)) found.at(Kind::OutsideRegion, t, teacher, s, QStringLiteral("不在排课规则允许的时段"));
    if (limits.unavailable(teacher, t)) found.at(Kind::TeacherTime, t, teacher, s, limits.unavailableReason(teacher, t));
  }

  std::vector<RuleViolation> violations;
  for (int s = 1; s <= kScheduledSubjects; ++s)
    if (count[s] != 0) rules.addViolations(week, s, violations);
  for (const RuleViolation& v : violations) {
    if (v.kind == RuleViolation::HalfDay)
      found.onDay(Kind::HalfDayRepeat, v.day, v.subject, QStringLiteral("违反“每半日不能重复”"));
    else if (v.discouragedOnly())
      found.onDay(Kind::DayRepeat, v.day, v.subject, QStringLiteral("一天有 2 节（每日尽可能不重复，仅提示）"));
    else
      found.onDay(Kind::DayCount, v.day, v.subject, QStringLiteral("一天有 %1 节").arg(v.count));
  }

  const int curriculum = model.classInfo[c].curriculumScheme;
  // Runs over absent subjects as well, so one with demand 5 and no lesson is reported as 0 of 5. A
  // scheme index out of range makes the demand 0, and then every subject the class holds is
  // reported as surplus.
  for (int s = 1; s <= kScheduledSubjects; ++s) {
    const int demand = curriculum >= 0 && curriculum < kCurriculumSchemes
                           ? model.curriculumSchemes[curriculum].periods[gradeOfClass(model, c)][s]
                           : 0;
    if (count[s] != demand)
      found.inWeek(Kind::PeriodCount, s, QStringLiteral("排了 %1 节，应排 %2 节").arg(count[s]).arg(demand));
  }
}

}  // namespace

std::vector<Finding> timetableFindings(const SchoolModel& model) {
  std::vector<Finding> out;
  const int classCount = std::clamp(model.classCount, 0, kClassRows);
  const SchoolConstraints limits(model);
  for (int c = 0; c < classCount; ++c) checkClass(model, limits, c, out);

  // No teacher in two classes at once, unless presets alone put them there.
  for (int t = 0; t < kWeekSlots; ++t) {
    std::array<QStringList, kTeacherRecords> classes;
    // True once a class has the teacher in this slot outside a preset. Two presets sharing a
    // teacher give no finding; one preset and one placed lesson do.
    std::array<bool, kTeacherRecords> placed{};
    for (int c = 0; c < classCount; ++c) {
      const int teacher = model.slotTeacher[t][c];
      if (teacher == 0) continue;
      classes[static_cast<std::size_t>(teacher)] << classLabel(model, c);
      if (model.slotPreset[t][c] == 0) placed[static_cast<std::size_t>(teacher)] = true;
    }
    for (int m = 1; m < kTeacherRecords; ++m) {
      const QStringList& where = classes[static_cast<std::size_t>(m)];
      if (where.size() < 2 || !placed[static_cast<std::size_t>(m)]) continue;
      // "教师宋佳同时在 初一<1> 和 初一<3> 上课"; a name that says 教师 is not said twice.
      const QString name = teacherDisplayName(model, m);
      const QString who = name.startsWith(QStringLiteral("教师")) ? name : QStringLiteral("教师") + name;
      const QString joined = where.size() == 2 ? where[0] + QStringLiteral(" 和 ") + where[1] : where.join(QStringLiteral("、"));
      // The clash belongs to several classes, so the class index is -1 and the text names them.
      out.push_back({Finding::Kind::TeacherClash, -1, t, t / kPeriodsPerDay, m, 0,
                     QStringLiteral("%1：%2同时在 %3 上课").arg(weekSlotLongName(t), who, joined)});
    }
  }

  // The school-wide limits over the whole timetable (venues, teachers' days).
  TimetableState state;
  // Counts leaves out the class and subject pair index and finds a teacher's class by scanning.
  state.loadFrom(model, TimetableState::Indexes::Counts);
  limits.addFindings(state, model, out);
  return out;
}

// Together with timetableNotes this splits the findings in two with no overlap; each call runs the
// whole check again.
QStringList timetableProblems(const SchoolModel& model) {
  QStringList lines;
  for (const Finding& f : timetableFindings(model))
    if (!f.note()) lines << f.text;
  return lines;
}

QStringList timetableNotes(const SchoolModel& model) {
  QStringList lines;
  for (const Finding& f : timetableFindings(model))
    if (f.note()) lines << f.text;
  return lines;
}

}  // namespace kelvora
