/*
 * Turns workbook files into cell texts, choosing the reader by the file's first bytes: ZIP
 * packages go to the xlsx reader, and a compound file is opened for its workbook stream. The
 * globals of that stream are read first, because cells refer to shared strings and formats by
 * index. A SheetParser then walks each worksheet substream and fills a SheetText. The cell count
 * runs on from sheet to sheet, so its limit holds for the whole workbook.
 */
#include "cellreader.h"

#include "workbookfile.h"

#include "biffrecord.h"
#include "bytewriter.h"
#include "celltext.h"
#include "compoundfile.h"
#include "continuedreader.h"
#include "numberformat.h"
#include "sharedstringtable.h"
#include "xlsx/xlsxreader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>

namespace kelvora {

namespace {

XlsFailure corrupt(const QString& what) { return xlsFailure(XlsError::Corrupt, what); }

constexpr std::uint16_t kDate1904 = 0x0022;

struct SheetEntry {
  std::uint32_t offset = 0;
  int type = 0;  // 0 worksheet, 1 macro sheet, 2 chart, 6 module
  QString name;
};

// What the globals say about showing numbers: the kind of each cell format
// and the date system.
struct NumberFormats {
  std::vector<DateKind> xfKinds;  // by XF index
  bool date1904 = false;

  // An XF index outside the list, or the -1 that xfOf gives for a short body, makes the value an
  // ordinary number instead of a date.
  QString text(double value, int xf) const {
    const DateKind kind = xf >= 0 && std::size_t(xf) < xfKinds.size() ? xfKinds[std::size_t(xf)] : DateKind::None;
    return serialText(value, kind, date1904);
  }
};

XlsFailure tooMany(const QString& what) { return xlsFailure(XlsError::TooLarge, what); }

// Reads one worksheet substream into a SheetText. It keeps references to the tables, limits and
// running cell count of readStream, so it must not outlive them.
class SheetParser {
 public:
  SheetParser(QByteArrayView stream, int biff, const SharedStringTable& sst, CodePageText& codePage,
              const NumberFormats& formats, const ReadLimits& limits, qint64& cells)
      : stream_(stream), biff_(biff), sst_(sst), codePage_(codePage), formats_(formats), limits_(limits),
        cells_(cells) {}

  // False when the sheet holds more cells than the limits allow.
  bool parse(qsizetype bof, SheetText& sheet) {
    RecordCursor cursor(stream_, bof);
    cursor.next();  // the BOF
    // Counts substreams nested in the sheet, such as embedded charts; their records are skipped so
    // that their values do not land in the sheet's cells.
    int depth = 0;
    while (auto record = cursor.next()) {
      const std::uint16_t id = record->id;
      if (id == biff::kBof) {
        ++depth;
        continue;
      }
      if (id == biff::kEof) {
        // The sheet's own EOF meets depth 0 and ends the parse; a nested one only closes its
        // level.
        if (depth-- == 0) return true;
        continue;
      }
      if (depth > 0 || id == biff::kContinue) continue;
      if (!count(*record)) return false;
      if (id == biff::kString) {
        if (pending_) {
          // A long formula result goes on in CONTINUE records. They are kept as separate segments
          // because a BIFF8 string can break at a record boundary.
          std::vector<QByteArrayView> segments{record->body};
          while (auto more = cursor.peek()) {
            if (more->id != biff::kContinue) break;
            segments.push_back(more->body);
            cursor.next();
          }
          sheet.set(pending_->first, pending_->second, stringText(segments));
        }
        pending_.reset();
        continue;
      }
      // Shared formula, array and table records may stand between a formula and its STRING record.
      // Anything else means the text is not coming, so a later STRING must not be put in that
      // cell.
      if (id != biff::kShrFmla && id != biff::kArray && id != biff::kTable) pending_.reset();
      cell(*record, sheet);
    }
    // A substream that stops without its EOF still counts as read, and the cells found so far are
    // kept.
    return true;
  }

 private:
  // Counts the cell entries of a record against the limits.
  bool count(const BiffRecord& record) {
    const qsizetype size = record.body.size();
    qint64 entries = 0;
    switch (record.id) {
      // Row, first column and last column take six bytes, and each entry six more: a body of 24
      // bytes holds (24 - 6) / 6 = 3 cells.
      case biff::kMulRk: entries = std::max<qsizetype>(0, (size - 6) / 6); break;
      case biff::kMulBlank: entries = std::max<qsizetype>(0, (size - 6) / 2); break;
      case biff::kLabelSst: case biff::kLabel: case biff::kRString: case biff::kNumber: case biff::kRk:
      case biff::kBoolErr: case biff::kFormula: case biff::kBlank:
        entries = 1;
        // The row in the record counts from 0, so a limit of 100 rows admits stored rows 0 to 99.
        if (size >= 2 && le16(record.body.data()) + 1 > limits_.rows) return false;
        break;
      default: return true;
    }
    // Blank cells count too, although they put no text in the sheet.
    cells_ += entries;
    return cells_ <= limits_.cells;
  }

  int xfOf(QByteArrayView b) const { return b.size() >= 6 ? le16(b.data() + 4) : -1; }

  QString stringText(const std::vector<QByteArrayView>& segments) {
    if (biff_ == 8) {
      ContinuedReader reader(segments);
      QString text;
      readUnicodeString(reader, false, text);
      return text;
    }
    return byteString(segments.front(), 0);
  }

  // BIFF5 text: two-byte length, then bytes in the code page.
  QString byteString(QByteArrayView body, qsizetype at) {
    if (body.size() < at + 2) return {};
    // A stated length beyond the body is cut to what is there: 50 with 10 bytes left reads 10.
    const qsizetype length = std::min<qsizetype>(le16(body.data() + at), body.size() - at - 2);
    return codePage_.decode(body.sliced(at + 2, length));
  }

  void cell(const BiffRecord& record, SheetText& sheet) {
    const QByteArrayView b = record.body;
    const std::uint16_t id = record.id;
    const bool single = id == biff::kLabelSst || id == biff::kLabel || id == biff::kRString || id == biff::kNumber ||
                        id == biff::kRk || id == biff::kBoolErr || id == biff::kFormula;
    // Row, column and XF index take two bytes each; a shorter body cannot place a cell.
    if (single && b.size() < 6) return;
    // The file counts rows and columns from 0, SheetText from 1.
    const int row = single ? le16(b.data()) + 1 : 0;
    const int col = single ? le16(b.data() + 2) + 1 : 0;
    if (single) {
      const CellValue value = decodeCell(id, b, biff_ == 5 ? &codePage_ : nullptr);
      switch (value.kind) {
        case CellValue::Kind::Text: sheet.set(row, col, value.text); break;
        case CellValue::Kind::SharedString:
          // An index past the end of the shared strings leaves the cell empty and does not fail
          // the workbook.
          if (value.index < sst_.size()) sheet.set(row, col, sst_.text(value.index));
          break;
        case CellValue::Kind::Number: sheet.set(row, col, formats_.text(value.number, xfOf(b))); break;
        case CellValue::Kind::FormulaString: pending_ = std::make_pair(row, col); break;  // text in a STRING record
        case CellValue::Kind::None: break;
      }
      return;
    }
    switch (id) {
      case biff::kMulRk: {
        if (b.size() < 6) break;
        const int mulRow = le16(b.data()) + 1;
        const int first = le16(b.data() + 2) + 1;
        const qsizetype count = (b.size() - 6) / 6;
        // Entry i starts at byte 4 + 6 * i with its XF index, followed by the four-byte RK value;
        // for i = 1 these are at bytes 10 and 12.
        for (qsizetype i = 0; i < count; ++i)
          sheet.set(mulRow, first + static_cast<int>(i),
                    formats_.text(rkValue(le32(b.data() + 4 + 6 * i + 2)), le16(b.data() + 4 + 6 * i)));
        break;
      }
      default:
        break;
    }
  }

  QByteArrayView stream_;
  int biff_;
  const SharedStringTable& sst_;
  CodePageText& codePage_;
  const NumberFormats& formats_;
  const ReadLimits& limits_;
  qint64& cells_;
  // Row and column of the last formula whose text result is still awaited from a STRING record.
  std::optional<std::pair<int, int>> pending_;
};

bool startsWithText(const QByteArray& file, const char* text) {
  // A UTF-8 byte order mark and white space within the first 512 bytes are passed over before
  // comparing.
  qsizetype at = file.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  while (at < file.size() && at < 512 && QChar::isSpace(uchar(file[at]))) ++at;
  return file.mid(at, qsizetype(std::strlen(text))).compare(text, Qt::CaseInsensitive) == 0;
}

// Files that spreadsheet programs save or open but this reader does not
// take: web pages and XML spreadsheets saved under an .xls name.
bool isOtherSpreadsheet(const QByteArray& file) {
  const QByteArray head = file.left(4096).toLower();
  if (startsWithText(file, "<?xml") && head.contains("urn:schemas-microsoft-com:office:spreadsheet")) return true;
  return (startsWithText(file, "<") || startsWithText(file, "<!doctype")) &&
         (head.contains("<table") || head.contains("<html"));
}

}  // namespace

namespace {
constexpr int kLastRow = 1048576;
constexpr int kLastColumn = 16384;

// The row fills the high 32 bits and the column the low ones, so two cells never share a key: row
// 2, column 3 gives 0x200000003.
std::uint64_t cellKey(int row, int column) {
  return static_cast<std::uint64_t>(row) << 32 | static_cast<std::uint64_t>(column);
}
}  // namespace

QString SheetText::text(int row, int column) const {
  if (row < 1 || column < 1 || row > kLastRow || column > kLastColumn) return {};
  const auto it = cells_.find(cellKey(row, column));
  return it == cells_.end() ? QString() : it->second;
}

void SheetText::set(int row, int column, const QString& text) {
  if (row < 1 || column < 1 || row > kLastRow || column > kLastColumn) return;
  const std::uint64_t key = cellKey(row, column);
  // Empty text removes the cell, so only cells with text are stored. The last row and column do
  // not shrink when one is removed.
  if (text.isEmpty()) {
    cells_.erase(key);
    return;
  }
  cells_[key] = text;
  lastRow_ = std::max(lastRow_, row);
  lastColumn_ = std::max(lastColumn_, column);
}

XlsResult<WorkbookText> CellReader::readFile(const QString& path, const ReadLimits& limits) {
  const auto data = readWorkbookFile(path);
  if (!data) return xlsFailure(data.error(), data.message());
  return readData(data.value(), limits);
}

XlsResult<WorkbookText> CellReader::readData(const QByteArray& file, const ReadLimits& limits) {
  // The content decides, whatever the file is called.
  if (file.startsWith("PK\x03\x04") || file.startsWith("PK\x05\x06")) return readXlsx(file, limits);
  if (isOtherSpreadsheet(file))
    return xlsFailure(XlsError::Unsupported, QStringLiteral("a web page or XML spreadsheet, not a workbook file"));
  // Old workbooks are bare record streams without a compound file around them, so their first two
  // bytes are already a BOF id.
  if (file.size() >= 4 && !file.startsWith("\xD0\xCF\x11\xE0")) {
    const std::uint16_t id = le16(file.constData());
    if (id == biff::kBofBiff2 || id == biff::kBofBiff3 || id == biff::kBofBiff4 || id == biff::kBof)
      return xlsFailure(XlsError::Unsupported, QStringLiteral("a BIFF2-4 workbook (Excel 4 or older)"));
  }
  auto container = CompoundFile::read(file);
  if (!container) return container.failure();
  // A password-protected .xlsx: the package sits encrypted in a compound file.
  if (container->stream(QStringLiteral("EncryptedPackage")) || container->stream(QStringLiteral("EncryptionInfo")))
    return xlsFailure(XlsError::Encrypted, QStringLiteral("an encrypted Office Open XML package"));
  // BIFF8 programs name the stream Workbook and BIFF5 ones Book. A file saved for both holds the
  // two, and the newer is taken.
  const QByteArray* stream = container->stream(QStringLiteral("Workbook"));
  if (!stream) stream = container->stream(QStringLiteral("Book"));
  if (!stream) return xlsFailure(XlsError::NotWorkbook, QStringLiteral("compound file without a workbook stream"));
  return readStream(*stream, limits);
}

XlsResult<WorkbookText> CellReader::readStream(const QByteArray& data, const ReadLimits& limits) {
  if (data.size() > limits.bytes) return tooMany(QStringLiteral("the workbook stream is larger than the limit"));
  const QByteArrayView stream(data);
  RecordCursor cursor(stream);
  const auto bof = cursor.next();
  if (!bof || bof->id != biff::kBof || bof->body.size() < 4)
    return xlsFailure(XlsError::NotWorkbook, QStringLiteral("the workbook stream does not start with BOF"));
  WorkbookText result;
  const std::uint16_t version = le16(bof->body.data());
  if (version == biff::kBiff8)
    result.biffVersion = 8;
  else if (version == biff::kBiff5)
    result.biffVersion = 5;
  else
    return xlsFailure(XlsError::Unsupported, QStringLiteral("unknown BIFF version 0x%1").arg(version, 4, 16, QLatin1Char('0')));
  // BIFF8 text is Unicode, noted as 1200. BIFF5 text is bytes, read as simplified Chinese (936)
  // unless a CODEPAGE record says otherwise; names and format codes use the page known when their
  // record is met.
  result.codePage = result.biffVersion == 8 ? 1200 : 936;

  std::vector<SheetEntry> entries;
  std::vector<QByteArrayView> sstSegments;
  std::map<int, QString> formatCodes;
  std::vector<int> xfFormats;
  NumberFormats formats;
  bool ended = false;
  while (auto record = cursor.next()) {
    const QByteArrayView b = record->body;
    if (record->id == biff::kEof) {
      ended = true;
      break;
    }
    if (record->id == biff::kFilePass)
      return xlsFailure(XlsError::Encrypted, QStringLiteral("the workbook is password-protected"));
    if (record->id == biff::kCodePage && b.size() >= 2 && result.biffVersion == 5) result.codePage = le16(b.data());
    if (record->id == kDate1904 && b.size() >= 2) formats.date1904 = le16(b.data()) == 1;
    // Cells name an XF by its position among these records, so none with a usable body may be left
    // out here or the later indexes would shift.
    if (record->id == biff::kXf && b.size() >= 4) xfFormats.push_back(le16(b.data() + 2));
    if (record->id == biff::kFormat && b.size() >= 3) {
      QString code;
      if (result.biffVersion == 8) {
        ContinuedReader reader({b.sliced(2)});
        readUnicodeString(reader, false, code);
      } else {
        // Byte 2 holds the length, and the text follows from byte 3.
        code = CodePageText(result.codePage).decode(b.sliced(3, std::min<qsizetype>(le8(b.data() + 2), b.size() - 3)));
      }
      formatCodes[le16(b.data())] = code;
    }
    if (record->id == biff::kBoundSheet && b.size() >= 7) {
      SheetEntry entry;
      entry.offset = le32(b.data());
      entry.type = le8(b.data() + 5);
      if (result.biffVersion == 8) {
        ContinuedReader reader({b.sliced(6)});
        readUnicodeString(reader, true, entry.name);
      } else {
        const qsizetype length = std::min<qsizetype>(le8(b.data() + 6), b.size() - 7);
        entry.name = CodePageText(result.codePage).decode(b.sliced(7, length));
      }
      // Charts, macro sheets and modules are kept as well, so that an entry's position still
      // matches that of its substream in the fallback below.
      entries.push_back(entry);
    }
    if (record->id == biff::kSst) {
      // The segments are views into data, which stays alive until the function returns.
      sstSegments.push_back(b);
      while (auto more = cursor.peek()) {
        if (more->id != biff::kContinue) break;
        sstSegments.push_back(more->body);
        cursor.next();
      }
    }
  }
  if (!ended) return corrupt(QStringLiteral("the workbook globals end without EOF"));

  // Done after the globals are complete, so every FORMAT record is known. Built-in formats may
  // have no such record; they are passed with an empty code and judged by their number.
  for (const int format : xfFormats) {
    const auto code = formatCodes.find(format);
    formats.xfKinds.push_back(dateKindOfFormat(format, code == formatCodes.end() ? QString() : code->second));
  }

  const SharedStringTable sst = SharedStringTable::parse(sstSegments);
  CodePageText codePage(result.codePage);
  // The cursor stands just behind the globals' EOF, so the first start found belongs to the first
  // sheet.
  std::vector<qsizetype> starts = substreamStarts(stream, cursor.offset());
  std::sort(starts.begin(), starts.end());
  std::set<qsizetype> read;  // each substream is read once, however often the sheet list names it
  qint64 cells = 0;
  // The sheet limit counts worksheets taken into the result, not entries skipped for their type.
  for (std::size_t i = 0; i < entries.size() && int(result.sheets.size()) < limits.sheets; ++i) {
    // The recorded offset is the authority; a stale one falls back to the
    // substream in the same position.
    qsizetype at = std::binary_search(starts.begin(), starts.end(), qsizetype(entries[i].offset))
                       ? qsizetype(entries[i].offset)
                       : -1;
    if (at < 0 && i < starts.size()) at = starts[i];
    if (entries[i].type != 0) continue;
    SheetText sheet;
    sheet.name = entries[i].name;
    // A sheet without a substream, or whose substream an earlier entry already took, stays in the
    // result with its name and no cells.
    if (at >= 0 && read.insert(at).second) {
      // The second word of a BOF body is the substream type. Anything but a worksheet is not
      // parsed, and the sheet stays empty.
      const auto sheetBof = RecordCursor(stream, at).peek();
      if (sheetBof && sheetBof->body.size() >= 4 && le16(sheetBof->body.data() + 2) == biff::kWorksheet &&
          !SheetParser(stream, result.biffVersion, sst, codePage, formats, limits, cells).parse(at, sheet))
        return tooMany(QStringLiteral("more than %1 cells or a row past %2").arg(limits.cells).arg(limits.rows));
    }
    result.sheets.push_back(std::move(sheet));
  }
  return result;
}

}  // namespace kelvora
