// Random damage to workbooks and their containers: the reader and the
// editor must answer every file with a result or an error, never a crash,
// a hang or a read outside a buffer (run this suite under AddressSanitizer).
#include "cellreader.h"
#include "compoundfile.h"
#include "teacherimport.h"
#include "timetabletemplates.h"
#include "workbook.h"
#include "xlstestutil.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// A few seconds under AddressSanitizer; KELVORA_FUZZ_ROUNDS asks for a
// longer run by hand.
int rounds() {
  const int asked = qEnvironmentVariableIntValue("KELVORA_FUZZ_ROUNDS");
  return asked > 0 ? asked : 5000;
}

std::vector<QByteArray> corpus() {
  std::vector<QByteArray> files = {TimetableTemplates::classes(),
                                   xlsFixture(QStringLiteral("libreoffice-teachers.xls")),
                                   xlsFixture(QStringLiteral("libreoffice-template.xls")),
                                   xlsFixture(QStringLiteral("gnumeric-teachers.xls")),
                                   xlsFixture(QStringLiteral("gnumeric-biff7.xls"))};
  // A version 4 container and one with a DIFAT.
  const QByteArray stream = workbookStreamOf(TimetableTemplates::classes());
  files.push_back(handMadeCompoundFile({{QStringLiteral("Workbook"), stream}}, 12));
  files.push_back(handMadeCompoundFile({{QStringLiteral("Workbook"), stream}}, 9, 110));
  return files;
}

void mutate(QByteArray& data, QRandomGenerator& random) {
  static const std::uint32_t interesting[] = {0, 1, 0x7F, 0x80, 0xFF, 0x100, 0x1000, 0x2020, 0x7FFF, 0x8000, 0xFFFF,
                                              0x7FFFFFFF, 0xFFFFFFFC, 0xFFFFFFFD, 0xFFFFFFFE, 0xFFFFFFFF};
  const int edits = 1 + random.bounded(4);
  for (int e = 0; e < edits && !data.isEmpty(); ++e) {
    const qsizetype at = random.bounded(static_cast<int>(data.size()));
    // Mostly changes in place, which keep the container walkable; now and
    // then a cut, a gap or a repeat that shifts everything after it.
    const int kind = random.bounded(10);
    switch (kind < 6 ? kind % 3 : kind - 3) {
      case 0: data[at] = static_cast<char>(data[at] ^ (1 << random.bounded(8))); break;
      case 1: data[at] = static_cast<char>(random.bounded(256)); break;
      case 2: {
        const QByteArray value = random.bounded(2) ? le32(interesting[random.bounded(16)])
                                                   : le16(interesting[random.bounded(16)] & 0xFFFF);
        data.replace(at, std::min<qsizetype>(value.size(), data.size() - at), value.left(data.size() - at));
        break;
      }
      case 3: data.truncate(at); break;
      case 4: data.remove(at, random.bounded(64)); break;
      case 5: data.insert(at, data.mid(random.bounded(static_cast<int>(data.size())), random.bounded(64))); break;
      default: data.insert(at, QByteArray(random.bounded(16), static_cast<char>(random.bounded(256)))); break;
    }
  }
}

// Whatever the editor accepts it must also write, or refuse to write, and
// whatever it writes must open again.
void edit(XlsResult<Workbook>& workbook) {
  if (!workbook) return;
  workbook->writeText(1, 2, 2, QStringLiteral("语文"));
  workbook->writeText(1, 7, 3, QString());
  workbook->renameSheet(1, QStringLiteral("初二<3>"));
  workbook->addSheetCopy(1);
  const auto written = workbook->toData();
  if (!written) return;
  EXPECT_TRUE(Workbook::fromData(written.value()).ok());
  EXPECT_TRUE(CellReader::readData(written.value()).ok());
}

}  // namespace

TEST(XlsFuzz, DamagedFilesNeverCrashTheReaderOrTheEditor) {
  const std::vector<QByteArray> files = corpus();
  QRandomGenerator random(0x5EED);
  for (int round = 0, total = rounds(); round < total; ++round) {
    QByteArray data = files[random.bounded(static_cast<int>(files.size()))];
    mutate(data, random);
    const auto text = CellReader::readData(data);
    if (!text) {
      EXPECT_FALSE(text.message().isEmpty());
    }
    auto workbook = Workbook::fromData(data);
    edit(workbook);
  }
}

TEST(XlsFuzz, DamagedWorkbookStreamsNeverCrashTheReaderOrTheEditor) {
  std::vector<QByteArray> streams;
  for (const QByteArray& file : corpus()) streams.push_back(workbookStreamOf(file));
  QRandomGenerator random(0xB1FF);
  for (int round = 0, total = rounds(); round < total; ++round) {
    QByteArray data = streams[random.bounded(static_cast<int>(streams.size()))];
    mutate(data, random);
    const auto text = CellReader::readStream(data);
    if (!text) {
      EXPECT_FALSE(text.message().isEmpty());
    }
    auto workbook = Workbook::fromStream(data);
    edit(workbook);
  }
}

namespace {

}  // namespace

TEST(XlsFuzz, ASheetNamedManyTimesIsReadOnce) {
  // 300 sheet entries on one substream of 20000 cells: each name gets a
  // sheet, the substream is read for the first only.
  const QByteArray stream = repeatedSheetStream(300, 1000);
  const auto all = CellReader::readStream(stream);
  ASSERT_TRUE(all.ok()) << all.message().toStdString();
  ASSERT_EQ(all->sheets.size(), 300u);
  EXPECT_EQ(all->sheets[0].cellCount(), 20000);
  qint64 cells = 0;
  for (const SheetText& sheet : all->sheets) cells += sheet.cellCount();
  EXPECT_EQ(cells, all->sheets[0].cellCount());

  // The teacher import lists only the nine sheets it looks at.
  const auto nine = CellReader::readStream(stream, teacherListLimits());
  ASSERT_TRUE(nine.ok());
  EXPECT_EQ(nine->sheets.size(), 9u);

  // A cell budget smaller than the one real sheet ends the read.
  ReadLimits small;
  small.cells = 19999;
  const auto over = CellReader::readStream(stream, small);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(), XlsError::TooLarge);
}
