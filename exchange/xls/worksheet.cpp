/*
 * Turns a sheet substream into an editable form and back. parse sorts the records into items_, an
 * ordered list of kept records and placeholders, and into the maps rows_ and cells_; finishParse
 * then adds placeholders and ROW bodies that were absent. setCell edits the two maps and leaves
 * items_ alone. serialise walks items_ in order, copies the kept records and generates the INDEX,
 * DIMENSIONS and cell table where their placeholders stand. The INDEX is filled in last, because
 * it holds offsets known only once the rest is written.
 */
#include "worksheet.h"

#include "biffrecord.h"
#include "bytewriter.h"

#include <algorithm>

namespace kelvora {

namespace {

// Rows are grouped by row / 32, so row 31 ends block 0 and row 32 starts block 1; each block that
// holds rows gets one DBCELL.
constexpr int kRowsPerBlock = 32;
constexpr std::uint16_t kDefaultCellXf = 15;

// The row sits in the high half, so the map runs row by row and by column within a row. The writer
// and the extent calculations rely on that order. Row 2, column 3 gives 0x00020003.
std::uint32_t cellKey(int row, int column) {
  return static_cast<std::uint32_t>(row) << 16 | static_cast<std::uint32_t>(column);
}

XlsFailure corrupt(const QString& what) { return xlsFailure(XlsError::Corrupt, QStringLiteral("sheet: ") + what); }

// Smallest body of each single-cell record.
int minimumCellBody(std::uint16_t id) {
  // The sizes include the six bytes of row, column and XF. parse also uses the result to tell cell
  // records from others, so an id added here moves into cells_.
  switch (id) {
    case biff::kBlank: return 6;
    case biff::kBoolErr: return 8;
    case biff::kLabelSst:
    case biff::kRk: return 10;
    case biff::kNumber: return 14;
    case biff::kFormula: return 20;
    case biff::kLabel:
    case biff::kRString: return 8;
    default: return -1;  // not a single-cell record
  }
}

bool formulaPart(std::uint16_t id) {
  return id == biff::kString || id == biff::kShrFmla || id == biff::kArray || id == biff::kTable;
}

// Whether the records attached to a formula hold a shared or array formula
// body that other cells point at.
bool anchorsOthers(const QByteArray& attached) {
  // Steps from header to header: two bytes of id, two of length, then the body. A record with a
  // 5-byte body moves the position on by 9.
  for (qsizetype at = 0; at + 4 <= attached.size();) {
    const std::uint16_t id = le16(attached.constData() + at);
    if (id == biff::kShrFmla || id == biff::kArray || id == biff::kTable) return true;
    at += 4 + le16(attached.constData() + at + 2);
  }
  return false;
}

// The six bytes a cell record opens with. Callers append the value, such as a string index or the
// four RK bytes, which therefore starts at offset 6.
QByteArray cellBody(int row, int column, std::uint16_t xf) {
  QByteArray body;
  ByteWriter w(body);
  w.u16(static_cast<std::uint32_t>(row));
  w.u16(static_cast<std::uint32_t>(column));
  w.u16(xf);
  return body;
}

bool droppedFromCopies(std::uint16_t id) {
  return id == biff::kMsoDrawing || id == biff::kMsoDrawingSelection || id == biff::kObj || id == biff::kTxo ||
         id == biff::kNote || id == biff::kImData || id == biff::kHfPicture || id == biff::kCodeName;
}

}  // namespace

// bof must be the offset of the sheet's BOF record. Reading stops at the matching EOF, so whatever
// follows in the stream is left alone.
XlsResult<Worksheet> Worksheet::parse(QByteArrayView stream, qsizetype bof) {
  RecordCursor cursor(stream, bof);
  const auto first = cursor.next();
  if (!first || first->id != biff::kBof || first->body.size() < 4) return corrupt(QStringLiteral("no BOF"));
  Worksheet sheet;
  sheet.bofType_ = le16(first->body.data() + 2);
  sheet.cellTable_ = sheet.bofType_ == biff::kWorksheet || sheet.bofType_ == biff::kMacroSheet;
  sheet.items_.push_back({Kind::Record, first->id, first->body.toByteArray()});

  // Counts the BOFs open inside the sheet. While it is above 0 records are kept raw, so an
  // embedded chart's own DIMENSIONS or cell records are not mistaken for the sheet's.
  int depth = 0;
  int groups = 0;
  bool marked[3] = {false, false, false};  // index, dimensions, cell table
  // Points into cells_, which is sound because std::map does not move its elements when others are
  // inserted.
  SheetCell* lastFormula = nullptr;        // where STRING and friends attach
  bool attaching = false;                  // the last record went to lastFormula
  // The placeholder takes the place of the first ROW or cell record. Later ones add none, so the
  // whole table is written in one piece there.
  auto markTable = [&] {
    if (!marked[2]) sheet.items_.push_back({Kind::CellTable, 0, {}});
    marked[2] = true;
  };
  auto keep = [&](const BiffRecord& r) { sheet.items_.push_back({Kind::Record, r.id, r.body.toByteArray()}); };

  while (auto record = cursor.next()) {
    const std::uint16_t id = record->id;
    const QByteArrayView body = record->body;
    if (!sheet.cellTable_ || depth > 0) {
      keep(*record);
      if (id == biff::kBof) ++depth;
      // At depth 0 the EOF is the sheet's own and ends the parse. At depth 1 the test fails, and
      // the decrement closes the embedded substream.
      if (id == biff::kEof && depth-- == 0) {
        sheet.finishParse();
        return sheet;
      }
      continue;
    }
    // Cleared for each record, so a CONTINUE joins the formula only when the record right before
    // it was attached too. In other places it is kept as an ordinary record.
    const bool attachedBefore = attaching;
    attaching = false;
    if (id == biff::kBof) {
      ++depth;
      keep(*record);
      lastFormula = nullptr;
    } else if (id == biff::kEof) {
      keep(*record);
      sheet.finishParse();
      return sheet;
    } else if (id == biff::kIndex) {
      if (!marked[0]) sheet.items_.push_back({Kind::Index, 0, {}});
      marked[0] = true;
    } else if (id == biff::kDimensions) {
      if (!marked[1]) {
        sheet.items_.push_back({Kind::Dimensions, 0, {}});
        sheet.dimensions_ = body.toByteArray();
      }
      marked[1] = true;
    } else if (id == biff::kDbCell) {
      // rebuilt on the way out
    } else if (id == biff::kRow) {
      if (body.size() < 16) return corrupt(QStringLiteral("short ROW record"));
      markTable();
      // Cut to exactly 16 bytes, the size writeCellTable counts on. A second ROW for the same row
      // replaces the first.
      sheet.rows_[le16(body.data())] = body.first(16).toByteArray();
    } else if (const int minimum = minimumCellBody(id); minimum > 0) {
      if (body.size() < minimum) return corrupt(QStringLiteral("short cell record 0x%1").arg(id, 4, 16, QLatin1Char('0')));
      markTable();
      SheetCell cell;
      cell.id = id;
      cell.xf = le16(body.data() + 4);
      cell.body = body.toByteArray();
      // Keyed by the row and column in the body; a later record for the same cell replaces the
      // earlier one, attached records included.
      SheetCell& placed = sheet.cells_[cellKey(le16(body.data()), le16(body.data() + 2))] = std::move(cell);
      lastFormula = id == biff::kFormula ? &placed : nullptr;
    } else if (id == biff::kMulBlank || id == biff::kMulRk) {
      // An entry is a 2-byte XF, followed in MULRK by a 4-byte value. Row and first column stand
      // before the entries and the last column after them, six bytes in all: a 24-byte MULRK body
      // holds (24 - 6) / 6 = 3 cells.
      const int width = id == biff::kMulBlank ? 2 : 6;
      if (body.size() < 6 || (body.size() - 6) % width != 0) return corrupt(QStringLiteral("bad MULBLANK/MULRK"));
      markTable();
      const int row = le16(body.data());
      const int firstColumn = le16(body.data() + 2);
      const qsizetype count = (body.size() - 6) / width;
      for (qsizetype i = 0; i < count; ++i) {
        const char* p = body.data() + 4 + width * i;
        SheetCell cell;
        cell.id = id == biff::kMulBlank ? biff::kBlank : biff::kRk;
        cell.xf = le16(p);
        cell.body = cellBody(row, firstColumn + static_cast<int>(i), cell.xf);
        if (width == 6) cell.body.append(p + 2, 4);
        // A fresh number per source record, so two records that happen to adjoin are not merged
        // into one when written.
        cell.group = groups;
        sheet.cells_[cellKey(row, firstColumn + static_cast<int>(i))] = std::move(cell);
      }
      ++groups;
      lastFormula = nullptr;
    } else if ((formulaPart(id) || (id == biff::kContinue && attachedBefore)) && lastFormula) {
      appendRecord(lastFormula->attached, id, body);
      attaching = true;
    } else {
      keep(*record);
      lastFormula = nullptr;
    }
  }
  return corrupt(QStringLiteral("substream ends without EOF"));
}

// Needs the complete item list, EOF included. It collects the column formats and default row
// height, then makes sure a sheet with a cell table has all three placeholders and a ROW body for
// each row with cells.
void Worksheet::finishParse() {
  for (const Item& item : items_) {
    if (item.kind != Kind::Record) continue;
    if (item.id == biff::kColInfo && item.body.size() >= 8)
      columns_.push_back({le16(item.body.constData()), le16(item.body.constData() + 2), le16(item.body.constData() + 6)});
    if (item.id == biff::kDefaultRowHeight && item.body.size() >= 4) defaultRowHeight_ = le16(item.body.constData() + 2);
  }
  if (!cellTable_) return;
  auto find = [&](auto match) { return std::find_if(items_.begin(), items_.end(), match); };
  // The cell table comes first because a missing DIMENSIONS is then placed right before it. With
  // neither present, the table goes before WINDOW2, or failing that before the last item.
  if (find([](const Item& i) { return i.kind == Kind::CellTable; }) == items_.end()) {
    auto dims = find([](const Item& i) { return i.kind == Kind::Dimensions; });
    if (dims != items_.end()) {
      items_.insert(dims + 1, {Kind::CellTable, 0, {}});
    } else {
      auto before = find([](const Item& i) { return i.kind == Kind::Record && i.id == biff::kWindow2; });
      if (before == items_.end()) before = items_.end() - 1;  // the EOF
      items_.insert(before, {Kind::CellTable, 0, {}});
    }
  }
  if (find([](const Item& i) { return i.kind == Kind::Dimensions; }) == items_.end())
    items_.insert(find([](const Item& i) { return i.kind == Kind::CellTable; }), {Kind::Dimensions, 0, {}});
  if (find([](const Item& i) { return i.kind == Kind::Index; }) == items_.end()) {
    // The first item is the BOF that parse stored, so INDEX goes right after it, or after an
    // UNCALCED that follows it.
    auto at = items_.begin() + 1;
    if (at != items_.end() && at->kind == Kind::Record && at->id == biff::kUncalced) ++at;
    items_.insert(at, {Kind::Index, 0, {}});
  }
  // Every row with cells gets a ROW record, as Excel writes them.
  for (const auto& [key, cell] : cells_) {
    // The map reaches a row at its lowest column, so the key's low half is the first column. Cells
    // in columns 2 and 5 give first 2 and end 6, one past the last.
    const int row = static_cast<int>(key >> 16);
    if (rows_.count(row)) continue;
    int lastColumn = static_cast<int>(key & 0xFFFF);
    for (auto it = cells_.lower_bound(key); it != cells_.end() && static_cast<int>(it->first >> 16) == row; ++it)
      lastColumn = static_cast<int>(it->first & 0xFFFF);
    QByteArray body;
    ByteWriter w(body);
    w.u16(static_cast<std::uint32_t>(row));
    w.u16(key & 0xFFFF);
    w.u16(static_cast<std::uint32_t>(lastColumn + 1));
    w.u16(defaultRowHeight_);
    w.u32(0);
    // Bit 0x80 is clear, so newCellFormat finds no row format here and goes on to the columns.
    w.u32(0x000F0100);
    rows_[row] = body;
  }
}

const SheetCell* Worksheet::cell(int row, int column) const {
  const auto it = cells_.find(cellKey(row, column));
  return it == cells_.end() ? nullptr : &it->second;
}

std::uint16_t Worksheet::newCellFormat(int row, int column) const {
  if (const auto it = rows_.find(row); it != rows_.end()) {
    // Bit 0x80 says that the row has a format of its own, held in the 12 bits from bit 16 up:
    // flags 0x00150080 give XF 21. Without the bit those 12 bits are ignored.
    const std::uint32_t flags = le32(it->second.constData() + 12);
    if (flags & 0x80) return static_cast<std::uint16_t>((flags >> 16) & 0x0FFF);
  }
  // Both ends of a range are included, and the first range that matches wins.
  for (const ColumnFormat& c : columns_)
    if (column >= c.first && column <= c.last) return c.xf;
  return kDefaultCellXf;
}

bool Worksheet::setCell(int row, int column, std::optional<std::uint32_t> stringIndex, std::uint16_t xf) {
  // The format's limits are 65536 rows and 256 columns; beyond them, or on a sheet without a cell
  // table, nothing is changed.
  if (!cellTable_ || row < 0 || row > 0xFFFF || column < 0 || column > 0xFF) return false;
  const std::uint32_t key = cellKey(row, column);
  auto it = cells_.find(key);
  if (it == cells_.end() && !stringIndex) return true;  // nothing there to empty
  if (it != cells_.end()) {
    if (anchorsOthers(it->second.attached)) return false;
    // The caller's xf counts for new cells only.
    xf = it->second.xf;
  }
  SheetCell cell;
  cell.id = stringIndex ? biff::kLabelSst : biff::kBlank;
  cell.xf = xf;
  cell.body = cellBody(row, column, xf);
  if (stringIndex) ByteWriter(cell.body).u32(*stringIndex);
  // Replaces the whole entry, so a formula's attached records go with it and group falls back to
  // -1. Changing column 3 of a MULRK over columns 1 to 5 thus makes the writer emit a MULRK for 1
  // to 2, a single cell, and a MULRK for 4 to 5.
  cells_[key] = std::move(cell);

  auto rowIt = rows_.find(row);
  if (rowIt == rows_.end()) {
    QByteArray body;
    ByteWriter w(body);
    w.u16(static_cast<std::uint32_t>(row));
    w.u16(static_cast<std::uint32_t>(column));
    w.u16(static_cast<std::uint32_t>(column + 1));
    w.u16(defaultRowHeight_);
    w.u32(0);
    w.u32(0x000F0100);
    rows_[row] = body;
  } else {
    char* p = rowIt->second.data();
    const int first = le16(p + 2);
    const int end = le16(p + 4);
    // The row's extent only grows: columns 2 to 5 (end 6) with a new cell in 7 become 2 to 7 (end
    // 8). An empty extent such as 0, 0 is replaced instead, or column 0 would be drawn in.
    putLe16(p + 2, static_cast<std::uint16_t>(first < end ? std::min(first, column) : column));
    putLe16(p + 4, static_cast<std::uint16_t>(first < end ? std::max(end, column + 1) : column + 1));
  }
  return true;
}

// Cells and rows are copied unchanged, string and XF indexes included, so the copy belongs in the
// same workbook.
Worksheet Worksheet::copyForNewSheet() const {
  Worksheet copy = *this;
  copy.items_.clear();
  int depth = 0;
  bool dropping = false;  // CONTINUE records go with the record they continue
  for (std::size_t i = 0; i < items_.size(); ++i) {
    Item item = items_[i];
    if (item.kind != Kind::Record) {
      copy.items_.push_back(item);
      dropping = false;
      continue;
    }
    if (depth > 0) {
      if (item.id == biff::kBof) ++depth;
      if (item.id == biff::kEof) --depth;
      continue;
    }
    // Item 0 is the sheet's own BOF and must stay; a later one at this level opens an embedded
    // substream, skipped up to its EOF. dropping is left as it was, so a CONTINUE after the chart
    // still follows the object before it.
    if (i > 0 && item.id == biff::kBof) {
      depth = 1;  // an embedded chart
      continue;
    }
    if (droppedFromCopies(item.id) || (item.id == biff::kContinue && dropping)) {
      dropping = true;
      continue;
    }
    dropping = false;
    // Clears the two bits that mark the sheet as selected and active: 0x06B6 becomes 0x00B6. item
    // is a copy, so the source sheet keeps its own.
    if (item.id == biff::kWindow2 && item.body.size() >= 2)
      putLe16(item.body.data(), le16(item.body.constData()) & ~0x0600);
    copy.items_.push_back(std::move(item));
  }
  return copy;
}

// Gives the union of the extent as read and that of the cells, with ends one past the last. Rows 0
// to 10 as read and a new cell in row 12 give first 0 and end 13.
QByteArray Worksheet::dimensionsBody() const {
  QByteArray zeros(14, '\0');
  if (cells_.empty()) return dimensions_.size() == 14 ? dimensions_ : zeros;
  std::uint32_t rowFirst = cells_.begin()->first >> 16;
  std::uint32_t rowEnd = (cells_.rbegin()->first >> 16) + 1;
  std::uint32_t colFirst = 0xFFFF;
  std::uint32_t colEnd = 0;
  for (const auto& [key, cell] : cells_) {
    colFirst = std::min(colFirst, key & 0xFFFF);
    colEnd = std::max(colEnd, (key & 0xFFFF) + 1);
  }
  if (dimensions_.size() == 14) {
    const char* d = dimensions_.constData();
    // An empty extent as read is ignored; its zeros would otherwise pull the start to row 0,
    // column 0.
    if (le32(d + 4) > le32(d) && le16(d + 10) > le16(d + 8)) {
      rowFirst = std::min(rowFirst, le32(d));
      rowEnd = std::max(rowEnd, le32(d + 4));
      colFirst = std::min<std::uint32_t>(colFirst, le16(d + 8));
      colEnd = std::max<std::uint32_t>(colEnd, le16(d + 10));
      if (rowFirst == le32(d) && rowEnd == le32(d + 4) && colFirst == le16(d + 8) && colEnd == le16(d + 10))
        return dimensions_;
    }
  }
  QByteArray body;
  ByteWriter w(body);
  w.u32(rowFirst);
  w.u32(rowEnd);
  w.u16(colFirst);
  w.u16(colEnd);
  w.u16(0);
  return body;
}

// Writes each block as its ROW records, then the cells row by row, then a DBCELL, whose offset
// within out is added to dbCells. Rows drive the loop, so a cell without an entry in rows_ would
// be lost; finishParse and setCell add that entry.
void Worksheet::writeCellTable(QByteArray& out, std::vector<qsizetype>& dbCells) const {
  auto rowIt = rows_.begin();
  while (rowIt != rows_.end()) {
    const int block = rowIt->first / kRowsPerBlock;
    std::vector<int> rows;
    for (; rowIt != rows_.end() && rowIt->first / kRowsPerBlock == block; ++rowIt) {
      rows.push_back(rowIt->first);
      appendRecord(out, biff::kRow, rowIt->second);
    }
    // Each ROW takes 20 bytes, a 4-byte header and a 16-byte body, so this steps back to the
    // block's first one.
    const qsizetype firstRow = out.size() - 20 * static_cast<qsizetype>(rows.size());
    std::vector<qsizetype> rowStarts;
    for (const int row : rows) {
      rowStarts.push_back(out.size());
      auto it = cells_.lower_bound(cellKey(row, 0));
      const auto end = cells_.upper_bound(cellKey(row, 0xFFFF));
      while (it != end) {
        const SheetCell& cell = it->second;
        auto runEnd = std::next(it);
        std::uint32_t column = it->first & 0xFFFF;
        // A run needs the same source record, the same kind and columns without a gap. Cells with
        // group -1 never join one, and a run of one is written as a plain record.
        while (cell.group >= 0 && runEnd != end && runEnd->second.group == cell.group &&
               runEnd->second.id == cell.id && (runEnd->first & 0xFFFF) == column + 1) {
          ++column;
          ++runEnd;
        }
        if (std::distance(it, runEnd) < 2) {
          appendRecord(out, cell.id, cell.body);
          out.append(cell.attached);
        } else {
          const bool blank = cell.id == biff::kBlank;
          QByteArray body;
          ByteWriter w(body);
          w.u16(static_cast<std::uint32_t>(row));
          w.u16(it->first & 0xFFFF);
          for (auto c = it; c != runEnd; ++c) {
            w.u16(c->second.xf);
            if (!blank) w.bytes(QByteArrayView(c->second.body).sliced(6, 4));
          }
          // column has moved along with the run and now holds its last column.
          w.u16(column);
          appendRecord(out, blank ? biff::kMulBlank : biff::kMulRk, body);
        }
        it = runEnd;
      }
    }
    QByteArray db;
    ByteWriter w(db);
    w.u32(static_cast<std::uint32_t>(out.size() - firstRow));
    for (std::size_t k = 0; k < rowStarts.size(); ++k) {
      // The first distance counts from the end of the first ROW record, the others from the
      // previous row's first cell. With ROWs at 100 and 120 and cells starting at 140 and 180, the
      // entries are 20 and 40.
      const qsizetype from = k == 0 ? firstRow + 20 : rowStarts[k - 1];
      w.u16(static_cast<std::uint32_t>(std::min<qsizetype>(rowStarts[k] - from, 0xFFFF)));
    }
    dbCells.push_back(out.size());
    appendRecord(out, biff::kDbCell, db);
  }
}

// base turns offsets within out into the stream offsets that INDEX holds, so the result is valid
// only at that position.
QByteArray Worksheet::serialise(qsizetype base) const {
  QByteArray out;
  qsizetype indexAt = -1;
  qsizetype defColWidthAt = -1;
  std::vector<qsizetype> dbCells;
  std::size_t blocks = 0;
  // Counts blocks that hold rows, as writeCellTable forms them: rows 0, 31, 40 and 100 make three.
  // The count fixes the size of INDEX, which must be reserved before the records behind it are
  // placed.
  for (int last = -1; const auto& [row, body] : rows_) {
    if (row / kRowsPerBlock != last) ++blocks;
    last = row / kRowsPerBlock;
  }
  for (const Item& item : items_) {
    switch (item.kind) {
      case Kind::Record:
        if (item.id == biff::kDefColWidth && defColWidthAt < 0) defColWidthAt = out.size();
        appendRecord(out, item.id, item.body);
        break;
      case Kind::Index:
        indexAt = out.size();
        appendRecord(out, biff::kIndex, QByteArray(16 + 4 * static_cast<qsizetype>(blocks), '\0'));
        break;
      case Kind::Dimensions:
        appendRecord(out, biff::kDimensions, dimensionsBody());
        break;
      case Kind::CellTable:
        writeCellTable(out, dbCells);
        break;
    }
  }
  if (indexAt >= 0) {
    // Taken after the last append, since growing out could move its buffer; the 4 skips the record
    // header.
    char* p = out.data() + indexAt + 4;
    putLe32(p + 4, rows_.empty() ? 0 : static_cast<std::uint32_t>(rows_.begin()->first));
    putLe32(p + 8, rows_.empty() ? 0 : static_cast<std::uint32_t>(rows_.rbegin()->first + 1));
    putLe32(p + 12, defColWidthAt < 0 ? 0 : static_cast<std::uint32_t>(base + defColWidthAt));
    for (std::size_t i = 0; i < dbCells.size() && i < blocks; ++i)
      putLe32(p + 16 + 4 * static_cast<qsizetype>(i), static_cast<std::uint32_t>(base + dbCells[i]));
  }
  return out;
}

}  // namespace kelvora
