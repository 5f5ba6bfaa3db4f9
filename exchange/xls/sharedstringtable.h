#pragma once

#include "xlsresult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

namespace kelvora {

// The shared string table of a BIFF8 workbook (SST). Entries read from a file
// keep their rich-text runs and phonetic data; new strings are appended so
// the indexes that cells already hold stay valid.
class SharedStringTable {
 public:
  // segments: the SST body followed by the bodies of its CONTINUE records.
  // Reading stops quietly where the data ends; size() says how far it got.
  // starts, when given, receives where each entry begins: record number
  // (0 = the SST) and offset in that record's body.
  struct Position {
    int record;
    qsizetype offset;
  };
  static SharedStringTable parse(const std::vector<QByteArrayView>& segments, std::uint32_t* declaredCount = nullptr,
                                 std::vector<Position>* starts = nullptr);

  std::uint32_t size() const { return static_cast<std::uint32_t>(entries_.size()); }
  const QString& text(std::uint32_t index) const { return entries_[index].text; }
  // Index of a plain entry with this text, appended when there is none.
  std::uint32_t add(const QString& text);

  // The SST as record bodies (SST, then CONTINUEs) split by the BIFF8 rules,
  // and where each EXTSST bucket starts: record number and offset in its body.
  struct Layout {
    std::vector<QByteArray> bodies;
    struct Bucket {
      int record;
      int offset;
    };
    std::vector<Bucket> buckets;
    std::uint16_t stringsPerBucket = 8;
  };
  Layout serialise(std::uint32_t labelCount) const;

 private:
  struct Entry {
    QString text;
    bool highByte = false;
    QByteArray runs;      // 4 bytes per formatting run
    QByteArray phonetic;  // the extended (phonetic) block
  };

  std::vector<Entry> entries_;
  QHash<QString, std::uint32_t> plain_;
  bool plainIndexed_ = false;
};

}  // namespace kelvora
