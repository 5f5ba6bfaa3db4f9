/*
 * Turns a SchoolDocument into JSON text and back, and copies part of it into the separate data
 * files. Saving runs schoolDocumentJson and hands the bytes to replaceFile; loading opens the
 * file, bounds its size, and passes the bytes to parseSchoolDocument, where SchoolDocumentReader
 * fills a fresh document. Values that follow from others, such as class codes and end times, are
 * not written but worked out again after reading, so writer and reader must change together.
 * Failures come back as text, and an empty text means success.
 */
#include "schooldocument.h"

#include "documentkeys.h"
#include "datafiles.h"
#include "jsonkeys.h"
#include "periodtimes.h"
#include "regularfile.h"
#include "schooldocumentreader.h"
#include "subjectnames.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace kelvora {

namespace {

// A school of the largest size is a few hundred kilobytes; anything far past
// that is not one of ours, and is refused before it is parsed.
constexpr qint64 kMaxDocumentBytes = 16 * 1024 * 1024;

// The cast widens each cell to int, so byte tables and int arrays both come out as JSON integers.
template <typename Range>
QJsonArray numbers(const Range& values) {
  QJsonArray out;
  for (const auto v : values) out.append(int(v));
  return out;
}

// Indented JSON puts every element on a line of its own; a timetable row or a
// teacher reads better on one line. Arrays and objects that hold no other
// array or object are joined onto one line; the rest keeps its indentation.
QByteArray joinFlatContainers(const QByteArray& json) {
  // A backslash skips the character after it, so an escaped quote does not end the string. If no
  // closing quote comes, the result is at or past the end of the text, and the callers' bounds
  // checks stop there.
  const auto skipString = [&json](qsizetype i) {  // i at the opening quote; returns the closing one
    for (++i; i < json.size(); ++i) {
      if (json[i] == '\\') ++i;
      else if (json[i] == '"') break;
    }
    return i;
  };
  QByteArray out;
  out.reserve(json.size());
  for (qsizetype i = 0; i < json.size(); ++i) {
    const char c = json[i];
    // Strings are copied whole, so a bracket or comma inside a name is never taken for structure.
    if (c == '"') {
      const qsizetype close = skipString(i);
      out.append(json.mid(i, close - i + 1));
      i = close;
      continue;
    }
    out.append(c);
    if (c != '[' && c != '{') continue;
    const char closing = c == '[' ? ']' : '}';
    // Looks ahead to the closing bracket and collects the items between commas. "[", "1,", "2",
    // "]" on four lines gives the items 1 and 2 and is written as "[1, 2]". The look-ahead stops
    // at the first nested bracket; the outer container then keeps its line breaks, and the main
    // loop tries the inner one when it gets there.
    QByteArrayList items;
    qsizetype itemStart = i + 1;
    qsizetype end = i + 1;
    bool flat = true;
    for (; end < json.size() && json[end] != closing; ++end) {
      const char d = json[end];
      if (d == '"') {
        end = skipString(end);
      } else if (d == '[' || d == '{') {
        flat = false;
        break;
      } else if (d == ',') {
        items.append(json.mid(itemStart, end - itemStart).trimmed());
        itemStart = end + 1;
      }
    }
    // Only the opening bracket has been written so far, so going on from the next character copies
    // a nested container unchanged.
    if (!flat || end >= json.size()) continue;
    const QByteArray last = json.mid(itemStart, end - itemStart).trimmed();
    // An empty container leaves nothing here but white space, and adding it would put a blank item
    // between the brackets.
    if (!last.isEmpty()) items.append(last);
    out.append(items.join(", "));
    out.append(closing);
    i = end;
  }
  return out;
}

// Slots are listed in ascending order, so a set holding slots 5 and 0 is written as [0, 5], and
// equal sets give equal text. SchoolDocumentReader::slotSet is the way back.
QJsonArray slotList(SlotSet set) {
  QJsonArray out;
  for (int t = 0; t < kWeekSlots; ++t)
    if (hasSlot(set, t)) out.append(t);
  return out;
}

// A time of blanks is stored as empty text; readPeriodTimes turns that back into five spaces.
QString storedTime(const QString& time) { return time.trimmed().isEmpty() ? QString() : time; }

// A row counts as blank only when subject, preset and teacher are zero in every slot; one preset
// alone is enough to keep it in the file.
bool rowIsBlank(const SchoolModel& m, int c) {
  for (int t = 0; t < kWeekSlots; ++t)
    if (m.slotSubject[t][c] != 0 || m.slotPreset[t][c] != 0 || m.slotTeacher[t][c] != 0) return false;
  return true;
}

}  // namespace

QByteArray schoolDocumentJson(const SchoolDocument& d) {
  const SchoolModel& m = d.model;
  QJsonObject root;
  root.insert(docKey::format, kSchoolDocumentFormat);
  const bool constrained = hasTimeConstraints(m);
  QJsonArray subjectNames;
  // Only subjects whose names differ from the documented ones are listed. The list is built before
  // the version is chosen, because a non-empty list is what calls for version 3.
  for (int s = kFirstNamedSubject; s <= kLastNamedSubject; ++s) {
    if (hasDocumentedNames(m, s)) continue;
    QJsonArray names;
    for (const QString& n : m.subjectNames[s]) names.append(n);
    subjectNames.append(QJsonObject{{docKey::subject, s}, {docKey::names, names}});
  }
  root.insert(docKey::version, !subjectNames.isEmpty() ? 3 : constrained ? 2 : 1);
  root.insert(docKey::schoolName, d.schoolName);
  root.insert(docKey::minutesPerPeriod, d.minutesPerPeriod);
  QJsonArray options;
  for (const bool on : d.exportOptions) options.append(on);
  root.insert(docKey::exportOptions, options);
  root.insert(docKey::term, termKey(d.term));
  root.insert(docKey::hasTimetable, d.hasTimetable);
  if (!subjectNames.isEmpty()) root.insert(docKey::subjectNames, subjectNames);

  QJsonArray divisions;
  for (const DivisionSettings& s : m.divisionSettings)
    divisions.append(QJsonObject{{docKey::takesPart, s.takesPart != 0},
                                 {docKey::morningPeriods, s.morning},
                                 {docKey::afternoonPeriods, s.afternoon},
                                 {docKey::lastSlotCode, s.lastSlot}});
  root.insert(docKey::divisions, divisions);

  QJsonArray ruleSchemes;
  for (const auto& scheme : m.ruleFlags) {
    QJsonObject kinds;
    // Each row of flags becomes the list of subjects whose flag is set: flags at 3 and 7 give [3,
    // 7]. A flag reads back as 1, whatever non-zero value it had.
    for (int k = 0; k < kRuleKinds; ++k) {
      QJsonArray subjects;
      for (int s = 0; s < kListedSubjects; ++s)
        if (scheme[k][s] != 0) subjects.append(s);
      kinds.insert(ruleKindKey(k), subjects);
    }
    ruleSchemes.append(kinds);
  }
  root.insert(docKey::ruleSchemes, ruleSchemes);

  QJsonArray schemes;
  for (const CurriculumScheme& scheme : m.curriculumSchemes) {
    QJsonArray grades;
    for (const auto& grade : scheme.periods) grades.append(numbers(grade));
    schemes.append(QJsonObject{{docKey::name, scheme.name}, {docKey::periods, grades}});
  }
  root.insert(docKey::curriculumSchemes, schemes);

  QJsonObject times;
  // Only the start times are written. The end times, in the rows after them, are computed again by
  // parseSchoolDocument.
  for (int r = 0; r < kTerms; ++r) {
    QJsonArray term;
    for (const QString& t : m.periodTimes[r]) term.append(storedTime(t));
    times.insert(termKey(r), term);
  }
  root.insert(docKey::periodTimes, times);

  // The class list as it is in effect: the counts follow from its codes.
  const int classCount = std::clamp(m.classCount, 0, kMaxClasses);
  // The reader rebuilds the class list from these counts and demands exactly as many class entries
  // as that list has, so counts and entries have to come from the same loop.
  std::array<int, kGrades> counts{};
  QJsonArray classes;
  for (int c = 0; c < classCount; ++c) {
    const int grade = gradeOfClass(m, c);
    if (grade >= 0 && grade < kGrades) ++counts[grade];
    classes.append(QJsonObject{{docKey::ruleScheme, m.classInfo[c].ruleScheme},
                               {docKey::curriculumScheme, m.classInfo[c].curriculumScheme},
                               {docKey::headTeacher, m.classInfo[c].headTeacher}});
  }
  root.insert(docKey::classCounts, numbers(counts));
  root.insert(docKey::classes, classes);

  QJsonArray teachers;
  // Teachers are numbered from 1 and the file gives no number, only the position: the third entry
  // is teacher 3. Leaving out an entry would shift the later teachers and break the numbers in
  // assignment and master.
  for (int n = 1; n <= std::clamp(m.teacherCount, 0, kMaxTeachers); ++n) {
    QJsonObject teacher{{docKey::name, m.teachers[n].name}, {docKey::subject, m.teachers[n].subject}};
    if (m.teachers[n].unavailable != 0) teacher.insert(docKey::unavailable, slotList(m.teachers[n].unavailable));
    // A zero means no limit and must stay out of the file, since the reader accepts only values
    // from 1 up when the key is there.
    if (m.teachers[n].maxPerDay != 0) teacher.insert(docKey::maxPerDay, m.teachers[n].maxPerDay);
    if (m.teachers[n].maxConsecutive != 0) teacher.insert(docKey::maxConsecutive, m.teachers[n].maxConsecutive);
    teachers.append(teacher);
  }
  root.insert(docKey::teachers, teachers);
  if (constrained) {
    QJsonArray activities;
    for (const Activity& a : m.activities)
      activities.append(QJsonObject{{docKey::name, a.name},
                                    {docKey::subject, a.subject},
                                    {docKey::slotList, slotList(a.weekSlots)}});
    root.insert(docKey::activities, activities);
    QJsonArray limits;
    for (const VenueLimit& v : m.venueLimits)
      limits.append(QJsonObject{{docKey::subject, v.subject}, {docKey::maxClasses, v.maxClasses}});
    root.insert(docKey::venueLimits, limits);
    if (m.consecutiveAcrossNoon) root.insert(docKey::consecutiveAcrossNoon, true);
  }

  // Rows with nothing in them are left out; they read back as zeros.
  QJsonArray assignment;
  // Runs over all kClassRows rows, not just the classes in use. As blank rows are skipped, each
  // entry carries its own row number.
  for (int c = 0; c < kClassRows; ++c) {
    std::array<int, kSubjects> row{};
    bool any = false;
    // Copies and tests in one step; |= does not short-circuit, so the rest of the row is still
    // copied after the first non-zero cell.
    for (int s = 0; s < kSubjects; ++s) any |= (row[s] = m.assignment[s][c]) != 0;
    if (any) assignment.append(QJsonObject{{docKey::row, c}, {docKey::teachers, numbers(row)}});
  }
  root.insert(docKey::assignment, assignment);

  QJsonArray master;
  for (int c = 0; c < kClassRows; ++c) {
    if (rowIsBlank(m, c)) continue;
    // The three arrays run in parallel: index t is the same slot in each of them.
    std::array<int, kWeekSlots> subjects{}, presets{}, slotTeachers{};
    for (int t = 0; t < kWeekSlots; ++t) {
      subjects[t] = m.slotSubject[t][c];
      presets[t] = m.slotPreset[t][c];
      slotTeachers[t] = m.slotTeacher[t][c];
    }
    master.append(QJsonObject{{docKey::row, c},
                              {docKey::subjects, numbers(subjects)},
                              {docKey::presets, numbers(presets)},
                              {docKey::teachers, numbers(slotTeachers)}});
  }
  root.insert(docKey::master, master);

  return joinFlatContainers(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

SchoolDocumentResult parseSchoolDocument(const QByteArray& json) {
  QJsonParseError parseError;
  const QJsonDocument parsed = QJsonDocument::fromJson(json, &parseError);
  if (parseError.error != QJsonParseError::NoError)
    return {nullptr, QStringLiteral("学校文件不是有效的 JSON 文本（第 %1 个字节附近）").arg(parseError.offset + 1)};
  if (!parsed.isObject()) return {nullptr, QStringLiteral("学校文件不是 Kelvora 学校文件")};
  // A parsed QJsonObject holds one value per key, so a repeated key can only be found in the raw
  // text.
  if (const QString repeated = repeatedKey(json); !repeated.isEmpty())
    return {nullptr, QStringLiteral("学校文件中的 %1 出现了两次，文件已损坏或被改动过").arg(repeated)};
  const QJsonObject root = parsed.object();
  if (root.value(docKey::format).toString() != kSchoolDocumentFormat)
    return {nullptr, QStringLiteral("这不是 Kelvora 学校文件（缺少格式名 %1）").arg(kSchoolDocumentFormat)};
  const QJsonValue version = root.value(docKey::version);
  // A missing version or one that is not a number becomes -1 and fails all three comparisons, as
  // does a fraction such as 2.5.
  const double v = version.toDouble(-1);
  if (v != 1 && v != 2 && v != kSchoolDocumentVersion)
    return {nullptr, QStringLiteral("学校文件的版本为 %1，本程序只能打开第 1 至 %2 版的学校文件")
                         .arg(version.isDouble() ? QString::number(version.toDouble()) : QStringLiteral("未知"))
                         .arg(kSchoolDocumentVersion)};

  auto document = std::make_unique<SchoolDocument>();
  // Names the document does not give are the documented ones.
  fillSubjectNames(document->model);
  SchoolDocumentReader reader;
  reader.read(root, *document);
  // A failed read may leave the document half filled, so it is dropped and only the message is
  // returned.
  if (!reader.ok()) return {nullptr, reader.error()};

  // What the document does not store follows from what it does.
  SchoolModel& m = document->model;
  fillGradeShortNames(m);
  // Needs the start times and the minutes, so it comes after the reader. Row r + 2 holds the end
  // times of term r: term 1 fills row 3.
  for (int r = 0; r < kTerms; ++r)
    for (int p = 0; p < kPeriodsPerDay; ++p)
      m.periodTimes[r + 2][p] = endTimeOf(m.periodTimes[r][p], document->minutesPerPeriod);
  return {std::move(document), QString()};
}

QString fitDocumentText(const QString& text) {
  if (text.size() <= kMaxDocumentTextLength) return text;
  qsizetype end = kMaxDocumentTextLength;
  // If the last kept unit is the first half of a surrogate pair, it goes too, so a cut at 1000 may
  // leave 999 units.
  if (text[end - 1].isHighSurrogate()) --end;
  return text.left(end);
}

// The in-place fallback stays off, so a file in a folder that may not be written gives an error
// instead of being overwritten directly.
QString saveSchoolDocument(const SchoolDocument& document, const QString& path) {
  return replaceFile(path, schoolDocumentJson(document));
}

SchoolDocumentResult loadSchoolDocument(const QString& path) {
  QFile file;
  const ReadOpenResult opened = openRegularFile(file, path);
  switch (opened.outcome) {
    case ReadOpen::Opened:
      break;
    case ReadOpen::Missing:
      return {nullptr, QStringLiteral("学校文件不存在：%1").arg(path)};
    case ReadOpen::NotRegular:
      return {nullptr, opened.message};
    case ReadOpen::Unreadable:
      return {nullptr, QStringLiteral("无法读取学校文件（%1）：%2").arg(opened.reason, path)};
  }
  if (file.size() > kMaxDocumentBytes) return {nullptr, QStringLiteral("文件过大，不是 Kelvora 学校文件：%1").arg(path)};
  // Asks for one byte more than the limit. A file that grew after the size check, or whose
  // reported size was too small, then shows up as too large instead of being cut off unnoticed.
  const QByteArray bytes = file.read(kMaxDocumentBytes + 1);
  // A failed read can return just part of the bytes, which would otherwise be reported as broken
  // JSON.
  if (file.error() != QFileDevice::NoError) return {nullptr, QStringLiteral("无法读取学校文件：%1").arg(path)};
  if (bytes.size() > kMaxDocumentBytes) return {nullptr, QStringLiteral("文件过大，不是 Kelvora 学校文件：%1").arg(path)};
  return parseSchoolDocument(bytes);
}

// A failed write does not stop the others: every file is still tried, and the names of those that
// failed are joined into one message.
QString writePersistentHalf(const SchoolDocument& document, DataFiles& files) {
  const SchoolModel& m = document.model;
  QStringList failed;
  const auto note = [&failed](bool ok, const QString& name) {
    if (!ok && !failed.contains(name)) failed.append(name);
  };

  // Each division takes four bytes in a row, so byte 3 of division 2 lies at 4 * 2 + 3 = 11.
  QByteArray divisions(4 * kDivisions, '\0');
  for (int d = 0; d < kDivisions; ++d)
    for (int k = 0; k < 4; ++k) divisions[4 * d + k] = static_cast<char>(m.divisionSettings[d].byte(k));
  note(files.writeBytes(DataFiles::Ks, 0, divisions), DataFiles::fileName(DataFiles::Ks));

  // Subjects 27..31 have no rules and their bytes are never written.
  bool rulesWritten = true;
  for (int r = 0; r < kRuleSchemes; ++r)
    for (int k = 0; k < kRuleKinds; ++k) {
      QByteArray flags(kListedSubjects, '\0');
      for (int s = 0; s < kListedSubjects; ++s) flags[s] = static_cast<char>(m.ruleFlags[r][k][s]);
      // A scheme takes 256 bytes and a rule kind 32 of them, so scheme 1, kind 2 starts at 256 +
      // 64 = 320. The &= still makes the call after an earlier failure.
      rulesWritten &= files.writeBytes(DataFiles::Kmgh, 256 * r + 32 * k, flags);
    }
  note(rulesWritten, DataFiles::fileName(DataFiles::Kmgh));

  bool schemesWritten = true;
  for (int i = 0; i < kCurriculumSchemes; ++i) schemesWritten &= files.writeSchemeRecord(i, m.curriculumSchemes[i]);
  note(schemesWritten, DataFiles::fileName(DataFiles::Kb));

  // One result covers two files, so on failure both are named.
  if (!files.writeMaster(m)) {
    note(false, DataFiles::fileName(DataFiles::Prec));
    note(false, DataFiles::fileName(DataFiles::Pyrec));
  }

  bool timesWritten = true;
  for (int r = 0; r < kTerms; ++r)
    for (int p = 0; p < kPeriodsPerDay; ++p) timesWritten &= files.writeTime(r, p, m.periodTimes[r][p]);
  note(timesWritten, DataFiles::fileName(DataFiles::Sjj));

  ExportSettings settings;
  // Clamped before the cast, since 300 would otherwise wrap round to 44.
  settings.minutesPerPeriod = static_cast<std::uint8_t>(std::clamp(document.minutesPerPeriod, 0, 255));
  // Options 1 to 3 go to checks 0 to 2; the other four options are not passed on to the settings.
  for (int i = 0; i < 3; ++i) settings.exportChecks[i] = document.exportOptions[i + 1] ? 1 : 0;
  note(files.writeSettings(settings), DataFiles::fileName(DataFiles::SetIni));
  note(files.writeSchoolName(document.schoolName), QStringLiteral("mm.dat"));
  note(files.writeSubjectNames(m), DataFiles::subjectNamesFileName());

  if (failed.isEmpty()) return {};
  return QStringLiteral("以下数据文件未能写入：%1").arg(failed.join(QStringLiteral("、")));
}

}  // namespace kelvora
