/*
 * Checks a parsed JSON object value by value and copies it into a SchoolDocument. Each section
 * method fetches values with member, passes them through a typed helper such as integer or text,
 * and builds a path like "a[2].b" for the message. The first failure is kept in error_; from then
 * on the helpers return harmless defaults, so the section methods can run on without testing every
 * step. The document is therefore usable only if ok() still holds after read. Sections that came
 * with later versions may be absent, while the others are required.
 */
#include "schooldocumentreader.h"

#include "documentkeys.h"
#include "gbk.h"
#include "schooldocument.h"
#include "classlist.h"
#include "subjectnames.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace kelvora {

namespace {

// Names and other free texts: generous, but a bound all the same.
constexpr int kMaxSchemeNameBytes = 94;  // what a kb.dat record holds

// The index is counted from 0, so at("a", 2) gives "a[2]", and dot on that with "b" gives
// "a[2].b". With an empty path dot returns the bare key, so root keys have no leading dot.
QString at(const QString& path, int index) { return path + u'[' + QString::number(index) + u']'; }
QString dot(const QString& path, const QString& key) { return path.isEmpty() ? key : path + u'.' + key; }

// The length is tested first, which makes the fixed positions valid to read. Comparing with '0'
// and '9' lets in ASCII digits only, so toInt cannot meet a sign or a blank. "23:59" passes;
// "24:00" and "8:00" do not.
bool isTime(const QString& t) {
  if (t.size() != 5 || t[2] != u':') return false;
  for (int i : {0, 1, 3, 4})
    if (t[i] < u'0' || t[i] > u'9') return false;
  return t.left(2).toInt() < 24 && t.mid(3).toInt() < 60;
}

// A last-slot code the data files keep: 0 (unset) or a valid one.
bool isLastSlotCode(int b) { return b == 0 || LastSlotCode::decode(b).isValid(); }

}  // namespace

// The order of this table ties each key to its index in ruleFlags, and both the writer and
// readRules go through it. Moving an entry would make existing files load their rules under
// another kind. A kind out of range gives a null string.
QString ruleKindKey(int kind) {
  static const QString keys[kRuleKinds] = {
      docKey::morningOnly,      docKey::afternoonOnly,
      docKey::notLastAfternoon, docKey::onlyLastAfternoon,
      docKey::oncePerDay,       docKey::oncePerHalfDay,
      docKey::notFirstMorning,  docKey::doublePeriod};
  return kind >= 0 && kind < kRuleKinds ? keys[kind] : QString();
}

// Every number other than 1 gives the spring key; callers pass 0 or 1.
QString termKey(int term) { return term == 1 ? docKey::autumn : docKey::spring; }

// Each section fills its own part of the document, and the order decides which problem is reported
// when a file has several. The caller must have put the documented subject names into the model
// first, since readSubjectNames replaces only those the file gives.
void SchoolDocumentReader::read(const QJsonObject& root, SchoolDocument& out) {
  readSettings(root, out);
  readDivisions(root, out);
  readRules(root, out);
  readCurriculum(root, out);
  readPeriodTimes(root, out);
  readClasses(root, out);
  readTeachers(root, out);
  readAssignment(root, out);
  readMaster(root, out);
  readActivities(root, out);
  readVenueLimits(root, out);
  readSubjectNames(root, out);
  // Version 2: whether a run of lessons goes on across the noon break; absent: it does not.
  if (root.contains(docKey::consecutiveAcrossNoon))
    out.model.consecutiveAcrossNoon = boolean(root.value(docKey::consecutiveAcrossNoon), docKey::consecutiveAcrossNoon);
}

void SchoolDocumentReader::readSettings(const QJsonObject& root, SchoolDocument& out) {
  out.schoolName = text(member(root, docKey::schoolName, {}), docKey::schoolName);
  out.minutesPerPeriod =
      integer(member(root, docKey::minutesPerPeriod, {}), docKey::minutesPerPeriod, 0, 255);
  const QString optionsPath = docKey::exportOptions;
  // After a failure the array is empty, so the loop below does not run and the options keep their
  // defaults.
  const QJsonArray options = array(member(root, optionsPath, {}), optionsPath, SchoolDocument::kExportOptions);
  for (int i = 0; i < options.size(); ++i) out.exportOptions[i] = boolean(options[i], at(optionsPath, i));
  const QString term = text(member(root, docKey::term, {}), docKey::term);
  // Tested only while ok(), because after an earlier failure the term is merely the empty default.
  if (ok() && term != termKey(0) && term != termKey(1))
    fail(QStringLiteral("学校文件中的 term 为“%1”，应为 spring 或 autumn").arg(term));
  out.term = term == termKey(1) ? 1 : 0;
  out.hasTimetable = boolean(member(root, docKey::hasTimetable, {}), docKey::hasTimetable);
}

void SchoolDocumentReader::readDivisions(const QJsonObject& root, SchoolDocument& out) {
  const QString path = docKey::divisions;
  const QJsonArray divisions = array(member(root, path, {}), path, kDivisions);
  for (int d = 0; d < divisions.size(); ++d) {
    const QString here = at(path, d);
    const QJsonObject o = object(divisions[d], here);
    DivisionSettings& s = out.model.divisionSettings[d];
    s.takesPart = boolean(member(o, docKey::takesPart, here), dot(here, docKey::takesPart)) ? 1 : 0;
    // Zero is accepted as well as the real period counts.
    s.morning = std::uint8_t(oneOf(member(o, docKey::morningPeriods, here),
                              dot(here, docKey::morningPeriods), {0, 3, 4}));
    s.afternoon = std::uint8_t(oneOf(member(o, docKey::afternoonPeriods, here),
                              dot(here, docKey::afternoonPeriods), {0, 2, 3}));
    const QString codePath = dot(here, docKey::lastSlotCode);
    const int code = integer(member(o, docKey::lastSlotCode, here), codePath, 0, 255);
    // Any byte passes the range check, so the code is tested on its own. By the formula in the
    // message, 18 = 16 × 1 + 2 reads as half day 1, period 2; 0 is accepted as unset.
    if (ok() && !isLastSlotCode(code))
      fail(QStringLiteral("学校文件中的 %1 为 %2，不是有效的排课截止代码（16 × 半天 + 节数）").arg(codePath).arg(code));
    s.lastSlot = std::uint8_t(code);
  }
}

void SchoolDocumentReader::readRules(const QJsonObject& root, SchoolDocument& out) {
  const QString path = docKey::ruleSchemes;
  const QJsonArray schemes = array(member(root, path, {}), path, kRuleSchemes);
  for (int r = 0; r < schemes.size(); ++r) {
    const QString here = at(path, r);
    const QJsonObject o = object(schemes[r], here);
    for (int k = 0; k < kRuleKinds; ++k) {
      const QString kindPath = dot(here, ruleKindKey(k));
      // The size of -1 asks for no fixed length, only for at most kListedSubjects entries. An
      // empty list is valid and sets no flag.
      const QJsonArray subjects = array(member(o, ruleKindKey(k), here), kindPath, -1, kListedSubjects);
      // Each number read is used directly as an index. That holds even after a failure, because
      // integer then returns its lower bound, 0. A subject listed twice just sets the same flag
      // again.
      for (int i = 0; i < subjects.size(); ++i)
        out.model.ruleFlags[r][k][integer(subjects[i], at(kindPath, i), 0, kListedSubjects - 1)] = 1;
    }
  }
}

void SchoolDocumentReader::readCurriculum(const QJsonObject& root, SchoolDocument& out) {
  const QString path = docKey::curriculumSchemes;
  const QJsonArray schemes = array(member(root, path, {}), path, kCurriculumSchemes);
  for (int i = 0; i < schemes.size(); ++i) {
    const QString here = at(path, i);
    const QJsonObject o = object(schemes[i], here);
    CurriculumScheme& scheme = out.model.curriculumSchemes[i];
    const QString namePath = dot(here, docKey::name);
    scheme.name = text(member(o, docKey::name, here), namePath);
    // The name fits when cutting it to the limit changes nothing. The limit is in GBK bytes, not
    // characters: 47 Chinese characters at two bytes each make exactly 94 and pass, while 48 do
    // not.
    if (ok() && truncateToGbkBytes(scheme.name, kMaxSchemeNameBytes) != scheme.name)
      fail(QStringLiteral("学校文件中的 %1 过长：课程方案名称最多 %2 个字节（GBK）").arg(namePath).arg(kMaxSchemeNameBytes));
    const QString periodsPath = dot(here, docKey::periods);
    // One row per grade and one number per subject, both of exact length, so a short row is
    // refused instead of being padded with zeros.
    const QJsonArray grades = array(member(o, docKey::periods, here), periodsPath, kGrades);
    for (int g = 0; g < grades.size(); ++g) {
      const QJsonArray subjects = array(grades[g], at(periodsPath, g), kSubjects);
      for (int s = 0; s < subjects.size(); ++s)
        scheme.periods[g][s] = std::uint8_t(integer(subjects[s], at(at(periodsPath, g), s), 0, 20));
    }
  }
}

void SchoolDocumentReader::readPeriodTimes(const QJsonObject& root, SchoolDocument& out) {
  const QString path = docKey::periodTimes;
  const QJsonObject terms = object(member(root, path, {}), path);
  for (int r = 0; r < kTerms; ++r) {
    const QString termPath = dot(path, termKey(r));
    const QJsonArray times = array(member(terms, termKey(r), path), termPath, kPeriodsPerDay);
    for (int p = 0; p < times.size(); ++p) {
      const QString t = text(times[p], at(termPath, p));
      // Up to five blanks, or empty text, mean that no time is set. Six blanks are neither blank
      // here nor a time, and are refused.
      const bool blank = t.trimmed().isEmpty() && t.size() <= 5;
      if (ok() && !blank && !isTime(t))
        fail(QStringLiteral("学校文件中的 %1 为“%2”，应为 HH:MM 形式的时间或空白").arg(at(termPath, p), t));
      // Either form of blank is stored as five spaces, the same width as "HH:MM", so the model
      // holds a single form of an unset time.
      out.model.periodTimes[r][p] = blank ? QStringLiteral("     ") : t;
    }
  }
}

// Works in two steps: the counts per grade come first, fillClassList builds the class list from
// them, and only then can the entries in the file be matched to classes by position.
void SchoolDocumentReader::readClasses(const QJsonObject& root, SchoolDocument& out) {
  SchoolModel& m = out.model;
  const QString countsPath = docKey::classCounts;
  const QJsonArray counts = array(member(root, countsPath, {}), countsPath, kGrades);
  for (int g = 0; g < counts.size(); ++g)
    m.classCounts[g] = integer(counts[g], at(countsPath, g), 0, kMaxClassesPerGrade);
  // fillClassList must not work from counts that were only partly read, so a failure ends the
  // section here.
  if (!ok()) return;
  fillClassList(m);

  const QString path = docKey::classes;
  // Exactly classCount entries are required, neither more nor fewer. With no classes, only an
  // empty array passes.
  const QJsonArray classes = array(member(root, path, {}), path, m.classCount);
  for (int c = 0; c < classes.size(); ++c) {
    const QString here = at(path, c);
    const QJsonObject o = object(classes[c], here);
    // The scheme numbers are indexes into the scheme tables, so the highest one allowed is one
    // below the number of schemes.
    m.classInfo[c].ruleScheme = integer(member(o, docKey::ruleScheme, here), dot(here, docKey::ruleScheme),
                                0, kRuleSchemes - 1);
    m.classInfo[c].curriculumScheme = integer(member(o, docKey::curriculumScheme, here),
                                dot(here, docKey::curriculumScheme), 0, kCurriculumSchemes - 1);
    m.classInfo[c].headTeacher = integer(member(o, docKey::headTeacher, here), dot(here, docKey::headTeacher),
                                0, kMaxTeachers);
  }
}

void SchoolDocumentReader::readTeachers(const QJsonObject& root, SchoolDocument& out) {
  const QString path = docKey::teachers;
  const QJsonArray teachers = array(member(root, path, {}), path, -1, kMaxTeachers);
  // The number of teachers is not stored in the file; it is the length of this list.
  out.model.teacherCount = int(teachers.size());
  for (int i = 0; i < teachers.size(); ++i) {
    const QString here = at(path, i);
    const QJsonObject o = object(teachers[i], here);
    // Teacher numbers start at 1, so entry 0 of the file goes to teachers[1].
    Teacher& t = out.model.teachers[i + 1];
    t.name = text(member(o, docKey::name, here), dot(here, docKey::name));
    t.subject = integer(member(o, docKey::subject, here), dot(here, docKey::subject), 0, kSubjects - 1);
    // Added in version 2; a teacher without it can teach at any slot.
    if (o.contains(docKey::unavailable))
      t.unavailable = slotSet(o.value(docKey::unavailable), dot(here, docKey::unavailable));
    // 每天最多 N 节 and 最多连上 N 节, also from version 2; absent: no limit.
    if (o.contains(docKey::maxPerDay))
      t.maxPerDay = integer(o.value(docKey::maxPerDay), dot(here, docKey::maxPerDay), 1, kMaxDayLimit);
    // When the key is present the value must be at least 1. No limit is expressed by leaving the
    // key out, and an explicit 0 is refused.
    if (o.contains(docKey::maxConsecutive))
      t.maxConsecutive = integer(o.value(docKey::maxConsecutive), dot(here, docKey::maxConsecutive), 1, kMaxDayLimit);
  }
}

// Each entry names its own row, since the writer leaves blank rows out. Rows may come in any
// order, and those not named keep the zeros of a new model.
void SchoolDocumentReader::readAssignment(const QJsonObject& root, SchoolDocument& out) {
  const QString path = docKey::assignment;
  const QJsonArray rows = array(member(root, path, {}), path, -1, kClassRows);
  std::array<bool, kClassRows> seen{};
  for (int i = 0; i < rows.size(); ++i) {
    const QString here = at(path, i);
    const QJsonObject o = object(rows[i], here);
    const int c = integer(member(o, docKey::row, here), dot(here, docKey::row), 0, kClassRows - 1);
    // Without this test a second entry for the same row would silently replace the first.
    if (ok() && seen[c]) fail(QStringLiteral("学校文件中的 %1 重复了第 %2 行").arg(path).arg(c));
    // After a failure c is 0, the lower bound, so the index is valid here even when the row number
    // was refused.
    seen[c] = true;
    const QString teachersPath = dot(here, docKey::teachers);
    // The file holds one row per class with a number for each subject, while the model is indexed
    // by subject first and row second.
    const QJsonArray teachers = array(member(o, docKey::teachers, here), teachersPath, kSubjects);
    for (int s = 0; s < teachers.size(); ++s)
      out.model.assignment[s][c] = std::uint8_t(integer(teachers[s], at(teachersPath, s), 0, kMaxTeachers));
  }
}

// Works row by row like readAssignment, but with three parallel arrays per row whose index is the
// slot.
void SchoolDocumentReader::readMaster(const QJsonObject& root, SchoolDocument& out) {
  const QString path = docKey::master;
  const QJsonArray rows = array(member(root, path, {}), path, -1, kClassRows);
  std::array<bool, kClassRows> seen{};
  for (int i = 0; i < rows.size(); ++i) {
    const QString here = at(path, i);
    const QJsonObject o = object(rows[i], here);
    const int c = integer(member(o, docKey::row, here), dot(here, docKey::row), 0, kClassRows - 1);
    if (ok() && seen[c]) fail(QStringLiteral("学校文件中的 %1 重复了第 %2 行").arg(path).arg(c));
    seen[c] = true;
    const QString subjectsPath = dot(here, docKey::subjects);
    const QString presetsPath = dot(here, docKey::presets);
    const QString teachersPath = dot(here, docKey::teachers);
    const QJsonArray subjects = array(member(o, docKey::subjects, here), subjectsPath, kWeekSlots);
    const QJsonArray presets = array(member(o, docKey::presets, here), presetsPath, kWeekSlots);
    const QJsonArray teachers = array(member(o, docKey::teachers, here), teachersPath, kWeekSlots);
    // The loop below runs to kWeekSlots and not to the size of the arrays. After a failure those
    // arrays may be empty, so going on would read past their end.
    if (!ok()) return;
    for (int t = 0; t < kWeekSlots; ++t) {
      SchoolModel& m = out.model;
      m.slotSubject[t][c] = std::uint8_t(integer(subjects[t], at(subjectsPath, t), 0, kSubjectNA));
      const int preset = integer(presets[t], at(presetsPath, t), 0, kPresetNotTaught);
      // The range check alone would let 28, 29 and 30 through; between the last subject code and
      // the value for "not taught" nothing is valid.
      if (ok() && preset > kSubjectNA && preset != kPresetNotTaught)
        fail(QStringLiteral("学校文件中的 %1 为 %2，预排值应在 0 到 27 之间或为 31").arg(at(presetsPath, t)).arg(preset));
      m.slotPreset[t][c] = std::uint8_t(preset);
      m.slotTeacher[t][c] = std::uint8_t(integer(teachers[t], at(teachersPath, t), 0, kMaxTeachers));
    }
  }
}

// Activities and venue limits came with version 2; a document without them
// has none.
void SchoolDocumentReader::readActivities(const QJsonObject& root, SchoolDocument& out) {
  const QString path = docKey::activities;
  // The key is looked up here before anything is read, because member would report its absence as
  // an error.
  if (!ok() || !root.contains(path)) return;
  const QJsonArray activities = array(root.value(path), path, -1, kMaxActivities);
  // Stops at the first failure, since later entries would hold only default values.
  for (int i = 0; i < activities.size() && ok(); ++i) {
    const QString here = at(path, i);
    const QJsonObject o = object(activities[i], here);
    Activity a;
    const QString namePath = dot(here, docKey::name);
    // Trimmed before the tests below, so a name of blanks counts as empty, and two names that
    // differ only in outer blanks count as the same.
    a.name = text(member(o, docKey::name, here), namePath).trimmed();
    if (ok() && a.name.isEmpty()) fail(QStringLiteral("学校文件中的 %1 为空：每个教研活动都要有名称").arg(namePath));
    for (const Activity& before : out.model.activities)
      if (ok() && before.name == a.name)
        fail(QStringLiteral("学校文件中的 %1 为“%2”，与前面的教研活动重名").arg(namePath, a.name));
    // Subject 0 is not accepted here, unlike in the teacher list, where the range starts at 0.
    a.subject = integer(member(o, docKey::subject, here), dot(here, docKey::subject), 1,
                        kListedSubjects - 1);
    // An empty slot list passes and gives an activity with no slots.
    a.weekSlots = slotSet(member(o, docKey::slotList, here), dot(here, docKey::slotList));
    // Only an entry that passed every check is added, so later duplicate tests compare against
    // complete ones.
    if (ok()) out.model.activities.push_back(a);
  }
}

void SchoolDocumentReader::readVenueLimits(const QJsonObject& root, SchoolDocument& out) {
  const QString path = docKey::venueLimits;
  if (!ok() || !root.contains(path)) return;
  // Subjects 1 to kListedSubjects - 1 can each appear once, so a longer list must contain a
  // repeat.
  const QJsonArray limits = array(root.value(path), path, -1, kListedSubjects - 1);
  for (int i = 0; i < limits.size() && ok(); ++i) {
    const QString here = at(path, i);
    const QJsonObject o = object(limits[i], here);
    VenueLimit v;
    const QString subjectPath = dot(here, docKey::subject);
    v.subject = integer(member(o, docKey::subject, here), subjectPath, 1, kListedSubjects - 1);
    // A non-zero result means that an earlier entry already set a limit for this subject. This
    // works because a limit of 0 is refused below, so no accepted entry can look like a missing
    // one.
    if (ok() && venueLimitOf(out.model, v.subject) != 0)
      fail(QStringLiteral("学校文件中的 %1 为 %2，该科目的场地限制已在前面给出").arg(subjectPath).arg(v.subject));
    v.maxClasses = integer(member(o, docKey::maxClasses, here), dot(here, docKey::maxClasses), 1,
                           kMaxClasses);
    if (ok()) out.model.venueLimits.push_back(v);
  }
}

// Version 3: the subjects the school renamed or added; the others keep the
// documented names.
void SchoolDocumentReader::readSubjectNames(const QJsonObject& root, SchoolDocument& out) {
  const QString path = docKey::subjectNames;
  if (!ok() || !root.contains(path)) return;
  const QJsonArray list = array(root.value(path), path, -1, kLastNamedSubject);
  std::array<bool, kSubjects> given{};
  for (int i = 0; i < list.size() && ok(); ++i) {
    const QString here = at(path, i);
    const QJsonObject o = object(list[i], here);
    const QString subjectPath = dot(here, docKey::subject);
    const int s = integer(member(o, docKey::subject, here), subjectPath, kFirstNamedSubject, kLastNamedSubject);
    // Tracked apart from the model, because the names already there do not tell whether they came
    // from the file or are the documented ones.
    if (ok() && given[s]) fail(QStringLiteral("学校文件中的 %1 为 %2，该科目的名称已在前面给出").arg(subjectPath).arg(s));
    given[s] = true;
    const QString namesPath = dot(here, docKey::names);
    const QJsonArray names = array(member(o, docKey::names, here), namesPath, kSubjectNameVariants);
    // The variants are collected here first and reach the model only as a complete, valid set.
    std::array<QString, kSubjectNameVariants> read;
    for (int v = 0; v < names.size(); ++v) read[v] = text(names[v], at(namesPath, v));
    if (ok() && !areValidSubjectNames(read))
      fail(QStringLiteral("学校文件中的 %1 不是有效的科目名称（不能为空，每个最多 %2 个字）").arg(namesPath).arg(kMaxSubjectNameLength));
    if (ok()) out.model.subjectNames[s] = read;
  }
  // Compares every pair once, by the first variant only. It waits until the whole list is in, so
  // two subjects may swap names: testing after each entry would refuse the first half of the swap.
  // Subjects the file does not name take part with their documented names, and so does kSubjectNA.
  for (int s = kFirstNamedSubject; s <= kLastNamedSubject && ok(); ++s)
    for (int t = s + 1; t <= kSubjectNA && ok(); ++t)
      if (out.model.subjectNames[s][0] == out.model.subjectNames[t][0])
        fail(QStringLiteral("学校文件中科目 %1 和科目 %2 同名（“%3”），科目名称不能重复").arg(s).arg(t).arg(out.model.subjectNames[s][0]));
}

// Reads a list of slot numbers into a set. The order does not matter, but a slot given twice is
// refused rather than merged.
SlotSet SchoolDocumentReader::slotSet(const QJsonValue& value, const QString& path) {
  const QJsonArray list = array(value, path, -1, kWeekSlots);
  SlotSet set = 0;
  for (int i = 0; i < list.size() && ok(); ++i) {
    const int t = integer(list[i], at(path, i), 0, kWeekSlots - 1);
    if (ok() && hasSlot(set, t)) fail(QStringLiteral("学校文件中的 %1 为 %2，这个时段在前面已经列出").arg(at(path, i)).arg(t));
    // After a failure t may be a default of 0 and set a slot the file never gave; the return below
    // discards the set in that case.
    set |= slotBit(t);
  }
  return ok() ? set : 0;
}

// Fetches a required key. Here path names the object that holds it, and serves only the message. A
// key that is there with the value null counts as found; the typed helper that gets the value then
// refuses it.
QJsonValue SchoolDocumentReader::member(const QJsonObject& object, const QString& key, const QString& path) {
  if (!ok()) return {};
  const auto it = object.constFind(key);
  if (it == object.constEnd()) {
    fail(QStringLiteral("学校文件缺少 %1").arg(dot(path, key)));
    return {};
  }
  return *it;
}

// For a value of another type toObject gives an empty object, so the caller can go on, and the
// member calls that follow return at once.
QJsonObject SchoolDocumentReader::object(const QJsonValue& value, const QString& path) {
  if (!ok()) return {};
  if (!value.isObject()) fail(QStringLiteral("学校文件中的 %1 应为对象（{…}）").arg(path));
  return value.toObject();
}

// A size of 0 or more demands exactly that length, and most is ignored; with -1 only the upper
// bound most applies. A failure returns an empty array, so callers that loop to its size do
// nothing.
QJsonArray SchoolDocumentReader::array(const QJsonValue& value, const QString& path, int size, int most) {
  if (!ok()) return {};
  if (!value.isArray()) {
    fail(QStringLiteral("学校文件中的 %1 应为数组（[…]）").arg(path));
    return {};
  }
  const QJsonArray a = value.toArray();
  if (size >= 0 && a.size() != size) {
    fail(QStringLiteral("学校文件中的 %1 应有 %2 项，实有 %3 项").arg(path).arg(size).arg(a.size()));
    return {};
  }
  if (size < 0 && a.size() > most) {
    fail(QStringLiteral("学校文件中的 %1 最多可有 %2 项，实有 %3 项").arg(path).arg(most).arg(a.size()));
    return {};
  }
  return a;
}

// Returns a value within low and high in every case, and low on failure, which is why callers may
// use the result as an index or narrow it without another test.
int SchoolDocumentReader::integer(const QJsonValue& value, const QString& path, int low, int high) {
  if (!ok()) return low;
  const double d = value.toDouble(std::nan(""));
  // JSON numbers arrive as doubles, so 3.0 passes as 3 while 3.5 is refused, as is a number
  // written as text.
  if (!value.isDouble() || d != std::floor(d)) {
    fail(QStringLiteral("学校文件中的 %1 应为整数").arg(path));
    return low;
  }
  // Has to come before the cast, since converting a double that int cannot hold is undefined. The
  // message prints 17 digits, so that a large value is not shown rounded.
  if (d < low || d > high) {
    fail(QStringLiteral("学校文件中的 %1 为 %2，应在 %3 到 %4 之间").arg(path).arg(d, 0, 'g', 17).arg(low).arg(high));
    return low;
  }
  return int(d);
}

// Needs at least two choices for its message: the last one is taken off the list and placed after
// "或". With {0, 2, 3}, a value of 5 is reported as should be "0、2 或 3".
int SchoolDocumentReader::oneOf(const QJsonValue& value, const QString& path, std::initializer_list<int> allowed) {
  const int v = integer(value, path, 0, 255);
  if (!ok() || std::find(allowed.begin(), allowed.end(), v) != allowed.end()) return v;
  QStringList choices;
  for (const int a : allowed) choices << QString::number(a);
  const QString last = choices.takeLast();
  fail(QStringLiteral("学校文件中的 %1 为 %2，应为 %3 或 %4").arg(path).arg(v).arg(choices.join(u'、'), last));
  return *allowed.begin();
}

// Nothing is converted: 0, 1 and "true" are refused, and the result is then false.
bool SchoolDocumentReader::boolean(const QJsonValue& value, const QString& path) {
  if (!ok()) return false;
  if (!value.isBool()) fail(QStringLiteral("学校文件中的 %1 应为 true 或 false").arg(path));
  return value.toBool();
}

// Empty text is accepted; a section that needs a real name tests for that itself. The limit is the
// one fitDocumentText cuts to, so text fitted by it can be read back.
QString SchoolDocumentReader::text(const QJsonValue& value, const QString& path) {
  if (!ok()) return {};
  if (!value.isString()) {
    fail(QStringLiteral("学校文件中的 %1 应为文本（\"…\"）").arg(path));
    return {};
  }
  const QString t = value.toString();
  if (t.size() > kMaxDocumentTextLength) {
    fail(QStringLiteral("学校文件中的 %1 过长（最多 %2 个字符）").arg(path).arg(kMaxDocumentTextLength));
    return {};
  }
  return t;
}

void SchoolDocumentReader::fail(const QString& message) {
  // Keeps the first message, since later ones may only follow from the defaults returned after it.
  // An empty message would not register as a failure.
  if (error_.isEmpty()) error_ = message;
}

}  // namespace kelvora
