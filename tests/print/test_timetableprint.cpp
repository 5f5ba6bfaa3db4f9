// Printed weeks: one A4 landscape page per class or per teacher with lessons,
// and a clear message instead of a file that cannot be written.

#include "schedulerinput.h"
#include "schedulerrun.h"
#include "schoolfixtures.h"
#include "timetableprint.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <set>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// The pages of a PDF file, read from its page objects, and their media boxes.
struct Pdf {
  int pages = 0;
  QStringList boxes;
};

// Latin-1 turns each byte into one character, so binary streams cannot spoil the search. Page
// objects are found only where they stand uncompressed in the file. A file that does not open
// gives zero pages and no boxes, which fails the page counts.
Pdf readPdf(const QString& path) {
  QFile file(path);
  Pdf pdf;
  if (!file.open(QIODevice::ReadOnly)) return pdf;
  const QString text = QString::fromLatin1(file.readAll());
  // The lookahead leaves out "/Type /Pages", the node of the page tree, which would add to the
  // count.
  pdf.pages = static_cast<int>(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
  for (const auto& match : QRegularExpression(QStringLiteral("/MediaBox\\s*\\[([^\\]]*)\\]")).globalMatch(text))
    pdf.boxes << match.captured(1).simplified();
  return pdf;
}

// Built and scheduled on the first call, then shared by the tests here, so a test that changes the
// school has to copy it first.
const SchoolModel& scheduledSchool() {
  static std::unique_ptr<SchoolModel> model;
  if (!model) {
    model = buildSchool(SchoolSize::S);
    SchedulerRun run(std::make_shared<const SchedulerInput>(*model), 11, 1);
    run.start();
    run.wait();
    run.latest().timetable.applyTo(*model);
  }
  return *model;
}

TEST(TimetablePrint, OneLandscapeA4PagePerWeek) {
  const SchoolModel& model = scheduledSchool();
  std::set<int> teaching;
  // Teacher 0 marks a slot without a teacher. The set holds each teacher once however many lessons
  // they have, which gives the page count expected of printTeachers.
  for (int c = 0; c < model.classCount; ++c)
    for (int t = 0; t < kWeekSlots; ++t)
      if (model.slotTeacher[t][c] != 0) teaching.insert(model.slotTeacher[t][c]);
  // With a single teacher, the "teachers" and "one teacher" cases could not be told apart.
  ASSERT_GT(teaching.size(), 1u);

  QTemporaryDir folder;
  const PrintHeading heading{QStringLiteral("第一中学"), 1};
  struct Case {
    const char* what;
    std::function<QString(const QString&)> print;
    int pages;
  };
  const Case cases[] = {
      {"classes", [&](const QString& path) { return printClasses(model, heading, path); }, model.classCount},
      {"teachers", [&](const QString& path) { return printTeachers(model, heading, path); }, static_cast<int>(teaching.size())},
      {"one teacher", [&](const QString& path) { return printWeek(model, heading, {WeekOwner::Teacher, *teaching.begin()}, path); }, 1},
      {"one class", [&](const QString& path) { return printWeek(model, heading, {WeekOwner::Class, 3}, path); }, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const QString path = folder.filePath(QString::fromUtf8(test.what) + QStringLiteral(".pdf"));
    EXPECT_EQ(test.print(path), QString());
    const Pdf pdf = readPdf(path);
    EXPECT_EQ(pdf.pages, test.pages);
    // Stops here when a page has no box of its own; the loop below would otherwise pass over an
    // empty list.
    ASSERT_EQ(pdf.boxes.size(), test.pages);
    for (const QString& box : pdf.boxes) {
      // A box is left, bottom, right, top in points of 1/72 inch: 297 / 25.4 * 72 = 841.9 and 210
      // / 25.4 * 72 = 595.3, hence the tolerance of 1.
      const QStringList v = box.split(u' ');
      ASSERT_EQ(v.size(), 4);
      EXPECT_NEAR(v[2].toDouble(), 842, 1);  // A4 across: 297 mm
      EXPECT_NEAR(v[3].toDouble(), 595, 1);  // 210 mm high
    }
  }
}

TEST(TimetablePrint, RefusesWhatCannotBeWritten) {
  const SchoolModel& model = scheduledSchool();
  QTemporaryDir folder;
  EXPECT_FALSE(printClasses(model, {}, folder.filePath(QStringLiteral("missing/folder/x.pdf"))).isEmpty());
  // A pipe would hold the printing until someone read it.
  const QString pipe = folder.filePath(QStringLiteral("pipe.pdf"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
  EXPECT_TRUE(printClasses(model, {}, pipe).contains(QStringLiteral("是管道")));
  // The copy keeps the shared school's timetable whole for other tests.
  SchoolModel empty = model;
  empty.slotTeacher = {};
  EXPECT_EQ(printTeachers(empty, {}, folder.filePath(QStringLiteral("t.pdf"))), QStringLiteral("没有可打印的课表"));
  EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("t.pdf"))));
}

}  // namespace
