#pragma once

#include "schoolmodel.h"

#include <cstdint>
#include <vector>

namespace kelvora {

// The master timetable of one attempt: subject and teacher of every week slot
// of every class, stored class by class. The engine works on it; the run hands
// copies of it to the window, which applies it to the model.
struct Timetable {
  int classCount = 0;
  std::vector<std::uint8_t> subject;  // [classIndex * kWeekSlots + slot]
  std::vector<std::uint8_t> teacher;  // same layout

  // Sizes the buffers; keeps their storage when the size does not change.
  void resize(int classes) {
    classCount = classes;
    subject.resize(static_cast<std::size_t>(classes) * kWeekSlots);
    teacher.resize(static_cast<std::size_t>(classes) * kWeekSlots);
  }
  std::uint8_t subjectAt(int slot, int classIndex) const { return subject[index(slot, classIndex)]; }
  std::uint8_t teacherAt(int slot, int classIndex) const { return teacher[index(slot, classIndex)]; }

  // Writes slotSubject and slotTeacher of slots 0..48 of classes 0..classCount-1;
  // the rest of the model stays as it is.
  void applyTo(SchoolModel& model) const {
    for (int c = 0; c < classCount && c < kClassRows; ++c)
      for (int t = 0; t < kWeekSlots; ++t) {
        model.slotSubject[t][c] = subjectAt(t, c);
        model.slotTeacher[t][c] = teacherAt(t, c);
      }
  }

  bool operator==(const Timetable&) const = default;

 private:
  static std::size_t index(int slot, int classIndex) {
    return static_cast<std::size_t>(classIndex) * kWeekSlots + static_cast<std::size_t>(slot);
  }
};

}  // namespace kelvora
