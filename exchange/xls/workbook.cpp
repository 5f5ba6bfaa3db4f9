#include "workbook.h"

#include "workbookfile.h"

#include "biffrecord.h"
#include "bytewriter.h"
#include "celltext.h"
#include "continuedreader.h"
#include "regularfile.h"
#include "sheetname.h"
#include "workbookcheck.h"

#include <QFile>

#include <algorithm>

namespace kelvora {

namespace {

constexpr int kMaxCellText = 32767;
constexpr std::uint16_t kDefaultCellXf = 15;
// Streams under 4096 bytes belong in the mini stream; padding keeps the
// workbook a normal stream. It must be strictly longer: FreeXL looks in the
// mini stream for anything up to and including 4096 bytes.
constexpr qsizetype kMiniStreamCutoff = 4096;
constexpr qsizetype kPaddedStream = kMiniStreamCutoff + 4;

XlsFailure corrupt(const QString& what) { return xlsFailure(XlsError::Corrupt, QStringLiteral("workbook: ") + what); }

// Class id of an Excel 97-2003 workbook, set on the root storage.
QByteArray excelClassId() {
  static const unsigned char id[16] = {0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                       0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
  return QByteArray(reinterpret_cast<const char*>(id), 16);
}

QString stringRecordText(const QByteArray& attached) {
  std::vector<QByteArrayView> segments;
  for (qsizetype at = 0; at + 4 <= attached.size();) {
    const std::uint16_t id = le16(attached.constData() + at);
    const qsizetype size = le16(attached.constData() + at + 2);
    if (at + 4 + size > attached.size()) break;
    const QByteArrayView body(attached.constData() + at + 4, size);
    if (id == biff::kString) {
      segments = {body};
    } else if (id == biff::kContinue && !segments.empty()) {
      segments.push_back(body);
    } else if (!segments.empty()) {
      break;
    }
    at += 4 + size;
  }
  QString text;
  if (!segments.empty()) {
    ContinuedReader reader(segments);
    readUnicodeString(reader, false, text);
  }
  return text;
}

}  // namespace

XlsResult<Workbook> Workbook::open(const QString& path) {
  const auto data = readWorkbookFile(path);
  if (!data) return xlsFailure(data.error(), data.message());
  return fromData(data.value());
}

XlsResult<Workbook> Workbook::fromData(const QByteArray& file) {
  auto container = CompoundFile::read(file);
  if (!container) return container.failure();
  const QByteArray* stream = container->stream(QStringLiteral("Workbook"));
  if (!stream) stream = container->stream(QStringLiteral("Book"));
  if (!stream) return xlsFailure(XlsError::NotWorkbook, QStringLiteral("compound file without a workbook stream"));
  Workbook workbook;
  if (auto status = workbook.parseStream(*stream); !status) return XlsFailure{status.error(), status.message()};
  workbook.container_ = std::move(container.value());
  // An old BIFF5 copy beside the BIFF8 stream would go stale: it goes.
  auto& entries = workbook.container_.entries;
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [](const CfbEntry& e) { return !e.storage && e.name == QStringLiteral("Book"); }),
                entries.end());
  return workbook;
}

XlsResult<Workbook> Workbook::fromStream(const QByteArray& stream) {
  Workbook workbook;
  if (auto status = workbook.parseStream(stream); !status) return XlsFailure{status.error(), status.message()};
  workbook.container_.rootClassId = excelClassId();
  return workbook;
}

XlsStatus Workbook::parseStream(const QByteArray& data) {
  const QByteArrayView stream(data);
  RecordCursor cursor(stream);
  const auto bof = cursor.next();
  if (!bof || bof->id != biff::kBof || bof->body.size() < 4)
    return xlsFailure(XlsError::NotWorkbook, QStringLiteral("the workbook stream does not start with BOF"));
  if (le16(bof->body.data()) != biff::kBiff8)
    return xlsFailure(XlsError::Unsupported, QStringLiteral("only Excel 97-2003 (BIFF8) workbooks can be edited"));
  if (le16(bof->body.data() + 2) != biff::kGlobals) return corrupt(QStringLiteral("the stream does not start with globals"));
  globals_.push_back({Kind::Record, bof->id, bof->body.toByteArray()});

  std::vector<QByteArrayView> sstSegments;
  bool haveSst = false;
  bool ended = false;
  while (auto record = cursor.next()) {
    const std::uint16_t id = record->id;
    const QByteArrayView body = record->body;
    if (id == biff::kFilePass)
      return xlsFailure(XlsError::Encrypted, QStringLiteral("the workbook is password-protected"));
    if (id == biff::kSst) {
      if (haveSst) return corrupt(QStringLiteral("two shared string tables"));
      haveSst = true;
      sstSegments.push_back(body);
      while (auto more = cursor.peek()) {
        if (more->id != biff::kContinue) break;
        sstSegments.push_back(more->body);
        cursor.next();
      }
      globals_.push_back({Kind::Sst, 0, {}});
    } else if (id == biff::kExtSst) {
      // rebuilt after the SST
    } else if (id == biff::kBoundSheet) {
      if (body.size() < 8) return corrupt(QStringLiteral("short BOUNDSHEET"));
      Sheet sheet;
      sheet.bound = body.toByteArray();
      ContinuedReader reader({body.sliced(6)});
      if (!readUnicodeString(reader, true, sheet.name)) return corrupt(QStringLiteral("bad sheet name"));
      globals_.push_back({Kind::BoundSheet, 0, {}, static_cast<int>(sheets_.size())});
      sheets_.push_back(std::move(sheet));
    } else if (id == biff::kEof) {
      if (!haveSst) globals_.push_back({Kind::Sst, 0, {}});
      globals_.push_back({Kind::Record, id, {}});
      ended = true;
      break;
    } else {
      if (id == biff::kXf) styleXf_.push_back(body.size() < 6 || (le16(body.data() + 4) & 0x0004) != 0);
      globals_.push_back({Kind::Record, id, body.toByteArray()});
    }
  }
  if (!ended) return corrupt(QStringLiteral("the globals end without EOF"));
  sst_ = SharedStringTable::parse(sstSegments);

  const std::vector<qsizetype> starts = substreamStarts(stream, cursor.offset());
  std::vector<bool> used(starts.size(), false);
  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    const qsizetype recorded = le32(sheets_[i].bound.constData());
    auto found = std::find(starts.begin(), starts.end(), recorded);
    if (found == starts.end() && i < starts.size()) found = starts.begin() + static_cast<qsizetype>(i);
    if (found == starts.end() || used[found - starts.begin()])
      return corrupt(QStringLiteral("sheet %1 has no substream of its own").arg(i + 1));
    used[found - starts.begin()] = true;
    auto sheet = Worksheet::parse(stream, *found);
    if (!sheet) return sheet.failure();
    for (const auto& [key, cell] : sheet->cells()) {
      if (cell.xf >= styleXf_.size()) return corrupt(QStringLiteral("a cell names a format that does not exist"));
      if (cell.id == biff::kLabelSst && le32(cell.body.constData() + 6) >= sst_.size())
        return corrupt(QStringLiteral("a cell names a shared string that does not exist"));
    }
    sheets_[i].data = std::move(sheet.value());
  }
  return {};
}

QString Workbook::sheetName(int sheet) const {
  return sheet >= 1 && sheet <= sheetCount() ? sheets_[sheet - 1].name : QString();
}

const Worksheet* Workbook::worksheet(int sheet) const {
  if (sheet < 1 || sheet > sheetCount() || !sheets_[sheet - 1].data.hasCellTable()) return nullptr;
  return &sheets_[sheet - 1].data;
}

bool Workbook::isCellFormat(std::uint16_t xf) const { return xf < styleXf_.size() && !styleXf_[xf]; }

bool Workbook::writeText(int sheet, int row, int column, const QString& text) {
  if (!worksheet(sheet) || row < 1 || row > 65536 || column < 1 || column > 256 || text.size() > kMaxCellText)
    return false;
  Worksheet& data = sheets_[sheet - 1].data;
  std::uint16_t xf = data.newCellFormat(row - 1, column - 1);
  if (!isCellFormat(xf)) xf = kDefaultCellXf;
  std::optional<std::uint32_t> index;
  if (!text.isEmpty()) index = sst_.add(text);
  return data.setCell(row - 1, column - 1, index, xf);
}

QString Workbook::cellText(const SheetCell& cell) const {
  const CellValue value = decodeCell(cell.id, cell.body);
  switch (value.kind) {
    case CellValue::Kind::Text: return value.text;
    case CellValue::Kind::SharedString: return sst_.text(value.index);
    case CellValue::Kind::Number: return numberText(value.number);
    case CellValue::Kind::FormulaString: return stringRecordText(cell.attached);
    case CellValue::Kind::None: break;
  }
  return {};
}

std::optional<QString> Workbook::readText(int sheet, int row, int column) const {
  const Worksheet* data = worksheet(sheet);
  if (!data) return std::nullopt;
  const SheetCell* cell = data->cell(row - 1, column - 1);
  return cell ? cellText(*cell) : QString();
}

std::optional<int> Workbook::cellFormat(int sheet, int row, int column) const {
  const Worksheet* data = worksheet(sheet);
  const SheetCell* cell = data ? data->cell(row - 1, column - 1) : nullptr;
  if (!cell) return std::nullopt;
  return cell->xf;
}

QStringList Workbook::namesExcept(int index) const {
  QStringList names;
  for (int i = 0; i < sheetCount(); ++i)
    if (i != index) names.append(sheets_[i].name);
  return names;
}

std::optional<QString> Workbook::renameSheet(int sheet, const QString& name) {
  if (sheet < 1 || sheet > sheetCount()) return std::nullopt;
  Sheet& target = sheets_[sheet - 1];
  const QString given = makeSheetName(name, namesExcept(sheet - 1), target.name);
  if (given != target.name) {
    target.bound = target.bound.first(6) + unicodeString(given, true);
    target.name = given;
  }
  return given;
}

std::optional<int> Workbook::addSheetCopy(int prototype) {
  if (!worksheet(prototype)) return std::nullopt;
  const Sheet& source = sheets_[prototype - 1];
  Sheet copy;
  copy.name = makeSheetName(source.name, namesExcept(-1), source.name);
  copy.bound = source.bound.first(6) + unicodeString(copy.name, true);
  copy.bound[4] = 0;  // visible, whatever the prototype is
  copy.data = source.data.copyForNewSheet();
  sheets_.push_back(std::move(copy));
  const int index = sheetCount() - 1;

  auto lastBound = std::find_if(globals_.rbegin(), globals_.rend(), [](const GlobalItem& g) { return g.kind == Kind::BoundSheet; });
  globals_.insert(lastBound.base(), {Kind::BoundSheet, 0, {}, index});
  // Records that count the sheets follow the new count.
  for (GlobalItem& item : globals_) {
    if (item.kind != Kind::Record) continue;
    if (item.id == biff::kTabId && item.body.size() % 2 == 0) {
      std::uint16_t next = 0;
      for (qsizetype at = 0; at < item.body.size(); at += 2) next = std::max(next, le16(item.body.constData() + at));
      ByteWriter(item.body).u16(next + 1u);
    }
    if (item.id == biff::kSupBook && item.body.size() == 4 && le16(item.body.constData() + 2) == 0x0401)
      putLe16(item.body.data(), static_cast<std::uint16_t>(sheetCount()));
  }
  return sheetCount();
}

QByteArray Workbook::stream() const {
  std::uint32_t labels = 0;
  for (const Sheet& sheet : sheets_)
    for (const auto& [key, cell] : sheet.data.cells()) labels += cell.id == biff::kLabelSst ? 1 : 0;
  const SharedStringTable::Layout sst = sst_.serialise(labels);

  QByteArray out;
  std::vector<qsizetype> boundAt(sheets_.size(), -1);
  for (const GlobalItem& item : globals_) {
    switch (item.kind) {
      case Kind::Record:
        appendRecord(out, item.id, item.body);
        break;
      case Kind::BoundSheet:
        boundAt[item.sheet] = out.size();
        appendRecord(out, biff::kBoundSheet, sheets_[item.sheet].bound);
        break;
      case Kind::Sst: {
        std::vector<qsizetype> recordAt;
        for (std::size_t k = 0; k < sst.bodies.size(); ++k) {
          recordAt.push_back(out.size());
          appendRecord(out, k == 0 ? biff::kSst : biff::kContinue, sst.bodies[k]);
        }
        QByteArray ext;
        ByteWriter w(ext);
        w.u16(sst.stringsPerBucket);
        for (const auto& bucket : sst.buckets) {
          w.u32(static_cast<std::uint32_t>(recordAt[bucket.record] + 4 + bucket.offset));
          w.u16(static_cast<std::uint32_t>(4 + bucket.offset));
          w.u16(0);
        }
        appendRecord(out, biff::kExtSst, ext);
        break;
      }
    }
  }
  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    putLe32(out.data() + boundAt[i] + 4, static_cast<std::uint32_t>(out.size()));
    out.append(sheets_[i].data.serialise(out.size()));
  }
  if (out.size() <= kMiniStreamCutoff) out.append(kPaddedStream - out.size(), '\0');
  return out;
}

XlsResult<QByteArray> Workbook::toData() const {
  CompoundFile file = container_;
  file.setStream(QStringLiteral("Workbook"), stream());
  auto bytes = file.write();
  if (!bytes) return bytes;
  if (auto status = WorkbookCheck::run(bytes.value()); !status)
    return xlsFailure(XlsError::Invalid, QStringLiteral("the workbook failed its check: ") + status.message());
  return bytes;
}

XlsStatus Workbook::save(const QString& path) const {
  auto bytes = toData();
  if (!bytes) return bytes.failure();
  if (const QString problem = replaceFile(path, bytes.value()); !problem.isEmpty())
    return xlsFailure(XlsError::CannotWrite, problem);
  return {};
}

}  // namespace kelvora
