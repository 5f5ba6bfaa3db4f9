/*
 * Checks that CompoundFile reads back what it writes, copes with other sector and FAT sizes, and
 * refuses damaged containers. The round trip starts from write(); the other tests start from
 * handMadeCompoundFile(), and two of them patch single header, FAT or directory fields at fixed
 * offsets. CfbLayout gives a second opinion on the same bytes, and its checkStrict() objects to
 * faults in a layout that still parses. Stream contents come from noise(), so the expected bytes
 * are made again from size and seed.
 */
#include "cfblayout.h"
#include "compoundfile.h"
#include "xlstestutil.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace kelvora;
using namespace kelvora::test;

namespace {

QByteArray noise(qsizetype size, quint32 seed) {
  QRandomGenerator random(seed);
  QByteArray out(size, '\0');
  for (char& c : out) c = static_cast<char>(random.bounded(256));
  return out;
}

// Sector n starts at (n + 1) * sector because the header fills the first one. With shift 9 and the
// directory in sector 1, entry 1 is at 2 * 512 + 128 = 1152. The directory chain isn't followed,
// so the id must lie in its first sector, which is 0 to 3 for 512-byte sectors.
qsizetype directoryEntry(const QByteArray& file, int id) {
  const int shift = static_cast<unsigned char>(file[0x1E]);
  const qsizetype sector = 1 << shift;
  const quint32 first = static_cast<unsigned char>(file[0x30]) | static_cast<unsigned char>(file[0x31]) << 8;
  return (first + 1) * sector + id * 128;
}

}  // namespace

TEST(CompoundFile, WritesVersion3AndReadsBackEveryStreamAndStorage) {
  CompoundFile file;
  file.rootClassId = QByteArray(16, '\x11');
  file.setStream(QStringLiteral("Workbook"), noise(5000, 1));
  file.setStream(QStringLiteral("\x05SummaryInformation"), noise(100, 2));  // small: mini stream
  CfbEntry storage;
  storage.name = QStringLiteral("_VBA_PROJECT_CUR");
  storage.storage = true;
  storage.classId = QByteArray(16, '\x22');
  storage.children.push_back({QStringLiteral("VBA"), false, noise(700, 3), {}, {}});
  file.entries.push_back(storage);

  const auto bytes = file.write();
  ASSERT_TRUE(bytes.ok()) << bytes.message().toStdString();
  const auto layout = CfbLayout::parse(bytes.value());
  ASSERT_TRUE(layout.ok()) << layout.message().toStdString();
  EXPECT_EQ(layout->majorVersion(), 3);
  EXPECT_TRUE(layout->checkStrict().ok()) << layout->checkStrict().message().toStdString();

  const auto back = CompoundFile::read(bytes.value());
  ASSERT_TRUE(back.ok()) << back.message().toStdString();
  EXPECT_EQ(back->rootClassId, file.rootClassId);
  ASSERT_NE(back->stream(QStringLiteral("Workbook")), nullptr);
  EXPECT_EQ(*back->stream(QStringLiteral("Workbook")), noise(5000, 1));
  EXPECT_EQ(*back->stream(QStringLiteral("\x05SummaryInformation")), noise(100, 2));
  // Found by its storage flag, so the order of the entries doesn't matter.
  const auto vba = std::find_if(back->entries.begin(), back->entries.end(), [](const CfbEntry& e) { return e.storage; });
  ASSERT_NE(vba, back->entries.end());
  EXPECT_EQ(vba->classId, storage.classId);
  ASSERT_EQ(vba->children.size(), 1u);
  EXPECT_EQ(vba->children[0].data, noise(700, 3));

  // The same input gives the same bytes: no clocks in the file.
  EXPECT_EQ(file.write().value(), bytes.value());
}

TEST(CompoundFile, ReadsOtherLayouts) {
  struct Case {
    const char* what;
    int shift;
    int fatSectors;
  };
  // The header has room for 109 FAT sector numbers, so with 112 the last three can only be reached
  // through a DIFAT sector.
  const Case cases[] = {
      {"version 3", 9, 1},
      {"version 4, 4096-byte sectors", 12, 1},
      {"more than 109 FAT sectors (DIFAT)", 9, 112},
  };
  for (const Case& c : cases) {
    const QByteArray file = handMadeCompoundFile({{QStringLiteral("Workbook"), noise(9000, 7)}}, c.shift, c.fatSectors);
    const auto read = CompoundFile::read(file);
    ASSERT_TRUE(read.ok()) << c.what << ": " << read.message().toStdString();
    ASSERT_NE(read->stream(QStringLiteral("Workbook")), nullptr) << c.what;
    EXPECT_EQ(*read->stream(QStringLiteral("Workbook")), noise(9000, 7)) << c.what;
    EXPECT_EQ(read->majorVersion(), c.shift == 9 ? 3 : 4) << c.what;
  }
}

TEST(CompoundFile, DamagedContainersAreRefusedNotWalked) {
  const QByteArray good = handMadeCompoundFile({{QStringLiteral("Workbook"), noise(5000, 9)}, {QStringLiteral("Other"), noise(4096, 8)}});
  // The undamaged file must be readable, or the refusals below would prove nothing.
  ASSERT_TRUE(CompoundFile::read(good).ok());
  const qsizetype entry1 = directoryEntry(good, 1);
  // FAT sector 0 is at offset 512; the directory is sector 1, the first
  // stream starts at sector 2.
  struct Case {
    const char* what;
    std::function<void(QByteArray&)> damage;
    bool streamMayGoMissing;  // damage confined to one stream
  };
  // FAT entry n is at 512 + 4 * n. Entry 1 set to 1 makes the directory follow itself, entry 4 set
  // to 2 sends the stream back to its start, and 0xFFFFFFFE in entry 2 ends the chain after 512 of
  // 5000 bytes. In a directory entry 0x40 is the name length, 0x48 a sibling and 0x78 the size. A
  // broken stream chain costs only that stream; a bad directory entry, even just its size, refuses
  // the file.
  const Case cases[] = {
      {"text file", [](QByteArray& f) { f = QByteArray("just some text, not a workbook at all").repeated(40); }, false},
      {"cut short", [](QByteArray& f) { f.truncate(700); }, false},
      {"sector shift 10", [](QByteArray& f) { f.replace(0x1E, 2, le16(10)); }, false},
      {"FAT sector count past the file", [](QByteArray& f) { f.replace(0x2C, 4, le32(0x7FFFFFFF)); }, false},
      {"directory chain loops", [](QByteArray& f) { f.replace(512 + 4 * 1, 4, le32(1)); }, false},
      {"sibling points at itself", [&](QByteArray& f) { f.replace(entry1 + 0x48, 4, le32(1)); }, false},
      {"sibling points back at the root", [&](QByteArray& f) { f.replace(entry1 + 0x48, 4, le32(0)); }, false},
      {"name without its end", [&](QByteArray& f) { f.replace(entry1 + 0x40, 2, le16(64)); f.replace(entry1, 64, QByteArray(64, 'A')); }, false},
      {"stream chain loops", [](QByteArray& f) { f.replace(512 + 4 * 4, 4, le32(2)); }, true},
      {"stream chain too short", [](QByteArray& f) { f.replace(512 + 4 * 2, 4, le32(0xFFFFFFFE)); }, true},
      {"stream larger than the file", [&](QByteArray& f) { f.replace(entry1 + 0x78, 4, le32(0x00F00000)); }, false},
  };
  for (const Case& c : cases) {
    // Each case damages its own copy, so the damage doesn't add up.
    QByteArray file = good;
    c.damage(file);
    const auto read = CompoundFile::read(file);
    if (c.streamMayGoMissing) {
      // The rest of the file is still there; the broken stream is left out.
      ASSERT_TRUE(read.ok()) << c.what << ": " << read.message().toStdString();
      EXPECT_EQ(read->stream(QStringLiteral("Workbook")), nullptr) << c.what;
      EXPECT_NE(read->stream(QStringLiteral("Other")), nullptr) << c.what;
    } else {
      ASSERT_FALSE(read.ok()) << c.what;
      EXPECT_TRUE(read.error() == XlsError::Corrupt || read.error() == XlsError::NotWorkbook) << c.what;
      EXPECT_FALSE(read.message().isEmpty()) << c.what;
    }
  }
}

TEST(CompoundFile, StrictCheckCatchesWhatAWriterMustNotLeave) {
  const QByteArray good = handMadeCompoundFile({{QStringLiteral("Workbook"), noise(5000, 9)}, {QStringLiteral("Other"), noise(4096, 8)}});
  ASSERT_TRUE(CfbLayout::parse(good)->checkStrict().ok());
  QByteArray unmarked = good;
  // Entry 0 describes the FAT sector itself; 0xFFFFFFFE makes it the end of a chain instead. The
  // file still has to parse, as only the strict check is expected to object.
  unmarked.replace(512, 4, le32(0xFFFFFFFE));  // the FAT sector no longer marked FATSECT
  EXPECT_FALSE(CfbLayout::parse(unmarked)->checkStrict().ok());
  QByteArray shared = good;
  shared.replace(directoryEntry(good, 2) + 0x74, 4, le32(2));  // second stream starts inside the first
  EXPECT_FALSE(CfbLayout::parse(shared)->checkStrict().ok());
}
