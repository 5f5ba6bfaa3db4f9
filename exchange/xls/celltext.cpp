#include "celltext.h"

#include <cmath>
#include <cstring>

namespace kelvora {

double rkValue(std::uint32_t rk) {
  double value;
  if (rk & 0x02) {
    value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 0x01) ? value / 100.0 : value;
}

QString numberText(double value) {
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
    decoder_ = std::make_unique<QStringDecoder>(name, QStringConverter::Flag::Stateless);
    if (!decoder_->isValid()) decoder_.reset();
  }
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
