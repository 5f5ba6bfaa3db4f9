#include "cellreader.h"

#include "workbookfile.h"

#include "biffrecord.h"
#include "bytewriter.h"
#include "celltext.h"
#include "compoundfile.h"
#include "continuedreader.h"
#include "sharedstringtable.h"

#include <QFile>

#include <optional>

namespace kelvora {

namespace {

// Larger files than this are not timetables or staff lists.

XlsFailure corrupt(const QString& what) { return xlsFailure(XlsError::Corrupt, what); }

struct SheetEntry {
  std::uint32_t offset = 0;
  int type = 0;  // 0 worksheet, 1 macro sheet, 2 chart, 6 module
  QString name;
};

class SheetParser {
 public:
  SheetParser(QByteArrayView stream, int biff, const SharedStringTable& sst, CodePageText& codePage)
      : stream_(stream), biff_(biff), sst_(sst), codePage_(codePage) {}

  void parse(qsizetype bof, SheetText& sheet) {
    RecordCursor cursor(stream_, bof);
    cursor.next();  // the BOF
    int depth = 0;
    while (auto record = cursor.next()) {
      const std::uint16_t id = record->id;
      if (id == biff::kBof) {
        ++depth;
        continue;
      }
      if (id == biff::kEof) {
        if (depth-- == 0) return;
        continue;
      }
      if (depth > 0 || id == biff::kContinue) continue;
      if (id == biff::kString) {
        if (pending_) {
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
      if (id != biff::kShrFmla && id != biff::kArray && id != biff::kTable) pending_.reset();
      cell(*record, sheet);
    }
  }

 private:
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
    const qsizetype length = std::min<qsizetype>(le16(body.data() + at), body.size() - at - 2);
    return codePage_.decode(body.sliced(at + 2, length));
  }

  QString labelText(QByteArrayView body) {
    if (biff_ == 5) return byteString(body, 6);
    ContinuedReader reader({body.sliced(6)});
    QString text;
    readUnicodeString(reader, false, text);
    return text;
  }

  void cell(const BiffRecord& record, SheetText& sheet) {
    const QByteArrayView b = record.body;
    const std::uint16_t id = record.id;
    const bool single = id == biff::kLabelSst || id == biff::kLabel || id == biff::kRString || id == biff::kNumber ||
                        id == biff::kRk || id == biff::kBoolErr || id == biff::kFormula;
    if (single && b.size() < 6) return;
    const int row = single ? le16(b.data()) + 1 : 0;
    const int col = single ? le16(b.data() + 2) + 1 : 0;
    switch (id) {
      case biff::kLabelSst:
        if (b.size() >= 10 && le32(b.data() + 6) < sst_.size()) sheet.set(row, col, sst_.text(le32(b.data() + 6)));
        break;
      case biff::kLabel:
      case biff::kRString:
        sheet.set(row, col, labelText(b));
        break;
      case biff::kNumber:
        if (b.size() >= 14) sheet.set(row, col, numberText(leDouble(b.data() + 6)));
        break;
      case biff::kRk:
        if (b.size() >= 10) sheet.set(row, col, numberText(rkValue(le32(b.data() + 6))));
        break;
      case biff::kBoolErr:
        if (b.size() >= 8) sheet.set(row, col, boolErrText(le8(b.data() + 6), le8(b.data() + 7) != 0));
        break;
      case biff::kMulRk: {
        if (b.size() < 6) break;
        const int mulRow = le16(b.data()) + 1;
        const int first = le16(b.data() + 2) + 1;
        const qsizetype count = (b.size() - 6) / 6;
        for (qsizetype i = 0; i < count; ++i)
          sheet.set(mulRow, first + static_cast<int>(i), numberText(rkValue(le32(b.data() + 4 + 6 * i + 2))));
        break;
      }
      case biff::kFormula: {
        if (b.size() < 14) break;
        const char* v = b.data() + 6;
        if (le16(v + 6) != 0xFFFF) {
          sheet.set(row, col, numberText(leDouble(v)));
        } else if (le8(v) == 0) {
          pending_ = std::make_pair(row, col);  // the text follows in a STRING record
        } else if (le8(v) == 1 || le8(v) == 2) {
          sheet.set(row, col, boolErrText(le8(v + 2), le8(v) == 2));
        }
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
  std::optional<std::pair<int, int>> pending_;
};

}  // namespace

QString SheetText::text(int row, int column) const {
  if (row < 1 || column < 1 || row > 0xFFFF || column > 0xFFFF) return {};
  const auto it = cells_.find(static_cast<std::uint32_t>(row) << 16 | static_cast<std::uint32_t>(column));
  return it == cells_.end() ? QString() : it->second;
}

void SheetText::set(int row, int column, const QString& text) {
  if (row < 1 || column < 1 || row > 0xFFFF || column > 0xFFFF) return;
  const std::uint32_t key = static_cast<std::uint32_t>(row) << 16 | static_cast<std::uint32_t>(column);
  if (text.isEmpty()) {
    cells_.erase(key);
    return;
  }
  cells_[key] = text;
  lastRow_ = std::max(lastRow_, row);
  lastColumn_ = std::max(lastColumn_, column);
}

XlsResult<WorkbookText> CellReader::readFile(const QString& path) {
  const auto data = readWorkbookFile(path);
  if (!data) return xlsFailure(data.error(), data.message());
  return readData(data.value());
}

XlsResult<WorkbookText> CellReader::readData(const QByteArray& file) {
  if (file.startsWith("PK\x03\x04"))
    return xlsFailure(XlsError::NotWorkbook, QStringLiteral("an Office Open XML (.xlsx) file, not an .xls workbook"));
  if (file.size() >= 4 && !file.startsWith("\xD0\xCF\x11\xE0")) {
    const std::uint16_t id = le16(file.constData());
    if (id == biff::kBofBiff2 || id == biff::kBofBiff3 || id == biff::kBofBiff4 || id == biff::kBof)
      return xlsFailure(XlsError::Unsupported, QStringLiteral("a BIFF2-4 workbook (Excel 4 or older)"));
  }
  auto container = CompoundFile::read(file);
  if (!container) return container.failure();
  const QByteArray* stream = container->stream(QStringLiteral("Workbook"));
  if (!stream) stream = container->stream(QStringLiteral("Book"));
  if (!stream) return xlsFailure(XlsError::NotWorkbook, QStringLiteral("compound file without a workbook stream"));
  return readStream(*stream);
}

XlsResult<WorkbookText> CellReader::readStream(const QByteArray& data) {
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
  result.codePage = result.biffVersion == 8 ? 1200 : 936;

  std::vector<SheetEntry> entries;
  std::vector<QByteArrayView> sstSegments;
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
      entries.push_back(entry);
    }
    if (record->id == biff::kSst) {
      sstSegments.push_back(b);
      while (auto more = cursor.peek()) {
        if (more->id != biff::kContinue) break;
        sstSegments.push_back(more->body);
        cursor.next();
      }
    }
  }
  if (!ended) return corrupt(QStringLiteral("the workbook globals end without EOF"));

  const SharedStringTable sst = SharedStringTable::parse(sstSegments);
  CodePageText codePage(result.codePage);
  const std::vector<qsizetype> starts = substreamStarts(stream, cursor.offset());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The recorded offset is the authority; a stale one falls back to the
    // substream in the same position.
    qsizetype at = -1;
    for (const qsizetype s : starts)
      if (s == entries[i].offset) at = s;
    if (at < 0 && i < starts.size()) at = starts[i];
    if (entries[i].type != 0) continue;
    SheetText sheet;
    sheet.name = entries[i].name;
    if (at >= 0) {
      const auto sheetBof = RecordCursor(stream, at).peek();
      if (sheetBof && sheetBof->body.size() >= 4 && le16(sheetBof->body.data() + 2) == biff::kWorksheet)
        SheetParser(stream, result.biffVersion, sst, codePage).parse(at, sheet);
    }
    result.sheets.push_back(std::move(sheet));
  }
  return result;
}

}  // namespace kelvora
