#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <cstdint>
#include <memory>

namespace kelvora {

// Turning stored cell values into the text a user sees in the cell.

// The number an RK value stands for.
double rkValue(std::uint32_t rk);
// Whole numbers without a decimal part ("3", not "3.0"); others with up to
// 15 significant digits, as a spreadsheet shows them.
QString numberText(double value);
// The text of a BOOLERR cell or of a boolean or error formula result.
QString boolErrText(std::uint8_t value, bool isError);

class CodePageText;

// The value of one cell record, before it becomes the text a user sees:
// numbers stay numbers (the reader shows them with or without the cell's
// number format) and shared strings stay indices into the workbook's table.
struct CellValue {
  enum class Kind {
    None,           // not a one-cell record, or a body too short for its record
    Text,           // `text`: a label, or a boolean or error value
    SharedString,   // `index` into the shared string table
    Number,         // `number`
    FormulaString,  // a formula whose text follows in a STRING record
  };
  Kind kind = Kind::None;
  QString text;
  std::uint32_t index = 0;
  double number = 0;
};

// Decodes a one-cell record body (LABELSST, LABEL, RSTRING, NUMBER, RK,
// BOOLERR or FORMULA). Labels are BIFF8 strings, or with `byteText` BIFF5
// 8-bit strings in its code page.
CellValue decodeCell(std::uint16_t id, QByteArrayView body, CodePageText* byteText = nullptr);

// Decodes 8-bit text of a BIFF5 workbook in the code page its CODEPAGE
// record names. Chinese files use 936 (GBK), which is also the fallback for
// a missing or unknown code page.
class CodePageText {
 public:
  explicit CodePageText(int codePage = 936);
  QString decode(QByteArrayView bytes);

 private:
  int codePage_;
  std::unique_ptr<QStringDecoder> decoder_;
};

}  // namespace kelvora
