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
  // count from 1.
  QString text(int row, int column) const;
  int lastRow() const { return lastRow_; }
  int lastColumn() const { return lastColumn_; }
  int cellCount() const { return static_cast<int>(cells_.size()); }

  void set(int row, int column, const QString& text);

 private:
  std::map<std::uint32_t, QString> cells_;  // (row << 16 | column), 1-based
  int lastRow_ = 0;
  int lastColumn_ = 0;
};

struct WorkbookText {
  int biffVersion = 8;  // 8 or 5 (Excel 5 and 95 files)
  int codePage = 1200;
  std::vector<SheetText> sheets;  // the worksheets, in tab order
};

// Reads the cell texts of any .xls workbook a user brings: BIFF8 (Excel 97
// and later) and BIFF5 (Excel 5/95, 8-bit text in the file's code page).
// Numbers become text as the cell shows them in the general format, formula
// cells give their stored result. Damaged, encrypted and foreign files give
// an error, never a crash.
class CellReader {
 public:
  static XlsResult<WorkbookText> readFile(const QString& path);
  static XlsResult<WorkbookText> readData(const QByteArray& file);
  // A workbook stream taken out of its container.
  static XlsResult<WorkbookText> readStream(const QByteArray& stream);
};

}  // namespace kelvora
