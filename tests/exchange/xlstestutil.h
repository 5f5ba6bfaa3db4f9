#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace kelvora::test {

// A file under tests/fixtures/xls.
QByteArray xlsFixture(const QString& name);
// A file of the source tree, by its path from the top.
QByteArray sourceFile(const QString& path);

// What FreeXL, an independent reader, finds in a workbook.
struct FreeXlSheet {
  QString name;
  unsigned rows = 0;
  unsigned columns = 0;
  std::map<std::pair<int, int>, QString> cells;  // (row, column) from 1 -> text
  QString at(int row, int column) const;
};
std::optional<std::vector<FreeXlSheet>> readWithFreeXl(const QByteArray& file, QString* why = nullptr);

struct RawRecord {
  std::uint16_t id;
  qsizetype offset;
  QByteArray body;
};
std::vector<RawRecord> recordsOf(QByteArrayView stream);
// The "Workbook" (or "Book") stream of a workbook file.
QByteArray workbookStreamOf(const QByteArray& file);

QByteArray record(std::uint16_t id, const QByteArray& body);
QByteArray le16(std::uint32_t value);
QByteArray le32(std::uint32_t value);
// A workbook stream with one worksheet of `rows` rows of 20 numbers under a
// 姓名 header, which the sheet list names `names` times.
QByteArray repeatedSheetStream(int names, int rows);

// A compound file laid out by hand: every stream in normal sectors (so each
// must be at least 4096 bytes), sectors of 512 (shift 9, version 3) or 4096
// bytes (shift 12, version 4), and at least fatSectors FAT sectors; more
// than 109 of them puts the rest in DIFAT sectors.
QByteArray handMadeCompoundFile(const std::vector<std::pair<QString, QByteArray>>& streams, int sectorShift = 9,
                                int fatSectors = 1);

// A zip file of the given members (paths with slashes), written by
// libgsf's zip writer.
QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>>& members);

// The parts of a small .xlsx workbook written by hand.
struct XlsxSheet {
  QString name;
  QByteArray cells;  // the inside of <sheetData>
};
struct XlsxParts {
  std::vector<XlsxSheet> sheets;
  QByteArray sharedStrings;  // <si> items; no part when empty
  QByteArray numFmts;        // <numFmt> items
  QByteArray cellXfs;        // <xf> items after the default one (index 0)
  bool date1904 = false;
};
std::vector<std::pair<QString, QByteArray>> xlsxMembers(const XlsxParts& parts);
QByteArray xlsxOf(const XlsxParts& parts);

}  // namespace kelvora::test
