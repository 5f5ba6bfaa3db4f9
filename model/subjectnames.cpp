/*
 * Checks, changes, looks up and stores the names of the subjects a school may rename. Each subject
 * has a row of names whose first entry is shown and whose others are answered to on import, and
 * the checks keep one name from answering for two subjects. Renaming and adding both pass through
 * subjectNameProblem() before they touch the model. The file functions write only rows that differ
 * from the built-in table, and reading puts valid rows over the names the model already has.
 */
#include "subjectnames.h"

#include <QStringList>

#include <algorithm>

namespace kelvora {

namespace {

bool isNamedSubject(int s) { return s >= kFirstNamedSubject && s <= kLastNamedSubject; }

// Counting in UCS-4 makes a character outside the basic plane one character, where QString::size()
// would count two.
int characterCount(const QString& text) { return int(text.toUcs4().size()); }

// Tabs and line breaks fall in this category, and they are the separators of the name file, so a
// name holding one would break its line apart.
bool hasControlCharacter(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString documentedName(int s, int variant) { return QString::fromUtf16(subjectTable()[s][variant]); }

// Passing 1 as `from` skips the shown name and tests only the others. Empty entries are unused
// places and never match.
bool answersTo(const std::array<QString, kSubjectNameVariants>& names, const QString& text, int from) {
  for (int v = from; v < kSubjectNameVariants; ++v)
    if (!names[v].isEmpty() && names[v] == text) return true;
  return false;
}

}  // namespace

QString subjectNameProblem(const SchoolModel& model, int subject, const QString& typed) {
  if (!isNamedSubject(subject)) return QStringLiteral("只有科目 1 到 %1 可以改名").arg(kLastNamedSubject);
  const QString name = typed.trimmed();
  if (name.isEmpty()) return QStringLiteral("科目名称不能为空，请输入名称");
  if (characterCount(name) > kMaxSubjectNameLength)
    return QStringLiteral("科目名称“%1”过长：最多 %2 个字").arg(name).arg(kMaxSubjectNameLength);
  if (hasControlCharacter(name)) return QStringLiteral("科目名称中不能有换行或制表符等控制字符，请重新输入");
  // Every name answers for one subject only, so teacher lists stay unambiguous.
  for (int s = 0; s <= kSubjectNA; ++s) {
    if (s == subject) continue;
    if (model.subjectNames[s][0] == name) return QStringLiteral("已有科目名为“%1”，请换一个名称").arg(name);
    if (answersTo(model.subjectNames[s], name, 1))
      return QStringLiteral("“%1”是科目“%2”的另一名称（导入教师名单时使用），请换一个名称").arg(name, model.subjectNames[s][0]);
  }
  return {};
}

QString renameSubject(SchoolModel& model, int subject, const QString& typed) {
  if (QString why = subjectNameProblem(model, subject, typed); !why.isEmpty()) return why;
  const QString name = typed.trimmed();
  auto& names = model.subjectNames[subject];
  // Without this return, a repeated name would still rewrite the row and could close gaps between
  // its other names.
  if (names[0] == name) return {};
  // The new name first, then the old one, then the other names it had; the
  // oldest falls off when there is no room.
  QStringList list{name};
  for (const QString& n : names)
    if (!n.isEmpty() && !list.contains(n)) list << n;
  for (int v = 0; v < kSubjectNameVariants; ++v) names[v] = v < list.size() ? list[v] : QString();
  return {};
}

// Marks each subject number found anywhere in the school, then takes the lowest unmarked one in
// the renamable range. A new place that stores subject numbers has to be scanned here too, or
// addSubject() could hand out a number still in use.
int freeSubjectNumber(const SchoolModel& m) {
  std::array<bool, kSubjects> used{};
  for (const CurriculumScheme& scheme : m.curriculumSchemes)
    for (const auto& grade : scheme.periods)
      for (int s = 0; s < kSubjects; ++s) used[s] = used[s] || grade[s] != 0;
  for (int s = 0; s < kSubjects; ++s)
    used[s] = used[s] || std::any_of(m.assignment[s].begin(), m.assignment[s].end(), [](auto t) { return t != 0; });
  for (int t = 0; t < kSlotArray; ++t)
    for (int c = 0; c < kClassRows; ++c) {
      // Values of kSubjects or more are not subject numbers and would index past the end of
      // `used`.
      if (m.slotPreset[t][c] < kSubjects) used[m.slotPreset[t][c]] = true;
      if (m.slotSubject[t][c] < kSubjects) used[m.slotSubject[t][c]] = true;
    }
  // Teachers are numbered from 1, and the clamp keeps a bad count from reading outside the array.
  for (int n = 1; n <= std::clamp(m.teacherCount, 0, kMaxTeachers); ++n)
    if (m.teachers[n].subject >= 0 && m.teachers[n].subject < kSubjects) used[m.teachers[n].subject] = true;
  for (const Activity& a : m.activities)
    if (a.subject >= 0 && a.subject < kSubjects) used[a.subject] = true;
  for (const VenueLimit& v : m.venueLimits)
    if (v.subject >= 0 && v.subject < kSubjects) used[v.subject] = true;
  for (int s = kFirstNamedSubject; s <= kLastNamedSubject; ++s)
    if (!used[s]) return s;
  return 0;
}

int addSubject(SchoolModel& model, const QString& typed, QString* why) {
  // Gives 0 as the result of each refusal and allows `why` to be null; on success `why` is left
  // untouched.
  const auto refuse = [why](const QString& text) {
    if (why) *why = text;
    return 0;
  };
  const int s = freeSubjectNumber(model);
  if (s == 0)
    return refuse(QStringLiteral("科目 1 到 %1 都已在课标、任课或预排中使用，没有空余的科目编号。"
                                 "请先把不用的科目在所有课标中设为 0 节，或直接给它改名。")
                      .arg(kLastNamedSubject));
  // The names the replaced subject had are not the new one's.
  if (answersTo(model.subjectNames[s], typed.trimmed(), 0))
    return refuse(QStringLiteral("“%1”是原科目%2的名称，请换一个名称").arg(typed.trimmed()).arg(s));
  if (QString problem = subjectNameProblem(model, s, typed); !problem.isEmpty()) return refuse(problem);
  // Assigning the row, instead of calling renameSubject(), drops the old names, so an import no
  // longer finds the new subject under them.
  model.subjectNames[s] = {typed.trimmed(), QString(), QString(), QString()};
  // The rules of the subject the number stood for are not the new one's.
  for (auto& scheme : model.ruleFlags)
    for (auto& kind : scheme) kind[s] = 0;
  return s;
}

int subjectByName(const SubjectNameTable& names, const QString& text) {
  if (text.isEmpty()) return 0;
  // The highest subject that answers, as teacher lists always matched.
  for (int s = kLastNamedSubject; s >= kFirstNamedSubject; --s)
    if (answersTo(names[s], text, 0)) return s;
  // This second pass runs only after no current name matched, so a name in use wins over a
  // built-in one. If built-in names A, B, C, D became X, A, B, C, the text D still finds the
  // subject because it keeps A.
  for (int s = kLastNamedSubject; s >= kFirstNamedSubject; --s) {
    if (!answersTo(names[s], documentedName(s, 0), 0)) continue;
    for (int v = 0; v < kSubjectNameVariants; ++v)
      if (!documentedName(s, v).isEmpty() && documentedName(s, v) == text) return s;
  }
  return 0;
}

int subjectByName(const SchoolModel& model, const QString& text) { return subjectByName(model.subjectNames, text); }

bool hasDocumentedNames(const SchoolModel& model, int s) {
  for (int v = 0; v < kSubjectNameVariants; ++v)
    if (model.subjectNames[s][v] != documentedName(s, v)) return false;
  return true;
}

bool areValidSubjectNames(const std::array<QString, kSubjectNameVariants>& names) {
  const QString& shown = names[0];
  if (shown.trimmed() != shown || shown.isEmpty()) return false;
  // Other names may be empty, but the shown one may not.
  for (const QString& n : names)
    if (characterCount(n) > kMaxSubjectNameLength || hasControlCharacter(n)) return false;
  return true;
}

QByteArray subjectNamesFileText(const SchoolModel& model) {
  QByteArray out;
  for (int s = kFirstNamedSubject; s <= kLastNamedSubject; ++s) {
    // A school with only built-in names gives an empty text.
    if (hasDocumentedNames(model, s)) continue;
    QStringList fields{QString::number(s)};
    for (const QString& n : model.subjectNames[s]) fields << n;
    out += fields.join(u'\t').toUtf8() + '\n';
  }
  return out;
}

void readSubjectNamesFile(const QByteArray& text, SchoolModel& model) {
  // Rows are collected in a copy, so a file rejected at the end leaves the model as it was.
  SchoolModel read = model;
  for (const QByteArray& raw : text.split('\n')) {
    const QStringList fields = QString::fromUtf8(raw).remove(u'\r').split(u'\t');
    // The line must have exactly the number and all the names, empty ones included. The empty
    // piece after the final line break fails this test too.
    if (fields.size() != 1 + kSubjectNameVariants) continue;
    bool number = false;
    const int s = fields[0].toInt(&number);
    if (!number || !isNamedSubject(s)) continue;
    std::array<QString, kSubjectNameVariants> names;
    for (int v = 0; v < kSubjectNameVariants; ++v) names[v] = fields[v + 1];
    if (areValidSubjectNames(names)) read.subjectNames[s] = names;
  }
  // Two subjects under one shown name cannot be told apart: such a file was
  // not written by us, and the documented names stay.
  for (int s = kFirstNamedSubject; s <= kLastNamedSubject; ++s)
    for (int t = s + 1; t <= kSubjectNA; ++t)
      if (read.subjectNames[s][0] == read.subjectNames[t][0]) return;
  model.subjectNames = read.subjectNames;
}

}  // namespace kelvora
