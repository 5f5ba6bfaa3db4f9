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
