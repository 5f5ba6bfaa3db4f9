/*
 * Checks a finished .xls file by reading its bytes back, without changing them. run() tests the
 * container, takes out the Workbook stream and hands it to runStream, which also works alone on a
 * bare stream. That walks the globals once to gather sheets, formats and shared strings, visits
 * the sheets through their stored positions, and last compares what the sheets use with what the
 * string table holds. The first mismatch ends the check with a failure.
 */
#include "workbookcheck.h"

#include "biffrecord.h"
#include "bytewriter.h"
#include "cfblayout.h"
#include "compoundfile.h"
#include "continuedreader.h"
#include "sharedstringtable.h"
#include "sheetname.h"

#include <QStringList>

#include <algorithm>
#include <set>
#include <vector>

namespace kelvora {

namespace {

// All failures here carry the same Invalid code, so only the message tells them apart.
XlsFailure fault(const QString& what) { return xlsFailure(XlsError::Invalid, what); }

// What one sheet contributes to the workbook-wide checks in runStream. maxString means something
// only with anyLabel set, since 0 is also the index of a real string.
struct SheetFacts {
  std::uint32_t labels = 0;
  std::uint32_t maxString = 0;
  bool anyLabel = false;
  bool active = false;
};

// Checks one worksheet substream starting at bof.
XlsStatus checkSheet(QByteArrayView stream, qsizetype bof, std::size_t xfCount, SheetFacts& facts) {
  RecordCursor cursor(stream, bof);
  // Steps over the sheet's own BOF, so that depth below counts only nested substreams.
  cursor.next();
  std::vector<std::uint32_t> indexEntries;
  std::uint32_t indexDefColWidth = 0;
  bool haveIndex = false;
  qsizetype defColWidth = 0;
  std::vector<qsizetype> dbCells;
  std::set<qsizetype> rowRecords;
  bool haveDimensions = false;
  std::uint32_t rowEnd = 0, colEnd = 0, rowFirst = 0, colFirst = 0;
  struct Cell {
    std::uint32_t row, col, xf;
  };
  std::vector<Cell> cells;
  int depth = 0;
  while (auto r = cursor.next()) {
    const char* b = r->body.data();
    const qsizetype size = r->body.size();
    if (size > biff::kMaxBody) return fault(QStringLiteral("record longer than 8224 bytes"));
    if (r->id == biff::kBof) ++depth;
    // Only an EOF at depth 0 ends the sheet. One that closes a nested substream, such as an
    // embedded chart, just brings depth back down, and the records in between are skipped.
    if (r->id == biff::kEof && depth-- == 0) break;
    if (depth > 0) continue;
    switch (r->id) {
      case biff::kIndex:
        if (size < 16) return fault(QStringLiteral("short INDEX"));
        haveIndex = true;
        indexDefColWidth = le32(b + 12);
        // The DBCELL positions follow a 16-byte header, 4 bytes each: a 24-byte body lists two.
        for (qsizetype at = 16; at + 4 <= size; at += 4) indexEntries.push_back(le32(b + at));
        break;
      case biff::kDefColWidth:
        if (defColWidth == 0) defColWidth = r->offset;
        break;
      case biff::kDbCell:
        // A DBCELL stores the distance back to a ROW that must already have been seen: at 5000
        // with distance 1200, a ROW has to start at 3800.
        if (size < 4 || !rowRecords.count(r->offset - le32(b))) return fault(QStringLiteral("DBCELL misses its ROW"));
        dbCells.push_back(r->offset);
        break;
      case biff::kRow:
        rowRecords.insert(r->offset);
        break;
      case biff::kDimensions:
        if (size < 14) return fault(QStringLiteral("short DIMENSIONS"));
        haveDimensions = true;
        rowFirst = le32(b);
        // The end values are exclusive: cells in rows 0 to 9 need a rowEnd of 10.
        rowEnd = le32(b + 4);
        colFirst = le16(b + 8);
        colEnd = le16(b + 10);
        break;
      case biff::kWindow2:
        facts.active = size >= 2 && (le16(b) & 0x0400);
        break;
      case biff::kLabelSst:
      case biff::kBlank:
      case biff::kNumber:
      case biff::kRk:
      case biff::kBoolErr:
      case biff::kFormula:
      case biff::kLabel:
      case biff::kRString:
        if (size < 6) return fault(QStringLiteral("short cell record"));
        cells.push_back({le16(b), le16(b + 2), le16(b + 4)});
        if (r->id == biff::kLabelSst) {
          if (size < 10) return fault(QStringLiteral("short LABELSST"));
          ++facts.labels;
          facts.anyLabel = true;
          facts.maxString = std::max(facts.maxString, le32(b + 6));
        }
        break;
      case biff::kMulBlank:
      case biff::kMulRk: {
        const int width = r->id == biff::kMulBlank ? 2 : 6;
        // The body is row, first column, one entry per cell, last column; the extra 2 in the
        // condition keeps that last column from being read as an entry. A MULRK of three cells has
        // 24 bytes, with entries at 4, 10 and 16.
        for (qsizetype at = 4, col = le16(b + 2); at + width + 2 <= size; at += width, ++col)
          cells.push_back({le16(b), static_cast<std::uint32_t>(col), le16(b + at)});
        break;
      }
      default:
        break;
    }
  }
  if (!haveIndex) return fault(QStringLiteral("sheet without INDEX"));
  // Without a DEFCOLWIDTH record defColWidth stays 0 and INDEX must hold 0 as well. No such record
  // can start at 0, as the stream's first BOF is there.
  if (indexDefColWidth != static_cast<std::uint32_t>(defColWidth)) return fault(QStringLiteral("INDEX misses DEFCOLWIDTH"));
  // Number and order both have to agree. The sizes are compared first because std::equal is given
  // no end for dbCells.
  if (indexEntries.size() != dbCells.size() ||
      !std::equal(indexEntries.begin(), indexEntries.end(), dbCells.begin(),
                  [](std::uint32_t a, qsizetype b) { return a == static_cast<std::uint32_t>(b); }))
    return fault(QStringLiteral("INDEX does not list the DBCELL records"));
  if (!cells.empty() && !haveDimensions) return fault(QStringLiteral("cells without DIMENSIONS"));
  // Cells are tested after the walk, so the result does not depend on where DIMENSIONS stands in
  // the sheet.
  for (const Cell& c : cells) {
    if (c.row < rowFirst || c.row >= rowEnd || c.col < colFirst || c.col >= colEnd)
      return fault(QStringLiteral("cell outside DIMENSIONS"));
    if (c.xf >= xfCount) return fault(QStringLiteral("cell format out of range"));
  }
  return {};
}

}  // namespace

// The container is read twice: CfbLayout applies the strict layout rules, then CompoundFile gives
// access to the stream by name.
XlsStatus WorkbookCheck::run(const QByteArray& file) {
  auto layout = CfbLayout::parse(file);
  if (!layout) return fault(layout.message());
  if (auto strict = layout->checkStrict(); !strict) return fault(strict.message());
  auto container = CompoundFile::read(file);
  if (!container) return fault(container.message());
  const QByteArray* stream = container->stream(QStringLiteral("Workbook"));
  if (!stream) return fault(QStringLiteral("no Workbook stream"));
  // Up to 4096 bytes a stream belongs in the mini stream (FreeXL even looks
  // there for exactly 4096).
  if (stream->size() <= 4096) return fault(QStringLiteral("Workbook stream not longer than 4096 bytes"));
  return runStream(*stream);
}

XlsStatus WorkbookCheck::runStream(QByteArrayView stream) {
  RecordCursor cursor(stream);
  const auto bof = cursor.next();
  if (!bof || bof->id != biff::kBof || bof->body.size() < 4 || le16(bof->body.data()) != biff::kBiff8)
    return fault(QStringLiteral("no BIFF8 BOF"));
  struct Bound {
    std::uint32_t offset;
    int type;
    QString name;
  };
  std::vector<Bound> bounds;
  std::size_t xfCount = 0;
  std::vector<QByteArrayView> sst;
  std::vector<qsizetype> sstRecords;
  QByteArrayView extSst;
  bool ended = false;
  while (auto r = cursor.next()) {
    if (r->body.size() > biff::kMaxBody) return fault(QStringLiteral("record longer than 8224 bytes"));
    const char* b = r->body.data();
    if (r->id == biff::kXf) ++xfCount;
    if (r->id == biff::kBoundSheet) {
      Bound bound{le32(b), le8(b + 5), {}};
      ContinuedReader reader({r->body.sliced(6)});
      readUnicodeString(reader, true, bound.name);
      bounds.push_back(bound);
    }
    // A CONTINUE belongs to the string table only if it starts right where the last piece ended.
    // An SST at 1000 with an 8224-byte body is followed at 1000 + 4 + 8224 = 9228; a CONTINUE of
    // another record fails this test.
    if (r->id == biff::kSst || (r->id == biff::kContinue && !sst.empty() && sstRecords.back() + 4 + sst.back().size() == r->offset)) {
      sst.push_back(r->body);
      sstRecords.push_back(r->offset);
    }
    if (r->id == biff::kExtSst) extSst = r->body;
    if (r->id == biff::kEof) {
      ended = true;
      break;
    }
  }
  if (!ended) return fault(QStringLiteral("globals without EOF"));

  QStringList names;
  std::uint32_t labels = 0;
  std::uint32_t maxString = 0;
  bool anyLabel = false;
  int active = 0;
  for (const Bound& bound : bounds) {
    if (!isValidSheetName(bound.name)) return fault(QStringLiteral("invalid sheet name \"%1\"").arg(bound.name));
    // Names that differ only in case count as duplicates.
    for (const QString& other : names)
      if (other.compare(bound.name, Qt::CaseInsensitive) == 0) return fault(QStringLiteral("duplicate sheet name"));
    names.append(bound.name);
    const auto sheetBof = RecordCursor(stream, bound.offset).peek();
    if (!sheetBof || sheetBof->id != biff::kBof || sheetBof->body.size() < 4)
      return fault(QStringLiteral("sheet offset does not land on a BOF"));
    const std::uint16_t type = le16(sheetBof->body.data() + 2);
    if (bound.type == 0 && type != biff::kWorksheet) return fault(QStringLiteral("worksheet offset lands on another kind"));
    // Other kinds, such as chart sheets, need only a BOF at their position; their records are not
    // examined and add nothing to the totals.
    if (type != biff::kWorksheet && type != biff::kMacroSheet) continue;
    SheetFacts facts;
    if (auto status = checkSheet(stream, bound.offset, xfCount, facts); !status) return status;
    labels += facts.labels;
    maxString = std::max(maxString, facts.maxString);
    anyLabel = anyLabel || facts.anyLabel;
    active += facts.active ? 1 : 0;
  }
  if (active > 1) return fault(QStringLiteral("more than one active sheet"));

  std::uint32_t declared = 0;
  std::vector<SharedStringTable::Position> starts;
  const SharedStringTable table = SharedStringTable::parse(sst, &declared, &starts);
  if (sst.empty() && anyLabel) return fault(QStringLiteral("text cells without a shared string table"));
  if (!sst.empty()) {
    if (declared != table.size()) return fault(QStringLiteral("the shared string table is cut short"));
    // The first SST field counts uses, not strings: three cells sharing one text give a total of 3
    // with a table of 1.
    if (le32(sst.front().data()) != labels) return fault(QStringLiteral("SST total does not count the text cells"));
    // anyLabel is needed because an empty table with no text cells would otherwise fail on 0 >= 0.
    if (anyLabel && maxString >= table.size()) return fault(QStringLiteral("a text cell names a missing string"));
    if (extSst.size() >= 2) {
      const std::uint16_t perBucket = le16(extSst.data());
      for (qsizetype at = 2, k = 0; at + 8 <= extSst.size(); at += 8, ++k) {
        // Bucket k describes every perBucket-th string: with 8 per bucket, the third entry (k = 2)
        // stands for string 16.
        const std::size_t entry = static_cast<std::size_t>(k) * perBucket;
        if (perBucket == 0 || entry >= starts.size()) return fault(QStringLiteral("EXTSST lists too many buckets"));
        const auto& start = starts[entry];
        // Each bucket holds the string's position in the stream and its distance from the start of
        // its SST or CONTINUE record, 4-byte header included. A string at body offset 300 of a
        // record at 1000 needs 1304 and 304.
        const qsizetype expected = sstRecords[start.record] + 4 + start.offset;
        if (le32(extSst.data() + at) != static_cast<std::uint32_t>(expected) ||
            le16(extSst.data() + at + 4) != static_cast<std::uint32_t>(4 + start.offset))
          return fault(QStringLiteral("EXTSST points beside a string"));
      }
    }
  }
  return {};
}

}  // namespace kelvora
