#include "sharedstringtable.h"

#include "biffrecord.h"
#include "bytewriter.h"
#include "continuedreader.h"

#include <algorithm>

namespace kelvora {

namespace {

bool needsHighByte(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
}

}  // namespace

SharedStringTable SharedStringTable::parse(const std::vector<QByteArrayView>& segments, std::uint32_t* declaredCount,
                                           std::vector<Position>* starts) {
  SharedStringTable table;
  ContinuedReader reader(segments);
  std::uint32_t total = 0;
  std::uint32_t unique = 0;
  if (!reader.u32(total) || !reader.u32(unique)) return table;
  if (declaredCount) *declaredCount = unique;
  for (std::uint32_t i = 0; i < unique; ++i) {
    Entry entry;
    reader.settle();
    if (starts) starts->push_back({reader.segment(), reader.position()});
    std::uint16_t cch = 0;
    std::uint8_t option = 0;
    std::uint16_t runs = 0;
    std::uint32_t phonetic = 0;
    if (!reader.u16(cch) || !reader.u8(option)) break;
    if ((option & 0x08) && !reader.u16(runs)) break;
    if ((option & 0x04) && !reader.u32(phonetic)) break;
    entry.highByte = (option & 0x01) != 0;
    if (!reader.chars(cch, entry.highByte, entry.text)) break;
    if (!reader.bytes(4ull * runs, &entry.runs) || !reader.bytes(phonetic, &entry.phonetic)) break;
    // A split may have widened the characters; keep the width they need.
    entry.highByte = needsHighByte(entry.text);
    table.entries_.push_back(std::move(entry));
  }
  return table;
}

std::uint32_t SharedStringTable::add(const QString& text) {
  if (!plainIndexed_) {
    for (std::uint32_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].runs.isEmpty() && entries_[i].phonetic.isEmpty()) plain_.insert(entries_[i].text, i);
    plainIndexed_ = true;
  }
  if (auto it = plain_.constFind(text); it != plain_.constEnd()) return it.value();
  Entry entry;
  entry.text = text;
  entry.highByte = needsHighByte(text);
  entries_.push_back(std::move(entry));
  const auto index = static_cast<std::uint32_t>(entries_.size() - 1);
  plain_.insert(text, index);
  return index;
}

SharedStringTable::Layout SharedStringTable::serialise(std::uint32_t labelCount) const {
  Layout layout;
  const auto count = static_cast<std::uint32_t>(entries_.size());
  layout.stringsPerBucket = static_cast<std::uint16_t>(std::max<std::uint32_t>(8, count / 128 + 1));
  layout.bodies.emplace_back();
  {
    ByteWriter w(layout.bodies.back());
    w.u32(labelCount);
    w.u32(count);
  }
  auto current = [&]() -> QByteArray& { return layout.bodies.back(); };
  auto room = [&]() { return biff::kMaxBody - static_cast<int>(current().size()); };

  for (std::uint32_t i = 0; i < count; ++i) {
    const Entry& e = entries_[i];
    const bool rich = !e.runs.isEmpty();
    const bool ext = !e.phonetic.isEmpty();
    const int width = e.highByte ? 2 : 1;
    const int header = 3 + (rich ? 2 : 0) + (ext ? 4 : 0);
    // The header and the first character never part.
    if (room() < header + (e.text.isEmpty() ? 0 : width)) layout.bodies.emplace_back();
    if (i % layout.stringsPerBucket == 0)
      layout.buckets.push_back({static_cast<int>(layout.bodies.size() - 1), static_cast<int>(current().size())});
    {
      ByteWriter w(current());
      w.u16(static_cast<std::uint32_t>(e.text.size()));
      w.u8((e.highByte ? 0x01 : 0) | (ext ? 0x04 : 0) | (rich ? 0x08 : 0));
      if (rich) w.u16(static_cast<std::uint32_t>(e.runs.size() / 4));
      if (ext) w.u32(static_cast<std::uint32_t>(e.phonetic.size()));
    }
    qsizetype done = 0;
    while (done < e.text.size()) {
      const qsizetype fit = std::min<qsizetype>(room() / width, e.text.size() - done);
      if (fit == 0) {
        layout.bodies.emplace_back();
        ByteWriter(current()).u8(e.highByte ? 1 : 0);
        continue;
      }
      ByteWriter w(current());
      for (qsizetype k = 0; k < fit; ++k) {
        const char16_t c = e.text.at(done + k).unicode();
        if (width == 2)
          w.u16(c);
        else
          w.u8(c);
      }
      done += fit;
    }
    for (qsizetype r = 0; r < e.runs.size(); r += 4) {
      if (room() < 4) layout.bodies.emplace_back();
      current().append(e.runs.constData() + r, 4);
    }
    for (qsizetype p = 0; p < e.phonetic.size();) {
      if (room() == 0) layout.bodies.emplace_back();
      const qsizetype take = std::min<qsizetype>(room(), e.phonetic.size() - p);
      current().append(e.phonetic.constData() + p, take);
      p += take;
    }
  }
  return layout;
}

}  // namespace kelvora
