#pragma once

#include "ruletable.h"
#include "schoolmodel.h"
#include "teacherdaylimit.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace kelvora {

// One class and subject, as a pass takes it, with the lessons it still needs
// then: the demand less the presets, the only lessons of the pair placed
// before its pass (below 0: failure 1).
struct SchedulerPair {
  std::uint16_t classIndex;
  std::uint8_t subject;
  std::int16_t remaining;
};

// Everything an attempt reads, taken from the model when a run starts and never
// changed afterwards, so any number of attempts on any threads can share it.
// Besides the copied model values it holds what follows from them alone: each
// class's fixed slot masks, which pass takes each pair, and the state every
// attempt starts from (the timetable reset from the presets).
class SchedulerInput {
 public:
  struct ClassData {
    // What every lesson's search reads comes first, to share cache lines.
    std::uint64_t usableSlots = 0;    // preset below 27: a lesson may go there
    // Afternoon periods whose next slot is not taught: the last afternoon period
    // of their day, which rule kind 2 keeps free.
    std::uint64_t lastAfternoonSlots = 0;
    // Teaching days per half: bits 0..6 mornings, bits 8..14 afternoons.
    std::uint16_t teachingHalfDays = 0;
    std::array<std::uint8_t, kPairSubjects> rules{};    // bit k: rule kind k applies
    std::array<std::uint8_t, kPairSubjects> teacher{};  // assignment, 0 = none
    std::uint64_t teachingSlots = 0;  // preset is not 31
    std::array<std::int8_t, kDays> lastTeachingPeriod{};  // -1: the day has none
    int grade = 0;
    int passOneDays = 0;  // D: days pass 1 may use, those with afternoon lessons
    std::array<std::uint8_t, kSlotArray> presets{};
    std::array<std::uint8_t, kPairSubjects> demand{};       // weekly periods per subject
    std::array<std::uint8_t, kPairSubjects> presetCount{};  // presets holding the subject
    ClassWeekShape week;  // the presets as the rules see them, whole
    // Per subject, the teaching half-days its teacher can teach in at all:
    // those rule 4 waits to see a lesson in (teachingHalfDays where the
    // teacher has no unavailable time).
    std::array<std::uint16_t, kPairSubjects> ruleFourHalfDays{};
  };

  explicit SchedulerInput(const SchoolModel& model);

  int classCount() const { return classCount_; }
  const ClassData& classData(int classIndex) const { return classes_[static_cast<std::size_t>(classIndex)]; }
  // The pairs pass 1..10 takes, in the order the pass visits them.
  const std::vector<SchedulerPair>& passPairs(int pass) const { return passPairs_[pass - 1]; }
  // Which pass takes a pair, from its rule kinds and whether it has a teacher.
  static int passFor(std::uint8_t rules, bool hasTeacher) { return kelvora::passFor(rules, hasTeacher); }

  // The timetable and its teacher occupancy right after the reset from the presets.
  const std::vector<std::uint8_t>& initialSubjects() const { return initialSubjects_; }
  const std::vector<std::uint8_t>& initialTeachers() const { return initialTeachers_; }

  // Slots a teacher cannot teach at: their own and their subject group's
  // activities. An attempt counts the teacher as busy there.
  std::uint64_t teacherUnavailable(int teacher) const {
    return teacher > 0 && teacher < kTeacherRecords ? teacherUnavailable_[static_cast<std::size_t>(teacher)] : 0;
  }
  // The most classes of the school with a lesson of `subject` at one slot; 0: no limit.
  int venueLimit(int subject) const {
    return subject > 0 && subject < kPairSubjects ? venueLimits_[static_cast<std::size_t>(subject)] : 0;
  }
  bool hasVenueLimits() const { return hasVenueLimits_; }
  // A teacher's limits on a day (每天最多, 最多连上), and whether any teacher
  // has one: an attempt asks them only then.
  const TeacherDayLimit& teacherDayLimit(int teacher) const {
    return dayLimits_[static_cast<std::size_t>(teacher > 0 && teacher < kTeacherRecords ? teacher : 0)];
  }
  bool hasTeacherDayLimits() const { return hasTeacherDayLimits_; }
  // The limits of `breaches` (TeacherDayLimit::Breach bits) in words:
  // "陈静 每天最多 4 节"; empty when the teacher has none of them.
  QString teacherDayText(int teacher, unsigned breaches) const;
  // Words for the reasons of unplaced lessons: "王秀英 周三全天不排课" (empty
  // for a teacher who can teach at any slot), "体育 场地每节最多 3 个班".
  QString teacherTimesText(int teacher) const {
    return teacher > 0 && teacher < kTeacherRecords ? teacherTimes_[static_cast<std::size_t>(teacher)] : QString();
  }
  QString venueText(int subject) const {
    return subject > 0 && subject < kPairSubjects ? venueTexts_[static_cast<std::size_t>(subject)] : QString();
  }

  QString subjectName(int subject) const;
  // Names for the words the run says about a class or a teacher.
  QString classLabel(int classIndex) const;
  QString teacherName(int teacher) const;
  // A teacher as the checks name one: "教师王芳", "教师7号" for a blank name,
  // and a name that already says 教师 ("教师7") as it stands.
  QString teacherTitle(int teacher) const;

 private:
  int classCount_ = 0;
  std::vector<ClassData> classes_;
  std::array<std::vector<SchedulerPair>, kPasses> passPairs_;
  std::vector<std::uint8_t> initialSubjects_;  // [classIndex * kWeekSlots + slot]
  std::vector<std::uint8_t> initialTeachers_;
  std::array<QString, kSubjects> subjectNames_;
  std::vector<QString> classLabels_;
  std::array<QString, kTeacherRecords> teacherNames_;
  std::array<std::uint64_t, kTeacherRecords> teacherUnavailable_{};
  std::array<std::uint16_t, kPairSubjects> venueLimits_{};
  std::array<QString, kTeacherRecords> teacherTimes_;
  std::array<QString, kPairSubjects> venueTexts_;
  bool hasVenueLimits_ = false;
  std::array<TeacherDayLimit, kTeacherRecords> dayLimits_{};  // entry 0 stays empty
  // [teacher][breaches]: the words of each combination of the two limits.
  std::array<std::array<QString, 4>, kTeacherRecords> dayTexts_;
  bool hasTeacherDayLimits_ = false;
};

}  // namespace kelvora
