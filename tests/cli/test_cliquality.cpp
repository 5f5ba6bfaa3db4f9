// kelvora-cli quality and improve on the sample school, run as the built
// executable.
#include "clirun.h"
#include "schooldocument.h"
#include "timetablequality.h"
#include "timetablevalidator.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;
using namespace Qt::StringLiterals;

namespace {

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The sample scheduled, measured and improved: the figures printed are the
// document's, the improved school passes validate, fewer than half the free
// periods remain, and the same seed writes the same bytes with one thread or two.
TEST(CliQuality, ImproveTheSampleSchool) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString done = dir.filePath(u"done.kelvora"_s), better = dir.filePath(u"better.kelvora"_s),
                again = dir.filePath(u"again.kelvora"_s);
  ASSERT_EQ(runCli({u"schedule"_s, QStringLiteral(KELVORA_SOURCE_DIR "/data/sample.kelvora"), u"--seed"_s, u"1"_s, u"--out"_s, done}).status, 0);

  const CliOutcome quality = runCli({u"quality"_s, done, u"--worst"_s, u"2"_s});
  ASSERT_EQ(quality.status, 0) << quality.err.toStdString();
  const auto before = loadSchoolDocument(done);
  ASSERT_TRUE(before.document);
  const TimetableQuality measured = measureQuality(before.document->model);
  EXPECT_TRUE(quality.out.startsWith(u"教师空堂（半天内）：%1 节\n"_s.arg(measured.idle))) << quality.out.toStdString();
  EXPECT_TRUE(quality.out.contains(u"问题最多的教师：\n  "_s));
  EXPECT_EQ(quality.out.count(u"空节 "_s), 2);  // two classes listed

  const CliOutcome improved = runCli({u"improve"_s, done, u"--out"_s, better, u"--seed"_s, u"3"_s, u"--threads"_s, u"2"_s});
  ASSERT_EQ(improved.status, 0) << improved.err.toStdString();
  EXPECT_TRUE(improved.out.contains(u"教师空堂（半天内）：%1 节 → "_s.arg(measured.idle))) << improved.out.toStdString();
  EXPECT_EQ(runCli({u"validate"_s, better}).status, 0);
  const auto after = loadSchoolDocument(better);
  ASSERT_TRUE(after.document);
  EXPECT_LE(2 * measureQuality(after.document->model).idle, measured.idle);

  ASSERT_EQ(runCli({u"improve"_s, done, u"--out"_s, again, u"--seed"_s, u"3"_s, u"--threads"_s, u"1"_s}).status, 0);
  EXPECT_TRUE(fileBytes(better) == fileBytes(again));
}

// Refusals: each says what is wrong and exits 2 (1 for a school without a
// timetable), writing nothing.
TEST(CliQuality, Refusals) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString sample = QStringLiteral(KELVORA_SOURCE_DIR "/data/sample.kelvora");
  const QString out = dir.filePath(u"x.kelvora"_s);
  struct Case {
    QStringList arguments;
    int status;
    QString says;
  };
  const std::vector<Case> cases = {
      {{u"improve"_s, sample}, 2, u"缺少 --out 学校文件"_s},
      {{u"improve"_s, sample, u"--out"_s, out, u"--steps"_s, u"0"_s}, 2, u"--steps 应为"_s},
      {{u"improve"_s, sample, u"--out"_s, out, u"--threads"_s, u"3"_s}, 2, u"--threads 应为 1 或 2"_s},
      {{u"improve"_s, sample, u"--out"_s, out}, 1, u"学校文件中没有课表"_s},
      {{u"quality"_s, sample, u"--worst"_s, u"x"_s}, 2, u"--worst 应为"_s},
      {{u"quality"_s, dir.filePath(u"none.kelvora"_s)}, 2, QString()},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.arguments.join(u' ').toStdString());
    const CliOutcome o = runCli(k.arguments);
    EXPECT_EQ(o.status, k.status);
    EXPECT_TRUE((o.out + o.err).contains(k.says)) << (o.out + o.err).toStdString();
    EXPECT_FALSE(QFile::exists(out));
  }
}
