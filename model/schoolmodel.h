#pragma once

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace kelvora {

// Capacities of the school model. Every array below has exactly these bounds.
inline constexpr int kDivisions = 3;
inline constexpr int kGrades = 13;
inline constexpr int kMaxClassesPerGrade = 31;
inline constexpr int kClassRows = 416;     // 13 grades x 32 class codes
inline constexpr int kClassRecords = 501;  // entries of classInfo
inline constexpr int kMaxClasses = kGrades * kMaxClassesPerGrade;  // 403
inline constexpr int kSubjects = 32;
inline constexpr int kListedSubjects = 27;  // 0..26 appear in the pages' lists
inline constexpr int kSubjectNA = 27;       // "NA(不排)": slot kept free
inline constexpr int kPresetNotTaught = 31; // slot outside the division's week
inline constexpr int kSubjectNameVariants = 4;
inline constexpr int kRuleKinds = 8;
inline constexpr int kRuleSchemes = 6;
inline constexpr int kCurriculumSchemes = 10;
inline constexpr int kTeacherRecords = 256;
inline constexpr int kMaxTeachers = 255;
inline constexpr int kWeekSlots = 49;
inline constexpr int kSlotArray = 50;  // the 50th slot is never read or written
inline constexpr int kDays = 7;
inline constexpr int kPeriodsPerDay = 7;
inline constexpr int kTerms = 2;
inline constexpr int kMaxActivities = 100;

// A set of week slots: bit t stands for week slot t (day × 7 + period).
using SlotSet = std::uint64_t;
inline constexpr SlotSet kAllWeekSlots = (SlotSet{1} << kWeekSlots) - 1;
constexpr SlotSet slotBit(int slot) { return slot >= 0 && slot < kWeekSlots ? SlotSet{1} << slot : 0; }
constexpr bool hasSlot(SlotSet set, int slot) { return (set & slotBit(slot)) != 0; }

// Rule kinds, in the order of ruleFlags' middle index.
enum RuleKind : int {
  RuleMorningOnly = 0,
  RuleAfternoonOnly = 1,
  RuleNotLastAfternoon = 2,
  RuleOnlyLastAfternoon = 3,
  RuleOncePerDay = 4,
  RuleOncePerHalfDay = 5,
  RuleNotFirstMorning = 6,
  RuleDoublePeriod = 7,
};

struct CurriculumScheme {
  QString name;
  // periods[g][s]: weekly periods of subject s in grade g.
  std::array<std::array<std::uint8_t, kSubjects>, kGrades> periods{};

  bool operator==(const CurriculumScheme&) const = default;
};

// Where a class sits: its grade (0 学前 .. 12 高三) and its number within the
// grade (1..32). Stored as one integer, the class code = grade × 32 + number − 1.
struct ClassCode {
  int grade = 0;
  int number = 1;

  static constexpr ClassCode decode(int code) { return {code / 32, code % 32 + 1}; }
  constexpr int code() const { return grade * 32 + number - 1; }
};

// The last taught period of a division's week. Monday to Thursday are always
// taught; the week then ends in half-day h (0 Friday morning, 1 Friday
// afternoon, 2 Saturday morning, ... 5 Sunday afternoon) after its first n
// periods. Stored as one byte, code = 16 × h + n; 0 means "not set".
struct LastSlotCode {
  int halfDay = 0;
  int periods = 0;

  static constexpr LastSlotCode decode(int code) { return {code / 16, code % 16}; }
  constexpr int code() const { return 16 * halfDay + periods; }
  constexpr bool inMorning() const { return halfDay % 2 == 0; }
  // Whole mornings and whole afternoons from Friday on before the last half-day.
  constexpr int fullMorningsBefore() const { return (halfDay + 1) / 2; }
  constexpr int fullAfternoonsBefore() const { return halfDay / 2; }
  // A code a school can hold: a half-day from Friday morning to Sunday
  // afternoon and between one period and the most that half-day can have
  // (4 in a morning, 3 in an afternoon), so the week never runs on into the
  // next half-day.
  constexpr bool isValid() const {
    return halfDay >= 0 && halfDay <= 5 && periods >= 1 && periods <= (inMorning() ? 4 : 3);
  }
};

// A place in the week's grid of 7 days × 7 periods (periods 0..3 in the
// morning, 4..6 in the afternoon). Stored as one index, slot = day × 7 + period.
struct WeekSlot {
  int day = 0;
  int period = 0;

  static constexpr WeekSlot decode(int slot) { return {slot / kPeriodsPerDay, slot % kPeriodsPerDay}; }
  constexpr int slot() const { return day * kPeriodsPerDay + period; }
  constexpr bool inMorning() const { return period < 4; }
};

// One entry of classInfo: the class and the schemes it follows.
struct ClassRecord {
  int code = 0;              // ClassCode::code()
  int ruleScheme = 0;        // index into ruleFlags
  int curriculumScheme = 0;  // index into curriculumSchemes
  int headTeacher = 0;       // teacher number, 0 = none

  bool operator==(const ClassRecord&) const = default;
};

// How one division (小学, 初中, 高中) spends its week. The data files keep the
// four fields as four bytes in this order; byte(k) reaches them by that index.
struct DivisionSettings {
  std::uint8_t takesPart = 0;  // 1 = the division's classes are scheduled
  std::uint8_t morning = 0;    // periods each morning: 3 or 4
  std::uint8_t afternoon = 0;  // periods each afternoon: 2 or 3
  std::uint8_t lastSlot = 0;   // LastSlotCode::code()

  std::uint8_t& byte(int k) { return k == 0 ? takesPart : k == 1 ? morning : k == 2 ? afternoon : lastSlot; }
  std::uint8_t byte(int k) const { return const_cast<DivisionSettings*>(this)->byte(k); }
  bool operator==(const DivisionSettings&) const = default;
};

struct Teacher {
  QString name;
  int subject = 0;  // specialty, 0 = none
  SlotSet unavailable = 0;  // week slots the teacher cannot teach at (教师不排课时间)
  int maxPerDay = 0;        // 每天最多 N 节: the most lessons on one day, 1..7; 0 = no limit
  int maxConsecutive = 0;   // 最多连上 N 节: the longest run of lessons one after another, 1..7; 0 = no limit

  bool operator==(const Teacher&) const = default;
};

// A subject group's weekly meeting (教研活动): every teacher whose specialty is
// `subject` is kept free at its slots.
struct Activity {
  QString name;
  int subject = 0;  // 1..26
  SlotSet weekSlots = 0;

  bool operator==(const Activity&) const = default;
};

// A shared venue: at each week slot, at most `maxClasses` classes of the
// whole school have a lesson of `subject`.
struct VenueLimit {
  int subject = 0;     // 1..26, one limit per subject
  int maxClasses = 1;  // at least 1

  bool operator==(const VenueLimit&) const = default;
};

// The one in-memory description of the school. Arrays are [outer][inner] in
// the order the data files keep them, e.g. slotSubject[slot][classIndex].
struct SchoolModel {
  // Persistent half (mirrored in the data files).
  std::array<DivisionSettings, kDivisions> divisionSettings{};
  std::array<std::array<std::array<std::uint8_t, kSubjects>, kRuleKinds>, kRuleSchemes> ruleFlags{};
  std::array<CurriculumScheme, kCurriculumSchemes> curriculumSchemes{};
  std::array<std::array<std::uint8_t, kClassRows>, kSlotArray> slotSubject{};
  std::array<std::array<std::uint8_t, kClassRows>, kSlotArray> slotPreset{};
  // periodTimes[0..1][p]: spring/autumn start times; [2..3][p]: end times.
  std::array<std::array<QString, kPeriodsPerDay>, 4> periodTimes{};

  // Memory-only half.
  std::array<int, 14> classCounts{};
  int classCount = 0;
  std::array<ClassRecord, kClassRecords> classInfo{};
  std::array<QString, 21> gradeShortNames{};
  std::array<std::array<QString, kSubjectNameVariants>, kSubjects> subjectNames{};
  std::array<Teacher, kTeacherRecords> teachers{};
  int teacherCount = 0;
  // assignment[s][i]: teacher number teaching subject s in class i, 0 = nobody.
  std::array<std::array<std::uint8_t, kClassRows>, kSubjects> assignment{};
  std::array<std::array<std::uint8_t, kClassRows>, kSlotArray> slotTeacher{};
  // Kept in the school document only (with teachers[n].unavailable); the
  // scheduler treats them as hard constraints.
  std::vector<Activity> activities;
  std::vector<VenueLimit> venueLimits;
  // For 最多连上 N 节, school-wide: whether the last morning period and the
  // first afternoon period count as one after another (a run then goes on
  // across the noon break); otherwise a run is counted within a half-day.
  bool consecutiveAcrossNoon = false;

  // What Exit writes back: set.ini (minutes and the three export boxes) and
  // mm.dat (the school name), once they were loaded or edited.
  bool exportSettingsDirty = false;
  bool schoolNameDirty = false;
  // The timetable was adjusted by hand or came with a document: a new run
  // asks before it replaces it.
  bool timetableEdited = false;
};

// Constant tables.
const std::array<std::array<const char16_t*, kSubjectNameVariants>, kSubjects>& subjectTable();
QString gradeLongName(int grade);       // "学前班", "一年级", ... "高三"; empty outside 0..12
QString gradeShortNameOf(int grade);    // "学前", "一", ... "高三"; empty outside 0..12
QString ruleKindName(int kind);         // "只能排于上午", ...; empty outside 0..7
QString ruleSchemeName(int scheme);     // "标准", "文科", ...; empty outside 0..5
QString divisionName(int division);     // "小学", "初中", "高中"

// Fill the constant tables of the model: subject names and short grade names.
void fillSubjectNames(SchoolModel& model);
void fillGradeShortNames(SchoolModel& model);

// Derived values.
int divisionOfGrade(int grade);
int weeklyPeriodCount(const SchoolModel& model, int division);
bool isTeachingSlot(const SchoolModel& model, int classIndex, int slot);
// Whether a division with these settings teaches in week slot `slot`: the
// period lies within the division's mornings (3 or 4 periods) and afternoons
// (2 or 3), and the slot comes no later than the last period of the week,
// which the last-slot code names.
bool isTeachingSlotFor(int morning, int afternoon, int lastSlotCode, int slot);
int weeklyPeriodCountFor(int morning, int afternoon, int lastSlotCode);
QString chineseNumeral(int digit);
QString yesNoText(int value);
QString lastSlotLabel(int code);
int gradeOfClass(const SchoolModel& model, int classIndex);
int divisionOfClass(const SchoolModel& model, int classIndex);
QString classLabel(const SchoolModel& model, int classIndex);
// Weekly periods of `subject` in class `classIndex` under the class's own
// curriculum scheme; 0 for anything out of range.
int unitPeriods(const SchoolModel& model, int classIndex, int subject);

// Teacher limits, subject-group meetings and shared venues.
// Whether any teacher limit (unavailable slots, lessons a day, a run of
// lessons), activity, venue limit or the school's noon rule is set.
bool hasTimeConstraints(const SchoolModel& model);
// The teaching slots of a division's week.
SlotSet teachingSlotsOfDivision(const SchoolModel& model, int division);
// Slots teacher n cannot teach at: their own unavailable slots and the
// activities of their specialty. 0 for numbers outside 1..255.
SlotSet teacherUnavailableSlots(const SchoolModel& model, int teacher);
// The week of teacher n: the teaching slots of the divisions of the classes
// they are assigned to (in the class list), or of every division taking part
// when they teach nothing yet.
SlotSet teacherWeekSlots(const SchoolModel& model, int teacher);
// Slots of the teacher's week they can teach at (week minus unavailable).
int teacherFreeSlotCount(const SchoolModel& model, int teacher);
// The valid values of Teacher::maxPerDay and Teacher::maxConsecutive (0: none).
inline constexpr int kMaxDayLimit = 7;
// The most classes of `subject` at one slot, 0 when the subject has no limit.
int venueLimitOf(const SchoolModel& model, int subject);

}  // namespace kelvora
