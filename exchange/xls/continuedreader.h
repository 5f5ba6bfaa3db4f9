#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

namespace kelvora {

// Reads one logical record that BIFF8 split over CONTINUE records: plain
// bytes run on across the record borders, while a character array that is
// cut restarts after the border with a fresh option byte that says whether
// the rest is one or two bytes per character.
class ContinuedReader {
 public:
  explicit ContinuedReader(std::vector<QByteArrayView> segments);

  bool u8(std::uint8_t& value);
  bool u16(std::uint16_t& value);
  bool u32(std::uint32_t& value);
  // Copies (or, with out == nullptr, skips) count bytes.
  bool bytes(std::uint64_t count, QByteArray* out = nullptr);
  // Reads count characters that start in the given width.
  bool chars(std::uint32_t count, bool highByte, QString& out);

  bool atEnd() const { return remaining_ == 0; }
  // Where the next byte comes from: record number and offset in its body.
  // Call settle() first so a finished record reads as the start of the next.
  void settle() { skipEmptySegments(); }
  int segment() const { return segment_; }
  qsizetype position() const { return position_; }

 private:
  void skipEmptySegments();

  std::vector<QByteArrayView> segments_;
  int segment_ = 0;
  qsizetype position_ = 0;
  std::uint64_t remaining_ = 0;
};

// Reads a BIFF8 unicode string: cch (one or two bytes), option byte, then
// the characters. Rich-text runs and phonetic data are skipped.
bool readUnicodeString(ContinuedReader& reader, bool shortLength, QString& out);

// Encodes a BIFF8 unicode string with a one- or two-byte length; single
// bytes when every character fits, else UTF-16.
QByteArray unicodeString(const QString& text, bool shortLength);

}  // namespace kelvora
