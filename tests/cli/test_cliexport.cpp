// The command line's export is the window's export: same workbooks, cell for cell.
#include "cellreader.h"
#include "exportpage.h"
#include "schooldocument.h"
#include "testwindow.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// Schedules the sample once, exports that one saved document through the command line and through
// the window, and compares the two sets of workbooks by sheet name and cell text. Sharing one
// scheduled document matters: a difference can then come from loading or exporting, not from two
// different timetables. This helper waits up to two minutes for the child and gives -1 when it
// does not finish, a value that fails the checks for 0.
int runCli(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral(KELVORA_CLI), arguments);
  if (!process.waitForFinished(120000)) return -1;
  return process.exitCode();
}

// The one export folder below `root`/课程表.
QDir exportFolder(const QString& root) {
  const QDir base(root + QStringLiteral("/课程表"));
  const QStringList made = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  // A function that returns a value cannot use ASSERT, so the run goes on after a failure;
  // `value(0)` then gives an empty name instead of reading past an empty list.
  EXPECT_EQ(made.size(), 1) << root.toStdString();
  return QDir(base.filePath(made.value(0)));
}

}  // namespace

TEST(CliExport, SameWorkbooksAsTheWindow) {
  TestWindow w;
  const QString done = w.path(QStringLiteral("done.kelvora"));
  ASSERT_EQ(runCli({QStringLiteral("schedule"), QStringLiteral(KELVORA_SOURCE_DIR "/data/sample.kelvora"),
                    QStringLiteral("--seed"), QStringLiteral("3"), QStringLiteral("--out"), done}),
            0);
  // A folder of its own keeps the command line's output apart from the window's, so `exportFolder`
  // can insist on finding exactly one.
  const QString cliRoot = w.path(QStringLiteral("cli"));
  ASSERT_EQ(runCli({QStringLiteral("export"), done, QStringLiteral("--to"), cliRoot}), 0);

  Form1& f = w.open();
  const SchoolDocumentResult loaded = loadSchoolDocument(done);
  ASSERT_TRUE(loaded.document) << loaded.error.toStdString();
  // `showSchool` answers with an error text; an empty one means the document was taken.
  ASSERT_EQ(f.showSchool(*loaded.document), QString());
  // The answer must be queued before the click, because the question is asked while the click is
  // being handled. Saying yes is what makes the folder show up in `shownFolders`.
  w.dialogs->actionAnswers.push_back(true);  // 打开文件夹
  f.Picture8->Command2_Click();
  ASSERT_EQ(w.dialogs->shownFolders.size(), 1);

  const QDir fromWindow(w.dialogs->shownFolders[0]);
  const QDir fromCli = exportFolder(cliRoot);
  // Both listings are sorted by name, so the two lists can be compared directly.
  const QStringList books = fromWindow.entryList({QStringLiteral("*.xls")}, QDir::Files, QDir::Name);
  ASSERT_EQ(books.size(), 3);
  EXPECT_EQ(fromCli.entryList({QStringLiteral("*.xls")}, QDir::Files, QDir::Name), books);
  for (const QString& book : books) {
    const auto a = CellReader::readFile(fromWindow.filePath(book));
    const auto b = CellReader::readFile(fromCli.filePath(book));
    ASSERT_TRUE(a.ok() && b.ok()) << book.toStdString();
    ASSERT_EQ(a.value().sheets.size(), b.value().sheets.size()) << book.toStdString();
    for (std::size_t s = 0; s < a.value().sheets.size(); ++s) {
      const auto& x = a.value().sheets[s];
      const auto& y = b.value().sheets[s];
      EXPECT_EQ(x.name, y.name);
      // The larger extent of the two is walked: if one sheet ends at row 40 and the other at row
      // 41, row 41 is still compared and its extra text fails the test.
      const int rows = std::max(x.lastRow(), y.lastRow());
      const int cols = std::max(x.lastColumn(), y.lastColumn());
      for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
          ASSERT_EQ(x.text(r, c), y.text(r, c)) << book.toStdString() << " sheet " << s << " (" << r << "," << c << ")";
    }
  }
}
