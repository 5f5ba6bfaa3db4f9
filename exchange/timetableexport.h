#pragma once

#include "schoolmodel.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kelvora {

// What the export page asks for: its texts and boxes, the teachers' teaching
// columns, where the templates are and where the export goes.
struct ExportRequest {
  QString schoolName;
  int term = 0;                        // 0 spring, 1 autumn
  bool addTimes = false;               // Check2(0): times in the sheets, term in the file names
  bool master = true;                  // Check2(1): 总课表.xls
  bool classes = true;                 // Check2(2): 班级课表.xls
  bool teachers = true;                // Check2(3): 教师课表.xls
  bool subjectInTeacherSheets = true;  // Check2(6): 初二<3> 数学 instead of 初二<3>
  // Entry m is teacher m's teaching column as the teacher grid shows it
  // (entry 0 is not used). A teacher whose column reads exactly "[0]", or
  // who has no entry, gets no sheet.
  QStringList teachingColumns;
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

// The teaching columns a teacher grid would show once every teacher with
// units has been confirmed: "[0]" for teachers without a unit of the class
// list, "[<periods>] " for the others. For exports made without the window.
QStringList teachingColumnsFromAssignment(const SchoolModel& model);

// "2026年03月01日".
QString exportDateText(const QDate& date);
// "03-01-2026 143000": the export folder's name.
QString exportFolderName(const QDateTime& moment);
// "(春季)" or "(秋季)" with times, "" without.
QString exportTermText(int term, bool addTimes);

}  // namespace kelvora
