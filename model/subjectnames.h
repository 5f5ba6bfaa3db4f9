#pragma once

#include "schoolmodel.h"

#include <QByteArray>
#include <QString>

namespace kelvora {

// The names of subjects 1..26 a school may change. subjectNames[s][0] is the
// name shown everywhere; [1..3] are other names the subject answers to on
// import (the documented variants, and after a rename the name it had).

inline constexpr int kFirstNamedSubject = 1;
inline constexpr int kLastNamedSubject = kListedSubjects - 1;  // 26
// The longest subject name, in characters.
inline constexpr int kMaxSubjectNameLength = 6;

// Why `name` cannot be the name of `subject` (1..26), in words for the user;
// empty when it can: 1 to 6 characters, none of them a control character, and
// no other subject answering to it. Blanks at its ends are removed.
QString subjectNameProblem(const SchoolModel& model, int subject, const QString& name);

// Renames `subject`: the old name stays as one of its other names. Returns
// the reason when it cannot, and leaves the model as it was.
QString renameSubject(SchoolModel& model, int subject, const QString& name);

// The first subject 1..26 that nothing in the school uses: no curriculum
// scheme gives it periods, no class has a teacher for it, no preset or lesson
// of the timetable holds it, no teacher has it as specialty and no meeting or
// venue limit names it. 0 when every subject is in use.
int freeSubjectNumber(const SchoolModel& model);

// Gives the first free subject the name `name` as a new subject: it answers
// to no other name and follows no rule yet. Returns the subject number, or 0
// with `why` set when the name is refused or no subject is free.
int addSubject(SchoolModel& model, const QString& name, QString* why);

// The subject that answers to `text`: the highest subject with a name equal
// to it; failing that, a subject that still answers to its documented name
// also answers to the documented variants it no longer keeps. 0 when none.
int subjectByName(const SchoolModel& model, const QString& text);
using SubjectNameTable = std::array<std::array<QString, kSubjectNameVariants>, kSubjects>;
int subjectByName(const SubjectNameTable& names, const QString& text);

// Whether subject s's names are the documented ones.
bool hasDocumentedNames(const SchoolModel& model, int subject);

// The subject-name file beside the program: one line per subject whose names
// differ from the documented ones, "s<TAB>name<TAB>other<TAB>other<TAB>other",
// UTF-8. What a line holds is checked as a school document's names are; a
// line that fails is left out and its subject keeps the documented names.
QByteArray subjectNamesFileText(const SchoolModel& model);
void readSubjectNamesFile(const QByteArray& text, SchoolModel& model);

// Whether a set of names read from a file or a document is one the program
// could have written: a shown name that passes the checks, other names of
// at most kMaxSubjectNameLength characters.
bool areValidSubjectNames(const std::array<QString, kSubjectNameVariants>& names);

}  // namespace kelvora
