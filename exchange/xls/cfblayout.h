#pragma once

#include "xlsresult.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

namespace kelvora {

// Checks the structure of a compound file (OLE2) before anyone walks it:
// header, FAT with its DIFAT, directory tree, mini FAT and every stream's
// sector chain. A file that passes can be handed to libgsf without its
// chains running in circles or past the end; the strict form also proves
// what a writer must guarantee (no sector in two chains, FAT and DIFAT
// sectors marked as such).
class CfbLayout {
 public:
  struct Entry {
    int id = 0;
    int parent = -1;  // id of the storage holding it, -1 for the root
    QString name;
    int type = 0;  // 1 storage, 2 stream, 5 root
    std::uint64_t size = 0;
    bool chainOk = false;  // the stream's sectors can be read safely
  };

  static XlsResult<CfbLayout> parse(QByteArrayView file);

  // The whole file, as a writer must leave it.
  XlsStatus checkStrict() const;

  int majorVersion() const { return major_; }
  const std::vector<Entry>& entries() const { return entries_; }
  const Entry* stream(const QString& name) const;  // a stream below the root

 private:
  bool walk(std::uint32_t start, const std::vector<std::uint32_t>& table, std::uint32_t limit,
            std::vector<std::uint32_t>& chain) const;
  XlsStatus readHeaderAndFat(QByteArrayView file);
  XlsStatus readDirectory(QByteArrayView file);
  XlsStatus readMiniFat(QByteArrayView file);
  void checkStreams();
  void claim(const std::vector<std::uint32_t>& chain, std::vector<int>& owners, int owner);

  int major_ = 3;
  std::uint32_t sectorSize_ = 512;
  std::uint32_t sectorCount_ = 0;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> fatSectors_;
  std::vector<std::uint32_t> difatSectors_;
  std::vector<std::uint32_t> dirChain_;
  std::vector<std::uint32_t> miniFat_;
  std::vector<std::uint32_t> miniFatChain_;
  std::vector<std::uint32_t> rootChain_;
  std::uint64_t miniStreamSize_ = 0;
  bool miniFatOk_ = true;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> startSectors_;  // per entry
  mutable std::vector<std::uint32_t> stamps_;  // scratch for walk()
  mutable std::uint32_t stamp_ = 0;
  bool shared_ = false;                      // some sector belongs to two chains
  QString sharedWhat_;
};

}  // namespace kelvora
