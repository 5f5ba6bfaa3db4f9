/*
 * Walks and writes records made of a two-byte id, a two-byte body size and the body, both numbers
 * little-endian. The cursor returns views into the stream, so the stream must outlive them.
 */
#include "biffrecord.h"

#include "bytewriter.h"

namespace kelvora {

std::optional<BiffRecord> RecordCursor::peek() const {
  if (offset_ < 0 || offset_ + 4 > stream_.size()) return std::nullopt;
  const char* p = stream_.data() + offset_;
  const std::uint16_t size = le16(p + 2);
  if (offset_ + 4 + size > stream_.size()) return std::nullopt;
  return BiffRecord{le16(p), offset_, stream_.sliced(offset_ + 4, size)};
}

std::optional<BiffRecord> RecordCursor::next() {
  auto record = peek();
  if (!record) {
    // A full header whose body does not fit counts as truncated, and the offset stays on it; fewer
    // than four bytes left is a plain end.
    truncated_ = offset_ + 4 <= stream_.size();
    if (!truncated_) offset_ = stream_.size();
    return std::nullopt;
  }
  offset_ = record->end();
  return record;
}

std::vector<qsizetype> substreamStarts(QByteArrayView stream, qsizetype from) {
  std::vector<qsizetype> starts;
  RecordCursor cursor(stream, from);
  int depth = 0;
  while (auto record = cursor.next()) {
    if (record->id == biff::kBof) {
      // A BOF inside an open substream only deepens the count, so an embedded chart is not listed.
      if (depth == 0) starts.push_back(record->offset);
      ++depth;
    } else if (record->id == biff::kEof && depth > 0) {
      --depth;
    } else if (depth == 0) {
      break;
    }
  }
  return starts;
}

void appendRecord(QByteArray& out, std::uint16_t id, QByteArrayView body) {
  ByteWriter w(out);
  w.u16(id);
  w.u16(static_cast<std::uint32_t>(body.size()));
  w.bytes(body);
}

}  // namespace kelvora
