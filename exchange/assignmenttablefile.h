#pragma once

#include "assignmenttable.h"
#include "schoolmodel.h"
#include "xls/xlsresult.h"

#include <QString>

#include <vector>

namespace kelvora {

struct WorkbookText;

// The class a label names, as schools write them: 初一<1>, 初一(1)班,
// 初一（1）班, 初一1班, 七年级(1)班, 一年级(1)班, 高一(1)班, 学前班(1)班, also
// with the class number in Chinese (初一(二)班). -1 when the label names no
// class of the school.
int classOfLabel(const SchoolModel& model, const QString& label);
// The subject a heading names: a subject's names in the model, or one of the
// names schools use today (道德与法治, 信息科技, 综合实践 …). 0 when none.
int subjectOfHeading(const SchoolModel& model, const QString& heading);

// A 任课表 read from a workbook: the names to write into the assignment and
// the cells that could not be read.
struct AssignmentImport {
  enum class Outcome {
    Unreadable,  // not a workbook that can be read: `message` says why
    NoHeader,    // no heading 班级 (班别, 班级名称) found
    Read,
  };
  Outcome outcome = Outcome::NoHeader;
  QString message;
  int sheet = 0;      // where the heading row was found, from 1
  int headerRow = 0;
  std::vector<NamedCell> cells;       // every non-empty name under a known heading in a known class
  std::vector<RefusedCell> notRead;   // unknown classes and subjects
};

// Reads a 任课表 (.xlsx or .xls): the first row (of the first rows of the
// first sheets) with a cell 班级, 班别 or 班级名称 is the heading row; its
// other cells name subjects (or 班主任); each row below names a class and, in
// each subject's column, its teacher. Empty cells leave the unit as it is.
AssignmentImport readAssignmentTable(const QString& path, const SchoolModel& model);
AssignmentImport readAssignmentTable(const WorkbookText& workbook, const SchoolModel& model);

// Writes what was read into the model: assignNames over the cells.
AssignmentChange applyAssignmentImport(SchoolModel& model, const AssignmentImport& found);

// The report of an import: how many cells were assigned, the teachers added,
// and each cell not read with its place (第3行 第E列 “王五”：该班没有这门课).
QString assignmentImportReport(const SchoolModel& model, const AssignmentImport& found, const AssignmentChange& change);
// Every cell that was not taken, from reading and from assigning, by place.
std::vector<RefusedCell> refusedCells(const AssignmentImport& found, const AssignmentChange& change);

// The 任课表 of the school as an .xls workbook: one sheet, heading row
// 班级, 班主任 and the table's subjects, then one row per class with the
// teachers' names. Reading it back gives the same assignment.
XlsResult<QByteArray> assignmentTableWorkbook(const SchoolModel& model);
// Writes it to `path`; an error message in Chinese, empty on success.
QString exportAssignmentTable(const SchoolModel& model, const QString& path);

// A spreadsheet column by letters: 1 → A, 27 → AA.
QString columnLetters(int column);

}  // namespace kelvora
