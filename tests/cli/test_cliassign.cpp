// kelvora-cli assign and workload on the shipped sample school.
#include "clirun.h"
#include "schooldocument.h"
#include "xls/cellreader.h"
#include "xlstestutil.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// Runs `assign` and `workload` on the sample school and checks both the exit status and the file
// left behind. Workbooks for import are built in memory by this helper, which wraps rows of text
// as inline-string cells of a single sheet named 任课表; `xlsxOf` packs them. Text goes into the XML
// unescaped, and columns are lettered from A by adding to a character, so it suits plain words in
// at most 26 columns. Outputs go to temporary folders, and the import cases remove the output
// between runs so that its existence speaks for the latest one.
QByteArray tableOf(const std::vector<QStringList>& rows) {
  QByteArray cells;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Sheet rows count from 1 while `r` counts from 0: the third entry becomes row 3, the number
    // the import's message cites below.
    cells += "<row r=\"" + QByteArray::number(r + 1) + "\">";
    for (qsizetype c = 0; c < rows[r].size(); ++c)
      cells += "<c r=\"" + QByteArray(1, char('A' + c)) + QByteArray::number(r + 1) + "\" t=\"inlineStr\"><is><t>" +
               rows[r][c].toUtf8() + "</t></is></c>";
    cells += "</row>";
  }
  XlsxParts parts;
  parts.sheets = {{QStringLiteral("任课表"), cells}};
  return xlsxOf(parts);
}

const QString kSample = QStringLiteral(KELVORA_SOURCE_DIR "/data/sample.kelvora");

}  // namespace

TEST(CliAssign, ExitStatusSaysWhetherEveryCellWasRead) {
  QTemporaryDir dir;
  // The file is closed when the lambda returns, so its bytes are on disk before the child process
  // opens the path.
  const auto write = [&](const QString& name, const QByteArray& data) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return dir.filePath(name);
  };
  const QString exported = dir.filePath(QStringLiteral("任课表.xls"));
  const QString out = dir.filePath(QStringLiteral("out.kelvora"));
  const QString header = QStringLiteral("班级");

  CliOutcome run = runCli({QStringLiteral("assign"), kSample, QStringLiteral("--export"), exported});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  // The round trip must be clean: what `--export` wrote is taken back by `--import` with no cell
  // refused.
  run = runCli({QStringLiteral("assign"), kSample, QStringLiteral("--import"), exported, QStringLiteral("--out"), out});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(QFileInfo::exists(out));
  // Removed so that the document loaded after the next run can only be that run's.
  QFile::remove(out);

  // One good cell, one class the school does not have: 1, written.
  const QString partly = write(QStringLiteral("partly.xlsx"), tableOf({{header, QStringLiteral("语文")},
                                                                       {QStringLiteral("一(1)班"), QStringLiteral("新老师")},
                                                                       {QStringLiteral("初九(1)班"), QStringLiteral("王五")}}));
  run = runCli({QStringLiteral("assign"), kSample, QStringLiteral("--import"), partly, QStringLiteral("--out"), out});
  // Status 1 covers both a partial import and one that assigned nothing; whether the output exists
  // tells them apart.
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains(QStringLiteral("第3行 第A列 “初九(1)班”：学校没有这个班级，该行未导入"))) << run.err.toStdString();
  const auto written = loadSchoolDocument(out);
  ASSERT_TRUE(written.document);
  const SchoolModel& m = written.document->model;
  const auto named = std::find_if(m.teachers.begin(), m.teachers.end(), [](const Teacher& t) { return t.name == QStringLiteral("新老师"); });
  ASSERT_NE(named, m.teachers.end());
  EXPECT_EQ(named->subject, 1);
  // The assignment holds positions in the teacher list, so the iterator is turned into an index of
  // the element type. The search shows that the teacher is used for subject 1, not in which class.
  const auto taught = std::find(m.assignment[1].begin(), m.assignment[1].end(), std::uint8_t(named - m.teachers.begin()));
  EXPECT_NE(taught, m.assignment[1].end());
  QFile::remove(out);

  // Nothing could be assigned: 1, nothing written.
  const QString none = write(QStringLiteral("none.xlsx"), tableOf({{header, QStringLiteral("心理")},
                                                                   {QStringLiteral("一(1)班"), QStringLiteral("王五")}}));
  run = runCli({QStringLiteral("assign"), kSample, QStringLiteral("--import"), none, QStringLiteral("--out"), out});
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(QFileInfo::exists(out));

  // Not a workbook, no heading, or no --out: 2.
  const QString text = write(QStringLiteral("text.xls"), "班级\t语文\n");
  const QString headless = write(QStringLiteral("headless.xlsx"), tableOf({{QStringLiteral("语文")}}));
  for (const QStringList& bad : {QStringList{QStringLiteral("--import"), text, QStringLiteral("--out"), out},
                                 QStringList{QStringLiteral("--import"), headless, QStringLiteral("--out"), out},
                                 QStringList{QStringLiteral("--import"), exported},
                                 QStringList{QStringLiteral("--import"), exported, QStringLiteral("--export"), exported}}) {
    run = runCli(QStringList{QStringLiteral("assign"), kSample} + bad);
    EXPECT_EQ(run.status, 2) << bad.join(u' ').toStdString();
  }
  // One check after the loop is enough: the output was already absent before it, and a file
  // written by any of the four runs would still be here.
  EXPECT_FALSE(QFileInfo::exists(out));
}

TEST(CliWorkload, WritesOneRowPerTeacherWithTheTimetablesColumns) {
  QTemporaryDir dir;
  const QString to = dir.filePath(QStringLiteral("课时统计.xls"));
  const CliOutcome run = runCli({QStringLiteral("workload"), kSample, QStringLiteral("--to"), to});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const auto book = CellReader::readFile(to);
  ASSERT_TRUE(book);
  const SheetText& sheet = book->sheets.at(0);
  // `text` takes row and column from 1, so these are cells A1 and E1 of the heading row.
  EXPECT_EQ(sheet.text(1, 1), QStringLiteral("教师"));
  EXPECT_EQ(sheet.text(1, 5), QStringLiteral("周课时"));
  // A last row of at least 11 leaves ten or more rows under the heading.
  EXPECT_GT(sheet.lastRow(), 10);
  EXPECT_EQ(runCli({QStringLiteral("workload"), kSample}).status, 2);
}
