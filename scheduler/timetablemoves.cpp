/*
 * Judges, plans and carries out hand changes to the timetable. A question about one lesson builds
 * a Query, which judge() tests against each target slot; the plan methods turn an accepted verdict
 * into a TimetableChange, a list of cells with their values before and after. Searches of several
 * steps apply a step to the real model, judge the next one there, and revert it before they
 * return. The model and state_ must therefore agree at all times: setCell() writes both, and
 * refresh() reloads state_ after the model is changed elsewhere.
 */
#include "timetablemoves.h"

#include "placementrules.h"

#include "naming.h"
#include "schedulerinput.h"

#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace kelvora {

namespace {


QString halfText(int half) { return half == 0 ? QStringLiteral("上午") : QStringLiteral("下午"); }

// 两 for 2, as one says 两节.
QString lessonCount(int n) { return n == 2 ? QStringLiteral("两") : chineseNumeral(n); }

bool contains(const std::vector<RuleViolation>& list, const RuleViolation& v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// The teachers' limits on a day: the lesson's teacher `m` goes from `from` to
// `to`, and in a swap the other lesson's teacher `m2` the other way. Refused
// when a day of either goes (further) over 每天最多 or 最多连上.
QString teacherDayRefusal(const SchoolConstraints& limits, const TimetableState& state, int m, int m2, int from, int to) {
  // When one teacher holds both lessons of a swap, the slots they teach at stay the same, so no
  // day can get worse.
  if (!limits.hasDayLimits() || m == m2) return {};
  const auto moved = [&](int teacher, int leaves, int arrives) -> QString {
    if (teacher <= 0 || teacher >= kTeacherRecords) return {};
    const SlotSet before = state.teacherSlots(teacher);
    SlotSet after = before | slotBit(arrives);
    // The slot left behind is cleared only if this was the teacher's one lesson there; with a
    // second class at the same time they still teach in it.
    if (leaves >= 0 && state.teacherCount(teacher, leaves) == 1) after &= ~slotBit(leaves);
    return limits.dayLimitRefusal(teacher, before, after);
  };
  if (QString why = moved(m, from, to); !why.isEmpty()) return why;
  // A missing lesson comes from outside the week, so no other lesson goes the opposite way.
  if (from < 0) return {};
  if (QString why = moved(m2, to, from); !why.isEmpty()) return QStringLiteral("对调后") + why;
  return {};
}

}  // namespace

bool TimetableChange::changesPresets() const {
  return std::any_of(cells.begin(), cells.end(), [](const CellChange& cell) { return cell.presetBefore != cell.presetAfter; });
}

std::vector<MasterCell> TimetableChange::presetCells() const {
  std::vector<MasterCell> changed;
  for (const CellChange& cell : cells)
    if (cell.presetBefore != cell.presetAfter) changed.push_back({cell.classIndex, cell.slot});
  return changed;
}

// What every target of one selected lesson shares.
struct TimetableMoves::Query {
  int c;
  int from;  // -1: a missing lesson, placed from outside the week
  int subject;
  int teacher;
  // Must stay declared before limits: query() builds the rules from the limits that the last field
  // then takes over, and fields are initialised in the order of their declaration.
  ClassPlacementRules rules;
  ClassWeek week;
  std::vector<RuleViolation> before;  // the lesson's subject, as the week stands
  SchoolConstraints limits;
};

TimetableMoves::TimetableMoves(SchoolModel& model) : model_(model) { refresh(); }

// Needed after any edit of the model that did not go through apply() or revert(), since the
// verdicts read teacher counts from state_ but subjects and presets from the model.
void TimetableMoves::refresh() {
  classCount_ = std::clamp(model_.classCount, 0, kClassRows);
  state_.loadFrom(model_, TimetableState::Indexes::Counts);
}

int TimetableMoves::classOfTeacherLesson(int teacher, int slot) const {
  if (teacher <= 0 || teacher >= kTeacherRecords || slot < 0 || slot >= kWeekSlots) return -1;
  return otherClassWithTeacher(teacher, slot, -1);
}

QString TimetableMoves::teacherName(int teacher) const { return teacherDisplayName(model_, teacher); }

// The indexes are tested first because the lines below read the model with them. An empty result
// means the lesson may leave its slot; where it may go is for judge() to say.
QString TimetableMoves::moveRefusal(int c, int slot) const {
  if (c < 0 || c >= classCount_ || slot < 0 || slot >= kWeekSlots) return QStringLiteral("没有选中课");
  const int preset = model_.slotPreset[slot][c];
  if (preset == kPresetNotTaught) return QStringLiteral("非上课时间");
  if (preset >= kSubjectNA) return QStringLiteral("预设不排");
  const int s = model_.slotSubject[slot][c];
  if (s == 0 || s > kScheduledSubjects) return QStringLiteral("此处没有课");
  // fixRefusal() compares with this exact text, so the two must be changed together.
  if (preset != 0) return QStringLiteral("固定预设不能移动");
  return {};
}

// One Query serves all targets, so the limits and rules are built once for the whole week. A
// lesson that cannot move gives every target the same reason.
LessonTargets TimetableMoves::legalTargets(int c, int slot) const {
  LessonTargets result;
  result.classIndex = c;
  result.slot = slot;
  result.refusal = moveRefusal(c, slot);
  if (!result.refusal.isEmpty()) {
    for (TargetVerdict& target : result.targets) target.reason = result.refusal;
    return result;
  }
  result.subject = model_.slotSubject[slot][c];
  const Query q = query(c, slot, model_.slotSubject[slot][c], model_.slotTeacher[slot][c]);
  for (int to = 0; to < kWeekSlots; ++to) result.targets[static_cast<std::size_t>(to)] = judge(q, to);
  return result;
}

TimetableMoves::Query TimetableMoves::query(int c, int from, int subject, int teacher) const {
  SchoolConstraints limits(model_);
  // Braced lists run left to right: the rules read the limits before they move.
  Query q{c, from, subject, teacher, ClassPlacementRules(model_, c, limits), {}, {}, std::move(limits)};
  // The violations are noted before anything moves, so that judge() can tell those a move causes
  // from those the week already had.
  q.week = q.rules.currentWeek();
  q.rules.addViolations(q.week, q.subject, q.before);
  return q;
}

// Builds a whole Query for a single target; to judge many targets of one lesson, legalTargets()
// does that work once.
TargetVerdict TimetableMoves::verdict(int c, int from, int to) const {
  if (to < 0 || to >= kWeekSlots) return {TargetKind::Illegal, QStringLiteral("没有这个时段"), 0, -1};
  const QString refusal = moveRefusal(c, from);
  if (!refusal.isEmpty()) return {TargetKind::Illegal, refusal, 0, -1};
  return judge(query(c, from, model_.slotSubject[from][c], model_.slotTeacher[from][c]), to);
}

// Returns at the first obstacle, so the order of the tests decides which reason the user reads.
// Everything is judged against the week as it stands, without changing it. An empty target makes a
// move and an occupied one a swap, in which the other lesson must pass the same kinds of test at
// the origin. With `from` at -1 only an empty target can pass.
TargetVerdict TimetableMoves::judge(const Query& q, int to) const {
  const int c = q.c, from = q.from, s = q.subject, m = q.teacher;
  const auto illegal = [](QString reason) { return TargetVerdict{TargetKind::Illegal, std::move(reason), 0, -1}; };
  if (to == from) return {TargetKind::Origin, {}, 0, -1};
  const int preset = q.rules.preset(to);
  if (preset == kPresetNotTaught) return illegal(QStringLiteral("非上课时间"));
  if (preset >= kSubjectNA) return illegal(QStringLiteral("预设不排"));
  if (preset != 0) return illegal(QStringLiteral("固定预设不能移动"));
  const int s2 = q.week[static_cast<std::size_t>(to)];
  const int m2 = model_.slotTeacher[to][c];
  if (s2 > kScheduledSubjects) return illegal(QStringLiteral("此处的课不能对调"));
  if (from < 0 && s2 != 0) return illegal(QStringLiteral("此处已有%1课").arg(subjectText(model_, s2)));
  // Only the same subject with the same teacher is pointless; two teachers of one subject may
  // still swap.
  if (s2 == s && m2 == m) return illegal(QStringLiteral("这里也是%1课，对调不改变课表").arg(subjectText(model_, s)));

  // The lesson's own teacher's times first: a meeting or a time off is the
  // reason, whatever else stands in the way.
  if (q.limits.unavailable(m, to)) return illegal(q.limits.unavailableReason(m, to));
  // The teachers: each must be free in the slot the lesson goes to, in every
  // other class.
  if (m != 0 && busy(m, to) > (m2 == m ? 1 : 0)) {
    const int other = otherClassWithTeacher(m, to, c);
    TargetVerdict v = illegal(QStringLiteral("%1 此时在 %2 上课").arg(teacherName(m), classLabel(model_, other)));
    v.busyTeacher = m;
    v.busyClass = other;
    return v;
  }
  // `from` is a real slot here, because a missing lesson aimed at an occupied target was refused
  // above. The allowance of 1 is for the selected lesson itself, which leaves the origin.
  if (s2 != 0 && m2 != 0 && busy(m2, from) > (m2 == m ? 1 : 0)) {
    const int other = otherClassWithTeacher(m2, from, c);
    return illegal(QStringLiteral("对调后 %1 %2在 %3 上课")
                       .arg(teacherName(m2), weekSlotLongName(from), classLabel(model_, other)));
  }

  // The other teacher's times and the venues.
  if (s2 != 0 && q.limits.unavailable(m2, from)) return illegal(QStringLiteral("对调后") + q.limits.unavailableReason(m2, from));
  // Swapping two lessons of one subject leaves the number of its classes at both slots as it was,
  // so the venues need no question.
  if (s2 != s) {
    if (QString why = q.limits.arrivalRefusal(state_, s, to); !why.isEmpty()) return illegal(why);
    if (s2 != 0)
      if (QString why = q.limits.arrivalRefusal(state_, s2, from); !why.isEmpty()) return illegal(QStringLiteral("对调后") + why);
  }

  if (QString why = teacherDayRefusal(q.limits, state_, m, s2 != 0 ? m2 : 0, from, to); !why.isEmpty()) return illegal(why);

  // The regions.
  const auto regionReason = [&](int subject, int slot) {
    const int kind = q.rules.regionRuleKind(subject, slot);
    return QStringLiteral("%1 %2").arg(subjectText(model_, subject),
                                       kind >= 0 ? ruleKindName(kind) : QStringLiteral("不在排课规则允许的时段"));
  };
  if (!q.rules.inRegion(s, to)) return illegal(regionReason(s, to));
  if (s2 != 0 && !q.rules.inRegion(s2, from)) return illegal(QStringLiteral("对调后") + regionReason(s2, from));

  // Rule 5 and the days: nothing the week did not already break. A second
  // lesson on a day that rule 4 only discourages may be made on request.
  ClassWeek after = q.week;
  // The class's week as it would be after the change. An empty target has s2 = 0, which empties
  // the origin.
  after[static_cast<std::size_t>(to)] = static_cast<std::uint8_t>(s);
  if (from >= 0) after[static_cast<std::size_t>(from)] = static_cast<std::uint8_t>(s2);
  struct Broken {
    QString hard, soft;
  };
  // Finds what the change newly breaks for one subject, at most one hard and one soft violation,
  // each in words. `src` and `dest` are the slots this subject's lesson leaves and reaches, so the
  // second call of a swap passes them the other way round.
  const auto newViolations = [&](int subject, const std::vector<RuleViolation>& before, int src, int dest) {
    std::vector<RuleViolation> now;
    q.rules.addViolations(after, subject, now);
    const RuleViolation* hard = nullptr;
    const RuleViolation* soft = nullptr;
    for (const RuleViolation& v : now) {
      // A rule the week already broke does not stand in the way, or a timetable with old
      // violations could hardly be mended by hand.
      if (contains(before, v)) continue;
      const RuleViolation*& found = v.discouragedOnly() ? soft : hard;
      // A violation on the target's day replaces one found on another day, as it is the one the
      // user can see where the lesson lands. Slot 16 is day 16 / 7 = 2.
      if (!found || (v.day == dest / 7 && found->day != dest / 7)) found = &v;
    }
    const QString name = subjectText(model_, subject);
    const auto words = [&](const RuleViolation& v) -> QString {
      const bool destDay = v.day == dest / 7;
      if (v.kind == RuleViolation::HalfDay) {
        // Periods 4 to 6 are the afternoon: slot 18 is period 18 % 7 = 4, the first afternoon
        // period of day 2.
        if (destDay && v.half == (dest % 7 >= 4 ? 1 : 0))
          return QStringLiteral("本班%1%2已有%3（每半日不能重复）").arg(weekDayLongName(v.day), halfText(v.half), name);
        return QStringLiteral("%1 每半日不能重复：%2%3将有%4节").arg(name, weekDayLongName(v.day), halfText(v.half), lessonCount(v.count));
      }
      // The count includes the arriving lesson, so a count of 3 is told as two lessons already
      // there.
      if (destDay && v.count >= 3)
        return QStringLiteral("本班%1已有%2节%3").arg(weekDayLongName(v.day), lessonCount(v.count - 1), name);
      if (destDay) return QStringLiteral("本班%1已有%2（每日尽可能不重复）").arg(weekDayLongName(v.day), name);
      // Counts what the subject keeps on the day it leaves. For `src` 16 the day starts at 16 / 7
      // * 7 = 14, so slots 14 to 20 are looked at. With none left, the text names the emptied day
      // instead of the doubled one.
      int left = 0;
      if (src >= 0)
        for (int p = 0; p < kPeriodsPerDay; ++p) left += after[static_cast<std::size_t>(src / 7 * 7 + p)] == subject ? 1 : 0;
      if (src >= 0 && v.count == 2 && left == 0)
        return QStringLiteral("移走后本班%1没有%2（每日尽可能不重复）").arg(weekDayLongName(src / 7), name);
      return QStringLiteral("%1 %2将有%3节").arg(name, weekDayLongName(v.day), lessonCount(v.count));
    };
    return Broken{hard ? words(*hard) : QString(), soft ? words(*soft) : QString()};
  };
  const Broken own = newViolations(s, q.before, from, to);
  if (!own.hard.isEmpty()) return illegal(own.hard);
  QString discouraged = own.soft;
  // With one subject on both sides the first call has already covered it.
  if (s2 != 0 && s2 != s) {
    std::vector<RuleViolation> before2;
    q.rules.addViolations(q.week, s2, before2);
    const Broken other = newViolations(s2, before2, to, from);
    // A hard violation of the other lesson outweighs a soft one of the selected lesson, so the
    // soft one is held back until both are judged.
    if (!other.hard.isEmpty()) return illegal(QStringLiteral("对调后") + other.hard);
    if (discouraged.isEmpty() && !other.soft.isEmpty()) discouraged = QStringLiteral("对调后") + other.soft;
  }
  if (!discouraged.isEmpty()) return {TargetKind::Discouraged, discouraged, 0, -1};
  return {s2 == 0 ? TargetKind::Move : TargetKind::Swap, {}, 0, -1};
}

// The verdict is worked out afresh from the current model, so a target shown earlier is not taken
// on trust. A discouraged target needs the caller's consent. Nothing is changed until apply().
std::optional<TimetableChange> TimetableMoves::planMove(int c, int from, int to, bool acceptDiscouraged) const {
  const TargetVerdict v = verdict(c, from, to);
  if (!v.legal() && !(acceptDiscouraged && v.kind == TargetKind::Discouraged)) return std::nullopt;
  const auto s = model_.slotSubject[from][c], m = model_.slotTeacher[from][c];
  const auto s2 = model_.slotSubject[to][c], m2 = model_.slotTeacher[to][c];
  TimetableChange change;
  const QString label = classLabel(model_, c);
  if (s2 == 0)
    change.description = QStringLiteral("移动 %1 %2：%3 → %4")
                             .arg(label, subjectText(model_, s), weekSlotLongName(from), weekSlotLongName(to));
  else
    change.description = QStringLiteral("对调 %1 %2（%3）与 %4（%5）")
                             .arg(label, subjectText(model_, s), weekSlotLongName(from), subjectText(model_, s2), weekSlotLongName(to));
  // Both presets are 0 before and after, because a verdict that lets the move through has ruled
  // out any preset at either slot.
  change.cells.push_back({c, from, s, m, 0, s2, m2, 0});
  change.cells.push_back({c, to, s2, m2, 0, s, m, 0});
  return change;
}

// Helps only where the lesson's teacher is busy in another class at the target. That other lesson
// is tried at each legal slot in week order, and the first slot that lets the wanted move through
// wins. The trial step is taken back before the result is looked at, so the model is unchanged on
// every return.
std::optional<TimetableChange> TimetableMoves::planTwoStep(int c, int from, int to) {
  const TargetVerdict v = verdict(c, from, to);
  if (v.kind != TargetKind::Illegal || v.busyClass < 0) return std::nullopt;
  const int m = v.busyTeacher;
  const int m2 = model_.slotTeacher[to][c];
  // Only one other lesson may hold the teacher there: moving it frees the slot.
  if (busy(m, to) - (m2 == m ? 1 : 0) != 1) return std::nullopt;
  const LessonTargets first = legalTargets(v.busyClass, to);
  for (int u = 0; u < kWeekSlots; ++u) {
    if (!first.targets[static_cast<std::size_t>(u)].legal()) continue;
    const std::optional<TimetableChange> step1 = planMove(v.busyClass, to, u);
    if (!step1) continue;
    apply(*step1);
    const std::optional<TimetableChange> step2 = planMove(c, from, to);
    revert(*step1);
    if (!step2) continue;
    TimetableChange both;
    both.description = QStringLiteral("两步调课：先%1，再%2").arg(step1->description, step2->description);
    both.cells = step1->cells;
    // The cells stay in step order, since the second step was judged on the week the first one
    // leaves.
    both.cells.insert(both.cells.end(), step2->cells.begin(), step2->cells.end());
    return both;
  }
  return std::nullopt;
}

QString TimetableMoves::fixRefusal(int c, int slot) const {
  // Whatever cannot be moved cannot be fixed either; only the words for a lesson that is already
  // fixed differ.
  const QString refusal = moveRefusal(c, slot);
  if (refusal == QStringLiteral("固定预设不能移动")) return QStringLiteral("这节课已经固定");
  return refusal;
}

std::optional<TimetableChange> TimetableMoves::planFix(int c, int slot) const {
  if (!fixRefusal(c, slot).isEmpty()) return std::nullopt;
  const auto s = model_.slotSubject[slot][c], m = model_.slotTeacher[slot][c];
  TimetableChange change;
  change.description =
      QStringLiteral("固定 %1 %2 %3").arg(classLabel(model_, c), weekSlotLongName(slot), subjectText(model_, s));
  // Subject and teacher stay; the preset takes the subject's number, which is what marks the
  // lesson as fixed.
  change.cells.push_back({c, slot, s, m, 0, s, m, s});
  return change;
}

std::optional<TimetableChange> TimetableMoves::planUnfix(int c, int slot) const {
  if (c < 0 || c >= classCount_ || slot < 0 || slot >= kWeekSlots) return std::nullopt;
  const auto s = model_.slotSubject[slot][c], m = model_.slotTeacher[slot][c], p = model_.slotPreset[slot][c];
  // Only a preset equal to the subject placed there is a fixed lesson. Other preset values, and
  // lessons without a teacher, are left alone.
  if (s == 0 || p != s || m == 0) return std::nullopt;
  TimetableChange change;
  change.description =
      QStringLiteral("取消固定 %1 %2 %3").arg(classLabel(model_, c), weekSlotLongName(slot), subjectText(model_, s));
  change.cells.push_back({c, slot, s, m, p, s, m, 0});
  return change;
}

namespace {
// Every placed lesson a test picks out, fixed in one change named `description`.
template <typename Pick>
std::optional<TimetableChange> fixAll(const SchoolModel& model, int classCount, const QString& description, Pick pick) {
  TimetableChange change;
  change.description = description;
  for (int c = 0; c < classCount; ++c)
    for (int t = 0; t < kWeekSlots; ++t) {
      const auto s = model.slotSubject[t][c], m = model.slotTeacher[t][c], p = model.slotPreset[t][c];
      // Lessons that already have a preset stay out of the change, so reverting it does not
      // release those fixed earlier.
      if (s == 0 || s > kScheduledSubjects || p != 0 || !pick(c, m)) continue;
      change.cells.push_back({c, t, s, m, p, s, m, s});
    }
  // No change at all rather than an empty one when there is nothing to fix.
  if (change.cells.empty()) return std::nullopt;
  return change;
}
}  // namespace

std::optional<TimetableChange> TimetableMoves::planFixClass(int classIndex) const {
  return fixAll(model_, classCount_, QStringLiteral("固定 %1 全部课").arg(classLabel(model_, classIndex)),
                [classIndex](int c, int) { return c == classIndex; });
}

std::optional<TimetableChange> TimetableMoves::planFixTeacher(int teacher) const {
  // Number 0 would otherwise pick every lesson that has no teacher.
  if (teacher <= 0) return std::nullopt;
  return fixAll(model_, classCount_, QStringLiteral("固定 %1 全部课").arg(teacherName(teacher)),
                [teacher](int, int m) { return m == teacher; });
}

void TimetableMoves::setCell(int c, int slot, std::uint8_t subject, std::uint8_t teacher, std::uint8_t preset) {
  if (c < 0 || c >= kClassRows || slot < 0 || slot >= kWeekSlots) return;
  const auto t = static_cast<std::size_t>(slot);
  // state_ was loaded with classCount_ classes, while the model has rows beyond them that may
  // still be written.
  if (c < classCount_) state_.set(c, slot, subject, teacher);
  model_.slotSubject[t][static_cast<std::size_t>(c)] = subject;
  model_.slotTeacher[t][static_cast<std::size_t>(c)] = teacher;
  model_.slotPreset[t][static_cast<std::size_t>(c)] = preset;
}

// The values before are not compared with the model, so a change fits only the week it was planned
// on. Where a slot occurs twice, the later cell stands.
void TimetableMoves::apply(const TimetableChange& change) {
  for (const CellChange& cell : change.cells)
    setCell(cell.classIndex, cell.slot, cell.subjectAfter, cell.teacherAfter, cell.presetAfter);
}

// Runs backwards because a change may hold one slot twice. In a plan of makeRoom() the target goes
// from the old lesson to empty and then to the new one; going forwards, the undo would end at
// empty and lose the old lesson.
void TimetableMoves::revert(const TimetableChange& change) {
  for (auto it = change.cells.rbegin(); it != change.cells.rend(); ++it)
    setCell(it->classIndex, it->slot, it->subjectBefore, it->teacherBefore, it->presetBefore);
}

std::vector<MissingLesson> missingLessons(const SchoolModel& model) {
  std::vector<MissingLesson> out;
  const int classCount = std::clamp(model.classCount, 0, kClassRows);
  for (int c = 0; c < classCount; ++c) {
    std::array<int, kSubjects> count{};
    for (int t = 0; t < kWeekSlots; ++t) {
      const int s = model.slotSubject[t][c];
      if (s > 0 && s < kSubjects) ++count[static_cast<std::size_t>(s)];
    }
    for (int s = 1; s <= kScheduledSubjects; ++s) {
      // Curriculum periods less lessons placed: 5 wanted and 3 in the week gives 2 missing.
      // Lessons beyond the curriculum give a negative number and are not reported.
      const int missing = unitPeriods(model, c, s) - count[static_cast<std::size_t>(s)];
      if (missing > 0) out.push_back({c, s, model.assignment[s][c], missing});
    }
  }
  return out;
}

TargetVerdict TimetableMoves::placeVerdict(int c, int subject, int to) const {
  if (c < 0 || c >= classCount_ || subject <= 0 || subject > kScheduledSubjects)
    return {TargetKind::Illegal, QStringLiteral("没有选中课"), 0, -1};
  if (to < 0 || to >= kWeekSlots) return {TargetKind::Illegal, QStringLiteral("没有这个时段"), 0, -1};
  // The origin -1 tells judge() that no slot is left behind; the teacher is the one assigned to
  // the subject in this class.
  return judge(query(c, -1, subject, model_.assignment[subject][c]), to);
}

std::optional<TimetableChange> TimetableMoves::makeRoom(int c, int subject, int to) {
  // The lesson in `to` moves to a free slot first; then the missing one goes in.
  if (!moveRefusal(c, to).isEmpty()) return std::nullopt;
  const LessonTargets away = legalTargets(c, to);
  for (int u = 0; u < kWeekSlots; ++u) {
    // Only a plain move empties the slot: a swap would put another lesson into it. Discouraged
    // moves are not used either.
    if (away.targets[static_cast<std::size_t>(u)].kind != TargetKind::Move) continue;
    const std::optional<TimetableChange> first = planMove(c, to, u);
    if (!first) continue;
    apply(*first);
    const bool fits = placeVerdict(c, subject, to).legal();
    // Taken back whether the lesson fits or not. The description below relies on it, as it reads
    // the old lesson's name from the target slot again.
    revert(*first);
    if (!fits) continue;
    TimetableChange both = *first;
    const auto m = model_.assignment[subject][c];
    both.description = QStringLiteral("排入 %1 %2：先把%3移到%4，再排入%5")
                           .arg(classLabel(model_, c), subjectText(model_, subject), subjectText(model_, model_.slotSubject[to][c]),
                                weekSlotLongName(u), weekSlotLongName(to));
    // The values before are zeros because the first step has just emptied the slot. This cell must
    // follow the first step's cells.
    both.cells.push_back({c, to, 0, 0, 0, static_cast<std::uint8_t>(subject), m, 0});
    return both;
  }
  return std::nullopt;
}

// Not const, since makeRoom() tries its steps on the model. It puts the model back each time, so
// the one Query holds for the targets that follow.
LessonTargets TimetableMoves::placementTargets(int c, int subject, bool makingRoom) {
  LessonTargets result;
  result.classIndex = c;
  result.slot = -1;
  result.subject = subject;
  if (c < 0 || c >= classCount_ || subject <= 0 || subject > kScheduledSubjects) {
    result.refusal = QStringLiteral("没有选中课");
    for (TargetVerdict& target : result.targets) target.reason = result.refusal;
    return result;
  }
  const Query q = query(c, -1, subject, model_.assignment[subject][c]);
  for (int to = 0; to < kWeekSlots; ++to) {
    TargetVerdict v = judge(q, to);
    // Making room is a search over the week for each target, so it is tried only on request, and
    // only where an unfixed lesson stands in a refused slot. A success is shown as a swap, with
    // the plan's description as its reason.
    if (makingRoom && v.kind == TargetKind::Illegal && model_.slotSubject[to][c] != 0 && model_.slotPreset[to][c] == 0)
      if (const std::optional<TimetableChange> room = makeRoom(c, subject, to))
        v = {TargetKind::Swap, room->description, 0, -1};
    result.targets[static_cast<std::size_t>(to)] = v;
  }
  return result;
}

std::optional<TimetableChange> TimetableMoves::planPlace(int c, int subject, int to, bool acceptDiscouraged) {
  const TargetVerdict v = placeVerdict(c, subject, to);
  if (v.legal() || (acceptDiscouraged && v.kind == TargetKind::Discouraged)) {
    const auto m = model_.assignment[subject][c];
    TimetableChange change;
    change.description =
        QStringLiteral("排入 %1 %2：%3").arg(classLabel(model_, c), subjectText(model_, subject), weekSlotLongName(to));
    // The slot is known to be empty, because judge() refuses an occupied target for a missing
    // lesson.
    change.cells.push_back({c, to, 0, 0, 0, static_cast<std::uint8_t>(subject), m, 0});
    return change;
  }
  // The verdict is also Illegal for a class or slot out of range, so both are tested again before
  // the model is read with them.
  if (v.kind == TargetKind::Illegal && c >= 0 && c < classCount_ && to >= 0 && to < kWeekSlots && model_.slotSubject[to][c] != 0)
    return makeRoom(c, subject, to);
  return std::nullopt;
}

// Collects the class and slot of each lesson whose departure might open the way. chainFrom() tries
// them in the order they are added here.
std::vector<std::pair<int, int>> TimetableMoves::blockers(int c, int from, int to, const TargetVerdict& v) const {
  std::vector<std::pair<int, int>> in;
  const auto add = [&](int bc, int bt) {
    // Drops a search that found no class, the selected lesson itself and repeats; a repeat would
    // only spend the search's budget twice.
    if (bc >= 0 && bt >= 0 && !(bc == c && bt == from) && std::find(in.begin(), in.end(), std::pair{bc, bt}) == in.end())
      in.emplace_back(bc, bt);
  };
  // The lesson in the target slot, the class where the teacher is busy then,
  // the class where the other lesson's teacher is busy at the origin, and the
  // subject's other lessons on the target day.
  if (model_.slotSubject[to][c] != 0) add(c, to);
  if (v.busyClass >= 0) add(v.busyClass, to);
  const int m2 = model_.slotTeacher[to][c];
  if (m2 != 0 && busy(m2, from) > 0) add(otherClassWithTeacher(m2, from, c), from);
  const int s = model_.slotSubject[from][c];
  for (int p = 0; p < kPeriodsPerDay; ++p) {
    // For a target of 17 the day starts at 17 / 7 * 7 = 14, so slots 14 to 20 are looked at.
    const int t = to / kPeriodsPerDay * kPeriodsPerDay + p;
    if (t != from && model_.slotSubject[t][c] == s) add(c, t);
  }
  return in;
}

// Searches depth first for at most `steps` changes that end with the wanted move. On success
// `chain` holds them in order; on failure it is as long as it was on entry. Either way the model
// is back as it was, so the caller has to apply the result.
bool TimetableMoves::chainFrom(int c, int from, int to, int steps, int& budget, std::vector<TimetableChange>& chain) {
  // The budget is shared by reference among all branches and counts every call, which bounds the
  // whole search and not just its depth.
  if (--budget < 0) return false;
  const TargetVerdict v = verdict(c, from, to);
  if (v.legal()) {
    if (std::optional<TimetableChange> last = planMove(c, from, to)) {
      chain.push_back(std::move(*last));
      return true;
    }
    return false;
  }
  // The last permitted step has to be the wanted move itself, so with one step left there is no
  // use in moving a blocker.
  if (steps <= 1 || !moveRefusal(c, from).isEmpty()) return false;
  for (const auto& [bc, bt] : blockers(c, from, to, v)) {
    const LessonTargets away = legalTargets(bc, bt);
    for (int u = 0; u < kWeekSlots; ++u) {
      // A step may not undo what the goal needs: nothing moves into the origin or the target.
      if (u == to || (bc == c && u == from) || !away.targets[static_cast<std::size_t>(u)].legal()) continue;
      std::optional<TimetableChange> step = planMove(bc, bt, u);
      if (!step) continue;
      apply(*step);
      chain.push_back(*step);
      // The rest is judged with this step in place, and one step fewer is left for it.
      const bool done = model_.slotSubject[from][c] != 0 && chainFrom(c, from, to, steps - 1, budget, chain);
      // Every level takes its own step back, so the model is as it was.
      revert(*step);
      if (done) return true;
      chain.pop_back();
      // Once the budget is spent each level gives up at once instead of trying its remaining
      // slots.
      if (budget < 0) return false;
    }
  }
  return false;
}

std::optional<TimetableChange> TimetableMoves::planChain(int c, int from, int to, int maxSteps) {
  if (c < 0 || c >= classCount_ || from < 0 || from >= kWeekSlots || to < 0 || to >= kWeekSlots) return std::nullopt;
  // Tries one step, then two, and so on, so short chains are looked for before longer ones. Each
  // length starts with a fresh budget; a length that uses it up counts as not found and the next
  // is tried.
  for (int steps = 1; steps <= maxSteps; ++steps) {
    std::vector<TimetableChange> chain;
    int budget = 4000;
    if (!chainFrom(c, from, to, steps, budget, chain)) continue;
    TimetableChange all;
    // A single step keeps its own description, without the heading for several steps.
    if (chain.size() == 1) return chain.front();
    QStringList words;
    for (const TimetableChange& step : chain) {
      words << step.description;
      // Joined in chain order, as each step was planned on the week left by those before it.
      all.cells.insert(all.cells.end(), step.cells.begin(), step.cells.end());
    }
    const int n = static_cast<int>(chain.size());
    all.description = QStringLiteral("%1步调课：").arg(n == 2 ? QStringLiteral("两") : chineseNumeral(n)) + words.join(QStringLiteral("；"));
    return all;
  }
  return std::nullopt;
}

}  // namespace kelvora
