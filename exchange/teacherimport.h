#pragma once

#include "schoolmodel.h"
#include "xls/xlsresult.h"

#include <QString>

#include <array>
#include <vector>

namespace kelvora {

struct WorkbookText;
struct ReadLimits;

// Names of the subjects as the model keeps them: subjectNames[s][0..3].
using SubjectNameTable = std::array<std::array<QString, kSubjectNameVariants>, kSubjects>;

struct ImportedTeacher {
  QString name;
  int subject = 0;      // the matched subject number; 0 when the text matched none
  QString subjectText;  // the subject cell as read
};

// What the import of a teacher list found. The caller stores teacher j from
// teachers[j - 1] and shows `message`.
struct TeacherImport {
  enum class Outcome {
    Unreadable,    // the file could not be read as a workbook: nothing is imported
    NoNameColumn,  // no header for the name: nothing is imported
    Full,          // a 255th row came: teachers 1 to 254 are imported, nothing else changes
    Complete,      // every row imported; the grid rows after them are reset
  };
  static constexpr int kNotFound = 30;  // the column of a field without a header

  Outcome outcome = Outcome::NoNameColumn;
  std::vector<ImportedTeacher> teachers;
  int count = 0;      // the rows counted, as the completion message gives them
  QString message;    // the text to show, titled "提示"
  int headerSheet = 0;  // where the header was found, from 1; 0 when nowhere
  int headerRow = 0;
  std::array<int, 3> columns{kNotFound, kNotFound, kNotFound};  // name, subject, rank
};

// What the import reads of a teacher list (.xlsx or .xls): the first nine
// worksheets, rows up to 65536, at most 1000000 cells and 64 MiB of
// workbook content. A list past these ends with a message saying so.
const ReadLimits& teacherListLimits();

// The message for a file the import cannot read, by the reader's error:
// "无法读取该文件：" and what is wrong with it (encrypted, not a spreadsheet,
// damaged, a format not read, too large, missing or without rights, with the
// system's reason) and what to do. A folder, pipe or device keeps the
// reader's own sentence, which names the kind.
QString unreadableListMessage(const XlsFailure& failure);

// Reads a teacher list: finds the header row by its keywords on sheets 1 to
// 9, rows 1 to 5, columns 1 to 29, then takes one teacher per row below it
// until a row whose name, subject and rank cells are all empty. A header
// cell's blanks (ordinary and full-width) do not count. A file that cannot
// be read as a workbook ends as Unreadable with the message saying why.
TeacherImport importTeachers(const QString& path, const SubjectNameTable& subjectNames);
TeacherImport importTeachers(const WorkbookText& workbook, const SubjectNameTable& subjectNames);

// Stores the imported teachers into the model: teacher j takes the name of
// teachers[j - 1] and, when its subject matched, the subject; the teacher
// count grows to cover them. Nothing changes unless teachers were imported.
void applyTeacherImport(SchoolModel& model, const TeacherImport& found);

// The specialties a list named that match no subject, so those teachers came
// in without one: "以下专业无法识别，这些教师的专业已留空，请在“专业*”一栏选择：
// 道德与法治（3 人）、心理（1 人）". Empty when every specialty matched.
QString unknownSubjectsWarning(const TeacherImport& found);

}  // namespace kelvora
