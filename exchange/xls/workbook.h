#pragma once

#include "compoundfile.h"
#include "sharedstringtable.h"
#include "worksheet.h"
#include "xlsresult.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kelvora {

// An .xls (BIFF8) workbook opened for filling: the timetable export opens a
// template, writes text cells, renames sheets, adds copies of a sheet and
// saves. Everything the edits do not touch is written back as it was read
// (fonts, formats, borders, merged cells, widths, print setup, records this
// code does not know); the shared strings and all stream positions are
// rebuilt, and the result is read back and checked before it is written.
// Sheets, rows and columns count from 1, as in a spreadsheet.
class Workbook {
 public:
  static XlsResult<Workbook> open(const QString& path);
  static XlsResult<Workbook> fromData(const QByteArray& file);
  // A bare BIFF8 workbook stream, as a workbook builder makes it.
  static XlsResult<Workbook> fromStream(const QByteArray& stream);

  int sheetCount() const { return static_cast<int>(sheets_.size()); }
  // Empty when there is no such sheet.
  QString sheetName(int sheet) const;

  // Puts text into a cell. An existing cell keeps its format; a new cell
  // takes the row's format, else the column's, else the default one. Empty
  // text leaves an empty cell with its format. False when the sheet, row or
  // column does not exist, the text is longer than a cell holds (32767), or
  // the cell carries a shared formula other cells depend on.
  bool writeText(int sheet, int row, int column, const QString& text);

  // The cell's value as text ("" for an empty cell); nothing when the sheet
  // does not exist or has no cells.
  std::optional<QString> readText(int sheet, int row, int column) const;
  // The format (XF index) of an existing cell.
  std::optional<int> cellFormat(int sheet, int row, int column) const;

  // Renames a sheet to a valid name unique in the workbook, derived from
  // name (see makeSheetName; an unusable name keeps the current one).
  // Returns the name given, or nothing when there is no such sheet.
  std::optional<QString> renameSheet(int sheet, const QString& name);

  // Appends a copy of a sheet, with its formats, widths, merged cells and
  // print setup, named after it ("Sheet1 (2)"). Returns the new sheet's
  // number, or nothing when there is no such sheet.
  std::optional<int> addSheetCopy(int prototype);

  // The workbook stream as it would be saved.
  QByteArray stream() const;
  // The complete file, checked; nothing is written.
  XlsResult<QByteArray> toData() const;
  // Writes the file (replacing an existing one) only once the new bytes
  // passed the checks; an existing file is never left half-written.
  XlsStatus save(const QString& path) const;

 private:
  enum class Kind { Record, Sst, BoundSheet };
  struct GlobalItem {
    Kind kind;
    std::uint16_t id = 0;
    QByteArray body;
    int sheet = -1;  // BoundSheet: index into sheets_
  };
  struct Sheet {
    QByteArray bound;  // BOUNDSHEET body; its first four bytes are rebuilt
    QString name;
    Worksheet data;
  };

  XlsStatus parseStream(const QByteArray& stream);
  QString cellText(const SheetCell& cell) const;
  bool isCellFormat(std::uint16_t xf) const;
  const Worksheet* worksheet(int sheet) const;
  QStringList namesExcept(int index) const;

  CompoundFile container_;
  std::vector<GlobalItem> globals_;
  SharedStringTable sst_;
  std::vector<Sheet> sheets_;
  std::vector<bool> styleXf_;  // per XF: a style format, not for cells
};

}  // namespace kelvora
