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
  Illegal,  // refused; the verdict says why
};

struct TargetVerdict {
  TargetKind kind = TargetKind::Illegal;
  QString reason;       // Illegal: what blocks it, in Chinese ("王秀英 此时在 初二<3> 上课")
  int busyTeacher = 0;  // Illegal because the lesson's teacher teaches elsewhere then: the teacher
  int busyClass = -1;   // ... and the class where

  bool legal() const { return kind == TargetKind::Move || kind == TargetKind::Swap; }
};

// Every slot of a selected lesson's week judged at once, for colouring.
struct LessonTargets {
  int classIndex = -1;
  int slot = -1;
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

  // The change that moves or swaps the lesson; nullopt when the target is not legal.
  std::optional<TimetableChange> planMove(int classIndex, int from, int to) const;
  // When the lesson's teacher is busy in `to` in one other class, a legal move
  // or swap of that other lesson after which this move is legal, both as one
  // change; nullopt when there is none. The model is unchanged on return.
  std::optional<TimetableChange> planTwoStep(int classIndex, int from, int to);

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
  TargetVerdict judge(const Query& query, int to) const;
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
