/*
 * Checks that a school survives being written out and read back, both as a JSON document and as
 * the set of data files, and that damaged documents are refused. busySchool builds a reproducible
 * school from a seed, and nearly all the tests start from one. The round-trip test sends it
 * through save and load and compares the two sides with the table in variables(); the refusal test
 * instead breaks one spot at a time in the parsed JSON with edited() and looks for a piece of the
 * error message. The data file tests write into temporary folders, where openAll has to come
 * before writePersistentHalf for anything to reach the disk.
 */
#include "datafiles.h"
#include "jsonkeys.h"
#include "schooldocument.h"
#include "classlist.h"
#include "schoolstartup.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <span>
#include <variant>

using namespace kelvora;

namespace {

// A school with every variable away from its default, each value drawn from
// the range the document accepts. Names carry the characters JSON escapes and
// the brackets the file's layout looks at.
std::unique_ptr<SchoolDocument> busySchool(std::uint32_t seed) {
  // One generator feeds all the draws below, so a seed gives the same school each time. Adding,
  // removing or moving a draw changes the values that come after it; the entries that other tests
  // address by index are therefore set by hand and not drawn.
  std::mt19937 rng(seed);
  // Gives 0 to n - 1, so a limit that is itself allowed needs n + 1: below(21) for 0 to 20 weekly
  // periods.
  const auto below = [&rng](int n) { return int(rng() % std::uint32_t(n)); };
  auto d = std::make_unique<SchoolDocument>();
  SchoolModel& m = d->model;
  fillSubjectNames(m);
  fillGradeShortNames(m);
  d->schoolName = QStringLiteral("第\"一\"中学 [本部] {东校区} \\ 测试");
  d->minutesPerPeriod = 40;
  d->exportOptions = {true, false, true, false, true, true, false};
  d->term = 1;
  d->hasTimetable = true;

  // The last number packs two values as 16 * high + low. The bound on the low part is not the same
  // everywhere: 16 * 4 + 4 is accepted here, while the refusal test puts 16 * 1 + 4 into the first
  // division and expects it to be turned down as four periods in an afternoon.
  m.divisionSettings = {{{1, 4, 3, 16 * 1 + 3}, {1, 3, 2, 16 * 4 + 4}, {0, 4, 2, 16 * 5 + 2}}};
  for (auto& scheme : m.ruleFlags)
    for (auto& kind : scheme)
      for (int s = 0; s < kListedSubjects; ++s) kind[s] = std::uint8_t(below(3) == 0);
  // Scheme 3 gets the longest name that is accepted, 47 characters of two GBK bytes each; the
  // refusal test tries 48. The other names carry quotes and brackets instead.
  for (int i = 0; i < kCurriculumSchemes; ++i) {
    auto& scheme = m.curriculumSchemes[i];
    scheme.name = i == 3 ? QString(47, QChar(u'课')) : QStringLiteral("方案[%1]\"x\"").arg(i);  // 94 GBK bytes
    for (auto& grade : scheme.periods)
      for (auto& p : grade) p = std::uint8_t(below(21));
  }
  // Fills the start times, one row per term, with hours 06 to 18 and minutes in steps of five. The
  // latest start is 18:55, so adding 40 minutes never passes midnight. The fourth period is left
  // as five spaces to cover a period without a time.
  for (int r = 0; r < kTerms; ++r)
    for (int p = 0; p < kPeriodsPerDay; ++p)
      m.periodTimes[r][p] = p == 3 ? QStringLiteral("     ")
                                   : QStringLiteral("%1:%2").arg(6 + below(13), 2, 10, QLatin1Char('0'))
                                         .arg(below(12) * 5, 2, 10, QLatin1Char('0'));
  // The counts must stand before fillClassList, which builds the class list from them, and the
  // loop after it relies on the resulting classCount. Grade 4 is forced to the maximum so that the
  // upper limit is met with any seed.
  for (int g = 0; g < kGrades; ++g) m.classCounts[g] = below(kMaxClassesPerGrade + 1);
  m.classCounts[4] = kMaxClassesPerGrade;
  fillClassList(m);
  for (int c = 0; c < m.classCount; ++c) {
    m.classInfo[c].ruleScheme = below(kRuleSchemes);
    m.classInfo[c].curriculumScheme = below(kCurriculumSchemes);
    // Drawn up to kMaxTeachers and not up to the 200 teachers entered below, so a class may name a
    // number that has no filled record, and the document has to keep it.
    m.classInfo[c].headTeacher = below(kMaxTeachers + 1);
  }
  // Numbering starts at 1 and record 0 stays untouched. About one teacher in five gets random
  // unavailable slots; one draw has 32 bits and a week has 49 slots, so two draws are joined and
  // the surplus high bits masked off.
  m.teacherCount = 200;
  for (int n = 1; n <= m.teacherCount; ++n)
    m.teachers[n] = {n % 7 == 0 ? QStringLiteral("王\"芳\\[%1]{}").arg(n) : QStringLiteral("教师%1").arg(n),
                     below(kSubjects), below(5) == 0 ? (SlotSet(rng()) << 32 | rng()) & kAllWeekSlots : 0};
  // Fixed by hand because other tests count on it: the refusal cases edit the first teacher's slot
  // list, which must exist, and the version test expects the full week back.
  m.teachers[1].unavailable = kAllWeekSlots;
  for (int n = 1; n <= m.teacherCount; ++n) {
    // Zero means that no limit is set. With a highest limit of 7 the remainder is taken by 8:
    // teacher 1 gets 1 a day and 3 in a row, teacher 3 gets 3 and 1, teacher 8 gets 0 and 0. Set
    // and unset limits thus both occur, as do both ends of the range.
    m.teachers[n].maxPerDay = n % (kMaxDayLimit + 1);
    m.teachers[n].maxConsecutive = n * 3 % (kMaxDayLimit + 1);
  }
  m.consecutiveAcrossNoon = true;
  // Slots count seven to a day from Monday, so 16 and 17 are Wednesday's third and fourth morning
  // periods, and 0 and 48 are the two ends of the week. The last activity has no slots, which is
  // allowed as long as the list itself is written. The refusal cases address these three by index,
  // so their order matters.
  m.activities = {{QStringLiteral("数学\"教研\" [周三]"), 2, slotBit(16) | slotBit(17)},
                  {QStringLiteral("体育组"), 5, slotBit(0) | slotBit(48)},
                  {QStringLiteral("未定时间"), 26, 0}};
  // Subjects are deliberately not in ascending order; the limits must come back as listed, and the
  // duplicate case relies on subject 5 being first.
  m.venueLimits = {{5, 3}, {20, 1}, {1, kMaxClasses}};
  // Rows past the class list too: allocation files and the data files may
  // fill them, and the document keeps them.
  for (int c = 0; c < kClassRows; ++c) {
    // Leaves about a quarter of the rows at their defaults, so the school mixes filled rows with
    // empty ones.
    if (below(4) == 0) continue;
    for (int s = 0; s < kSubjects; ++s) m.assignment[s][c] = std::uint8_t(below(256));
    for (int t = 0; t < kWeekSlots; ++t) {
      m.slotSubject[t][c] = std::uint8_t(below(kSubjectNA + 1));
      // The draw has one value more than the subjects up to kSubjectNA, and that extra one becomes
      // kPresetNotTaught. Lessons and presets are drawn independently, so they disagree in many
      // slots; the last test needs that difference.
      const int preset = below(kSubjectNA + 2);
      m.slotPreset[t][c] = std::uint8_t(preset == kSubjectNA + 1 ? kPresetNotTaught : preset);
      m.slotTeacher[t][c] = std::uint8_t(below(256));
    }
  }
  for (int r = 0; r < kTerms; ++r)
    for (int p = 0; p < kPeriodsPerDay; ++p) {
      // Rows 2 and 3 hold the end times of terms 0 and 1. They are filled with a text that is no
      // time, so a document that carried them through, instead of working them out from the start
      // times, would fail the round-trip test. A blank start keeps a blank end.
      const QString& start = m.periodTimes[r][p];
      m.periodTimes[r + 2][p] = start.trimmed().isEmpty() ? start : QStringLiteral("stale");
    }
  return d;
}

// Goes field by field, so a field added to the schemes must be added here too, or its loss in a
// round trip goes unnoticed.
bool sameSchemes(const SchoolModel& a, const SchoolModel& b) {
  for (int i = 0; i < kCurriculumSchemes; ++i)
    if (a.curriculumSchemes[i].name != b.curriculumSchemes[i].name ||
        a.curriculumSchemes[i].periods != b.curriculumSchemes[i].periods)
      return false;
  return true;
}

// Covers the whole record array, including record 0 and those past teacherCount, so a value that
// ends up in an unused record also counts as a difference.
bool sameTeachers(const SchoolModel& a, const SchoolModel& b) {
  for (int n = 0; n < kTeacherRecords; ++n)
    if (a.teachers[n].name != b.teachers[n].name || a.teachers[n].subject != b.teachers[n].subject ||
        a.teachers[n].unavailable != b.teachers[n].unavailable || a.teachers[n].maxPerDay != b.teachers[n].maxPerDay ||
        a.teachers[n].maxConsecutive != b.teachers[n].maxConsecutive)
      return false;
  return true;
}

// One entry per variable, used in two directions: same must be false between the busy school and a
// blank one, and true between the busy school and its reopened copy. The name appears in the
// failure text.
struct Variable {
  const char* name;
  std::function<bool(const SchoolDocument&, const SchoolDocument&)> same;
};

// Every variable the document keeps. periodTimes rows 2 and 3 are not stored
// but follow from the start times and the minutes.
const std::vector<Variable>& variables() {
  // A variable added to the document needs an entry here and a value away from its default in
  // busySchool. Without the entry nothing compares it; without the value the comparison with a
  // blank document fails.
  static const std::vector<Variable> table = {
      {"schoolName", [](auto& a, auto& b) { return a.schoolName == b.schoolName; }},
      {"minutesPerPeriod", [](auto& a, auto& b) { return a.minutesPerPeriod == b.minutesPerPeriod; }},
      {"exportOptions", [](auto& a, auto& b) { return a.exportOptions == b.exportOptions; }},
      {"term", [](auto& a, auto& b) { return a.term == b.term; }},
      {"hasTimetable", [](auto& a, auto& b) { return a.hasTimetable == b.hasTimetable; }},
      {"divisionSettings", [](auto& a, auto& b) { return a.model.divisionSettings == b.model.divisionSettings; }},
      {"ruleFlags", [](auto& a, auto& b) { return a.model.ruleFlags == b.model.ruleFlags; }},
      {"curriculumSchemes", [](auto& a, auto& b) { return sameSchemes(a.model, b.model); }},
      {"periodTimes starts",
       [](auto& a, auto& b) {
         // Compares the start rows alone, since the saved side holds "stale" in its end rows and
         // could not equal a correctly opened document.
         return a.model.periodTimes[0] == b.model.periodTimes[0] && a.model.periodTimes[1] == b.model.periodTimes[1];
       }},
      {"classCounts", [](auto& a, auto& b) { return a.model.classCounts == b.model.classCounts; }},
      {"classCount", [](auto& a, auto& b) { return a.model.classCount == b.model.classCount; }},
      {"classInfo", [](auto& a, auto& b) { return a.model.classInfo == b.model.classInfo; }},
      {"teacherCount", [](auto& a, auto& b) { return a.model.teacherCount == b.model.teacherCount; }},
      {"teachers", [](auto& a, auto& b) { return sameTeachers(a.model, b.model); }},
      {"assignment", [](auto& a, auto& b) { return a.model.assignment == b.model.assignment; }},
      {"slotSubject", [](auto& a, auto& b) { return a.model.slotSubject == b.model.slotSubject; }},
      {"slotPreset", [](auto& a, auto& b) { return a.model.slotPreset == b.model.slotPreset; }},
      {"slotTeacher", [](auto& a, auto& b) { return a.model.slotTeacher == b.model.slotTeacher; }},
      {"activities", [](auto& a, auto& b) { return a.model.activities == b.model.activities; }},
      {"venueLimits", [](auto& a, auto& b) { return a.model.venueLimits == b.model.venueLimits; }},
      {"consecutiveAcrossNoon", [](auto& a, auto& b) { return a.model.consecutiveAcrossNoon == b.model.consecutiveAcrossNoon; }},
  };
  return table;
}

TEST(SchoolDocument, SaveAndOpenRestoreEveryVariable) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("school.kelvora"));
  const SchoolDocument blank;
  for (const std::uint32_t seed : {1u, 2u}) {
    const auto saved = busySchool(seed);
    ASSERT_EQ(saveSchoolDocument(*saved, path), QString());
    const SchoolDocumentResult opened = loadSchoolDocument(path);
    ASSERT_TRUE(opened.document) << opened.error.toStdString();
    for (const Variable& v : variables()) {
      EXPECT_FALSE(v.same(*saved, blank)) << v.name << " is left at its default, so the test proves nothing";
      EXPECT_TRUE(v.same(*saved, *opened.document)) << v.name << ", seed " << seed;
    }
    // Derived values are rebuilt, not taken on trust.
    const SchoolModel& m = opened.document->model;
    EXPECT_EQ(m.subjectNames[27][0], QStringLiteral("NA(不排)"));
    EXPECT_EQ(m.gradeShortNames[7], QStringLiteral("初一"));
    EXPECT_EQ(m.periodTimes[3][3], QStringLiteral("     "));
    for (int p = 0; p < kPeriodsPerDay; ++p)
      if (!m.periodTimes[0][p].trimmed().isEmpty()) {
        // The 40 is busySchool's minutesPerPeriod: a start of 18:55 must give an end of 19:35.
        // Comparing parsed times also catches a leftover "stale", which parses to an invalid time.
        EXPECT_EQ(QTime::fromString(m.periodTimes[0][p], QStringLiteral("HH:mm")).addSecs(40 * 60),
                  QTime::fromString(m.periodTimes[2][p], QStringLiteral("HH:mm")));
      }
    // Saving what was opened gives the same file.
    EXPECT_EQ(schoolDocumentJson(*opened.document), schoolDocumentJson(*saved));
  }
}

TEST(SchoolDocument, OnlyTheNewDataMakesAVersionTwoDocument) {
  auto school = busySchool(6);
  const QJsonObject withData = QJsonDocument::fromJson(schoolDocumentJson(*school)).object();
  EXPECT_EQ(withData.value(QStringLiteral("version")).toInt(), 2);

  // Without teacher limits, activities or venue limits the document is
  // version 1 with none of the new keys, and opens to the same bytes.
  school->model.activities.clear();
  school->model.venueLimits.clear();
  school->model.consecutiveAcrossNoon = false;
  // Runs over all the records, since a single limit left anywhere could keep the document at
  // version 2.
  for (Teacher& t : school->model.teachers) {
    t.unavailable = 0;
    t.maxPerDay = t.maxConsecutive = 0;
  }
  const QByteArray v1 = schoolDocumentJson(*school);
  const QJsonObject root = QJsonDocument::fromJson(v1).object();
  EXPECT_EQ(root.value(QStringLiteral("version")).toInt(), 1);
  for (const char* key : {"activities", "venueLimits", "consecutiveAcrossNoon"})
    EXPECT_FALSE(root.contains(QString::fromUtf8(key))) << key;
  // These keys sit inside the teacher objects, not at the top level, so the raw text is searched
  // for them. That works because no name in busySchool contains one of these words.
  for (const char* key : {"unavailable", "maxPerDay", "maxConsecutive"}) EXPECT_FALSE(v1.contains(key)) << key;
  const SchoolDocumentResult opened = parseSchoolDocument(v1);
  ASSERT_TRUE(opened.document) << opened.error.toStdString();
  EXPECT_FALSE(hasTimeConstraints(opened.document->model));
  EXPECT_EQ(schoolDocumentJson(*opened.document), v1);

  // Each day limit alone, and the noon rule alone, make version 2, written
  // only where set, and come back.
  for (const auto& set : std::initializer_list<std::function<void(SchoolModel&)>>{
           [](SchoolModel& m) { m.teachers[3].maxPerDay = 4; }, [](SchoolModel& m) { m.teachers[3].maxConsecutive = 1; },
           [](SchoolModel& m) { m.consecutiveAcrossNoon = true; }}) {
    // Each round starts from a fresh copy of the version 1 document, so the one change made by set
    // is all that can raise the version.
    SchoolDocument limited = *opened.document;
    set(limited.model);
    const QByteArray v2 = schoolDocumentJson(limited);
    EXPECT_EQ(QJsonDocument::fromJson(v2).object().value(QStringLiteral("version")).toInt(), 2);
    const SchoolDocumentResult back = parseSchoolDocument(v2);
    ASSERT_TRUE(back.document) << back.error.toStdString();
    EXPECT_TRUE(back.document->model.teachers == limited.model.teachers);
    EXPECT_EQ(back.document->model.consecutiveAcrossNoon, limited.model.consecutiveAcrossNoon);
    EXPECT_EQ(schoolDocumentJson(*back.document), v2);
  }

  // A version 2 document may leave out what it does not use.
  QJsonObject sparse = withData;
  // withData was taken before the school was stripped, so it still has the teachers' limits and
  // the noon rule. Removing two lists checks that a missing list opens as an empty one while the
  // rest is kept.
  sparse.remove(QStringLiteral("activities"));
  sparse.remove(QStringLiteral("venueLimits"));
  const SchoolDocumentResult fewer = parseSchoolDocument(QJsonDocument(sparse).toJson());
  ASSERT_TRUE(fewer.document) << fewer.error.toStdString();
  EXPECT_TRUE(fewer.document->model.activities.empty());
  EXPECT_EQ(fewer.document->model.teachers[1].unavailable, kAllWeekSlots);
}

TEST(SchoolDocument, SavingIsAtomicAndReportsFailure) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("school.kelvora"));
  const auto first = busySchool(1);
  ASSERT_EQ(saveSchoolDocument(*first, path), QString());
  // Into a folder that does not exist: a message, and nothing written.
  const QString nowhere = dir.filePath(QStringLiteral("missing/school.kelvora"));
  EXPECT_FALSE(saveSchoolDocument(*first, nowhere).isEmpty());
  // The second save below goes to the path already filled by the first, so it takes the replacing
  // route and not the creating one.
  EXPECT_FALSE(QFile::exists(nowhere));
  // Replacing a document leaves no temporary file beside it.
  ASSERT_EQ(saveSchoolDocument(*busySchool(2), path), QString());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("school.kelvora")});
}

// Edits of a saved document, addressed by a path of keys and indexes.
using Step = std::variant<int, const char*>;

// Returns a copy of node with the value at path replaced, leaving the original alone. Each call
// takes one step, edits the child and puts it back into its own copy of the parent. Removal is
// done one step early, at the parent, because a child cannot take itself out. A missing key is
// created, but an array index must exist.
QJsonValue edited(const QJsonValue& node, std::span<const Step> path, const QJsonValue& value) {
  if (path.empty()) return value;
  const bool last = path.size() == 1;
  if (const auto* key = std::get_if<const char*>(&path[0])) {
    QJsonObject o = node.toObject();
    const QString k = QString::fromUtf8(*key);
    if (last && value.isUndefined()) o.remove(k);
    else o[k] = edited(o.value(k), path.subspan(1), value);
    return o;
  }
  QJsonArray a = node.toArray();
  const int i = std::get<int>(path[0]);
  if (last && value.isUndefined()) a.removeAt(i);
  else a[i] = edited(a.at(i), path.subspan(1), value);
  return a;
}

struct BadValue {
  const char* what;
  std::vector<Step> path;
  QJsonValue value;     // Undefined: the element is removed
  const char* message;  // a piece of the expected message
};

TEST(SchoolDocument, BadDocumentsAreRefusedWithAMessageNamingTheProblem) {
  const auto good = busySchool(3);
  const QJsonObject root = QJsonDocument::fromJson(schoolDocumentJson(*good)).object();
  // The untouched document has to pass through the same conversion first; otherwise a fault in the
  // starting point would make all the refusals below succeed for the wrong reason.
  ASSERT_TRUE(parseSchoolDocument(QJsonDocument(root).toJson()).document);

  const QJsonValue removed(QJsonValue::Undefined);
  // Many values lie one step outside the accepted range, such as 21 weekly periods, slot 49 or 256
  // minutes, so a limit that is off by one shows up. The duplicate cases copy a value from an
  // earlier entry of busySchool: slot 16, the second activity's name, subject 5.
  const std::vector<BadValue> cases = {
      {"a later version", {"version"}, 4, "版本为 4"},
      {"an older version", {"version"}, 0, "版本为 0"},
      {"not our format", {"format"}, QStringLiteral("other"), "kelvora-school"},
      {"weekly periods above 20", {"curriculumSchemes", 2, "periods", 3, 5}, 21, "curriculumSchemes[2].periods[3][5]"},
      {"a fraction", {"minutesPerPeriod"}, 45.5, "minutesPerPeriod 应为整数"},
      {"minutes past a byte", {"minutesPerPeriod"}, 256, "minutesPerPeriod 为 256"},
      {"five morning periods", {"divisions", 1, "morningPeriods"}, 5, "divisions[1].morningPeriods"},
      {"four periods in an afternoon", {"divisions", 0, "lastSlotCode"}, 16 * 1 + 4, "divisions[0].lastSlotCode"},
      {"a rule for subject 27", {"ruleSchemes", 0, "morningOnly", 0}, 27, "ruleSchemes[0].morningOnly[0]"},
      {"a scheme name too long for kb.dat", {"curriculumSchemes", 3, "name"}, QString(48, QChar(u'课')),
       "curriculumSchemes[3].name"},
      {"a time that is no time", {"periodTimes", "spring", 2}, QStringLiteral("25:00"), "periodTimes.spring[2]"},
      {"32 classes in a grade", {"classCounts", 4}, 32, "classCounts[4]"},
      {"a class missing from the list", {"classes", 0}, removed, "classes 应有"},
      {"rule scheme 6", {"classes", 1, "ruleScheme"}, 6, "classes[1].ruleScheme"},
      {"a name that is a number", {"teachers", 0, "name"}, 5, "teachers[0].name 应为文本"},
      {"teacher number 256", {"assignment", 0, "teachers", 1}, 256, "assignment[0].teachers[1]"},
      {"class row 416", {"master", 0, "row"}, 416, "master[0].row"},
      {"preset 29", {"master", 0, "presets", 3}, 29, "master[0].presets[3]"},
      {"a short timetable row", {"master", 0, "subjects", 48}, removed, "master[0].subjects 应有 49 项"},
      {"a missing value", {"hasTimetable"}, removed, "缺少 hasTimetable"},
      {"a term of its own", {"term"}, QStringLiteral("summer"), "term"},
      {"a division that is text", {"divisions", 2}, QStringLiteral("高中"), "divisions[2] 应为对象"},
      {"slot 49", {"teachers", 0, "unavailable", 0}, 49, "teachers[0].unavailable[0] 为 49，应在 0 到 48"},
      {"a negative slot", {"activities", 0, "slots", 1}, -1, "activities[0].slots[1] 为 -1"},
      {"a slot twice", {"activities", 0, "slots", 1}, 16, "activities[0].slots[1] 为 16，这个时段在前面已经列出"},
      {"unavailable as a number", {"teachers", 0, "unavailable"}, 16, "teachers[0].unavailable 应为数组"},
      {"an activity of no subject", {"activities", 1, "subject"}, 0, "activities[1].subject 为 0，应在 1 到 26"},
      {"an activity of subject 27", {"activities", 1, "subject"}, 27, "activities[1].subject 为 27"},
      {"an activity without a name", {"activities", 2, "name"}, QStringLiteral("  "), "activities[2].name 为空"},
      {"two activities of one name", {"activities", 2, "name"}, QStringLiteral("体育组"), "与前面的教研活动重名"},
      {"an activity without slots", {"activities", 2, "slots"}, removed, "缺少 activities[2].slots"},
      {"a venue for no class", {"venueLimits", 0, "maxClasses"}, 0, "venueLimits[0].maxClasses 为 0，应在 1 到 403"},
      {"a venue of subject 27", {"venueLimits", 1, "subject"}, 27, "venueLimits[1].subject 为 27"},
      {"two limits of one subject", {"venueLimits", 2, "subject"}, 5, "venueLimits[2].subject 为 5，该科目的场地限制已在前面给出"},
      {"venue limits as an object", {"venueLimits"}, QJsonObject(), "venueLimits 应为数组"},
      {"eight lessons a day", {"teachers", 0, "maxPerDay"}, 8, "teachers[0].maxPerDay 为 8，应在 1 到 7 之间"},
      {"no lesson in a row", {"teachers", 0, "maxConsecutive"}, 0, "teachers[0].maxConsecutive 为 0，应在 1 到 7 之间"},
      {"lessons a day as text", {"teachers", 0, "maxPerDay"}, QStringLiteral("4"), "teachers[0].maxPerDay 应为整数"},
      {"the noon rule as a number", {"consecutiveAcrossNoon"}, 1, "consecutiveAcrossNoon 应为 true 或 false"},
  };
  for (const BadValue& c : cases) {
    // Starts from the intact root each time, so the cases do not build on one another and the
    // message can be tied to a single change.
    const QJsonValue changed = edited(root, c.path, c.value);
    const SchoolDocumentResult result = parseSchoolDocument(QJsonDocument(changed.toObject()).toJson());
    EXPECT_FALSE(result.document) << c.what;
    EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.message)))
        << c.what << ": " << result.error.toStdString();
  }

  // The same row twice, more teachers than there are numbers, and files that
  // are not documents at all.
  QJsonArray rows = root.value(QStringLiteral("assignment")).toArray();
  rows.append(rows.first());
  QJsonObject twice = root;
  twice[QStringLiteral("assignment")] = rows;
  EXPECT_TRUE(parseSchoolDocument(QJsonDocument(twice).toJson()).error.contains(QStringLiteral("重复")));
  QJsonArray staff;
  // Numbers 1 to 255 fit, so 256 entries are one too many; each entry is valid by itself.
  for (int i = 0; i < 256; ++i) staff.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("x")}, {QStringLiteral("subject"), 0}});
  QJsonObject crowded = root;
  crowded[QStringLiteral("teachers")] = staff;
  EXPECT_TRUE(parseSchoolDocument(QJsonDocument(crowded).toJson()).error.contains(QStringLiteral("最多可有 255 项")));
  // In turn: an object cut off midway, valid JSON whose root is an array, bytes that are not JSON,
  // and no bytes at all.
  for (const QByteArray& junk : {QByteArray("{\"format\": \"kelvora-school\", "), QByteArray("[1, 2]"),
                                 QByteArray("\x89PNG\r\n", 6), QByteArray()})
    EXPECT_FALSE(parseSchoolDocument(junk).error.isEmpty()) << junk.toStdString();

  QTemporaryDir dir;
  EXPECT_TRUE(loadSchoolDocument(dir.filePath(QStringLiteral("none.kelvora"))).error.contains(QStringLiteral("不存在")));
}

// A parser keeps one of two values under one key without a word; the
// document is refused instead, whichever way the key is spelled.
TEST(SchoolDocument, RepeatedKeysAreRefused) {
  const struct {
    const char* json;
    const char* repeated;  // empty: none
  } cases[] = {
      {R"({"a": 1, "b": [1, 2], "c": {"a": 1}})", ""},
      {R"({"a": 1, "a": 2})", "a"},
      {R"({"a": 1, "\u0061": 2})", "a"},
      {R"({"中": 1, "\u4e2d": 2})", "中"},
      {R"({"x": [{"k": 1}, {"k": 2, "k": 3}]})", "x[1].k"},
      {R"({"x": {"a": 1}, "y": {"a": 1}, "z": [[], {}]})", ""},
      {R"({"s": "a,\"b\": {", "b": 1, "t": "}]"})", ""},
      {R"({"s": "\\", "s": 1})", "s"},
      {R"([{"a": true}, {"b": null, "b": false}])", "[1].b"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(repeatedKey(QByteArray(c.json)), QString::fromUtf8(c.repeated)) << c.json;

  QByteArray json = schoolDocumentJson(*busySchool(4));
  ASSERT_TRUE(parseSchoolDocument(json).document);
  // Placed right after the opening brace with its own comma, so the text stays valid JSON and the
  // repeated key is all that can be objected to.
  json.insert(json.indexOf('{') + 1, QByteArray("\"schoolName\": \"别的学校\","));
  const SchoolDocumentResult twice = parseSchoolDocument(json);
  EXPECT_FALSE(twice.document);
  EXPECT_TRUE(twice.error.contains(QStringLiteral("schoolName 出现了两次"))) << twice.error.toStdString();
}

void loadPersistentHalf(const DataFiles& files, SchoolModel& m) {
  files.loadPeriodTimes(m);
  files.loadMaster(m);
  files.loadCurriculumSchemes(m);
  files.loadDivisions(m);
  files.loadRules(m);
}

TEST(SchoolDocument, OpeningRewritesTheDataFiles) {
  QTemporaryDir dir;
  // Data files of another school first, so every byte must be replaced.
  {
    // The inner scope closes this DataFiles before another one opens the same folder.
    DataFiles files(dir.path());
    files.openAll();
    ASSERT_EQ(writePersistentHalf(*busySchool(4), files), QString());
  }
  const auto document = busySchool(5);
  DataFiles files(dir.path());
  ASSERT_TRUE(files.openAll().allWritable());
  ASSERT_EQ(writePersistentHalf(*document, files), QString());

  SchoolModel read;
  loadPersistentHalf(files, read);
  const SchoolModel& m = document->model;
  EXPECT_EQ(read.divisionSettings, m.divisionSettings);
  EXPECT_EQ(read.ruleFlags, m.ruleFlags);
  EXPECT_TRUE(sameSchemes(read, m));
  EXPECT_EQ(read.periodTimes[0], m.periodTimes[0]);
  EXPECT_EQ(read.periodTimes[1], m.periodTimes[1]);
  for (int t = 0; t < kWeekSlots; ++t) {
    EXPECT_EQ(read.slotPreset[t], m.slotPreset[t]) << "slot " << t;
    for (int c = 0; c < kClassRows; ++c) {
      const int preset = m.slotPreset[t][c];
      // Reading the master files fills both tables from the presets: a preset subject comes back
      // as the lesson too, and a slot marked as not taught comes back as 0. The document's own
      // slotSubject is therefore not what is compared here.
      ASSERT_EQ(read.slotSubject[t][c], preset == kPresetNotTaught ? 0 : preset) << "slot " << t << " class " << c;
    }
  }
  const ExportSettings settings = files.readSettings();
  EXPECT_EQ(settings.minutesPerPeriod, 40);
  // Three bytes come back here, though busySchool sets seven export options.
  EXPECT_EQ(settings.exportChecks, (std::array<std::uint8_t, 3>{0, 1, 0}));
  EXPECT_EQ(files.readSchoolName(), document->schoolName);

  // A start-up from these files sees the same persistent half again.
  const auto restarted = schoolFromDataFiles(files);
  EXPECT_EQ(restarted->schoolName, document->schoolName);
  EXPECT_EQ(restarted->model.ruleFlags, m.ruleFlags);
  EXPECT_EQ(restarted->model.slotPreset, m.slotPreset);
}

TEST(SchoolDocument, DataFilesThatCannotBeWrittenAreNamed) {
  QTemporaryDir dir;
  DataFiles files(dir.path());  // never opened: nothing can be written
  // All seven names must appear in one message, so writing has to carry on after the first file
  // fails and collect the failures.
  const QString error = writePersistentHalf(*busySchool(1), files);
  for (const char* name : {"ks.dat", "kmgh.dat", "kb.dat", "prec.dat", "pyrec.dat", "sjj.dat", "set.ini"})
    EXPECT_TRUE(error.contains(QString::fromUtf8(name))) << name << ": " << error.toStdString();
}

}  // namespace

TEST(SchoolDocument, ARunsLessonsNeverReachTheMasterFiles) {
  // The same school with and without a run's timetable: opening either
  // leaves the same prec.dat and pyrec.dat, the presets' table.
  const auto scheduled = busySchool(7);
  scheduled->hasTimetable = true;
  SchoolDocument unscheduled = *scheduled;
  unscheduled.hasTimetable = false;
  for (int t = 0; t < kWeekSlots; ++t)
    for (int c = 0; c < kClassRows; ++c) {
      // Rebuilds what the school looks like before a run: each lesson equals its preset, or 0
      // where the slot is not taught, and no teacher is placed.
      const int preset = unscheduled.model.slotPreset[t][c];
      unscheduled.model.slotSubject[t][c] = std::uint8_t(preset == kPresetNotTaught ? 0 : preset);
      unscheduled.model.slotTeacher[t][c] = 0;
    }
  // Guards against an empty proof: if both schools had the same lessons, equal files would say
  // nothing about whether a run's lessons are kept out.
  ASSERT_NE(scheduled->model.slotSubject, unscheduled.model.slotSubject);
  // First index: 0 for the school with a run, 1 for the one without. Second index: 0 for prec.dat,
  // 1 for pyrec.dat.
  QByteArray master[2][2];
  for (int i = 0; i < 2; ++i) {
    // A new folder for each school, so the second result cannot be bytes left over from the first.
    QTemporaryDir dir;
    DataFiles files(dir.path());
    files.openAll();
    ASSERT_EQ(writePersistentHalf(i == 0 ? *scheduled : unscheduled, files), QString());
    master[i][0] = files.readBytes(DataFiles::Prec, 0, DataFiles::kMasterFileSize);
    master[i][1] = files.readBytes(DataFiles::Pyrec, 0, DataFiles::kMasterFileSize);
  }
  EXPECT_EQ(master[0][0], master[1][0]);
  EXPECT_EQ(master[0][1], master[1][1]);
}
