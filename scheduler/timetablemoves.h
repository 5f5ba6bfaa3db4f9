#pragma once

#include "presetcells.h"
#include "schoolconstraints.h"
#include "timetablestate.h"
#include "schoolmodel.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kelvora {

// What a hand move of a selected lesson to one slot of its class's week comes to.
enum class TargetKind : std::uint8_t {
  Origin,   // the slot the lesson is in
  Move,     // a free slot: the lesson goes there
  Swap,     // another lesson of the class: the two change places
  // A move or swap that breaks only 每日尽可能不重复 (a second lesson of the
  // subject on a day while another day has none): the rule asks for it
  // "where possible", so the user may make it after confirming.
  Discouraged,
  Illegal,  // refused; the verdict says why
};

struct TargetVerdict {
  TargetKind kind = TargetKind::Illegal;
  QString reason;       // Illegal, Discouraged: what blocks it, in Chinese ("王秀英 此时在 初二<3> 上课")
  int busyTeacher = 0;  // Illegal because the lesson's teacher teaches elsewhere then: the teacher
  int busyClass = -1;   // ... and the class where

  bool legal() const { return kind == TargetKind::Move || kind == TargetKind::Swap; }
  // Legal, or legal once the user accepts the reason.
  bool allowed() const { return legal() || kind == TargetKind::Discouraged; }
};

// Every slot of a selected lesson's week judged at once, for colouring.
struct LessonTargets {
  int classIndex = -1;
  int slot = -1;     // -1: a lesson the week lacks, to be placed
  int subject = 0;   // the lesson's subject
  // Set when the selection cannot move at all (no lesson there, a fixed
  // preset): then every target is Illegal with this reason.
  QString refusal;
  std::array<TargetVerdict, kWeekSlots> targets;
};

// Everything a change does to one class slot, before and after.
struct CellChange {
  int classIndex = 0;
  int slot = 0;
  std::uint8_t subjectBefore = 0, teacherBefore = 0, presetBefore = 0;
  std::uint8_t subjectAfter = 0, teacherAfter = 0, presetAfter = 0;

  bool operator==(const CellChange&) const = default;
};

// One user step (a move, a swap, a two-step swap, fixing a lesson): applying
// writes the after values in order, reverting writes the before values in
// reverse order, so undo and redo restore the timetable byte for byte.
struct TimetableChange {
  QString description;  // "移动 初二<3> 数学：星期一上午第一节 → 星期二下午第二节"
  std::vector<CellChange> cells;

  bool changesPresets() const;
  // The cells whose preset the change alters, for writing them through.
  std::vector<MasterCell> presetCells() const;
  bool operator==(const TimetableChange&) const = default;
};

// A lesson a class's week lacks: its curriculum wants more of the subject
// than the week holds (an incomplete run, a lesson taken out by hand).
struct MissingLesson {
  int classIndex = 0;
  int subject = 0;
  int teacher = 0;  // the assigned teacher, 0 when none
  int count = 0;    // lessons missing

  bool operator==(const MissingLesson&) const = default;
};

// Every class and subject whose week holds fewer lessons than its curriculum
// asks for, in class order and then subject order. Preset cells count.
std::vector<MissingLesson> missingLessons(const SchoolModel& model);

// Hand moves over the model's finished timetable (slotSubject, slotTeacher),
// judged by the same placement rules as the validator: a move is legal when
// it leaves the timetable with no problem the validator would report that it
// did not report before, so a sound timetable stays sound through any
// sequence of legal moves. Keeps a teacher x slot occupancy index in step
// with the changes it applies, so judging all 49 slots of a selected lesson
// costs O(slots x rules). Call refresh() whenever the timetable, presets,
// assignment, rules or classes changed by other means (a run, an edit, a
// document opened).
class TimetableMoves {
 public:
  explicit TimetableMoves(SchoolModel& model);

  const SchoolModel& model() const { return model_; }
  void refresh();

  // The teacher view: the class in which `teacher` has a lesson in `slot`,
  // -1 when none. A teacher's lesson is moved as that class's lesson.
  int classOfTeacherLesson(int teacher, int slot) const;

  // Why the lesson in (classIndex, slot) cannot move at all; empty when it can.
  QString moveRefusal(int classIndex, int slot) const;
  LessonTargets legalTargets(int classIndex, int slot) const;
  TargetVerdict verdict(int classIndex, int from, int to) const;

  // The change that moves or swaps the lesson; nullopt when the target is not
  // legal (or only Discouraged and `acceptDiscouraged` is false).
  std::optional<TimetableChange> planMove(int classIndex, int from, int to, bool acceptDiscouraged = false) const;
  // When the lesson's teacher is busy in `to` in one other class, a legal move
  // or swap of that other lesson after which this move is legal, both as one
  // change; nullopt when there is none. The model is unchanged on return.
  std::optional<TimetableChange> planTwoStep(int classIndex, int from, int to);
  // A chain of up to `maxSteps` legal moves or swaps, each judged on the
  // timetable the one before left, that ends with the lesson in `to`: the
  // lessons in the way (the one in `to`, the teachers' lessons elsewhere at
  // those times, the subject's other lesson that day) move first. Shortest
  // chain first; nullopt when there is none. The model is unchanged on return.
  std::optional<TimetableChange> planChain(int classIndex, int from, int to, int maxSteps = 3);

  // Placing a missing lesson of `subject` (with its assigned teacher) in
  // `to`: a free slot is a Move; a slot whose lesson can first move to a
  // free slot to make room is a Swap; Discouraged and Illegal as for moves.
  // Without `makingRoom`, occupied slots are only judged, not tried.
  LessonTargets placementTargets(int classIndex, int subject, bool makingRoom = true);
  TargetVerdict placeVerdict(int classIndex, int subject, int to) const;
  // The change that places it (making room first where needed); nullopt when
  // it cannot go there, or only Discouraged and `acceptDiscouraged` is false.
  std::optional<TimetableChange> planPlace(int classIndex, int subject, int to, bool acceptDiscouraged = false);

  // "固定此课": the placed lesson becomes a preset, so a later run keeps it.
  QString fixRefusal(int classIndex, int slot) const;  // empty when it can be fixed
  std::optional<TimetableChange> planFix(int classIndex, int slot) const;
  // "取消固定": a fixed lesson (a preset holding its own subject) becomes a
  // placed lesson again, free to move; nullopt when the slot holds none.
  std::optional<TimetableChange> planUnfix(int classIndex, int slot) const;
  // Every placed lesson of a class, or of a teacher in every class, fixed
  // in one change; nullopt when there is none to fix.
  std::optional<TimetableChange> planFixClass(int classIndex) const;
  std::optional<TimetableChange> planFixTeacher(int teacher) const;

  void apply(const TimetableChange& change);
  void revert(const TimetableChange& change);

 private:
  struct Query;
  Query query(int classIndex, int from, int subject, int teacher) const;
  TargetVerdict judge(const Query& query, int to) const;
  // The lessons in the way of moving (c, from) to `to`, as (class, slot).
  std::vector<std::pair<int, int>> blockers(int classIndex, int from, int to, const TargetVerdict& verdict) const;
  bool chainFrom(int classIndex, int from, int to, int steps, int& budget, std::vector<TimetableChange>& chain);
  std::optional<TimetableChange> makeRoom(int classIndex, int subject, int to);
  void setCell(int classIndex, int slot, std::uint8_t subject, std::uint8_t teacher, std::uint8_t preset);
  QString teacherName(int teacher) const;
  int otherClassWithTeacher(int teacher, int slot, int except) const {
    return state_.otherClassOfTeacher(teacher, slot, except);
  }
  int busy(int teacher, int slot) const { return teacher > 0 && teacher < kTeacherRecords ? state_.teacherCount(teacher, slot) : 0; }

  SchoolModel& model_;
  int classCount_ = 0;
  TimetableState state_;  // the model's timetable with its teacher and venue indexes
};

}  // namespace kelvora
