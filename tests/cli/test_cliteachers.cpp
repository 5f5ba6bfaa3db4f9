// kelvora-cli teachers: the import of the teacher page on a school document.
#include "clirun.h"
#include "schooldocument.h"
#include "xlstestutil.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

using CliRun = CliOutcome;
// Runs the command line through the shared helper, so the tests below look at a status, stdout and
// stderr.
CliRun cli(const QStringList& arguments) { return runCli(arguments); }

// Builds one sheet row with its text inline. Column letters count up from A, so a row holds at
// most 26 cells. The text goes in unescaped and must not contain XML characters such as < or &.
QByteArray inlineRow(int row, const QStringList& cells) {
  QByteArray out = "<row r=\"" + QByteArray::number(row) + "\">";
  for (qsizetype c = 0; c < cells.size(); ++c)
    out += "<c r=\"" + QByteArray(1, char('A' + c)) + QByteArray::number(row) + "\" t=\"inlineStr\"><is><t>" +
           cells[c].toUtf8() + "</t></is></c>";
  return out + "</row>";
}

// Sheet rows count from 1, so rows[0], the heading row, becomes row 1.
QByteArray listOf(const std::vector<QStringList>& rows) {
  XlsxParts parts;
  QByteArray cells;
  for (std::size_t r = 0; r < rows.size(); ++r) cells += inlineRow(int(r) + 1, rows[r]);
  parts.sheets = {{QStringLiteral("名单"), cells}};
  return xlsxOf(parts);
}

}  // namespace

TEST(CliTeachers, ImportsIntoANewDocumentWithEachExitStatus) {
  QTemporaryDir dir;
  // The file closes when the lambda returns, so its bytes are on disk before the command opens the
  // path.
  auto write = [&](const QString& name, const QByteArray& data) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return dir.filePath(name);
  };
  SchoolDocument school;
  fillSubjectNames(school.model);
  school.model.teacherCount = kMaxTeachers;
  // Naming all the teachers beforehand lets the checks below tell an imported name from one the
  // import left alone.
  for (int t = 1; t <= kMaxTeachers; ++t) school.model.teachers[t] = {QStringLiteral("教师%1").arg(t), 0};
  // Teacher 2 starts with subject 9, so an unmatched subject in the list can be seen to keep the
  // old value.
  school.model.teachers[2].subject = 9;
  const QString schoolPath = dir.filePath(QStringLiteral("school.kelvora"));
  ASSERT_EQ(saveSchoolDocument(school, schoolPath), QString());

  std::vector<QStringList> full{{QStringLiteral("姓名")}};
  // 260 names overrun the 254 that the import takes, so the last six must be dropped.
  for (int i = 1; i <= 260; ++i) full.push_back({QStringLiteral("甲%1").arg(i)});
  const QString good = write(QStringLiteral("list.xlsx"),
                             listOf({{QStringLiteral("序号"), QStringLiteral("姓　名"), QStringLiteral("科目")},
                                     {QStringLiteral("1"), QStringLiteral("王芳"), QStringLiteral("语文")},
                                     {QStringLiteral("2"), QStringLiteral("李强"), QStringLiteral("心理")}}));
  struct Case {
    const char* what;
    QString list;
    int status;
    const char* says;  // the start of stdout, or of stderr when nothing is written
    int teachers;      // imported names in the written document; -1 when none is written
  };
  // Status 1 covers both a partial import that is written and a list without a name heading that
  // is not, so the teachers field decides which checks apply. The damaged case keeps the first 300
  // bytes of a workbook, which loses the ZIP directory at its end.
  const Case cases[] = {
      {"a readable list", good, 0, "导入完成,共导入2个数据", 2},
      {"more than 254 teachers", write(QStringLiteral("full.xlsx"), listOf(full)), 1, "数据满 ", 254},
      {"no name header", write(QStringLiteral("subjects.xlsx"), listOf({{QStringLiteral("科目")}, {QStringLiteral("语文")}})),
       1, "导入失败，请规范名称字段为:老师 教师 姓名 名字。", -1},
      {"not a spreadsheet", write(QStringLiteral("text.xls"), QByteArray("姓名\n王芳\n")), 2,
       "无法读取该文件：不是电子表格文件", -1},
      {"damaged", write(QStringLiteral("cut.xlsx"), listOf({{QStringLiteral("姓名")}}).left(300)), 2,
       "无法读取该文件：文件已损坏", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The output is named after the list, as in out-full.kelvora. List names must differ, or a
    // file from an earlier case would break the check that nothing was written.
    const QString out = dir.filePath(QStringLiteral("out-%1.kelvora").arg(QFileInfo(c.list).baseName()));
    const CliRun run = cli({QStringLiteral("teachers"), schoolPath, QStringLiteral("--import"), c.list,
                         QStringLiteral("--out"), out});
    EXPECT_EQ(run.status, c.status) << run.err.toStdString();
    const QString says = QString::fromUtf8(c.says);
    if (c.teachers < 0) {
      EXPECT_TRUE(run.err.startsWith(says)) << run.err.toStdString();
      EXPECT_FALSE(QFileInfo::exists(out));
      continue;
    }
    EXPECT_TRUE(run.out.startsWith(says)) << run.out.toStdString();
    const SchoolDocumentResult written = loadSchoolDocument(out);
    // The document is dereferenced next, so a failed load has to end the test here.
    ASSERT_TRUE(written.document) << written.error.toStdString();
    const SchoolModel& m = written.document->model;
    if (c.teachers == 2) {
      EXPECT_EQ(m.teachers[1].name, QStringLiteral("王芳"));
      EXPECT_EQ(m.teachers[1].subject, 1);
      EXPECT_EQ(m.teachers[2].name, QStringLiteral("李强"));
      EXPECT_EQ(m.teachers[2].subject, 9);  // 心理 matched nothing
      // Two names were imported, so the teachers after them keep theirs.
      EXPECT_EQ(m.teachers[3].name, QStringLiteral("教师3"));
    } else {
      EXPECT_EQ(m.teachers[254].name, QStringLiteral("甲254"));
      // The number after the last imported one keeps its old name.
      EXPECT_EQ(m.teachers[255].name, QStringLiteral("教师255"));
    }
  }
  // Arguments missing.
  EXPECT_EQ(cli({QStringLiteral("teachers"), schoolPath, QStringLiteral("--import"), good}).status, 2);
  // The call above lacks --out and this one lacks --import; both give the status of an unreadable
  // list.
  EXPECT_EQ(cli({QStringLiteral("teachers"), schoolPath, QStringLiteral("--out"), dir.filePath(QStringLiteral("x"))}).status, 2);
}
