#pragma once

#include "xlsresult.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace kelvora {

// One cell record of a sheet. Cells that came from a MULBLANK or MULRK are
// held one by one (as BLANK or RK) and remember their record, so an untouched
// group is written back as the record it was.
struct SheetCell {
  std::uint16_t id = 0;  // record id
  std::uint16_t xf = 0;  // format (XF index)
  QByteArray body;       // the record body, starting with row, column, XF
  QByteArray attached;   // records that belong to a formula (STRING, SHRFMLA ...), headers included
  int group = -1;        // the MULBLANK/MULRK record the cell came from
};

// A sheet substream held for editing. The cell table (ROW and cell records)
// is parsed; every other record is kept as it came and written back in its
// place. INDEX, DBCELL and DIMENSIONS are rebuilt on the way out, because
// they hold positions and extents that edits change. Substreams without a
// cell table (charts) are kept whole.
class Worksheet {
 public:
  static XlsResult<Worksheet> parse(QByteArrayView stream, qsizetype bof);

  // The substream, given the stream offset where its BOF will land.
  QByteArray serialise(qsizetype base) const;

  bool hasCellTable() const { return cellTable_; }
  std::uint16_t bofType() const { return bofType_; }
  const std::map<std::uint32_t, SheetCell>& cells() const { return cells_; }
  const SheetCell* cell(int row, int column) const;  // 0-based

  // The format a new cell at (row, column) takes: the row's format, else the
  // column's, else 15, the default cell format.
  std::uint16_t newCellFormat(int row, int column) const;

  // Puts a text cell (LABELSST with the given string index) or, without an
  // index, an empty formatted cell. An existing cell keeps its format; a new
  // one gets xf. Refused (false) where the cell anchors a shared or array
  // formula that other cells depend on.
  bool setCell(int row, int column, std::optional<std::uint32_t> stringIndex, std::uint16_t xf);

  // A copy to serve as a new sheet: drawings, embedded charts and the VBA
  // code name stay behind (they hold ids unique in the workbook) and the copy
  // is neither selected nor the active sheet.
  Worksheet copyForNewSheet() const;

 private:
  enum class Kind { Record, Index, Dimensions, CellTable };
  struct Item {
    Kind kind;
    std::uint16_t id = 0;
    QByteArray body;
  };
  struct ColumnFormat {
    int first;
    int last;
    std::uint16_t xf;
  };

  void finishParse();
  void writeCellTable(QByteArray& out, std::vector<qsizetype>& dbCells) const;
  QByteArray dimensionsBody() const;

  std::vector<Item> items_;
  std::map<std::uint32_t, SheetCell> cells_;  // (row << 16 | column), 0-based
  std::map<int, QByteArray> rows_;            // ROW bodies by row
  std::vector<ColumnFormat> columns_;
  QByteArray dimensions_;  // the DIMENSIONS body as read
  std::uint16_t defaultRowHeight_ = 0x00FF;
  std::uint16_t bofType_ = 0;
  bool cellTable_ = false;
};

}  // namespace kelvora
