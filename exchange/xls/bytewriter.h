/*
 * Converts between numbers and little-endian bytes, whatever the byte order of the machine. Wider
 * values are built from the narrower functions, low half first.
 */
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <cstring>

namespace kelvora {

// Little-endian reads; the caller has checked that the bytes are there.
inline std::uint8_t le8(const char* p) { return static_cast<std::uint8_t>(p[0]); }
inline std::uint16_t le16(const char* p) {
  // le8 is unsigned, so a byte of 0x80 or more does not spread its sign into the high byte; the
  // bytes 34 12 give 0x1234.
  return static_cast<std::uint16_t>(le8(p) | (le8(p + 1) << 8));
}
inline std::uint32_t le32(const char* p) {
  return static_cast<std::uint32_t>(le16(p)) | (static_cast<std::uint32_t>(le16(p + 2)) << 16);
}
inline double leDouble(const char* p) {
  const std::uint64_t bits = le32(p) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline void putLe16(char* p, std::uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}
inline void putLe32(char* p, std::uint32_t v) {
  putLe16(p, static_cast<std::uint16_t>(v & 0xFFFF));
  putLe16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

// Appends little-endian values to a byte array.
class ByteWriter {
 public:
  // Keeps a reference: the array must outlive the writer, and new bytes go after those it already
  // holds.
  explicit ByteWriter(QByteArray& out) : out_(out) {}

  void u8(std::uint32_t v) { out_.append(static_cast<char>(v & 0xFF)); }
  void u16(std::uint32_t v) {
    u8(v);
    u8(v >> 8);
  }
  void u32(std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  // The bit pattern is copied, not converted, so leDouble gets back exactly the same value.
  void f64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32(static_cast<std::uint32_t>(bits));
    u32(static_cast<std::uint32_t>(bits >> 32));
  }
  void bytes(QByteArrayView data) { out_.append(data.data(), data.size()); }
  void zeros(qsizetype count) { out_.append(count, '\0'); }

 private:
  QByteArray& out_;
};

}  // namespace kelvora
