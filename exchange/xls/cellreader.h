#pragma once

#include "xlsresult.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace kelvora {

// The cells of one worksheet that show text, as text.
class SheetText {
 public:
  QString name;

  // The cell's text; empty for an empty or missing cell. Rows and columns
  // count from 1; rows go up to 1048576, columns up to 16384.
  QString text(int row, int column) const;
  int lastRow() const { return lastRow_; }
  int lastColumn() const { return lastColumn_; }
  int cellCount() const { return static_cast<int>(cells_.size()); }

  void set(int row, int column, const QString& text);

 private:
  std::map<std::uint64_t, QString> cells_;  // (row << 32 | column), 1-based
  int lastRow_ = 0;
  int lastColumn_ = 0;
};

struct WorkbookText {
  int biffVersion = 8;  // 8 or 5 (Excel 5 and 95 files); 0 for an .xlsx workbook
  int codePage = 1200;
  std::vector<SheetText> sheets;  // the worksheets, in tab order
};

// How much of a workbook is read. Past a limit the read ends with
// XlsError::TooLarge, so a small file that claims or repeats a lot costs
// no more time and memory than its real content.
struct ReadLimits {
  // The first worksheets in tab order; the rest are not read or listed.
  int sheets = 1 << 20;
  // The highest row number a cell may have.
  int rows = 1048576;
  // Cell entries in the whole workbook, empty ones included.
  qint64 cells = 20'000'000;
  // Bytes of workbook content: the workbook stream of an .xls file, the
  // unpacked XML parts of an .xlsx file (their sizes are checked before
  // they are unpacked).
  qint64 bytes = 512ll * 1024 * 1024;
};

// Reads the cell texts of any workbook a user brings, told apart by its
// content, not its name: .xlsx (Office Open XML, read with our own code
// over libgsf's zip reader), .xls in BIFF8 (Excel 97 and later) and BIFF5
// (Excel 5/95, 8-bit text in the file's code page). Numbers become text as
// the cell shows them in the general format, dates (cells with a date
// format) as yyyy-mm-dd; formula cells give their stored result. Damaged,
// encrypted and foreign files give an error, never a crash.
class CellReader {
 public:
  static XlsResult<WorkbookText> readFile(const QString& path, const ReadLimits& limits = {});
  static XlsResult<WorkbookText> readData(const QByteArray& file, const ReadLimits& limits = {});
  // A BIFF workbook stream taken out of its container.
  static XlsResult<WorkbookText> readStream(const QByteArray& stream, const ReadLimits& limits = {});
};

}  // namespace kelvora
