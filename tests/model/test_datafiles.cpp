/*
 * Checks how a school's data files are read and written, by comparing the raw bytes in a temporary
 * folder with the values the model receives. A test usually lays down bytes with putFile, opens
 * the folder through DataFiles::openAll(), which creates missing files and reports unusable ones,
 * and then loads the model or writes single elements. The seven files of DataFiles::File stay open
 * until closeAll(), whereas mm.dat, the school name, is handled apart from them. Stored values
 * outside their range must read as zero or blank and must leave the file as it was. The later
 * tests cover folders without write permission, the shipped data, and pipes, folders or broken
 * links standing under a data file's name.
 */
#include "datafiles.h"
#include "gbk.h"
#include "schooldocument.h"
#include "schoolmodel.h"
#include "schoolstartup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

using namespace kelvora;

namespace {

// Opens the file separately from DataFiles, so it sees what has reached the file and not what a
// DataFiles object may still hold. A file that cannot be opened gives the same empty array as an
// empty one, which is why tests check existence on its own.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_* needs it. A failed assertion leaves this helper but does not stop
// the test that called it.
void putFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// The generator is taken by reference, so successive calls continue one sequence, and a fixed seed
// in the test makes a failure repeatable. The distribution is over int because the standard does
// not define it for char types.
QByteArray randomBytes(std::mt19937& rng, qsizetype size) {
  QByteArray out(size, '\0');
  std::uniform_int_distribution<int> byte(0, 255);
  for (auto& b : out) b = static_cast<char>(byte(rng));
  return out;
}

// The nominal size of each file, in DataFiles::File order.
constexpr std::array<int, DataFiles::kFileCount> kSizes = {4, 12, 1536, 5120, 20384, 20384, 168};

// Fills the model from the files that feed it. The settings and the school name are not part of
// the model's loading and are read with readSettings() and readSchoolName().
void loadAll(const DataFiles& files, SchoolModel& model) {
  files.loadPeriodTimes(model);
  files.loadMaster(model);
  files.loadCurriculumSchemes(model);
  files.loadDivisions(model);
  files.loadRules(model);
}

// Accepts five blanks, the stored form of "no time", or HH:MM. The size test comes first so that
// the indexing after it stays in bounds. The digit tests are needed because toInt() alone would
// also take a sign or a leading blank, as in "+8:30".
bool isTimeText(const QString& t) {
  if (t == QStringLiteral("     ")) return true;
  return t.size() == 5 && t[2] == u':' && t.left(2).toInt() < 24 && t.mid(3).toInt() < 60 &&
         t[0].isDigit() && t[1].isDigit() && t[3].isDigit() && t[4].isDigit();
}

// Every value the loaders put into the model lies in the range the model allows.
void expectSane(const SchoolModel& model) {
  for (const auto& d : model.divisionSettings) {
    EXPECT_LE(d.takesPart, 1);
    EXPECT_TRUE(d.morning == 0 || d.morning == 3 || d.morning == 4) << int(d.morning);
    EXPECT_TRUE(d.afternoon == 0 || d.afternoon == 2 || d.afternoon == 3) << int(d.afternoon);
    // The high four bits are the half-day and the low four the period in it: 83 is half-day 5,
    // period 3. Zero as a whole means no last slot is set, but a half-day with period 0, such as
    // 32, is not allowed.
    const int h = d.lastSlot / 16, n = d.lastSlot % 16;
    EXPECT_TRUE(d.lastSlot == 0 || (h <= 5 && n >= 1 && n <= 4)) << int(d.lastSlot);
  }
  // Comparing a flag with its own lowest bit holds just for 0 and 1. The columns from 27 on have
  // no subject behind them and must be zero.
  for (const auto& scheme : model.ruleFlags)
    for (const auto& kind : scheme)
      for (int s = 0; s < kSubjects; ++s) EXPECT_EQ(kind[s], s < 27 ? kind[s] & 1 : 0);
  for (const auto& scheme : model.curriculumSchemes) {
    // A scheme record has 512 bytes: 2 for the name's length, 13 grades * 32 subjects = 416 for
    // the periods, and so at most 94 for the name.
    EXPECT_LE(scheme.name.size(), 94);
    for (const auto& grade : scheme.periods)
      for (auto v : grade) EXPECT_LE(v, 20);
  }
  for (int w = 0; w < kWeekSlots; ++w)
    for (int c = 0; c < kClassRows; ++c) {
      EXPECT_LE(model.slotSubject[w][c], 27);
      // A preset is a subject number up to 27, or 31 for a slot outside the class's week; 28 to 30
      // mean nothing.
      const int p = model.slotPreset[w][c];
      EXPECT_TRUE(p <= 27 || p == 31) << p;
    }
  for (int r = 0; r < 2; ++r)
    for (const auto& t : model.periodTimes[r]) EXPECT_TRUE(isTimeText(t)) << t.toStdString();
}

class DataFilesTest : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
  QString path(DataFiles::File file) const { return path(DataFiles::fileName(file)); }

  // Each test gets a fixture of its own and so a fresh folder. The folder is deleted with the
  // fixture, after the DataFiles objects local to the test body have closed their files.
  QTemporaryDir dir;
};

TEST_F(DataFilesTest, MissingFilesAreCreatedEmptyAndReadAsZeros) {
  DataFiles files(dir.path());
  const auto report = files.openAll();
  EXPECT_TRUE(report.allWritable()) << report.notWritable.join(u' ').toStdString();
  for (int i = 0; i < DataFiles::kFileCount; ++i) {
    const QFileInfo info(path(static_cast<DataFiles::File>(i)));
    EXPECT_TRUE(info.exists()) << info.fileName().toStdString();
    EXPECT_EQ(info.size(), 0);
  }
  // The school name file is the one openAll() does not create. Its absence reads as no value,
  // which differs from a stored empty name.
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("mm.dat"))));
  EXPECT_FALSE(files.readSchoolName().has_value());

  SchoolModel model;
  model.slotPreset[3][7] = 31;  // loading replaces what was there
  loadAll(files, model);
  EXPECT_EQ(model.slotPreset[3][7], 0);
  // A fresh model serves as the expected value: reading past the end of an empty file gives zeros,
  // and those equal the defaults.
  EXPECT_EQ(model.divisionSettings, SchoolModel{}.divisionSettings);
  EXPECT_EQ(model.ruleFlags, SchoolModel{}.ruleFlags);
  for (const auto& scheme : model.curriculumSchemes) {
    EXPECT_TRUE(scheme.name.isEmpty());
    EXPECT_EQ(scheme.periods, CurriculumScheme{}.periods);
  }
  // Times are the exception to reading as zeros: a record that is not there becomes five blanks.
  EXPECT_EQ(model.periodTimes[1][4], QStringLiteral("     "));
  const ExportSettings settings = files.readSettings();
  EXPECT_EQ(settings.minutesPerPeriod, 0);
  EXPECT_EQ(settings.exportChecks, (std::array<std::uint8_t, 3>{0, 0, 0}));
  // Nothing is written by reading.
  for (int i = 0; i < DataFiles::kFileCount; ++i)
    EXPECT_EQ(QFileInfo(path(static_cast<DataFiles::File>(i))).size(), 0);
}

// Each element write changes exactly its own byte(s) of a full file.
TEST_F(DataFilesTest, ElementWritesChangeExactlyTheirBytes) {
  struct Case {
    const char* what;
    std::function<bool(DataFiles&)> write;
    // A list, because one master cell lives in two files: prec.dat and pyrec.dat use the same
    // offset.
    std::vector<std::pair<DataFiles::File, int>> changed;  // file, offset
    int value;
  };
  // The offsets follow the layouts: 256 * scheme + 32 * kind + subject for rules, so 1280 + 224 +
  // 26 = 1530; 49 * class + slot for the master, so 49 * 415 + 48 = 20383, its last byte; 4 *
  // division + field for ks.dat, so 4 * 2 + 3 = 11.
  const std::vector<Case> cases = {
      {"rule scheme 2, kind 5, subject 17", [](DataFiles& f) { return f.writeRuleFlag(2, 5, 17, 1); },
       {{DataFiles::Kmgh, 256 * 2 + 32 * 5 + 17}}, 1},
      {"rule scheme 5, kind 7, subject 26", [](DataFiles& f) { return f.writeRuleFlag(5, 7, 26, 0); },
       {{DataFiles::Kmgh, 1530}}, 0},
      {"class 0, slot 48", [](DataFiles& f) { return f.writeMasterCell(0, 48, 9, 9); },
       {{DataFiles::Prec, 48}, {DataFiles::Pyrec, 48}}, 9},
      {"class 1, slot 0", [](DataFiles& f) { return f.writeMasterCell(1, 0, 27, 27); },
       {{DataFiles::Prec, 49}, {DataFiles::Pyrec, 49}}, 27},
      {"class 415, slot 48", [](DataFiles& f) { return f.writeMasterCell(415, 48, 0, 0); },
       {{DataFiles::Prec, 20383}, {DataFiles::Pyrec, 20383}}, 0},
      {"senior last slot", [](DataFiles& f) { return f.writeDivisionSetting(2, 3, 19); },
       {{DataFiles::Ks, 11}}, 19},
      {"minutes", [](DataFiles& f) { return f.writeByte(DataFiles::SetIni, 0, 45); },
       {{DataFiles::SetIni, 0}}, 45},
  };
  std::mt19937 rng(7);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::array<QByteArray, DataFiles::kFileCount> before;
    for (int i = 0; i < DataFiles::kFileCount; ++i) {
      // A random background makes a stray write visible, which a file of zeros could hide.
      before[i] = randomBytes(rng, kSizes[i]);
      // Make sure the write is a change.
      for (const auto& [file, offset] : c.changed)
        if (file == i) before[i][offset] = static_cast<char>(c.value + 1);
      putFile(path(static_cast<DataFiles::File>(i)), before[i]);
    }
    DataFiles files(dir.path());
    ASSERT_TRUE(files.openAll().allWritable());
    ASSERT_TRUE(c.write(files));
    // The write is on disk while the files are still open.
    for (int i = 0; i < DataFiles::kFileCount; ++i) {
      // All seven files are compared, not just the one written, so a write that lands in the wrong
      // file or changes a file's length fails too.
      QByteArray expected = before[i];
      for (const auto& [file, offset] : c.changed)
        if (file == i) expected[offset] = static_cast<char>(c.value);
      EXPECT_EQ(fileBytes(path(static_cast<DataFiles::File>(i))), expected) << "file " << i;
    }
  }
}

TEST_F(DataFilesTest, SchemeRecordLayout) {
  DataFiles files(dir.path());
  ASSERT_TRUE(files.openAll().allWritable());
  CurriculumScheme scheme;
  scheme.name = QStringLiteral("语文");
  // The values stay within the allowed 0 to 20 and differ between neighbouring subjects and
  // grades, so a wrong stride or swapped indices would show.
  for (int g = 0; g < kGrades; ++g)
    for (int s = 0; s < kSubjects; ++s) scheme.periods[g][s] = (g * 7 + s) % 21;
  ASSERT_TRUE(files.writeSchemeRecord(3, scheme));

  const QByteArray kb = fileBytes(path(DataFiles::Kb));
  // Records are counted from 0 and are 512 bytes long. Writing number 3 to an empty file therefore
  // fills 3 * 512 = 1536 bytes with zeros and ends at 2048.
  ASSERT_EQ(kb.size(), 2048);
  EXPECT_EQ(kb.left(1536), QByteArray(1536, '\0'));  // records 1..3 untouched, zero-filled
  const QByteArray record = kb.mid(1536);
  // The length is stored low byte first and counts GBK bytes, not characters: two characters of
  // two bytes make 4.
  EXPECT_EQ(record[0], 4);
  EXPECT_EQ(record[1], 0);
  EXPECT_EQ(record.mid(2, 4), toGbk(QStringLiteral("语文")));
  for (int g = 0; g < kGrades; ++g)
    for (int s = 0; s < kSubjects; ++s)
      ASSERT_EQ(record[6 + 32 * g + s], (g * 7 + s) % 21) << g << ' ' << s;

  const CurriculumScheme back = files.readSchemeRecord(3);
  EXPECT_EQ(back.name, scheme.name);
  EXPECT_EQ(back.periods, scheme.periods);
  EXPECT_TRUE(files.readSchemeRecord(9).name.isEmpty());  // past the end
}

TEST_F(DataFilesTest, LongSchemeNameIsCutAtACharacterBoundary) {
  DataFiles files(dir.path());
  ASSERT_TRUE(files.openAll().allWritable());
  struct Case { QString name; int bytes; };
  const Case cases[] = {
      {QString(50, QChar(u'课')), 94},                    // 100 bytes -> 47 characters
      {u'a' + QString(50, QChar(u'课')), 93},             // 95th byte would split a character
      {QString(94, QChar(u'x')), 94},                     // exactly fits
  };
  // The limit is 94 bytes of GBK. With the single-byte letter in front, 46 two-byte characters end
  // at 93 and a 47th would end at 95, so the name stops at 93 and does not keep half a character.
  for (const auto& c : cases) {
    CurriculumScheme scheme;
    scheme.name = c.name;
    // The last grade's last usable subject lies near the record's end, at 2 + 94 + 384 + 26 = 506
    // under a full name. A name stored too long would push it out of place.
    scheme.periods[12][26] = 20;
    ASSERT_TRUE(files.writeSchemeRecord(0, scheme));
    const QByteArray record = fileBytes(path(DataFiles::Kb)).left(512);
    EXPECT_EQ(static_cast<unsigned char>(record[0]), c.bytes);
    EXPECT_EQ(record[2 + c.bytes + 32 * 12 + 26], 20);
    const CurriculumScheme back = files.readSchemeRecord(0);
    EXPECT_TRUE(c.name.startsWith(back.name));
    // The prefix test alone would also accept an empty name, so the length is checked as well.
    EXPECT_EQ(toGbk(back.name).size(), c.bytes);
    EXPECT_EQ(back.periods[12][26], 20);
  }
}

TEST_F(DataFilesTest, PeriodTimeRecords) {
  DataFiles files(dir.path());
  ASSERT_TRUE(files.openAll().allWritable());
  // Autumn, first afternoon period: record 12 at offset 132.
  ASSERT_TRUE(files.writeTime(1, 4, QStringLiteral("14:30")));
  QByteArray sjj = fileBytes(path(DataFiles::Sjj));
  // Records are 11 bytes apart, 12 * 11 = 132, but the text takes just the first 5 of them. The
  // file therefore ends at 137, not at the end of a whole record.
  ASSERT_EQ(sjj.size(), 137);
  EXPECT_EQ(sjj.mid(132), QByteArray("14:30"));
  EXPECT_EQ(sjj.left(132), QByteArray(132, '\0'));
  EXPECT_EQ(files.readTime(1, 4), QStringLiteral("14:30"));

  // What is not a time is stored as the blank time.
  for (const QString& bad : {QString(), QStringLiteral("24:00"), QStringLiteral("8:00"),
                             QStringLiteral("08:60"), QStringLiteral("上午八点")}) {
    // Text that is no valid time does not make the write fail; it succeeds and stores five blanks.
    // "8:00" counts as invalid because the hour needs two digits.
    ASSERT_TRUE(files.writeTime(0, 0, bad));
    EXPECT_EQ(fileBytes(path(DataFiles::Sjj)).left(5), QByteArray("     ")) << bad.toStdString();
  }
  SchoolModel model;
  files.loadPeriodTimes(model);
  EXPECT_EQ(model.periodTimes[1][4], QStringLiteral("14:30"));
  EXPECT_EQ(model.periodTimes[0][0], QStringLiteral("     "));
  // This record lies past the end of the file and still loads as the blank time.
  EXPECT_EQ(model.periodTimes[1][6], QStringLiteral("     "));
}

TEST_F(DataFilesTest, SettingsAndSchoolName) {
  DataFiles files(dir.path());
  ASSERT_TRUE(files.openAll().allWritable());
  ASSERT_TRUE(files.writeSettings({45, {1, 0, 1}}));
  // The length is given because the third byte is zero; without it the array would end there. Byte
  // 0 holds the minutes, 0x2d = 45, and the three export checks follow.
  EXPECT_EQ(fileBytes(path(DataFiles::SetIni)), QByteArray("\x2d\x01\x00\x01", 4));
  ExportSettings settings = files.readSettings();
  EXPECT_EQ(settings.minutesPerPeriod, 45);
  EXPECT_EQ(settings.exportChecks, (std::array<std::uint8_t, 3>{1, 0, 1}));

  const QString name = QStringLiteral("北京市第一实验学校");
  ASSERT_TRUE(files.writeSchoolName(name));
  EXPECT_EQ(fileBytes(path(QStringLiteral("mm.dat"))), toGbk(name) + "\r\n");
  EXPECT_EQ(files.readSchoolName(), name);

  // A text with a line break keeps its first line only; an empty name is a name.
  ASSERT_TRUE(files.writeSchoolName(QStringLiteral("一中\r\n二中")));
  EXPECT_EQ(fileBytes(path(QStringLiteral("mm.dat"))), toGbk(QStringLiteral("一中")) + "\r\n");
  ASSERT_TRUE(files.writeSchoolName(QString()));
  // An optional without a value never equals a string, so this also proves that the file with an
  // empty first line counts as holding a name.
  EXPECT_EQ(files.readSchoolName(), QString());

  // Written by other programs: LF or CR line ends, further lines, no line end.
  putFile(path(QStringLiteral("mm.dat")), toGbk(QStringLiteral("实验小学")) + "\nsecond\n");
  // The file was changed behind the open DataFiles object, so the name must be read from disk at
  // each call and not remembered from the last write.
  EXPECT_EQ(files.readSchoolName(), QStringLiteral("实验小学"));
  putFile(path(QStringLiteral("mm.dat")), toGbk(QStringLiteral("实验小学")));
  EXPECT_EQ(files.readSchoolName(), QStringLiteral("实验小学"));
}

TEST_F(DataFilesTest, WriteMasterRewritesBothFilesWhole) {
  // A longer file keeps what lies past the 416 rows.
  putFile(path(DataFiles::Prec), QByteArray(20400, '\x07'));
  DataFiles files(dir.path());
  ASSERT_TRUE(files.openAll().allWritable());
  SchoolModel model;
  for (int w = 0; w < kWeekSlots; ++w)
    for (int c = 0; c < kClassRows; ++c) {
      // Lessons and presets are filled by different formulas, so writing the wrong one of the two
      // to prec.dat cannot go unnoticed.
      model.slotSubject[w][c] = (w + c) % 28;
      model.slotPreset[w][c] = (w * c) % 2 ? 31 : (c % 27);
    }
  ASSERT_TRUE(files.writeMaster(model));
  const QByteArray prec = fileBytes(path(DataFiles::Prec));
  const QByteArray pyrec = fileBytes(path(DataFiles::Pyrec));
  ASSERT_EQ(prec.size(), 20400);
  // This file started empty and grows to exactly 416 classes * 49 slots = 20384 bytes.
  ASSERT_EQ(pyrec.size(), 20384);
  EXPECT_EQ(prec.mid(20384), QByteArray(16, '\x07'));
  // prec.dat gets the presets' subjects (0 outside the week), never the
  // lessons slotSubject holds.
  for (int c = 0; c < kClassRows; ++c)
    for (int w = 0; w < kWeekSlots; ++w) {
      const int preset = model.slotPreset[w][c];
      // The model is indexed slot first, but the files run class by class with 49 slots each.
      // Class 1, slot 1 has preset 31, so byte 50 is 0 in prec.dat and 31 in pyrec.dat.
      ASSERT_EQ(prec[49 * c + w], preset == kPresetNotTaught ? 0 : preset);
      ASSERT_EQ(pyrec[49 * c + w], preset);
    }
  SchoolModel back;
  files.loadMaster(back);
  // The lessons are not compared: prec.dat received the presets' subjects, so slotSubject does not
  // survive the round trip.
  EXPECT_TRUE(back.slotPreset == model.slotPreset);
}

// Single stored values and what they read as.
TEST_F(DataFilesTest, OutOfRangeValuesReadAsZero) {
  struct Case {
    const char* what;
    DataFiles::File file;
    // The offset of the single byte that is set; the rest of the file is zero.
    int offset;
    std::uint8_t stored;
    std::function<int(const SchoolModel&)> read;
    int expected;
  };
  // The inner lambdas copy the indices because they are called long after this helper has
  // returned.
  const auto division = [](int d, int k) {
    return [d, k](const SchoolModel& m) { return int(m.divisionSettings[d].byte(k)); };
  };
  const auto rule = [](int r, int k, int s) {
    return [r, k, s](const SchoolModel& m) { return int(m.ruleFlags[r][k][s]); };
  };
  const auto subject = [](const SchoolModel& m) { return int(m.slotSubject[5][2]); };
  const auto preset = [](const SchoolModel& m) { return int(m.slotPreset[5][2]); };
  const auto periods = [](const SchoolModel& m) { return int(m.curriculumSchemes[1].periods[0][3]); };
  // The cases sit on both sides of each limit. For the last slot, even half-days are mornings with
  // up to 4 periods and odd ones afternoons with up to 3, so 4 is kept and 16 * 1 + 4 = 20 reads
  // as 0. In kb.dat, 512 + 2 + 3 is record 1 with an empty name, grade 0, subject 3.
  const Case cases[] = {
      {"takes part 1", DataFiles::Ks, 4, 1, division(1, 0), 1},
      {"takes part 2", DataFiles::Ks, 4, 2, division(1, 0), 0},
      {"takes part 255", DataFiles::Ks, 4, 255, division(1, 0), 0},
      {"morning 3", DataFiles::Ks, 1, 3, division(0, 1), 3},
      {"morning 5", DataFiles::Ks, 1, 5, division(0, 1), 0},
      {"morning 2", DataFiles::Ks, 1, 2, division(0, 1), 0},
      {"afternoon 2", DataFiles::Ks, 10, 2, division(2, 2), 2},
      {"afternoon 4", DataFiles::Ks, 10, 4, division(2, 2), 0},
      {"last slot Sunday afternoon 3", DataFiles::Ks, 3, 16 * 5 + 3, division(0, 3), 83},
      {"last slot Friday morning 4", DataFiles::Ks, 3, 4, division(0, 3), 4},
      {"last slot afternoon 4", DataFiles::Ks, 3, 16 * 1 + 4, division(0, 3), 0},
      {"last slot half-day 6", DataFiles::Ks, 3, 16 * 6 + 1, division(0, 3), 0},
      {"last slot no periods", DataFiles::Ks, 3, 16 * 2, division(0, 3), 0},
      {"rule flag 1", DataFiles::Kmgh, 256 + 32 * 4 + 26, 1, rule(1, 4, 26), 1},
      {"rule flag 2", DataFiles::Kmgh, 256 + 32 * 4 + 26, 2, rule(1, 4, 26), 0},
      {"rule flag of subject 27", DataFiles::Kmgh, 256 + 32 * 4 + 27, 1, rule(1, 4, 27), 0},
      {"slot subject 27", DataFiles::Prec, 49 * 2 + 5, 27, subject, 27},
      {"slot subject 28", DataFiles::Prec, 49 * 2 + 5, 28, subject, 0},
      {"slot subject 200", DataFiles::Prec, 49 * 2 + 5, 200, subject, 0},
      {"preset 31", DataFiles::Pyrec, 49 * 2 + 5, 31, preset, 31},
      {"preset 30", DataFiles::Pyrec, 49 * 2 + 5, 30, preset, 0},
      {"preset 32", DataFiles::Pyrec, 49 * 2 + 5, 32, preset, 0},
      {"periods 20", DataFiles::Kb, 512 + 2 + 3, 20, periods, 20},
      {"periods 21", DataFiles::Kb, 512 + 2 + 3, 21, periods, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QByteArray bytes(kSizes[c.file], '\0');
    bytes[c.offset] = static_cast<char>(c.stored);
    putFile(path(c.file), bytes);
    DataFiles files(dir.path());
    files.openAll();
    SchoolModel model;
    loadAll(files, model);
    EXPECT_EQ(c.read(model), c.expected);
    // Closed and removed so that the stored byte cannot reach a later case that tests another
    // file.
    files.closeAll();
    QFile::remove(path(c.file));
  }
}

TEST_F(DataFilesTest, SchemeNameLengthBeyondTheRecordReadsAsEmptyScheme) {
  struct Case { int length; bool kept; };
  // A name of 94 bytes just fits, since 2 + 94 + 416 = 512, while 95 would need 513. A length that
  // cannot be right makes the whole record untrustworthy, so the periods are dropped along with
  // the name.
  const Case cases[] = {{94, true}, {95, false}, {510, false}, {0xffff, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    // The filler 5 is a valid number of periods, so the periods read as 5 if the record is
    // accepted and as 0 if it is not.
    QByteArray record(512, '\x05');
    record[0] = static_cast<char>(c.length & 0xff);
    record[1] = static_cast<char>(c.length >> 8);
    putFile(path(DataFiles::Kb), QByteArray(512, '\0') + record);
    DataFiles files(dir.path());
    files.openAll();
    const CurriculumScheme scheme = files.readSchemeRecord(1);
    // With a 94-byte name this cell is the very last byte of the record: 2 + 94 + 32 * 12 + 31 =
    // 511.
    EXPECT_EQ(scheme.periods[12][31], c.kept ? 5 : 0);
    EXPECT_EQ(scheme.name.isEmpty(), !c.kept);
  }
}

// Foreign and damaged files: whatever they hold, loading neither crashes nor
// puts an out-of-range value into the model, and it changes no file.
TEST_F(DataFilesTest, DamagedFilesLoadSanely) {
  using Make = std::function<QByteArray(std::mt19937&, int)>;
  const std::pair<const char*, Make> corruptions[] = {
      {"random, right size", [](std::mt19937& rng, int size) { return randomBytes(rng, size); }},
      {"truncated",
       [](std::mt19937& rng, int size) {
         // The new length runs from 0 to size - 1, so an empty file is among the possible results.
         return randomBytes(rng, std::uniform_int_distribution<int>(0, size - 1)(rng));
       }},
      {"oversized",
       [](std::mt19937& rng, int size) {
         return randomBytes(rng, size + std::uniform_int_distribution<int>(1, 4096)(rng));
       }},
      {"all 0xFF", [](std::mt19937&, int size) { return QByteArray(size, '\xff'); }},
      {"short scheme names, GBK lead bytes",
       [](std::mt19937& rng, int size) {
         QByteArray bytes = randomBytes(rng, size);
         // Random lengths would nearly all exceed 94 and empty the scheme, so a valid length is
         // set to get the name decoded. Files shorter than 512 bytes skip the loop and stay
         // random.
         for (int at = 0; at + 512 <= size; at += 512) {
           bytes[at] = static_cast<char>(std::uniform_int_distribution<int>(0, 94)(rng));
           bytes[at + 1] = 0;
           // Ends the name with the first half of a two-byte character. For length 0 the index is
           // at + 1, the length's high byte, so the length becomes 0x8100 and the record is read
           // as an empty scheme.
           bytes[at + 2 + static_cast<unsigned char>(bytes[at]) - 1] = '\x81';
         }
         return bytes;
       }},
      {"digits and colons",
       [](std::mt19937& rng, int size) {
         QByteArray bytes(size, '\0');
         const char alphabet[] = "0123456789: ";
         // The twelve characters have the indices 0 to 11; the terminating zero at 12 is left out.
         std::uniform_int_distribution<int> pick(0, 11);
         for (auto& b : bytes) b = alphabet[pick(rng)];
         return bytes;
       }},
  };
  std::mt19937 rng(20240601);
  for (const auto& [what, make] : corruptions) {
    for (int round = 0; round < 12; ++round) {
      SCOPED_TRACE(testing::Message() << what << ", round " << round);
      std::array<QByteArray, DataFiles::kFileCount> contents;
      for (int i = 0; i < DataFiles::kFileCount; ++i) {
        contents[i] = make(rng, kSizes[i]);
        putFile(path(static_cast<DataFiles::File>(i)), contents[i]);
      }
      // The name file is not among DataFiles::File and has no entry in kSizes, so it is damaged
      // separately, with 40 as its nominal size.
      putFile(path(QStringLiteral("mm.dat")), make(rng, 40));
      DataFiles files(dir.path());
      // Damage in the contents is no reason to report a file: openAll() judges whether it can be
      // opened, not what it holds.
      ASSERT_TRUE(files.openAll().allWritable());
      SchoolModel model;
      loadAll(files, model);
      files.readSettings();
      files.readSchoolName();
      expectSane(model);
      // The counts are not checked; the calls show that whatever settings were loaded can be
      // computed with.
      for (int d = 0; d < kDivisions; ++d) weeklyPeriodCount(model, d);
      for (int i = 0; i < DataFiles::kFileCount; ++i)
        ASSERT_EQ(fileBytes(path(static_cast<DataFiles::File>(i))), contents[i]) << "file " << i;
    }
  }
}

TEST_F(DataFilesTest, FolderThatCannotBeWrittenIsReported) {
  {
    // The block ends the object's life, so the files are written and closed before their
    // permissions change.
    DataFiles files(dir.path());
    files.openAll();
    files.writeRuleFlag(0, 3, 10, 1);
    files.writeTime(0, 0, QStringLiteral("08:00"));
    files.writeSchoolName(QStringLiteral("示范学校"));
  }
  // With its folder read-only, this file can be neither found nor created, which makes it the one
  // that is unreadable as well as unwritable.
  QFile::remove(path(DataFiles::Kb));
  const QFileDevice::Permissions readOnly =
      QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
  const QStringList names = {QStringLiteral("set.ini"), QStringLiteral("ks.dat"),
                             QStringLiteral("kmgh.dat"), QStringLiteral("prec.dat"),
                             QStringLiteral("pyrec.dat"), QStringLiteral("sjj.dat"),
                             QStringLiteral("mm.dat")};
  for (const QString& name : names) QFile::setPermissions(path(name), readOnly);
  // The folder is locked too, or kb.dat could still be created in it. The execute bits stay
  // because without them the files inside could not be reached at all.
  QFile::setPermissions(dir.path(), readOnly | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                        QFileDevice::ExeOther);
  // A destructor does this because a failed ASSERT or the skip below leaves the test early.
  // Without write permission on the folder, QTemporaryDir could not delete what is in it.
  struct Restore {
    QString folder;
    ~Restore() {
      QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
    }
  } restore{dir.path()};
  // The superuser is not held back by permission bits, so the test first tries whether they have
  // any effect here.
  QFile probe(path(QStringLiteral("probe")));
  if (probe.open(QIODevice::WriteOnly)) GTEST_SKIP() << "permissions do not stop this user";

  DataFiles files(dir.path());
  const auto report = files.openAll();
  EXPECT_FALSE(report.allWritable());
  QStringList expected = names;
  expected << QStringLiteral("kb.dat");
  QStringList reported = report.notWritable;
  // Both lists are sorted because the order of the report is not part of what is tested.
  expected.sort();
  reported.sort();
  EXPECT_EQ(reported, expected);
  EXPECT_EQ(report.notReadable, QStringList{QStringLiteral("kb.dat")});

  // What is there is still read; edits are refused and change nothing.
  SchoolModel model;
  loadAll(files, model);
  EXPECT_EQ(model.ruleFlags[0][3][10], 1);
  EXPECT_EQ(model.periodTimes[0][0], QStringLiteral("08:00"));
  EXPECT_TRUE(model.curriculumSchemes[0].name.isEmpty());
  const QByteArray rules = fileBytes(path(DataFiles::Kmgh));
  // The stored flag is 1 and the write asks for 0, so a write that got through would change the
  // bytes compared below.
  EXPECT_FALSE(files.writeRuleFlag(0, 3, 10, 0));
  EXPECT_FALSE(files.writeSchemeRecord(0, CurriculumScheme{}));
  EXPECT_FALSE(files.writeSchoolName(QStringLiteral("别的学校")));
  EXPECT_EQ(fileBytes(path(DataFiles::Kmgh)), rules);
  EXPECT_EQ(files.readSchoolName(), QStringLiteral("示范学校"));
  EXPECT_FALSE(QFileInfo::exists(path(DataFiles::Kb)));
}

TEST_F(DataFilesTest, ClosedFilesReadZerosAndRefuseWrites) {
  DataFiles files(dir.path());
  files.openAll();
  ASSERT_TRUE(files.writeByte(DataFiles::Ks, 0, 1));
  files.closeAll();
  // The file holds 1 at this offset, so the 0 comes from the file being closed.
  EXPECT_EQ(files.readByte(DataFiles::Ks, 0), 0);
  EXPECT_FALSE(files.writeByte(DataFiles::Ks, 0, 0));
  EXPECT_FALSE(files.writeTime(2, 0, QStringLiteral("08:00")));  // no third term
  // Class rows run from 0 to 415.
  EXPECT_FALSE(files.writeMasterCell(416, 0, 0, 0));
  // The file is still one byte long and still 1, so the refused writes left no trace.
  EXPECT_EQ(fileBytes(path(DataFiles::Ks)), QByteArray(1, '\x01'));
}

// The files shipped in data/ make a school that is ready to schedule.
TEST_F(DataFilesTest, ShippedSchoolIsReady) {
  // The macro is a string literal that the compiler joins with "/data". The test works on copies,
  // so the shipped files are not touched.
  const QDir shipped(QStringLiteral(KELVORA_SOURCE_DIR "/data"));
  const QStringList names = {QStringLiteral("set.ini"), QStringLiteral("ks.dat"),
                             QStringLiteral("kmgh.dat"), QStringLiteral("kb.dat"),
                             QStringLiteral("prec.dat"), QStringLiteral("pyrec.dat"),
                             QStringLiteral("sjj.dat"), QStringLiteral("mm.dat")};
  for (const QString& name : names) {
    ASSERT_TRUE(QFile::copy(shipped.filePath(name), path(name))) << name.toStdString();
    // QFile::copy() carries the permissions over, so copies of read-only files would be reported
    // as not writable below.
    QFile::setPermissions(path(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  for (int i = 0; i < DataFiles::kFileCount; ++i)
    EXPECT_EQ(QFileInfo(path(static_cast<DataFiles::File>(i))).size(), kSizes[i]) << i;

  DataFiles files(dir.path());
  ASSERT_TRUE(files.openAll().allWritable());
  SchoolModel model;
  loadAll(files, model);
  expectSane(model);
  EXPECT_EQ(files.readSchoolName(), QStringLiteral("示范学校"));
  EXPECT_EQ(fileBytes(path(QStringLiteral("mm.dat"))), toGbk(QStringLiteral("示范学校")) + "\r\n");
  const ExportSettings settings = files.readSettings();
  EXPECT_EQ(settings.minutesPerPeriod, 45);
  EXPECT_EQ(settings.exportChecks, (std::array<std::uint8_t, 3>{1, 1, 1}));

  // Takes part, 4 morning and 3 afternoon periods, and 19 = 16 * 1 + 3, a week ending with
  // Friday's third afternoon period.
  EXPECT_EQ(model.divisionSettings[0], (DivisionSettings{1, 4, 3, 19}));
  EXPECT_EQ(model.divisionSettings[1], (DivisionSettings{1, 4, 3, 19}));
  // The third division takes no part, yet keeps its periods and last slot.
  EXPECT_EQ(model.divisionSettings[2], (DivisionSettings{0, 4, 3, 19}));

  // Scheme 0 plans every grade within its week; the main subjects kept to the
  // morning fit the mornings, and 班会 fits the week's last afternoon periods.
  const int expectedTotals[kGrades] = {26, 26, 26, 30, 30, 30, 30, 34, 34, 34, 35, 35, 35};
  for (int g = 0; g < kGrades; ++g) {
    SCOPED_TRACE(g);
    const auto& periods = model.curriculumSchemes[0].periods[g];
    int total = 0, morningOnly = 0, lastOnly = 0;
    for (int s = 0; s < kListedSubjects; ++s) {
      total += periods[s];
      if (model.ruleFlags[0][RuleMorningOnly][s] == 1) morningOnly += periods[s];
      if (model.ruleFlags[0][RuleOnlyLastAfternoon][s] == 1) lastOnly += periods[s];
    }
    EXPECT_EQ(total, expectedTotals[g]);
    EXPECT_LE(total, weeklyPeriodCount(model, divisionOfGrade(g)));
    // Five mornings of four periods offer 20 places.
    EXPECT_LE(morningOnly, 5 * 4);
    // Each of the five days has one last afternoon period.
    EXPECT_LE(lastOnly, 5);
    EXPECT_EQ(periods[0], 0);
  }
  for (const auto& scheme : model.curriculumSchemes) EXPECT_FALSE(scheme.name.isEmpty());

  // The master timetable as the reset leaves it for the start-up class list:
  // 2 classes in each of grades 0..9, in grade order.
  for (int c = 0; c < kClassRows; ++c)
    for (int w = 0; w < kWeekSlots; ++w) {
      // Ten grades of two classes fill rows 0 to 19. Each has 35 taught slots of 49, so the other
      // 14 carry 31, while the rows after them stay zero throughout.
      const bool taught = c < 20 && isTeachingSlotFor(4, 3, 19, w);
      ASSERT_EQ(model.slotPreset[w][c], c < 20 && !taught ? 31 : 0) << c << ' ' << w;
      ASSERT_EQ(model.slotSubject[w][c], 0);
    }

  for (int r = 0; r < kTerms; ++r)
    for (const QString& t : model.periodTimes[r]) {
      // Every time is one the period-time picker offers.
      const int minutes = t.left(2).toInt() * 60 + t.mid(3).toInt();
      // From 06:00 to 18:55 in steps of five minutes. A blank time would come out as 0 minutes and
      // fail, so this also requires a time in each period.
      EXPECT_TRUE(minutes >= 6 * 60 && minutes <= 18 * 60 + 55 && minutes % 5 == 0)
          << t.toStdString();
    }
  EXPECT_EQ(model.periodTimes[0][0], QStringLiteral("08:00"));
}

}  // namespace

// What may stand under mm.dat's name instead of a school name file: each is
// reported as the seven other data files are, read as no name, and never
// replaced, however the name is edited.
TEST_F(DataFilesTest, AnUnusableSchoolNameFileIsReportedAndNeverReplaced) {
  const QString name = path(QStringLiteral("mm.dat"));
  // The first line is a proper name, so the size alone must make the file unusable; reading just
  // the first line would find nothing wrong.
  const QByteArray tooLarge = toGbk(QStringLiteral("实验小学")) + "\r\n" + QByteArray(DataFiles::kSchoolNameFileLimit, 'x');
  struct Case {
    const char* what;
    std::function<bool()> make;  // false: this machine cannot make it
    const char* why;
  };
  const Case cases[] = {
      {"a pipe", [&] { return ::mkfifo(QFile::encodeName(name).constData(), 0644) == 0; }, "是管道，不是普通文件"},
      {"a folder", [&] { return QDir().mkdir(name); }, "是文件夹，不是普通文件"},
      {"larger than its format",
       [&] {
         putFile(name, tooLarge);
         return true;
       },
       "比学校名称文件应有的大小（最多 65536 字节）大"},
      {"a link to nothing", [&] { return QFile::link(QStringLiteral("gone/mm.dat"), name); },
       "是指向不存在的文件的符号链接"},
      {"a file that may not be read",
       [&] {
         putFile(name, toGbk(QStringLiteral("实验小学")) + "\r\n");
         return ::geteuid() != 0 && QFile::setPermissions(name, QFileDevice::WriteOwner);
       },
       "无法读取（没有权限）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // What could not be made is skipped and not failed. The superuser, for one, can read a file
    // whatever its permissions say.
    if (!c.make()) {
      GTEST_LOG_(INFO) << "skipped: cannot make " << c.what << " here";
      QFile::remove(name);
      continue;
    }
    // lstat() describes the entry itself and does not follow a link, so it works for a link to
    // nothing too.
    struct stat before {};
    ASSERT_EQ(::lstat(QFile::encodeName(name).constData(), &before), 0);
    // QDir::System is needed for pipes and broken links to be listed. The seven files are taken
    // out because openAll() creates them, and from the second case on they are there already.
    QStringList entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (int i = 0; i < DataFiles::kFileCount; ++i) entries.removeAll(DataFiles::fileName(static_cast<DataFiles::File>(i)));

    DataFiles files(dir.path());
    // Opening a pipe for reading normally waits for a writer, so this call would hang if the kind
    // of file were not checked first.
    const auto report = files.openAll();
    EXPECT_EQ(report.notReadable, QStringList{QStringLiteral("mm.dat")});
    EXPECT_TRUE(report.notWritable.contains(QStringLiteral("mm.dat")));
    EXPECT_TRUE(report.whyNotReadable.value(QStringLiteral("mm.dat")).endsWith(QString::fromUtf8(c.why)))
        << report.whyNotReadable.value(QStringLiteral("mm.dat")).toStdString();
    EXPECT_FALSE(files.readSchoolName().has_value());
    // A school started without a usable name file gets the placeholder name.
    EXPECT_EQ(schoolFromDataFiles(files)->schoolName, QStringLiteral("输入学校名称"));
    // Exit writes the name after closing the other files.
    files.closeAll();
    EXPECT_FALSE(files.writeSchoolName(QStringLiteral("别的学校")));

    struct stat after {};
    ASSERT_EQ(::lstat(QFile::encodeName(name).constData(), &after), 0);
    // Mode, inode and size together show that the entry is the same one: a replacement renamed
    // into place would have another inode.
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
    // Nothing else is made but the seven files openAll() creates.
    QStringList now = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (int i = 0; i < DataFiles::kFileCount; ++i) now.removeAll(DataFiles::fileName(static_cast<DataFiles::File>(i)));
    // Also catches a temporary file left behind by the refused write.
    EXPECT_EQ(now, entries);

    QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // rmdir() deals with the folder case and remove() with the others; the call that does not fit
    // simply fails.
    QDir().rmdir(name);
    QFile::remove(name);
  }
  // A name file as large as the format allows is still one.
  putFile(name, toGbk(QStringLiteral("实验小学")) + "\r\n" + QByteArray(DataFiles::kSchoolNameFileLimit - 10, 'x'));
  // The name's 8 GBK bytes, the 2 of the line end and the limit less 10 of padding add up to
  // exactly the limit.
  DataFiles files(dir.path());
  EXPECT_TRUE(files.openAll().notReadable.isEmpty());
  EXPECT_EQ(files.readSchoolName(), QStringLiteral("实验小学"));
  EXPECT_TRUE(files.writeSchoolName(QStringLiteral("别的学校")));
  // Writing replaces the whole content, so the padding after the first line is gone.
  EXPECT_EQ(fileBytes(name), toGbk(QStringLiteral("别的学校")) + "\r\n");
}

// A data file that is a link to nothing is reported, never created through
// the link; one that is a pipe is never opened.
TEST_F(DataFilesTest, LinksToNothingAndPipesAreReportedNotOpened) {
  ASSERT_TRUE(QFile::link(QStringLiteral("gone/ks.dat"), path(DataFiles::Ks)));
  // Unlike the link before it, this one points into a folder that exists, so opening it for
  // writing would create the target.
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere.dat")), path(DataFiles::Sjj)));
  ASSERT_EQ(::mkfifo(QFile::encodeName(path(DataFiles::Kb)).constData(), 0644), 0);
  DataFiles files(dir.path());
  const auto report = files.openAll();
  QStringList unreadable = report.notReadable;
  unreadable.sort();
  EXPECT_EQ(unreadable, (QStringList{QStringLiteral("kb.dat"), QStringLiteral("ks.dat"), QStringLiteral("sjj.dat")}));
  EXPECT_EQ(report.whyNotReadable.value(QStringLiteral("ks.dat")), QStringLiteral("是指向不存在的文件的符号链接"));
  EXPECT_EQ(report.whyNotReadable.value(QStringLiteral("sjj.dat")), QStringLiteral("是指向不存在的文件的符号链接"));
  EXPECT_EQ(report.whyNotReadable.value(QStringLiteral("kb.dat")), QStringLiteral("是管道，不是普通文件"));
  for (const char* file : {"ks.dat", "kb.dat", "sjj.dat"})
    EXPECT_TRUE(report.notWritable.contains(QString::fromLatin1(file))) << file;
  EXPECT_FALSE(files.isReadable(DataFiles::Ks));
  EXPECT_FALSE(files.writeDivisionSetting(0, 0, 1));
  EXPECT_FALSE(files.writeTime(0, 0, QStringLiteral("08:00")));
  // Neither opening nor the refused writes may have made anything at the links' targets.
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("gone"))));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere.dat"))));
  // The other files are made and used as ever.
  EXPECT_TRUE(files.isWritable(DataFiles::Kmgh));
  // Three unusable files do not keep openAll() from opening the rest.
  EXPECT_TRUE(files.writeRuleFlag(0, 0, 1, 1));
}
