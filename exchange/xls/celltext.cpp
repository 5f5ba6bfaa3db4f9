/*
 * Turns the body of a BIFF cell record into a value, and values into display text. decodeCell
 * selects the layout by record id and fills a CellValue, using rkValue for packed numbers,
 * boolErrText for booleans and errors, and CodePageText or a ContinuedReader for labels. Numbers
 * and shared string indices leave it unformatted, so numberText is a separate step for the caller.
 * A numeric, boolean, formula or shared string body that is too short leaves the kind at None.
 */
#include "celltext.h"

#include "biffrecord.h"
#include "bytewriter.h"
#include "continuedreader.h"

#include <cmath>
#include <cstring>

namespace kelvora {

double rkValue(std::uint32_t rk) {
  double value;
  // Bit 1 selects a signed 30-bit integer, bit 0 a division by 100. The shift is done on the
  // signed type to keep the sign: 0x4B gives 75 >> 2 = 18, then 0.18, and 0xFFFFFFFA gives -2.
  if (rk & 0x02) {
    value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    // The upper 30 bits are the top of a double whose other bits are zero: 0x3FF00000 becomes 1.0.
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 0x01) ? value / 100.0 : value;
}

QString numberText(double value) {
  // The 1e15 bound keeps the cast within long long; larger whole numbers take the 15-digit form
  // below.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
    return QString::number(static_cast<long long>(value));
  if (std::isnan(value)) return QStringLiteral("#NUM!");
  return QString::number(value, 'g', 15);
}

QString boolErrText(std::uint8_t value, bool isError) {
  if (!isError) return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  switch (value) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#N/A");
  }
}

CellValue decodeCell(std::uint16_t id, QByteArrayView body, CodePageText* byteText) {
  using Kind = CellValue::Kind;
  const char* b = body.data();
  const qsizetype size = body.size();
  CellValue value;
  auto number = [&value](double n) {
    value.kind = Kind::Number;
    value.number = n;
  };
  auto text = [&value](QString t) {
    value.kind = Kind::Text;
    value.text = std::move(t);
  };
  if (size < 6) return value;  // row, column and format come first
  switch (id) {
    case biff::kLabelSst:
      if (size >= 10) {
        value.kind = Kind::SharedString;
        value.index = le32(b + 6);
      }
      break;
    case biff::kLabel:
    case biff::kRString:
      // The stored length is capped at the bytes present, so a label that claims too much is cut,
      // not read past its body.
      if (byteText) {
        // Two-byte length, then the bytes.
        if (size < 8) text({});
        else text(byteText->decode(body.sliced(8, std::min<qsizetype>(le16(b + 6), size - 8))));
      } else {
        ContinuedReader reader({body.sliced(6)});
        QString label;
        // A label that breaks off still becomes Text, with the characters decoded before the
        // break, or none.
        readUnicodeString(reader, false, label);
        text(label);
      }
      break;
    case biff::kNumber:
      if (size >= 14) number(leDouble(b + 6));
      break;
    case biff::kRk:
      if (size >= 10) number(rkValue(le32(b + 6)));
      break;
    case biff::kBoolErr:
      if (size >= 8) text(boolErrText(le8(b + 6), le8(b + 7) != 0));
      break;
    case biff::kFormula:
      // The result: a number, or a marker 0xFFFF in its last two bytes and
      // its kind in the first (0 text, 1 boolean, 2 error).
      if (size < 14) break;
      // As a double, 0xFFFF in the top two bytes would be a NaN, so the marker cannot hide an
      // ordinary number.
      if (le16(b + 12) != 0xFFFF) number(leDouble(b + 6));
      else if (le8(b + 6) == 0) value.kind = Kind::FormulaString;
      else if (le8(b + 6) == 1 || le8(b + 6) == 2) text(boolErrText(le8(b + 8), le8(b + 6) == 2));
      break;
    default:
      break;
  }
  return value;
}

namespace {

const char* codePageName(int codePage) {
  switch (codePage) {
    case 936: return "GBK";
    case 950: return "Big5";
    case 932: return "Shift_JIS";
    case 949: return "windows-949";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1252: return "windows-1252";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 367: return "US-ASCII";
    case 10000:
    case 32768: return "macintosh";
    case 65001: return "UTF-8";
    case 1200: return "UTF-16LE";  // gnumeric writes Excel 95 files this way
    default: return nullptr;
  }
}

}  // namespace

CodePageText::CodePageText(int codePage) : codePage_(codePage) {
  if (const char* name = codePageName(codePage)) {
    // Stateless decoding keeps a half character at the end of one string from spilling into the
    // next.
    decoder_ = std::make_unique<QStringDecoder>(name, QStringConverter::Flag::Stateless);
    if (!decoder_->isValid()) decoder_.reset();
  }
  // Reached for a code page without a name here and for a name Qt cannot convert.
  if (!decoder_) {
    codePage_ = 936;
    decoder_ = std::make_unique<QStringDecoder>("GBK", QStringConverter::Flag::Stateless);
  }
}

QString CodePageText::decode(QByteArrayView bytes) {
  if (!decoder_->isValid()) return QString::fromLatin1(bytes.data(), bytes.size());
  return decoder_->decode(bytes);
}

}  // namespace kelvora
