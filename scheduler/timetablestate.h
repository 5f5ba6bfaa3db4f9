#pragma once

#include "ruletable.h"
#include "timetable.h"

#include <cstdint>
#include <vector>

namespace kelvora {

// A timetable with the indexes every algorithm that changes it one cell at a
// time asks: the slots each class and each class's subject holds, where each
// teacher stands and in how many classes at once, and how many classes have
// each subject at each slot. set() is the one change; it keeps the indexes in
// step in O(1) (O(classes) only when a doubly-booked teacher leaves a slot), so
// the repair, the hand moves and the improvement of a finished week judge a
// move by looking, never by counting again.
class TimetableState {
 public:
  TimetableState() = default;

  // Which indexes a user needs: the repair and the improvement ask for the
  // slots of each class's subjects and a teacher's class at once; hand moves
  // count teachers and subjects only (a teacher's class is then found by a
  // scan), and their index is rebuilt after every run and edit.
  enum class Indexes : std::uint8_t { All, Counts };

  // Starts over from `table`; sizes the indexes to its classes.
  void load(const Timetable& table, Indexes indexes = Indexes::All);
  // The first classCount classes of the model's slotSubject and slotTeacher.
  void loadFrom(const SchoolModel& model, Indexes indexes = Indexes::All);

  const Timetable& timetable() const { return table_; }
  int classCount() const { return table_.classCount; }
  std::uint8_t subjectAt(int classIndex, int slot) const { return table_.subject[cell(classIndex, slot)]; }
  std::uint8_t teacherAt(int classIndex, int slot) const { return table_.teacher[cell(classIndex, slot)]; }

  // The class and subject pair index: class-major, kPairSubjects a class.
  static std::size_t pairIndex(int classIndex, int subject) {
    return static_cast<std::size_t>(classIndex) * kPairSubjects + static_cast<std::size_t>(subject);
  }
  std::uint64_t occupied(int classIndex) const { return occupied_[static_cast<std::size_t>(classIndex)]; }
  // Slots where the class has the subject (presets included); Indexes::All only.
  std::uint64_t held(std::size_t pair) const { return held_[pair]; }
  std::uint64_t held(int classIndex, int subject) const { return held_[pairIndex(classIndex, subject)]; }
  // Slots where the teacher has a lesson in some class.
  std::uint64_t teacherSlots(int teacher) const { return teacherSlots_[static_cast<std::size_t>(teacher)]; }
  // Classes that have the teacher in the slot.
  int teacherCount(int teacher, int slot) const { return teacherCount_[teacherCell(teacher, slot)]; }
  // A class that has the teacher in the slot; -1 when none.
  int classOfTeacher(int teacher, int slot) const {
    if (teacherCount(teacher, slot) == 0) return -1;
    return all_ ? teacherClass_[teacherCell(teacher, slot)] : otherClassOfTeacher(teacher, slot, -1);
  }
  // A class other than `except` that has the teacher in the slot; -1 when none.
  int otherClassOfTeacher(int teacher, int slot, int except) const;
  // Classes with a lesson of the subject in the slot (subjects 0..31; a
  // damaged cell's other value is counted nowhere).
  int subjectCount(int subject, int slot) const {
    return subject < kSubjects ? subjectCount_[subjectCell(subject, slot)] : 0;
  }

  // The one change: the class's slot now holds `subject` taught by `teacher`
  // (0 and 0: empty).
  void set(int classIndex, int slot, std::uint8_t subject, std::uint8_t teacher) {
    const std::size_t i = cell(classIndex, slot);
    const std::uint64_t bit = slotMask(slot);
    if (const int s = table_.subject[i]; s != 0) {
      occupied_[static_cast<std::size_t>(classIndex)] &= ~bit;
      if (s < pairSubjects_) held_[pairIndex(classIndex, s)] &= ~bit;
      if (s < kSubjects) --subjectCount_[subjectCell(s, slot)];
    }
    if (const int m = table_.teacher[i]; m != 0) leaveTeacher(m, slot, classIndex);
    table_.subject[i] = subject;
    table_.teacher[i] = teacher;
    index(classIndex, slot, subject, teacher);
  }
  void clear(int classIndex, int slot) { set(classIndex, slot, 0, 0); }

 private:
  static std::size_t cell(int classIndex, int slot) {
    return static_cast<std::size_t>(classIndex) * kWeekSlots + static_cast<std::size_t>(slot);
  }
  static std::size_t teacherCell(int teacher, int slot) {
    return static_cast<std::size_t>(teacher) * kWeekSlots + static_cast<std::size_t>(slot);
  }
  static std::size_t subjectCell(int subject, int slot) {
    return static_cast<std::size_t>(subject) * kWeekSlots + static_cast<std::size_t>(slot);
  }
  void leaveTeacher(int teacher, int slot, int classIndex) {
    const std::size_t k = teacherCell(teacher, slot);
    if (--teacherCount_[k] == 0) {
      teacherSlots_[static_cast<std::size_t>(teacher)] &= ~slotMask(slot);
    } else if (all_ && teacherClass_[k] == classIndex) {
      teacherClass_[k] = static_cast<std::uint16_t>(otherClassOfTeacher(teacher, slot, classIndex));
    }
  }
  void clearIndexes(Indexes indexes);
  // Counts a cell into the cleared indexes.
  void index(int classIndex, int slot, unsigned subject, unsigned teacher) {
    const std::uint64_t bit = slotMask(slot);
    if (subject != 0) {
      occupied_[static_cast<std::size_t>(classIndex)] |= bit;
      if (subject < static_cast<unsigned>(pairSubjects_)) held_[pairIndex(classIndex, static_cast<int>(subject))] |= bit;
      if (subject < kSubjects) ++subjectCount_[subjectCell(static_cast<int>(subject), slot)];
    }
    if (teacher != 0) {
      const std::size_t k = teacherCell(static_cast<int>(teacher), slot);
      ++teacherCount_[k];
      if (all_) teacherClass_[k] = static_cast<std::uint16_t>(classIndex);
      teacherSlots_[teacher] |= bit;
    }
  }

  Timetable table_;
  bool all_ = true;                           // Indexes::All
  int pairSubjects_ = kPairSubjects;          // 0: no pair index kept
  std::vector<std::uint64_t> occupied_;       // per class
  std::vector<std::uint64_t> held_;           // per pair
  std::vector<std::uint64_t> teacherSlots_;   // per teacher
  std::vector<std::uint16_t> teacherCount_;   // [teacher * kWeekSlots + slot]
  std::vector<std::uint16_t> teacherClass_;   // same layout; Indexes::All only
  std::vector<std::uint16_t> subjectCount_;   // [subject * kWeekSlots + slot], subjects below kSubjects
};

}  // namespace kelvora
