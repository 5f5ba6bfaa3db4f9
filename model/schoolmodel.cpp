/*
 * Turns the school model's compact integer codes into names, labels, period counts and week-slot
 * sets. Class questions go from a class index through its stored code to a grade, then a division,
 * whose settings decide which slots are taught. Teacher questions build on this: assignments
 * select divisions, their slots are merged into one week, and unavailable slots are subtracted.
 * Functions hold no state of their own; apart from the two fill functions, which write default
 * names into the model, they only read what they are given. Most lookups answer a bad index with
 * zero or an empty string.
 */
#include "schoolmodel.h"

#include <QStringList>

#include <bit>

namespace kelvora {

namespace {

// Indexed by grade number, so the order must match the grade part of the class codes. A list
// shorter than the declared size would still compile and leave null pointers at the end.
constexpr std::array<const char16_t*, kGrades> kGradeLong = {
    u"学前班", u"一年级", u"二年级", u"三年级", u"四年级", u"五年级", u"六年级",
    u"初一",   u"初二",   u"初三",   u"高一",   u"高二",   u"高三"};

constexpr std::array<const char16_t*, kGrades> kGradeShort = {
    u"学前", u"一", u"二", u"三", u"四", u"五", u"六",
    u"初一", u"初二", u"初三", u"高一", u"高二", u"高三"};

constexpr std::array<const char16_t*, kRuleKinds> kRuleKindNames = {
    u"只能排于上午",   u"只能排于下午",     u"不得排于下午最后一节", u"只能排于下午最后一节",
    u"每日尽可能不重复", u"每半日不能重复", u"不得排于上午第一节",   u"连排"};

constexpr std::array<const char16_t*, kRuleSchemes> kRuleSchemeNames = {
    u"标准", u"文科", u"理科", u"艺体", u"其它1", u"其它2"};

// The row is the subject number that curriculum schemes, assignments and activities store, so
// moving a row changes the meaning of existing data. Row 27 is kSubjectNA, and unused variants are
// empty strings rather than null, which lets every cell be converted without a check.
constexpr std::array<std::array<const char16_t*, kSubjectNameVariants>, kSubjects> kSubjectTable = {{
    {u"", u"[无]", u"", u""},
    {u"语文", u"语言", u"文学", u""},
    {u"数学", u"代数", u"", u""},
    {u"英语", u"外语", u"法语", u"日语"},
    {u"音乐", u"声乐", u"视唱", u""},
    {u"体育", u"体育与健康", u"", u""},
    {u"美术", u"画画", u"", u""},
    {u"政治", u"省情", u"品德与社会", u""},
    {u"品德", u"思想品德", u"", u""},
    {u"历史", u"", u"", u""},
    {u"班会", u"", u"", u""},
    {u"科学", u"自然", u"", u""},
    {u"物理", u"", u"", u""},
    {u"化学", u"", u"", u""},
    {u"地理", u"", u"", u""},
    {u"生物", u"", u"", u""},
    {u"社会", u"人文", u"", u""},
    {u"活动", u"", u"", u""},
    {u"自习", u"", u"", u""},
    {u"艺术", u"", u"", u""},
    {u"信息", u"信息技术", u"电脑", u"计算机"},
    {u"几何", u"", u"", u""},
    {u"卫生", u"大扫除", u"", u""},
    {u"劳技", u"值日", u"", u""},
    {u"书法", u"写字", u"", u""},
    {u"综合", u"其它", u"", u""},
    {u"法制", u"法律", u"", u""},
    {u"NA(不排)", u"[空]", u"", u""},
    {u"", u"", u"", u""},
    {u"", u"", u"", u""},
    {u"", u"", u"", u""},
    {u"", u"", u"", u""},
}};

QString fromTable(const char16_t* text) { return QString::fromUtf16(text); }

}  // namespace

const std::array<std::array<const char16_t*, kSubjectNameVariants>, kSubjects>& subjectTable() {
  return kSubjectTable;
}

QString gradeLongName(int grade) {
  return grade >= 0 && grade < kGrades ? fromTable(kGradeLong[grade]) : QString();
}

QString gradeShortNameOf(int grade) {
  return grade >= 0 && grade < kGrades ? fromTable(kGradeShort[grade]) : QString();
}

QString ruleKindName(int kind) {
  return kind >= 0 && kind < kRuleKinds ? fromTable(kRuleKindNames[kind]) : QString();
}

QString ruleSchemeName(int scheme) {
  return scheme >= 0 && scheme < kRuleSchemes ? fromTable(kRuleSchemeNames[scheme]) : QString();
}

QString divisionName(int division) {
  switch (division) {
    case 0: return QStringLiteral("小学");
    case 1: return QStringLiteral("初中");
    case 2: return QStringLiteral("高中");
    default: return {};
  }
}

// Overwrites all the names in the model, including any that were changed since; rows 28 to 31
// become empty.
void fillSubjectNames(SchoolModel& model) {
  for (int s = 0; s < kSubjects; ++s)
    for (int n = 0; n < kSubjectNameVariants; ++n)
      model.subjectNames[s][n] = fromTable(kSubjectTable[s][n]);
}

// Writes only the first 13 of the 21 entries and leaves the others as they were.
void fillGradeShortNames(SchoolModel& model) {
  for (int g = 0; g < kGrades; ++g) model.gradeShortNames[g] = fromTable(kGradeShort[g]);
}

// Grades 0 to 6 give division 0, and so does any number outside 0..12, so the result can index
// divisionSettings unchecked.
int divisionOfGrade(int grade) {
  if (grade >= 7 && grade <= 9) return 1;
  if (grade >= 10 && grade <= 12) return 2;
  return 0;
}

// Adds up the week arithmetically instead of testing slots. With 4 morning and 3 afternoon
// periods, code 18 means half-day 1 and 2 periods: 28 for Monday to Thursday, 4 for Friday morning
// and 2 for Friday afternoon give 34.
int weeklyPeriodCountFor(int morning, int afternoon, int code) {
  const LastSlotCode last = LastSlotCode::decode(code);
  int week = 4 * (morning + afternoon);  // Monday to Thursday
  if (last.halfDay < 0 || last.halfDay > 5) return week + last.periods;
  week += last.fullMorningsBefore() * morning + last.fullAfternoonsBefore() * afternoon;
  // The cap stops the last half-day from counting more periods than the division has: code 4 with
  // 3 morning periods adds 3.
  return week + std::min(last.periods, last.inMorning() ? morning : afternoon);
}

int weeklyPeriodCount(const SchoolModel& model, int division) {
  if (division < 0 || division >= kDivisions) return 0;
  const DivisionSettings& d = model.divisionSettings[division];
  return weeklyPeriodCountFor(d.morning, d.afternoon, d.lastSlot);
}

// Expects a slot within 0..48; it does no range check itself.
bool isTeachingSlotFor(int morning, int afternoon, int code, int slot) {
  const WeekSlot at = WeekSlot::decode(slot);
  if (morning == 3 && at.period == 3) return false;    // no fourth morning period
  if (afternoon == 2 && at.period == 6) return false;  // no third afternoon period
  // The week ends after the first n periods of its last half-day; a code past
  // Sunday counts from Friday morning.
  const LastSlotCode last = LastSlotCode::decode(code);
  const int h = last.halfDay >= 0 && last.halfDay <= 6 ? last.halfDay : 0;
  // Two half-days make a day, and afternoons start at period 4. Half-day 3 becomes day 5, period
  // 4, which is slot 39; with 2 periods the week then ends after slot 40.
  const WeekSlot halfDayStart{4 + h / 2, h % 2 == 0 ? 0 : 4};
  return slot < halfDayStart.slot() + last.periods;
}

// Falls back to grade 0 for a bad index or a code with a grade out of range, so callers can use
// the result as an array index directly.
int gradeOfClass(const SchoolModel& model, int classIndex) {
  if (classIndex < 0 || classIndex >= kClassRecords) return 0;
  const int grade = ClassCode::decode(model.classInfo[classIndex].code).grade;
  return grade >= 0 && grade < kGrades ? grade : 0;
}

int divisionOfClass(const SchoolModel& model, int classIndex) {
  return divisionOfGrade(gradeOfClass(model, classIndex));
}

bool isTeachingSlot(const SchoolModel& model, int classIndex, int slot) {
  const DivisionSettings& d = model.divisionSettings[divisionOfClass(model, classIndex)];
  return isTeachingSlotFor(d.morning, d.afternoon, d.lastSlot, slot);
}

QString chineseNumeral(int digit) {
  static constexpr std::array<const char16_t*, 10> kDigits = {
      u"零", u"一", u"二", u"三", u"四", u"五", u"六", u"日", u"八", u"九"};
  // Index 7 yields 日, as in 周日, not the numeral 七.
  return digit >= 0 && digit <= 9 ? fromTable(kDigits[digit]) : QString();
}

QString yesNoText(int value) { return value != 0 ? QStringLiteral("是") : QStringLiteral("否"); }

// Code 18 gives "周五下午 第二节". A half-day past Sunday afternoon loses its prefix but keeps the period
// part.
QString lastSlotLabel(int code) {
  static constexpr std::array<const char16_t*, 6> kPrefixes = {
      u"周五上午 ", u"周五下午 ", u"周六上午 ", u"周六下午 ", u"周日上午 ", u"周日下午 "};
  const LastSlotCode last = LastSlotCode::decode(code);
  const int h = last.halfDay;
  const QString prefix = (h >= 0 && h < 6) ? fromTable(kPrefixes[h]) : QString();
  return prefix + QStringLiteral("第") + chineseNumeral(last.periods) + QStringLiteral("节");
}

// Decodes the code itself rather than calling gradeOfClass, so a grade out of range shows as no
// name instead of the first grade's. The names come from the model and must be filled beforehand.
// Code 231 is 7 × 32 + 7, hence "初一<8>" with the default names.
QString classLabel(const SchoolModel& model, int classIndex) {
  if (classIndex < 0 || classIndex >= kClassRecords) return {};
  const ClassCode at = ClassCode::decode(model.classInfo[classIndex].code);
  const QString shortName =
      at.grade >= 0 && at.grade < kGrades ? model.gradeShortNames[at.grade] : QString();
  return shortName + u'<' + QString::number(at.number) + u'>';
}

int unitPeriods(const SchoolModel& model, int classIndex, int subject) {
  if (classIndex < 0 || classIndex >= kClassRecords || subject < 0 || subject >= kSubjects) return 0;
  const int scheme = model.classInfo[classIndex].curriculumScheme;
  if (scheme < 0 || scheme >= kCurriculumSchemes) return 0;
  return model.curriculumSchemes[scheme].periods[gradeOfClass(model, classIndex)][subject];
}

bool hasTimeConstraints(const SchoolModel& model) {
  if (!model.activities.empty() || !model.venueLimits.empty() || model.consecutiveAcrossNoon) return true;
  // Starts at 1 because teacher number 0 means nobody, and checks every record whatever
  // teacherCount says.
  for (int n = 1; n <= kMaxTeachers; ++n)
    if (model.teachers[n].unavailable != 0 || model.teachers[n].maxPerDay != 0 || model.teachers[n].maxConsecutive != 0)
      return true;
  return false;
}

SlotSet teachingSlotsOfDivision(const SchoolModel& model, int division) {
  if (division < 0 || division >= kDivisions) return 0;
  const auto& d = model.divisionSettings[division];
  SlotSet set = 0;
  for (int t = 0; t < kWeekSlots; ++t)
    if (isTeachingSlotFor(d.morning, d.afternoon, d.lastSlot, t)) set |= slotBit(t);
  return set;
}

SlotSet teacherUnavailableSlots(const SchoolModel& model, int teacher) {
  if (teacher < 1 || teacher > kMaxTeachers) return 0;
  const Teacher& t = model.teachers[teacher];
  SlotSet set = t.unavailable;
  // Without this test, a teacher with no specialty would match an activity whose subject is still
  // 0.
  if (t.subject != 0)
    for (const Activity& a : model.activities)
      if (a.subject == t.subject) set |= a.weekSlots;
  // Drops bits above slot 48, which stand for no week slot.
  return set & kAllWeekSlots;
}

SlotSet teacherWeekSlots(const SchoolModel& model, int teacher) {
  // Number 0 has to be refused here: it marks unassigned cells, so the search below would match
  // them.
  if (teacher < 1 || teacher > kMaxTeachers) return 0;
  std::array<bool, kDivisions> teaches{};
  bool any = false;
  // Limits the loop to the class list's capacity, which keeps c inside the assignment rows even if
  // classCount is wrong.
  const int classes = std::clamp(model.classCount, 0, kMaxClasses);
  for (int c = 0; c < classes; ++c)
    for (int s = 1; s < kSubjects; ++s)
      if (model.assignment[s][c] == teacher) {
        teaches[divisionOfClass(model, c)] = true;
        any = true;
        // One subject is enough to mark the class's division, so the remaining subjects can be
        // skipped.
        break;
      }
  SlotSet week = 0;
  for (int d = 0; d < kDivisions; ++d)
    if (any ? teaches[d] : model.divisionSettings[d].takesPart != 0) week |= teachingSlotsOfDivision(model, d);
  return week;
}

// Unavailable slots outside the week don't reduce the count: with a week of slots 0 to 33 and
// slots 0 and 40 unavailable, the result is 33. A teacher number out of range gives 0, since the
// week is empty.
int teacherFreeSlotCount(const SchoolModel& model, int teacher) {
  return std::popcount(teacherWeekSlots(model, teacher) & ~teacherUnavailableSlots(model, teacher));
}

// Callers must read 0 as unlimited, not as no classes allowed; a stored limit is at least 1, so
// the two can't be confused. The first entry for the subject wins.
int venueLimitOf(const SchoolModel& model, int subject) {
  for (const VenueLimit& v : model.venueLimits)
    if (v.subject == subject) return v.maxClasses;
  return 0;
}

}  // namespace kelvora
