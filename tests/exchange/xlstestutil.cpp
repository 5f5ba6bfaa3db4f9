// libgsf (through GIO) names a struct member "signals", which Qt defines
// as a macro: it has to come first.
#include <gsf/gsf.h>

#include "xlstestutil.h"

#include "celltext.h"
#include "compoundfile.h"

#include <QFile>
#include <QTemporaryFile>

#include <freexl.h>

namespace kelvora::test {

// KELVORA_SOURCE_DIR is a string literal set by the build and joined to the slash at compile time.
// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray sourceFile(const QString& path) {
  QFile file(QStringLiteral(KELVORA_SOURCE_DIR "/") + path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray xlsFixture(const QString& name) { return sourceFile(QStringLiteral("tests/fixtures/xls/") + name); }

// Row and column count from 1. Cells without text are not stored, so a blank cell and a position
// outside the sheet both give an empty string.
QString FreeXlSheet::at(int row, int column) const {
  const auto it = cells.find({row, column});
  return it == cells.end() ? QString() : it->second;
}

// FreeXL opens files by path, so the bytes go through a temporary file first. Returns nullopt if
// that file cannot be written or FreeXL cannot open it; why is filled in for the second case
// alone.
std::optional<std::vector<FreeXlSheet>> readWithFreeXl(const QByteArray& file, QString* why) {
  QTemporaryFile temp;
  // The flush matters because FreeXL opens the file on its own and would not see bytes still
  // buffered here. The temporary file is removed when temp goes out of scope, after the handle is
  // closed.
  if (!temp.open() || temp.write(file) != file.size() || !temp.flush()) return std::nullopt;
  const QByteArray path = temp.fileName().toLocal8Bit();
  const void* handle = nullptr;
  const int opened = freexl_open(path.constData(), &handle);
  if (opened != FREEXL_OK) {
    if (why) *why = QStringLiteral("freexl_open: %1").arg(opened);
    // FreeXL expects a close after a failed open too, to release what it had already allocated.
    freexl_close(handle);
    return std::nullopt;
  }
  std::vector<FreeXlSheet> sheets;
  unsigned count = 0;
  freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
  for (unsigned s = 0; s < count; ++s) {
    FreeXlSheet sheet;
    const char* name = nullptr;
    if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(s), &name) == FREEXL_OK && name)
      sheet.name = QString::fromUtf8(name);
    // The dimensions and cell values below refer to the active worksheet, so it has to be selected
    // before they are asked for.
    freexl_select_active_worksheet(handle, static_cast<unsigned short>(s));
    unsigned short columns = 0;
    freexl_worksheet_dimensions(handle, &sheet.rows, &columns);
    sheet.columns = columns;
    for (unsigned r = 0; r < sheet.rows; ++r) {
      for (unsigned c = 0; c < sheet.columns; ++c) {
        FreeXL_CellValue value;
        if (freexl_get_cell_value(handle, r, static_cast<unsigned short>(c), &value) != FREEXL_OK) continue;
        QString text;
        switch (value.type) {
          case FREEXL_CELL_INT: text = QString::number(value.value.int_value); break;
          case FREEXL_CELL_DOUBLE: text = numberText(value.value.double_value); break;
          // Dates and times share the branch for text because FreeXL hands them over as strings.
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME:
          case FREEXL_CELL_TIME: text = QString::fromUtf8(value.value.text_value); break;
          default: break;
        }
        // FreeXL counts from 0 and the map from 1, hence the added ones. Value types not handled
        // above leave text empty and are dropped here.
        if (!text.isEmpty()) sheet.cells[{static_cast<int>(r + 1), static_cast<int>(c + 1)}] = text;
      }
    }
    sheets.push_back(std::move(sheet));
  }
  freexl_close(handle);
  return sheets;
}

// Splits a stream into records, each with a four-byte header holding the id and the body size,
// both little-endian. The bytes 0A 00 00 00 are record 0x000A with no body. Reading stops quietly
// at the first record that would run past the end, and the ones before it are returned.
std::vector<RawRecord> recordsOf(QByteArrayView stream) {
  std::vector<RawRecord> out;
  for (qsizetype at = 0; at + 4 <= stream.size();) {
    const auto* p = reinterpret_cast<const unsigned char*>(stream.data() + at);
    const std::uint16_t id = static_cast<std::uint16_t>(p[0] | p[1] << 8);
    const qsizetype size = p[2] | p[3] << 8;
    if (at + 4 + size > stream.size()) break;
    if (id == 0 && size == 0) break;  // padding
    // The body is copied, not viewed. Callers pass a temporary, as in
    // recordsOf(workbookStreamOf(file)), which is gone by the time they look at the records.
    out.push_back({id, at, stream.sliced(at + 4, size).toByteArray()});
    at += 4 + size;
  }
  return out;
}

// Looks for the stream name "Workbook" first and "Book" second. An unreadable container or one
// with neither stream gives an empty array, from which recordsOf makes an empty list.
QByteArray workbookStreamOf(const QByteArray& file) {
  auto container = CompoundFile::read(file);
  if (!container) return {};
  if (const QByteArray* s = container->stream(QStringLiteral("Workbook"))) return *s;
  if (const QByteArray* s = container->stream(QStringLiteral("Book"))) return *s;
  return {};
}

// Keeps the low 16 bits and drops the rest: 0x12345 becomes 45 23.
QByteArray le16(std::uint32_t value) {
  QByteArray out(2, '\0');
  out[0] = static_cast<char>(value & 0xFF);
  out[1] = static_cast<char>((value >> 8) & 0xFF);
  return out;
}

// Low half first, so 0x0A0B0C0D becomes 0D 0C 0B 0A.
QByteArray le32(std::uint32_t value) { return le16(value & 0xFFFF) + le16(value >> 16); }

// The size field has 16 bits and nothing is split into CONTINUE records here, so the body must
// stay below 65536 bytes.
QByteArray record(std::uint16_t id, const QByteArray& body) {
  return le16(id) + le16(static_cast<std::uint32_t>(body.size())) + body;
}

// Lays out a compound file as header, FAT sectors, DIFAT sectors, directory and then the streams
// in order. A sectorShift of 9 gives 512-byte sectors and version 3, 12 gives 4096-byte sectors
// and version 4. fatSectors is a minimum that grows when the contents need more. No mini stream is
// written although the header sets its cutoff to 4096, so streams should be at least that long.
QByteArray handMadeCompoundFile(const std::vector<std::pair<QString, QByteArray>>& streams, int sectorShift,
                                int fatSectors) {
  const std::uint32_t size = 1u << sectorShift;
  const std::uint32_t perSector = size / 4;
  // Directory entries take 128 bytes, with one extra for the root, rounded up to whole sectors.
  // One stream makes (256 + 511) / 512 = 1 sector.
  const std::uint32_t dirSectors = static_cast<std::uint32_t>((streams.size() + 1) * 128 + size - 1) / size;
  std::uint32_t dataSectors = 0;
  for (const auto& s : streams) dataSectors += static_cast<std::uint32_t>((s.second.size() + size - 1) / size);
  std::uint32_t fat = static_cast<std::uint32_t>(fatSectors);
  std::uint32_t difat = 0;
  // The FAT has to cover its own sectors and those of the DIFAT as well, so adding one can raise
  // the demand again. The loop tries sizes until the table fits everything.
  for (;;) {
    // The header has room for 109 FAT positions. A DIFAT sector holds perSector - 1 more, its last
    // slot being the link to the next one. With 110 FAT sectors of 512 bytes this is (1 + 126) /
    // 127 = 1.
    difat = fat > 109 ? (fat - 109 + perSector - 2) / (perSector - 1) : 0;
    if (fat * perSector >= fat + difat + dirSectors + dataSectors) break;
    ++fat;
  }
  const std::uint32_t total = fat + difat + dirSectors + dataSectors;
  std::vector<std::uint32_t> table(fat * perSector, 0xFFFFFFFF);
  std::uint32_t next = 0;
  std::vector<std::uint32_t> fatAt, difatAt;
  // FAT and DIFAT sectors are marked with their own codes and not chained, because they are found
  // through the header and the DIFAT.
  for (std::uint32_t i = 0; i < fat; ++i) table[next] = 0xFFFFFFFD, fatAt.push_back(next++);
  for (std::uint32_t i = 0; i < difat; ++i) table[next] = 0xFFFFFFFC, difatAt.push_back(next++);
  // Reserves count consecutive sectors and returns the first. Three sectors from 5 on give
  // table[5] = 6, table[6] = 7 and an end mark in table[7]. The calls must follow the layout
  // order, directory before streams.
  auto chain = [&](std::uint32_t count) {
    const std::uint32_t start = count ? next : 0xFFFFFFFE;
    for (std::uint32_t i = 0; i < count; ++i, ++next) table[next] = i + 1 == count ? 0xFFFFFFFE : next + 1;
    return start;
  };
  const std::uint32_t dirStart = chain(dirSectors);
  std::vector<std::uint32_t> starts;
  for (const auto& s : streams) starts.push_back(chain(static_cast<std::uint32_t>((s.second.size() + size - 1) / size)));

  // One sector more than the FAT counts, for the header. The zero fill also supplies the padding
  // after each stream and the terminators of the entry names.
  QByteArray file(static_cast<qsizetype>(size) * (total + 1), '\0');
  auto put32 = [&](qsizetype at, std::uint32_t v) { file.replace(at, 4, le32(v)); };
  auto put16 = [&](qsizetype at, std::uint32_t v) { file.replace(at, 2, le16(v)); };
  // Sector 0 starts after the header, which takes up a whole sector, so it lies at 512 or 4096
  // depending on the size.
  auto sectorAt = [&](std::uint32_t s) { return static_cast<qsizetype>(s + 1) * size; };
  file.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  put16(0x18, 0x3E);
  put16(0x1A, sectorShift == 9 ? 3 : 4);
  put16(0x1C, 0xFFFE);
  put16(0x1E, static_cast<std::uint32_t>(sectorShift));
  put16(0x20, 6);
  // Version 3 requires 0 here; the number of directory sectors is recorded from version 4 on.
  put32(0x28, sectorShift == 9 ? 0 : dirSectors);
  put32(0x2C, fat);
  put32(0x30, dirStart);
  put32(0x38, 4096);
  put32(0x3C, 0xFFFFFFFE);
  put32(0x44, difat ? difatAt[0] : 0xFFFFFFFE);
  put32(0x48, difat);
  for (std::uint32_t i = 0; i < 109; ++i) put32(0x4C + 4 * i, i < fat ? fatAt[i] : 0xFFFFFFFF);
  for (std::uint32_t d = 0; d < difat; ++d) {
    for (std::uint32_t i = 0; i + 1 < perSector; ++i) {
      // Continues the count after the 109 positions in the header: slot 0 of the first DIFAT
      // sector is FAT sector 109.
      const std::uint32_t k = 109 + d * (perSector - 1) + i;
      put32(sectorAt(difatAt[d]) + 4 * i, k < fat ? fatAt[k] : 0xFFFFFFFF);
    }
    put32(sectorAt(difatAt[d]) + 4 * (perSector - 1), d + 1 < difat ? difatAt[d + 1] : 0xFFFFFFFE);
  }
  // Written once the chains are complete. Entry i belongs to FAT sector i / perSector, at slot i %
  // perSector.
  for (std::uint32_t i = 0; i < table.size(); ++i) put32(sectorAt(fatAt[i / perSector]) + 4 * (i % perSector), table[i]);

  auto entry = [&](std::uint32_t id, const QString& name, int type, std::uint32_t child, std::uint32_t right,
                   std::uint32_t start, std::uint32_t length) {
    // The directory sectors are consecutive, so the position follows from the id without walking
    // the chain. With 512-byte sectors entry 5 starts at byte 640, which is 128 bytes into the
    // second sector.
    const qsizetype at = sectorAt(dirStart + id * 128 / size) + (id * 128) % size;
    for (int i = 0; i < name.size(); ++i) put16(at + 2 * i, name.at(i).unicode());
    // The length is in bytes and includes the terminating null: "Workbook" gives 2 * 8 + 2 = 18.
    put16(at + 0x40, static_cast<std::uint32_t>(2 * name.size() + 2));
    file[at + 0x42] = static_cast<char>(type);
    file[at + 0x43] = 1;
    put32(at + 0x44, 0xFFFFFFFF);
    put32(at + 0x48, right);
    put32(at + 0x4C, child);
    put32(at + 0x74, start);
    put32(at + 0x78, length);
  };
  const std::uint32_t entryCount = dirSectors * size / 128;
  // Marks the links of all slots as empty, including the ones left over in the last sector, since
  // a zero would point at the root. It must run before the entry calls below, which set the real
  // links.
  for (std::uint32_t id = 0; id < entryCount; ++id) {
    const qsizetype at = sectorAt(dirStart + id * 128 / size) + (id * 128) % size;
    put32(at + 0x44, 0xFFFFFFFF);
    put32(at + 0x48, 0xFFFFFFFF);
    put32(at + 0x4C, 0xFFFFFFFF);
  }
  entry(0, QStringLiteral("Root Entry"), 5, streams.empty() ? 0xFFFFFFFF : 1, 0xFFFFFFFF, 0xFFFFFFFE, 0);
  for (std::uint32_t i = 0; i < streams.size(); ++i) {
    // The root points to entry 1, and each stream points to the next as its right sibling, so the
    // directory tree is a plain chain that ends with the last stream.
    entry(i + 1, streams[i].first, 2, 0xFFFFFFFF, i + 1 < streams.size() ? i + 2 : 0xFFFFFFFF, starts[i],
          static_cast<std::uint32_t>(streams[i].second.size()));
    // The data can be copied in one piece because chain handed out consecutive sectors.
    file.replace(sectorAt(starts[i]), streams[i].second.size(), streams[i].second);
  }
  return file;
}

}  // namespace kelvora::test

namespace kelvora::test {

// Packs the members into a zip in memory, in the order given.
QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>>& members) {
  gsf_init();
  GsfOutput* sink = gsf_output_memory_new();
  GsfOutfile* zip = gsf_outfile_zip_new(sink, nullptr);
  for (const auto& [path, data] : members) {
    GsfOutput* child = gsf_outfile_new_child(zip, path.toUtf8().constData(), FALSE);
    gsf_output_write(child, std::size_t(data.size()), reinterpret_cast<const guint8*>(data.constData()));
    gsf_output_close(child);
    g_object_unref(child);
  }
  // Closing the archive writes its central directory, so the bytes are complete only after this
  // call.
  gsf_output_close(GSF_OUTPUT(zip));
  g_object_unref(zip);
  // The buffer belongs to the sink, so it is copied into the array before the sink is released.
  const QByteArray out(reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink))),
                       qsizetype(gsf_output_size(sink)));
  g_object_unref(sink);
  return out;
}

// Wraps the pieces of XlsxParts into the members of a package, returned as a list so that a test
// can alter some before zipping. Sheet names are escaped, while cells, shared strings and formats
// go in as raw XML and must be well formed.
std::vector<std::pair<QString, QByteArray>> xlsxMembers(const XlsxParts& parts) {
  const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  QByteArray types = head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                            "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
  QByteArray rootRels = head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                               "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                               "</Relationships>";
  QByteArray workbook = head + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\">" +
                        (parts.date1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>") + "<sheets>";
  QByteArray bookRels = head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  std::vector<std::pair<QString, QByteArray>> members;
  for (std::size_t i = 0; i < parts.sheets.size(); ++i) {
    // Sheet numbers start at 1, so the first is sheet1.xml with id rIdS1. The letter S keeps these
    // ids apart from rIdT and rIdU below.
    const QByteArray n = QByteArray::number(qulonglong(i + 1));
    workbook += "<sheet name=\"" + parts.sheets[i].name.toHtmlEscaped().toUtf8() + "\" sheetId=\"" + n +
                "\" r:id=\"rIdS" + n + "\"/>";
    bookRels += "<Relationship Id=\"rIdS" + n + "\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet" + n +
                ".xml\"/>";
    members.emplace_back(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                         head + "<worksheet xmlns=\"" + main + "\"><sheetData>" + parts.sheets[i].cells +
                             "</sheetData></worksheet>");
  }
  workbook += "</sheets></workbook>";
  bookRels += "<Relationship Id=\"rIdT\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>";
  // The member and its relationship are added together, so a package without shared strings does
  // not point to a missing part.
  if (!parts.sharedStrings.isEmpty()) {
    bookRels += "<Relationship Id=\"rIdU\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    members.emplace_back(QStringLiteral("xl/sharedStrings.xml"),
                         head + "<sst xmlns=\"" + main + "\">" + parts.sharedStrings + "</sst>");
  }
  bookRels += "</Relationships>";
  // The General format comes first, so a cell without a style gets it and the caller's own formats
  // start at s="1".
  members.emplace_back(QStringLiteral("xl/styles.xml"),
                       head + "<styleSheet xmlns=\"" + main + "\"><numFmts>" + parts.numFmts +
                           "</numFmts><cellXfs><xf numFmtId=\"0\"/>" + parts.cellXfs + "</cellXfs></styleSheet>");
  // Inserted at the front because the sheets were added first; the content types then lead the
  // archive, as is usual for these packages.
  members.insert(members.begin(), {{QStringLiteral("[Content_Types].xml"), types},
                                   {QStringLiteral("_rels/.rels"), rootRels},
                                   {QStringLiteral("xl/workbook.xml"), workbook},
                                   {QStringLiteral("xl/_rels/workbook.xml.rels"), bookRels}});
  return members;
}

QByteArray xlsxOf(const XlsxParts& parts) { return zipOf(xlsxMembers(parts)); }

// Builds a stream in which many sheet entries share a single substream of rows times 20 cells, so
// its size grows slowly while the cells it claims multiply. With 300 names and 1000 rows that is
// 20000 real cells but 6000000 claimed.
QByteArray repeatedSheetStream(int names, int rows) {
  QByteArray globals = record(0x0809, le16(0x0600) + le16(0x0005) + QByteArray(12, '\0'));
  const QByteArray name = QByteArray("\x02\x00\x01", 3) + le16(0x59D3) + le16(0x540D);  // 姓名
  // The position is needed before the entries are written, so it is computed: the bytes so far,
  // the entries at four header bytes plus six plus the name, and four for the record that closes
  // the globals. For 300 names that is 20 + 300 * 17 + 4 = 5124.
  const qsizetype sheetAt = globals.size() + qsizetype(names) * (4 + 6 + name.size()) + 4;
  for (int i = 0; i < names; ++i) globals += record(0x0085, le32(std::uint32_t(sheetAt)) + QByteArray(2, '\0') + name);
  globals += record(0x000A, {});
  QByteArray sheet = record(0x0809, le16(0x0600) + le16(0x0010) + QByteArray(12, '\0'));
  // The number is stored in RK form, where bit 1 marks an integer kept in the upper 30 bits: row 5
  // gives 5 * 4 + 2 = 22. Row indexes are written in 16 bits, so rows may be at most 65536.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 20; ++c)
      sheet += record(0x027E, le16(std::uint32_t(r)) + le16(std::uint32_t(c)) + le16(15) + le32((std::uint32_t(r) << 2) | 2));
  return globals + sheet + record(0x000A, {});
}

}  // namespace kelvora::test
