/*
 * Reads numbers and strings from a record body that is split over several segments, and builds the
 * unsplit form of a string. The cursor (segment_, position_) and remaining_ move together: bytes
 * advances them for raw data and for u8, u16 and u32, whose values may straddle a border. chars
 * handles borders itself, because text goes on there with a new option byte. readUnicodeString
 * puts these calls together in the order of the BIFF8 string layout.
 */
#include "continuedreader.h"

#include "bytewriter.h"

namespace kelvora {

// The segments are views, so the bytes they point to must outlive the reader.
ContinuedReader::ContinuedReader(std::vector<QByteArrayView> segments) : segments_(std::move(segments)) {
  for (const QByteArrayView& s : segments_) remaining_ += static_cast<std::uint64_t>(s.size());
  skipEmptySegments();
}

void ContinuedReader::skipEmptySegments() {
  while (segment_ < static_cast<int>(segments_.size()) && position_ >= segments_[segment_].size()) {
    ++segment_;
    position_ = 0;
  }
}

// The length is checked first, so a failed read consumes nothing and the loop can't run out of
// segments. Without `out` the bytes are skipped. The cursor stays at the end of a used-up segment,
// which is how chars notices a border.
bool ContinuedReader::bytes(std::uint64_t count, QByteArray* out) {
  if (count > remaining_) return false;
  if (out) out->reserve(out->size() + static_cast<qsizetype>(count));
  while (count > 0) {
    skipEmptySegments();
    const QByteArrayView& s = segments_[segment_];
    const qsizetype take = static_cast<qsizetype>(std::min<std::uint64_t>(count, s.size() - position_));
    if (out) out->append(s.data() + position_, take);
    position_ += take;
    remaining_ -= static_cast<std::uint64_t>(take);
    count -= static_cast<std::uint64_t>(take);
  }
  return true;
}

bool ContinuedReader::u8(std::uint8_t& value) {
  QByteArray b;
  if (!bytes(1, &b)) return false;
  value = static_cast<std::uint8_t>(b[0]);
  return true;
}

bool ContinuedReader::u16(std::uint16_t& value) {
  QByteArray b;
  if (!bytes(2, &b)) return false;
  value = le16(b.constData());
  return true;
}

bool ContinuedReader::u32(std::uint32_t& value) {
  QByteArray b;
  if (!bytes(4, &b)) return false;
  value = le32(b.constData());
  return true;
}

bool ContinuedReader::chars(std::uint32_t count, bool highByte, QString& out) {
  if (static_cast<std::uint64_t>(count) > remaining_) return false;  // not even at one byte each
  out.reserve(out.size() + static_cast<qsizetype>(count));
  while (count > 0) {
    if (segment_ >= static_cast<int>(segments_.size())) return false;
    if (position_ >= segments_[segment_].size()) {
      // The characters go on in the next record, after its own option byte.
      std::uint8_t option = 0;
      // u8 steps into the next segment and takes its option byte, so the width can change within a
      // string. For 5 characters, 3 single bytes may be followed by option 1 and 2 characters of
      // two bytes.
      if (!u8(option)) return false;
      highByte = (option & 0x01) != 0;
      continue;
    }
    const QByteArrayView& s = segments_[segment_];
    const int width = highByte ? 2 : 1;
    const qsizetype fit = (s.size() - position_) / width;
    if (fit == 0) return false;  // half a character before the border
    const qsizetype take = std::min<qsizetype>(fit, count);
    const char* p = s.data() + position_;
    for (qsizetype i = 0; i < take; ++i) out.append(QChar(width == 2 ? le16(p + 2 * i) : le8(p + i)));
    position_ += take * width;
    remaining_ -= static_cast<std::uint64_t>(take * width);
    count -= static_cast<std::uint32_t>(take);
  }
  return true;
}

bool readUnicodeString(ContinuedReader& reader, bool shortLength, QString& out) {
  std::uint16_t cch = 0;
  if (shortLength) {
    std::uint8_t c = 0;
    if (!reader.u8(c)) return false;
    cch = c;
  } else if (!reader.u16(cch)) {
    return false;
  }
  out.clear();
  // Some writers leave out the option byte of an empty string.
  if (cch == 0 && reader.atEnd()) return true;
  std::uint8_t option = 0;
  if (!reader.u8(option)) return false;
  std::uint16_t runs = 0;
  std::uint32_t phonetic = 0;
  // Both sizes stand before the characters, but the data they measure comes after them.
  if ((option & 0x08) && !reader.u16(runs)) return false;
  if ((option & 0x04) && !reader.u32(phonetic)) return false;
  if (!reader.chars(cch, option & 0x01, out)) return false;
  // Formatting runs (4 bytes each) and phonetic data are skipped to leave the reader behind the
  // whole string.
  return reader.bytes(4ull * runs) && reader.bytes(phonetic);
}

QByteArray unicodeString(const QString& text, bool shortLength) {
  QByteArray out;
  ByteWriter w(out);
  bool high = false;
  // One character above 0xFF makes the whole string 16-bit; "é" (0xE9) still fits the 8-bit form.
  for (const QChar c : text) high = high || c.unicode() > 0xFF;
  // The length counts UTF-16 units, and the one-byte form has room for at most 255, which the
  // caller must observe.
  if (shortLength)
    w.u8(static_cast<std::uint32_t>(text.size()));
  else
    w.u16(static_cast<std::uint32_t>(text.size()));
  w.u8(high ? 1 : 0);
  for (const QChar c : text) {
    if (high)
      w.u16(c.unicode());
    else
      w.u8(c.unicode());
  }
  return out;
}

}  // namespace kelvora
