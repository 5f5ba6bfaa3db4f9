/*
 * Builds a BIFF8 workbook stream in memory in two phases. The setters only collect state: fonts
 * and cell formats as ready record bodies, sheets as lists and maps whose positions are turned to
 * count from 0. stream() then writes the globals followed by one substream per sheet. Indexes are
 * handed out before anything is written, so the record order in globals() has to match the numbers
 * addFont and cellFormat returned. The result is an intermediate form: sheet positions are zero,
 * the shared string table is empty and no INDEX is written.
 */
#include "workbookbuilder.h"

#include "biffrecord.h"
#include "bytewriter.h"
#include "continuedreader.h"

#include <cmath>

namespace kelvora {

namespace {

// globals() writes these itself: Normal, 14 outline styles, the default cell format and 5 number
// styles make 21. Changing that list without this number shifts the indexes cellFormat returns.
constexpr int kBuiltInXfs = 21;
constexpr std::uint32_t kAutoColours = 0x40 | (0x41 << 7);  // window text on window background
constexpr int kBlack = 8;
// A record body holds at most 8224 bytes. With 2 for the count and 8 per range, 1027 ranges take
// 8218 and one more would need 8226.
constexpr int kMaxMergesPerRecord = 1027;

// Records that only carry a 16-bit value.
void value16(QByteArray& out, std::uint16_t id, std::uint32_t value) {
  QByteArray body;
  ByteWriter(body).u16(value);
  appendRecord(out, id, body);
}

void number(QByteArray& out, std::uint16_t id, double value) {
  QByteArray body;
  ByteWriter(body).f64(value);
  appendRecord(out, id, body);
}

QByteArray bof(std::uint16_t type) {
  QByteArray body;
  ByteWriter w(body);
  w.u16(biff::kBiff8);
  w.u16(type);
  w.u16(0x0DBB);  // build
  w.u16(0x07CC);  // year
  w.u32(0);       // file history
  w.u32(6);       // lowest BIFF version that may read the file
  return body;
}

// An XF body; style XFs (parent 0xFFF) when style is true.
QByteArray xf(int font, int format, bool style, std::uint8_t alignment, std::uint8_t options, std::uint8_t used,
              std::uint32_t borders1, std::uint32_t borders2) {
  QByteArray body;
  ByteWriter w(body);
  w.u16(static_cast<std::uint32_t>(font));
  w.u16(static_cast<std::uint32_t>(format));
  // The upper 12 bits name the parent and bit 2 marks a style, so 0xFFF5 is a style without a
  // parent and 0x0001 a cell format under XF 0.
  w.u16(style ? 0xFFF5 : 0x0001);
  w.u8(alignment);
  w.u8(0);
  w.u8(options);
  w.u8(used);
  w.u32(borders1);
  w.u32(borders2);
  w.u16(kAutoColours);
  return body;
}

}  // namespace

WorkbookBuilder::WorkbookBuilder(const FontSpec& defaultFont) {
  // Fonts 0 to 3 must exist: regular, bold, italic, bold italic.
  for (int i = 0; i < 4; ++i) {
    FontSpec f = defaultFont;
    // i runs through both flags (0 regular, 1 bold, 2 italic, 3 both), so flags set in defaultFont
    // itself have no effect.
    f.bold = i & 1;
    f.italic = i & 2;
    addFont(f);
  }
}

int WorkbookBuilder::addFont(const FontSpec& font) {
  QByteArray body;
  ByteWriter w(body);
  // Heights are in twips, 1/20 point: 12 points give 240.
  w.u16(static_cast<std::uint32_t>(font.points * 20));
  w.u16(font.italic ? 0x0002 : 0);
  w.u16(0x7FFF);  // automatic colour
  w.u16(font.bold ? 700 : 400);
  w.u16(0);     // no super- or subscript
  w.u8(0);      // no underline
  w.u8(0);      // family
  w.u8(0x86);   // GB2312 character set
  w.u8(0);
  w.bytes(unicodeString(font.name, true));
  fonts_.push_back(body);
  const int count = static_cast<int>(fonts_.size());
  // The constructor's four fonts get 0 to 3. The fifth body sits at position 4 in fonts_ but is
  // number 5 in the file, so from there on the index equals the count. Equal fonts are not looked
  // up: adding one twice takes two indexes.
  return count <= 4 ? count - 1 : count;  // font index 4 is never used
}

int WorkbookBuilder::cellFormat(const CellStyle& style) {
  // Equal looks share one XF, found through CellStyle::tie(). A new style field has to be added
  // there too, or different looks would get the same format.
  if (auto it = formats_.find(style); it != formats_.end()) return it->second;
  // Horizontal alignment takes the low three bits, wrap is bit 3, and 1 in bits 4 to 6 centres
  // vertically. Center with wrap gives 2 | 8 | 16 = 26.
  const std::uint8_t alignment = static_cast<std::uint8_t>(static_cast<int>(style.align) | (style.wrap ? 0x08 : 0) | (1 << 4));
  const std::uint8_t options = style.shrink ? 0x10 : 0;
  auto line = [](CellStyle::Line l) { return static_cast<std::uint32_t>(l); };
  auto colour = [](CellStyle::Line l) { return l == CellStyle::Line::None ? 0u : static_cast<std::uint32_t>(kBlack); };
  // Four line styles of 4 bits, then the left and right colours of 7 bits each; the top and bottom
  // colours go into borders2. The values of Line are written as they are. Thin lines all round
  // give 0x04081111 and 0x0408.
  const std::uint32_t borders1 = line(style.left) | line(style.right) << 4 | line(style.top) << 8 |
                                 line(style.bottom) << 12 | colour(style.left) << 16 | colour(style.right) << 23;
  const std::uint32_t borders2 = colour(style.top) | colour(style.bottom) << 7;
  xfs_.push_back(xf(style.font, 0, false, alignment, options, 0xF8, borders1, borders2));
  // Counted after the push, so the first format gets 21 + 1 - 1 = 21, right behind the fixed XFs.
  const int index = kBuiltInXfs + static_cast<int>(xfs_.size()) - 1;
  formats_[style] = index;
  return index;
}

int WorkbookBuilder::addSheet(const QString& name, const PageSetup& setup) {
  Sheet sheet;
  sheet.name = name;
  sheet.setup = setup;
  sheets_.push_back(sheet);
  // The size after adding is the sheet's number from 1. The setters below index sheets_ with that
  // number less one and do not check it, so they need a number returned here.
  return static_cast<int>(sheets_.size());
}

// Ranges stay in call order and become one COLINFO each, with no sorting or joining. Widths are in
// 1/256 character: 8.5 characters give 2176.
void WorkbookBuilder::setColumnWidth(int sheet, int first, int last, double characters, int xf) {
  sheets_[sheet - 1].columns.emplace_back(first - 1, last - 1, static_cast<int>(std::lround(characters * 256)), xf);
}

// A second call for a row replaces height and format together, so leaving xf out drops a format
// set before.
void WorkbookBuilder::setRow(int sheet, int row, double points, int xf) {
  sheets_[sheet - 1].rows[row - 1] = {static_cast<int>(std::lround(points * 20)), xf};
}

// The map keeps one format per position, the last one set, and sorts by row, then column;
// sheetStream writes the cells in that order whatever the order of calls.
void WorkbookBuilder::setFormattedCell(int sheet, int row, int column, int xf) {
  sheets_[sheet - 1].cells[{row - 1, column - 1}] = xf;
}

void WorkbookBuilder::merge(int sheet, int firstRow, int firstColumn, int lastRow, int lastColumn) {
  sheets_[sheet - 1].merges.emplace_back(firstRow - 1, firstColumn - 1, lastRow - 1, lastColumn - 1);
}

QByteArray WorkbookBuilder::globals() const {
  QByteArray out;
  appendRecord(out, biff::kBof, bof(biff::kGlobals));
  value16(out, 0x00E1, 0x04B0);  // INTERFACEHDR
  value16(out, 0x00C1, 0);       // MMS
  appendRecord(out, 0x00E2, {});  // INTERFACEEND
  value16(out, biff::kCodePage, 1200);
  value16(out, 0x0161, 0);  // DSF
  {
    QByteArray tabs;
    for (std::size_t i = 0; i < sheets_.size(); ++i) ByteWriter(tabs).u16(static_cast<std::uint32_t>(i + 1));
    appendRecord(out, biff::kTabId, tabs);
  }
  value16(out, 0x0019, 0);  // WINDOWPROTECT
  value16(out, 0x0012, 0);  // PROTECT
  value16(out, 0x0013, 0);  // PASSWORD
  value16(out, 0x01AF, 0);  // PROT4REV
  value16(out, 0x01BC, 0);  // PROT4REVPASS
  {
    QByteArray window;
    ByteWriter w(window);
    w.u16(0x0000);
    w.u16(0x0000);
    w.u16(0x4000);
    w.u16(0x2400);
    w.u16(0x0038);  // scroll bars and sheet tabs shown
    w.u16(0);       // first sheet active
    w.u16(0);
    w.u16(1);
    w.u16(0x0258);
    appendRecord(out, biff::kWindow1, window);
  }
  value16(out, 0x0040, 0);  // BACKUP
  value16(out, 0x008D, 0);  // HIDEOBJ
  value16(out, 0x0022, 0);  // DATE1904
  value16(out, 0x000E, 1);  // PRECISION
  value16(out, 0x01B7, 0);  // REFRESHALL
  value16(out, 0x00DA, 0);  // BOOKBOOL
  for (const QByteArray& font : fonts_) appendRecord(out, biff::kFont, font);

  // The fixed style XFs: Normal, 14 outline styles, the default cell
  // format 15, then Comma, Comma [0], Currency, Currency [0], Percent.
  appendRecord(out, biff::kXf, xf(0, 0, true, 0x20, 0, 0x00, 0, 0));
  for (int i = 1; i <= 14; ++i) appendRecord(out, biff::kXf, xf(i < 5 ? (i + 1) / 2 : 0, 0, true, 0x20, 0, 0xF4, 0, 0));
  appendRecord(out, biff::kXf, xf(0, 0, false, 0x20, 0, 0x00, 0, 0));
  // These become XF 16 to 20, the order the style table below relies on: format 43 lands at 16 for
  // Comma, 9 at 20 for Percent.
  for (const int format : {43, 41, 44, 42, 9}) appendRecord(out, biff::kXf, xf(1, format, true, 0x20, 0, 0xF8, 0, 0));
  for (const QByteArray& body : xfs_) appendRecord(out, biff::kXf, body);
  // Built-in styles: Comma 3, Comma [0] 6, Currency 4, Currency [0] 7, Normal 0, Percent 5.
  const int styles[][2] = {{16, 3}, {17, 6}, {18, 4}, {19, 7}, {0, 0}, {20, 5}};
  for (const auto& style : styles) {
    QByteArray body;
    ByteWriter w(body);
    // Bit 15 marks a built-in style, which carries an id instead of a name; the low bits are the
    // XF it uses.
    w.u16(0x8000 | static_cast<std::uint32_t>(style[0]));
    w.u8(static_cast<std::uint32_t>(style[1]));
    w.u8(0xFF);
    appendRecord(out, biff::kStyle, body);
  }
  value16(out, 0x0160, 0);  // USESELFS
  for (const Sheet& sheet : sheets_) {
    QByteArray body;
    ByteWriter w(body);
    w.u32(0);  // stream position, filled in when the workbook is written
    w.u8(0);   // visible
    w.u8(0);   // worksheet
    w.bytes(unicodeString(sheet.name, true));
    appendRecord(out, biff::kBoundSheet, body);
  }
  {
    QByteArray country;
    ByteWriter w(country);
    w.u16(86);
    w.u16(86);
    appendRecord(out, 0x008C, country);
  }
  // Rows repeated on every printed page are a built-in name per sheet,
  // pointing through EXTERNSHEET at the workbook's own sheets.
  std::vector<int> titled;
  // titleRowFirst alone decides whether a sheet repeats rows, so titleRowLast must be set with it
  // and not lie before it.
  for (std::size_t i = 0; i < sheets_.size(); ++i)
    if (sheets_[i].setup.titleRowFirst > 0) titled.push_back(static_cast<int>(i));
  if (!titled.empty()) {
    QByteArray supbook;
    ByteWriter(supbook).u16(static_cast<std::uint32_t>(sheets_.size()));
    ByteWriter(supbook).u16(0x0401);
    appendRecord(out, biff::kSupBook, supbook);
    QByteArray extern_;
    ByteWriter w(extern_);
    w.u16(static_cast<std::uint32_t>(titled.size()));
    // Entry k points at sheet titled[k], through SUPBOOK 0, the only one written. The names below
    // refer to it by k.
    for (const int sheet : titled) {
      w.u16(0);
      w.u16(static_cast<std::uint32_t>(sheet));
      w.u16(static_cast<std::uint32_t>(sheet));
    }
    appendRecord(out, biff::kExternSheet, extern_);
    for (std::size_t k = 0; k < titled.size(); ++k) {
      const PageSetup& setup = sheets_[titled[k]].setup;
      QByteArray name;
      ByteWriter n(name);
      n.u16(0x0020);  // built-in
      n.u8(0);
      n.u8(1);    // one character
      n.u16(11);  // formula size
      n.u16(0);
      // The name's own sheet counts from 1, while the formula goes through EXTERNSHEET entry k. If
      // only the third sheet repeats rows, titled is {2}: 3 goes here and 0 into the formula.
      n.u16(static_cast<std::uint32_t>(titled[k] + 1));
      n.u32(0);
      n.u8(0);
      n.u8(0x07);  // Print_Titles
      // The 11 formula bytes announced above start here: one for the token and five 16-bit values.
      // Columns 0 to 255 make the range cover whole rows.
      n.u8(0x3B);  // a 3-D area
      n.u16(static_cast<std::uint32_t>(k));
      n.u16(static_cast<std::uint32_t>(setup.titleRowFirst - 1));
      n.u16(static_cast<std::uint32_t>(setup.titleRowLast - 1));
      n.u16(0);
      n.u16(0x00FF);
      appendRecord(out, biff::kName, name);
    }
  }
  QByteArray sst;
  ByteWriter(sst).u32(0);
  ByteWriter(sst).u32(0);
  appendRecord(out, biff::kSst, sst);
  appendRecord(out, biff::kEof, {});
  return out;
}

QByteArray WorkbookBuilder::sheetStream(const Sheet& sheet, bool first) const {
  const PageSetup& setup = sheet.setup;
  QByteArray out;
  appendRecord(out, biff::kBof, bof(biff::kWorksheet));
  value16(out, 0x000D, 1);    // CALCMODE automatic
  value16(out, 0x000C, 100);  // CALCCOUNT
  value16(out, 0x000F, 1);    // REFMODE A1
  value16(out, 0x0011, 0);    // ITERATION off
  number(out, 0x0010, 0.001);  // DELTA
  value16(out, 0x005F, 1);    // SAVERECALC
  value16(out, 0x002A, 0);    // PRINTHEADERS
  value16(out, 0x002B, 0);    // PRINTGRIDLINES
  value16(out, 0x0082, 1);    // GRIDSET
  appendRecord(out, 0x0080, QByteArray(8, '\0'));  // GUTS
  {
    QByteArray body;
    ByteWriter(body).u16(0);
    ByteWriter(body).u16(0x0118);  // 14 points
    appendRecord(out, biff::kDefaultRowHeight, body);
  }
  // Only fitWidth turns fitting on; at 0 the scale of 100 applies even if fitHeight is set.
  value16(out, 0x0081, 0x04C1 | (setup.fitWidth > 0 ? 0x0100 : 0));  // WSBOOL, fit to page
  appendRecord(out, 0x0014, {});  // HEADER
  appendRecord(out, 0x0015, {});  // FOOTER
  value16(out, 0x0083, setup.centerHorizontally ? 1 : 0);
  value16(out, 0x0084, setup.centerVertically ? 1 : 0);
  number(out, 0x0026, setup.marginLeft);
  number(out, 0x0027, setup.marginRight);
  number(out, 0x0028, setup.marginTop);
  number(out, 0x0029, setup.marginBottom);
  {
    QByteArray body;
    ByteWriter w(body);
    w.u16(static_cast<std::uint32_t>(setup.paperSize));
    w.u16(100);  // scale, unused while fitting
    w.u16(1);    // first page number
    w.u16(static_cast<std::uint32_t>(setup.fitWidth));
    w.u16(static_cast<std::uint32_t>(setup.fitHeight));
    // Bit 1 means portrait, so landscape is the cleared bit.
    w.u16(setup.landscape ? 0x0000 : 0x0002);  // paper, scale and orientation valid
    w.u16(600);
    w.u16(600);
    w.f64(0.3);  // header margin
    w.f64(0.3);  // footer margin
    w.u16(1);    // copies
    appendRecord(out, 0x00A1, body);
  }
  value16(out, biff::kDefColWidth, 8);
  for (const auto& [firstCol, lastCol, width, format] : sheet.columns) {
    QByteArray body;
    ByteWriter w(body);
    w.u16(static_cast<std::uint32_t>(firstCol));
    w.u16(static_cast<std::uint32_t>(lastCol));
    w.u16(static_cast<std::uint32_t>(width));
    w.u16(static_cast<std::uint32_t>(format));
    w.u16(0x0002);  // width set by the user
    w.u16(0);
    appendRecord(out, biff::kColInfo, body);
  }
  // An empty used area. WorkbookCheck rejects cells outside it, so a sheet with cells passes only
  // once real bounds are in place.
  appendRecord(out, biff::kDimensions, QByteArray(14, '\0'));
  for (const auto& [row, height] : sheet.rows) {
    QByteArray body;
    ByteWriter w(body);
    w.u16(static_cast<std::uint32_t>(row));
    w.u16(0);
    w.u16(0);
    w.u16(static_cast<std::uint32_t>(height.first));
    w.u32(0);
    // Bit 7 says that the row has its own format, whose XF sits in the upper half: XF 21 ends up
    // as 0x001501C0 below. Without a format the row names default XF 15 and leaves the bit clear.
    const std::uint32_t format = height.second >= 0 ? 0x80u | static_cast<std::uint32_t>(height.second) << 16 : 15u << 16;
    w.u32(0x0100 | 0x0040 | format);  // the height is set by hand
    appendRecord(out, biff::kRow, body);
  }
  for (const auto& [at, xfIndex] : sheet.cells) {
    QByteArray body;
    ByteWriter w(body);
    w.u16(static_cast<std::uint32_t>(at.first));
    w.u16(static_cast<std::uint32_t>(at.second));
    w.u16(static_cast<std::uint32_t>(xfIndex));
    appendRecord(out, biff::kBlank, body);
  }
  {
    QByteArray body;
    ByteWriter w(body);
    std::uint32_t flags = 0x00B4 | (setup.gridlines ? 0x0002 : 0);
    // Only one sheet may carry these, in line with the active sheet 0 in WINDOW1; WorkbookCheck
    // refuses a second one with 0x0400.
    if (first) flags |= 0x0600;  // selected, active
    w.u16(flags);
    w.u16(0);
    w.u16(0);
    w.u16(0x40);
    w.u16(0);
    w.u16(0);
    w.u16(0);
    w.u16(0);
    w.u16(0);
    appendRecord(out, biff::kWindow2, body);
  }
  // 1500 ranges become two records, of 1027 and 473; without ranges no record is written.
  for (std::size_t start = 0; start < sheet.merges.size(); start += kMaxMergesPerRecord) {
    const std::size_t count = std::min<std::size_t>(kMaxMergesPerRecord, sheet.merges.size() - start);
    QByteArray body;
    ByteWriter w(body);
    w.u16(static_cast<std::uint32_t>(count));
    for (std::size_t i = start; i < start + count; ++i) {
      // Stored as corner pairs, but the file wants both rows before both columns.
      const auto& [r1, c1, r2, c2] = sheet.merges[i];
      w.u16(static_cast<std::uint32_t>(r1));
      w.u16(static_cast<std::uint32_t>(r2));
      w.u16(static_cast<std::uint32_t>(c1));
      w.u16(static_cast<std::uint32_t>(c2));
    }
    appendRecord(out, biff::kMergedCells, body);
  }
  appendRecord(out, biff::kEof, {});
  return out;
}

QByteArray WorkbookBuilder::stream() const {
  QByteArray out = globals();
  for (std::size_t i = 0; i < sheets_.size(); ++i) out.append(sheetStream(sheets_[i], i == 0));
  return out;
}

}  // namespace kelvora
