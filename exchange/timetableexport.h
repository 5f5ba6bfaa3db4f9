#pragma once

#include "schooldocument.h"
#include "schoolmodel.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kelvora {

// Which workbooks an export writes and what their sheets show.
struct ExportOptions {
  bool addTimes = false;               // period times in the sheets, the term in the file names
  bool master = true;                  // 总课表.xls
  bool classes = true;                 // 班级课表.xls
  bool teachers = true;                // 教师课表.xls
  bool subjectInTeacherSheets = true;  // 初二<3> 数学 instead of 初二<3>
  // 只列上课的日子: class and teacher sheets leave out (blank, without the
  // day's name) the days after the week of the class's division, or of the
  // teacher's classes; the master keeps every day.
  bool teachingDaysOnly = false;

  bool operator==(const ExportOptions&) const = default;
};

// The options a school document keeps among its export flags.
ExportOptions exportOptionsOf(const SchoolDocument& document);

// One export: the school's name and term, the options, where the templates
// are and where the export goes.
struct ExportRequest {
  QString schoolName;
  int term = 0;  // 0 spring, 1 autumn
  ExportOptions options;
  QString templateFolder;  // holds All.dat, teacher.dat and class.dat
  QString outputRoot;      // the export goes to <outputRoot>/课程表/<date and time>
  QDateTime now;           // the moment of the export: folder name and date text
};

struct ExportResult {
  QString folder;          // the export folder
  bool folderMade = false; // it exists, so it can be shown
  QStringList written;     // paths of the workbooks saved, in the order written
  QStringList notWritten;  // one line for each thing that failed, for the user
  bool complete() const { return notWritten.isEmpty(); }
  // The message listing what was not written; empty for a complete export.
  QString problemText() const;
};

// Fills copies of the three templates with the finished timetable and saves
// them, in the order master, teachers, classes, as far as the request asks
// for them. A step that fails is listed in the result and the export goes
// on with the next one; the model is never changed.
ExportResult exportTimetables(const SchoolModel& model, const ExportRequest& request);

// Entry m tells whether teacher m teaches a unit of the class list: a subject
// assigned to them in a class whose curriculum gives it periods. These are
// the teachers that get a sheet in 教师课表.xls.
std::array<bool, kTeacherRecords> teachersWithUnits(const SchoolModel& model);

// "2026年03月01日".
QString exportDateText(const QDate& date);
// "03-01-2026 143000": the export folder's name.
QString exportFolderName(const QDateTime& moment);
// "(春季)" or "(秋季)" with times, "" without.
QString exportTermText(int term, bool addTimes);

}  // namespace kelvora
