/*
 * Reads a compound file's sector tables and records which streams have chains that can be
 * followed. The order in parse matters: readHeaderAndFat loads the FAT that the later walks need,
 * readDirectory fills entries_ and startSectors_ in step, readMiniFat takes the root from the
 * front of both, and checkStreams then judges each stream. Damage to the header, FAT or directory
 * fails the parse, while a broken stream chain only leaves that entry's chainOk false. Sectors
 * claimed twice are noted in shared_, which only checkStrict turns into an error.
 */
#include "cfblayout.h"

#include "bytewriter.h"

#include <algorithm>

namespace kelvora {

namespace {

constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
// The lowest of the special values: a table entry below it is a link to a sector, and one from
// here up is a marker.
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::uint32_t kMiniSectorSize = 64;
constexpr std::uint32_t kMiniCutoff = 4096;
// The header has room for this many FAT sector numbers; the rest are listed in DIFAT sectors.
constexpr std::uint32_t kHeaderDifat = 109;
// Real workbooks hold a handful of entries; the limit keeps the directory
// walk (ours and libgsf's recursive one) small.
constexpr std::uint32_t kMaxEntries = 4096;

XlsFailure corrupt(const QString& what) {
  return xlsFailure(XlsError::Corrupt, QStringLiteral("compound file: ") + what);
}

}  // namespace

XlsResult<CfbLayout> CfbLayout::parse(QByteArrayView file) {
  CfbLayout layout;
  if (auto status = layout.readHeaderAndFat(file); !status) return XlsFailure{status.error(), status.message()};
  if (auto status = layout.readDirectory(file); !status) return XlsFailure{status.error(), status.message()};
  if (auto status = layout.readMiniFat(file); !status) return XlsFailure{status.error(), status.message()};
  layout.checkStreams();
  return layout;
}

// Collects the sectors from start to kEndOfChain. It returns false when a link leaves limit or the
// table, or comes back to a sector of the same chain; chain then holds only the part before the
// break. A start of kEndOfChain is a valid, empty chain.
bool CfbLayout::walk(std::uint32_t start, const std::vector<std::uint32_t>& table, std::uint32_t limit,
                     std::vector<std::uint32_t>& chain) const {
  chain.clear();
  if (start == kEndOfChain) return true;
  // Stamps instead of a fresh bitmap per chain: files with many streams stay cheap.
  if (stamps_.size() < limit) stamps_.resize(limit, 0);
  // A sector counts as visited only if it carries this walk's number, so marks of earlier walks
  // need no clearing. With links 5 -> 7 -> 5, the second arrival at 5 finds the current stamp and
  // the walk fails.
  const std::uint32_t stamp = ++stamp_;
  std::uint32_t current = start;
  while (current != kEndOfChain) {
    if (current >= limit || current >= table.size() || stamps_[current] == stamp) return false;
    stamps_[current] = stamp;
    chain.push_back(current);
    current = table[current];
  }
  return true;
}

// Owners are -1 for unclaimed, -10 and below for the file's own tables and the mini stream, and
// the index in entries_ for streams. A clash does not stop the marking; sharedWhat_ keeps the last
// one found.
void CfbLayout::claim(const std::vector<std::uint32_t>& chain, std::vector<int>& owners, int owner) {
  for (const std::uint32_t s : chain) {
    if (s >= owners.size()) continue;
    if (owners[s] != -1 && owners[s] != owner) {
      shared_ = true;
      sharedWhat_ = QStringLiteral("sector %1 belongs to two chains").arg(s);
    }
    owners[s] = owner;
  }
}

XlsStatus CfbLayout::readHeaderAndFat(QByteArrayView file) {
  static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0)
    return xlsFailure(XlsError::NotWorkbook, QStringLiteral("not a compound file (no OLE2 signature)"));
  if (file.size() < 512) return corrupt(QStringLiteral("header is cut short"));
  const char* h = file.data();
  major_ = le16(h + 0x1A);
  const std::uint16_t shift = le16(h + 0x1E);
  if (!((major_ == 3 && shift == 9) || (major_ == 4 && shift == 12)))
    return corrupt(QStringLiteral("unknown version %1 with sector shift %2").arg(major_).arg(shift));
  if (le16(h + 0x20) != 6) return corrupt(QStringLiteral("mini sector size is not 64"));
  if (le32(h + 0x38) != kMiniCutoff) return corrupt(QStringLiteral("mini stream cutoff is not 4096"));
  sectorSize_ = 1u << shift;
  // The header fills one sector-sized block, so at least one more sector must follow it.
  if (static_cast<std::uint64_t>(file.size()) < 2ull * sectorSize_) return corrupt(QStringLiteral("file is cut short"));
  // Sector s starts at (s + 1) * sectorSize_, as the header takes the first block. A file of 10240
  // bytes with 512-byte sectors has 20 - 1 = 19 sectors; an incomplete last sector is not counted.
  // The cap keeps the count below the special values, so a marker can't pass as a sector number in
  // walk.
  sectorCount_ = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(static_cast<std::uint64_t>(file.size()) / sectorSize_ - 1, 0xFFFFFFF0u));

  const std::uint32_t numFat = le32(h + 0x2C);
  const std::uint32_t numDifat = le32(h + 0x48);
  const std::uint32_t perSector = sectorSize_ / 4;
  // The FAT can't fill the whole file, since the directory needs a sector too. This also bounds
  // the memory reserved for fat_ by the file's size.
  if (numFat == 0 || numFat >= sectorCount_) return corrupt(QStringLiteral("impossible FAT size"));
  const std::uint32_t beyondHeader = numFat > kHeaderDifat ? numFat - kHeaderDifat : 0;
  // The last slot of a DIFAT sector links to the next one, which leaves 127 of 128 slots in a
  // 512-byte sector. The division rounds up: 237 FAT sectors leave 128 beyond the header, and (128
  // + 126) / 127 = 2.
  const std::uint32_t neededDifat = (beyondHeader + perSector - 2) / (perSector - 1);
  if (numDifat != neededDifat) return corrupt(QStringLiteral("DIFAT sector count does not match the FAT size"));

  for (std::uint32_t i = 0; i < std::min(numFat, kHeaderDifat); ++i) fatSectors_.push_back(le32(h + 0x4C + 4 * i));
  std::uint32_t difat = le32(h + 0x44);
  std::vector<bool> seenDifat(sectorCount_, false);
  for (std::uint32_t d = 0; d < numDifat; ++d) {
    // The seen marks stop a chain that loops, and the range check must come before the sector is
    // read below.
    if (difat >= sectorCount_ || seenDifat[difat]) return corrupt(QStringLiteral("broken DIFAT chain"));
    seenDifat[difat] = true;
    difatSectors_.push_back(difat);
    const char* s = file.data() + (static_cast<std::uint64_t>(difat) + 1) * sectorSize_;
    for (std::uint32_t i = 0; i + 1 < perSector && fatSectors_.size() < numFat; ++i) fatSectors_.push_back(le32(s + 4 * i));
    difat = le32(s + 4 * (perSector - 1));
  }
  if (fatSectors_.size() != numFat) return corrupt(QStringLiteral("DIFAT lists too few FAT sectors"));

  fat_.reserve(static_cast<std::size_t>(numFat) * perSector);
  // The order of the list is kept because it decides which sectors an entry describes: with
  // 512-byte sectors, the second FAT sector holds the entries for sectors 128 to 255.
  for (const std::uint32_t sector : fatSectors_) {
    if (sector >= sectorCount_) return corrupt(QStringLiteral("FAT sector outside the file"));
    const char* s = file.data() + (static_cast<std::uint64_t>(sector) + 1) * sectorSize_;
    for (std::uint32_t i = 0; i < perSector; ++i) fat_.push_back(le32(s + 4 * i));
  }
  // libgsf refuses links past the end of the FAT; so do we, with a message.
  const std::size_t fatSize = fat_.size();
  for (const std::uint32_t next : fat_)
    if (next < kDifSect && next >= fatSize) return corrupt(QStringLiteral("FAT entry points past the FAT"));
  return {};
}

XlsStatus CfbLayout::readDirectory(QByteArrayView file) {
  const char* h = file.data();
  // An empty chain is refused as well, because entry 0, the root, is read without a further check.
  if (!walk(le32(h + 0x30), fat_, sectorCount_, dirChain_) || dirChain_.empty())
    return corrupt(QStringLiteral("broken directory chain"));
  // A sector holds 4 entries of 128 bytes in version 3 and 32 in version 4. Beyond the cap,
  // entries are not reachable: a link to one fails the range check below.
  const std::uint32_t entryCount =
      std::min<std::uint64_t>(static_cast<std::uint64_t>(dirChain_.size()) * (sectorSize_ / 128), kMaxEntries);
  // Needs id < entryCount. With 512-byte sectors, entry 6 lies in the second sector of the chain,
  // at offset 2 * 128 = 256.
  auto entryData = [&](std::uint32_t id) {
    const std::uint32_t perSector = sectorSize_ / 128;
    return file.data() + (static_cast<std::uint64_t>(dirChain_[id / perSector]) + 1) * sectorSize_ + (id % perSector) * 128;
  };

  // Walk the tree from the root; every reachable entry once, links in range.
  std::vector<int> state(entryCount, -1);  // parent id, or -1 when not reached
  // An explicit stack keeps a deep or one-sided tree from using up the call stack. The root is
  // taken first, so it becomes entries_.front(), which readMiniFat relies on.
  std::vector<std::uint32_t> pending{0};
  // The root needs its own mark, since -1 would mean not reached yet; it is turned into parent -1
  // below.
  state[0] = -2;
  while (!pending.empty()) {
    const std::uint32_t id = pending.back();
    pending.pop_back();
    const char* e = entryData(id);
    const int type = le8(e + 0x42);
    if (id == 0 ? type != 5 : (type != 1 && type != 2)) return corrupt(QStringLiteral("bad directory entry %1").arg(id));
    Entry entry;
    entry.id = static_cast<int>(id);
    entry.type = type;
    const std::uint16_t nameBytes = le16(e + 0x40);
    // The name must end with its NUL inside the 64 bytes: libgsf reads up to it.
    if (nameBytes > 64 || nameBytes % 2 != 0 || (nameBytes > 0 && le16(e + nameBytes - 2) != 0))
      return corrupt(QStringLiteral("bad name in entry %1").arg(id));
    // The loop stops before the closing NUL: a stored length of 10 bytes gives 4 characters.
    for (int i = 0; i + 2 < nameBytes; i += 2) entry.name.append(QChar(le16(e + i)));
    // Version 3 uses only the low 32 bits of the size; the upper half is ignored there.
    entry.size = major_ == 3 ? le32(e + 0x78) : (le32(e + 0x78) | (static_cast<std::uint64_t>(le32(e + 0x7C)) << 32));
    if (type != 1 && entry.size > static_cast<std::uint64_t>(file.size()))
      return corrupt(QStringLiteral("entry %1 is larger than the file").arg(id));
    if (!QStringView(entry.name).isValidUtf16()) return corrupt(QStringLiteral("bad name in entry %1").arg(id));
    const int parent = state[id] == -2 ? -1 : state[id];
    entry.parent = parent;
    entries_.push_back(entry);
    // Pushed together with entries_, so that the same index finds an entry and its first sector.
    startSectors_.push_back(le32(e + 0x74));

    // Left sibling, right sibling and first child, in that order; the checks below depend on k.
    const std::uint32_t links[3] = {le32(e + 0x44), le32(e + 0x48), le32(e + 0x4C)};
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t link = links[k];
      if (link == kNoStream) continue;
      if (k == 2 && type == 2) return corrupt(QStringLiteral("stream entry %1 has children").arg(id));
      if (k < 2 && id == 0) return corrupt(QStringLiteral("root entry has siblings"));
      // The mark is set when a link is queued, not when it is taken, so a second link to the same
      // entry is caught even while the first is still waiting.
      if (link >= entryCount || state[link] != -1 || link == 0)
        return corrupt(QStringLiteral("directory tree link %1 is out of range or makes a cycle").arg(link));
      // Siblings share this entry's parent, and a child gets this entry as its parent. If the root
      // links to 3 and 3 has sibling 5, both get parent 0 and lie directly below the root.
      state[link] = k == 2 ? static_cast<int>(id) : parent;
      pending.push_back(link);
    }
  }
  return {};
}

XlsStatus CfbLayout::readMiniFat(QByteArrayView file) {
  const char* h = file.data();
  if (!walk(le32(h + 0x3C), fat_, sectorCount_, miniFatChain_)) return corrupt(QStringLiteral("broken mini FAT chain"));
  if (miniFatChain_.size() != le32(h + 0x40)) return corrupt(QStringLiteral("mini FAT length does not match its header"));
  for (const std::uint32_t sector : miniFatChain_) {
    const char* s = file.data() + (static_cast<std::uint64_t>(sector) + 1) * sectorSize_;
    for (std::uint32_t i = 0; i < sectorSize_ / 4; ++i) miniFat_.push_back(le32(s + 4 * i));
  }
  // libgsf reads the whole mini FAT before the first small stream and gives
  // up on a link past its end; such streams are not handed to it.
  for (const std::uint32_t next : miniFat_)
    if (next < kDifSect && next >= miniFat_.size()) miniFatOk_ = false;
  // The root entry's size and first sector describe the mini stream, the area from which small
  // streams take their 64-byte pieces.
  miniStreamSize_ = entries_.front().size;
  // A file without small streams passes with size 0 and an empty chain.
  if (!walk(startSectors_.front(), fat_, sectorCount_, rootChain_) ||
      static_cast<std::uint64_t>(rootChain_.size()) * sectorSize_ < miniStreamSize_)
    return corrupt(QStringLiteral("broken mini stream chain"));
  return {};
}

void CfbLayout::checkStreams() {
  // The tables and the mini stream claim their sectors first, so a stream that runs into them
  // shows up as a clash.
  std::vector<int> owners(sectorCount_, -1);
  claim(fatSectors_, owners, -10);
  claim(difatSectors_, owners, -11);
  claim(dirChain_, owners, -12);
  claim(miniFatChain_, owners, -13);
  claim(rootChain_, owners, -14);
  const std::uint32_t miniSectors = static_cast<std::uint32_t>(miniStreamSize_ / kMiniSectorSize);
  // Mini sectors are numbered within the mini stream, so they need an owner table apart from that
  // of the file's sectors.
  std::vector<int> miniOwners(miniSectors, -1);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = entries_[i];
    if (entry.type != 2) {
      entry.chainOk = true;  // storages own no sectors; the root's were checked
      continue;
    }
    std::vector<std::uint32_t> chain;
    if (entry.size < kMiniCutoff) {
      // libgsf copies a small stream into a 4096-byte buffer: the chain must
      // be long enough and no longer than that buffer.
      const std::uint64_t needed = (entry.size + kMiniSectorSize - 1) / kMiniSectorSize;
      // A stream of 100 bytes needs (100 + 63) / 64 = 2 mini sectors, and 4096 / 64 = 64 is the
      // most a chain may have.
      entry.chainOk = miniFatOk_ && walk(startSectors_[i], miniFat_, miniSectors, chain) && chain.size() >= needed &&
                      chain.size() <= kMiniCutoff / kMiniSectorSize;
      if (entry.chainOk) claim(chain, miniOwners, static_cast<int>(i));
    } else {
      const std::uint64_t needed = (entry.size + sectorSize_ - 1) / sectorSize_;
      entry.chainOk = walk(startSectors_[i], fat_, sectorCount_, chain) && chain.size() >= needed;
      // Only sound chains claim sectors; a failed walk leaves a partial chain that says nothing
      // about ownership.
      if (entry.chainOk) claim(chain, owners, static_cast<int>(i));
    }
  }
}

// Runs on what parse has collected and reports the first finding, including those that parse lets
// pass.
XlsStatus CfbLayout::checkStrict() const {
  for (const Entry& entry : entries_)
    if (!entry.chainOk) return corrupt(QStringLiteral("stream \"%1\" has a broken chain").arg(entry.name));
  if (!miniFatOk_) return corrupt(QStringLiteral("mini FAT entry points past the mini FAT"));
  if (shared_) return corrupt(sharedWhat_);
  for (const std::uint32_t s : fatSectors_)
    if (fat_[s] != kFatSect) return corrupt(QStringLiteral("FAT sector %1 is not marked as such").arg(s));
  for (const std::uint32_t s : difatSectors_)
    if (fat_[s] != kDifSect) return corrupt(QStringLiteral("DIFAT sector %1 is not marked as such").arg(s));
  // Sectors past the end of the file must be free.
  for (std::size_t s = sectorCount_; s < fat_.size(); ++s)
    if (fat_[s] != kFreeSect) return corrupt(QStringLiteral("FAT maps sector %1 beyond the end of the file").arg(s));
  return {};
}

// Parent 0 is the root's id, so a stream of the same name inside a storage is not found. The
// pointer refers into entries_ and lives no longer than this layout.
const CfbLayout::Entry* CfbLayout::stream(const QString& name) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].type == 2 && entries_[i].parent == 0 && entries_[i].name == name) return &entries_[i];
  return nullptr;
}

}  // namespace kelvora
