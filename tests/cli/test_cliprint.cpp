// A school document saved after hand moves validates, and prints from the
// command line to one PDF page per class or teacher.

#include "clirun.h"
#include "schooldocument.h"
#include "schedulerinput.h"
#include "schedulerrun.h"
#include "schoolfixtures.h"
#include "timetablemoves.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace kelvora;
using namespace kelvora::test;

namespace {

using Outcome = CliOutcome;
// Builds a small school, schedules it in process, shuffles it with legal moves and saves it, then
// lets the command line validate and print the saved file. The order matters: the timetable has to
// be applied to the model and flagged in the document before saving, since the child process sees
// nothing but the file. A second test saves a school with no timetable and goes through requests
// that must be refused.
Outcome cli(const QStringList& arguments) { return runCli(arguments); }

// Counts page objects in the raw bytes. The character after "/Type /Page" is part of each pattern
// so that the page tree's "/Type /Pages" is not counted. It relies on page dictionaries being
// stored uncompressed with this spacing; -1 means the file could not be opened.
int pdfPages(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray bytes = file.readAll();
  return static_cast<int>(bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") + bytes.count("/Type /Page/"));
}

TEST(CliPrint, DocumentAfterMovesValidatesAndPrints) {
  SchoolDocument document;
  document.model = *buildSchool(SchoolSize::S);
  document.schoolName = QStringLiteral("第一小学");
  {
    SchedulerRun run(std::make_shared<const SchedulerInput>(document.model), 5, 1);
    run.start();
    // The result is read after `wait` returns; before that the run may still be going and its
    // state would not be Completed.
    run.wait();
    ASSERT_EQ(run.latest().state, SchedulerRun::State::Completed);
    run.latest().timetable.applyTo(document.model);
  }
  // Applying the timetable fills in the model only; this flag belongs to the document and is set
  // separately.
  document.hasTimetable = true;
  const SchoolModel before = document.model;
  TimetableMoves moves(document.model);
  // A fixed seed makes the generator give the same sequence on each run, so a failure can be
  // repeated.
  std::mt19937_64 random(9);
  for (int step = 0; step < 200; ++step) {
    const int c = static_cast<int>(random() % 12), from = static_cast<int>(random() % kWeekSlots);
    // Asked afresh at each step, because the move applied before it may have changed which targets
    // are legal.
    const LessonTargets all = moves.legalTargets(c, from);
    std::vector<int> legal;
    for (int to = 0; to < kWeekSlots; ++to)
      if (all.targets[static_cast<std::size_t>(to)].legal()) legal.push_back(to);
    // The plan is dereferenced without a check because its target was just reported legal. A class
    // and slot with no legal target simply use up the step.
    if (!legal.empty()) moves.apply(*moves.planMove(c, from, legal[random() % legal.size()]));
  }
  // Without this the test could pass on the scheduler's untouched result and say nothing about
  // moves.
  ASSERT_NE(document.model.slotSubject, before.slotSubject);

  QTemporaryDir folder;
  const QString school = folder.filePath(QStringLiteral("学校.kelvora"));
  ASSERT_EQ(saveSchoolDocument(document, school), QString());
  const Outcome validated = cli({QStringLiteral("validate"), school});
  EXPECT_EQ(validated.status, 0) << validated.out.toStdString();
  EXPECT_EQ(validated.out.trimmed(), QStringLiteral("课表没有问题"));

  const QString classes = folder.filePath(QStringLiteral("班级.pdf"));
  const Outcome printed = cli({QStringLiteral("print"), school, QStringLiteral("--classes"), QStringLiteral("--to"), classes});
  EXPECT_EQ(printed.status, 0) << printed.err.toStdString();
  // One page for each of the 12 classes, the same count the random moves draw from.
  EXPECT_EQ(pdfPages(classes), 12);
  const QString teachers = folder.filePath(QStringLiteral("教师.pdf"));
  EXPECT_EQ(cli({QStringLiteral("print"), school, QStringLiteral("--teachers"), QStringLiteral("--to"), teachers}).status, 0);
  EXPECT_GT(pdfPages(teachers), 1);
  // Pictures instead: one PNG per class.
  const QString pictures = folder.filePath(QStringLiteral("图片"));
  // Nothing here creates the picture folder; the command has to make it.
  const Outcome drawn = cli({QStringLiteral("print"), school, QStringLiteral("--classes"), QStringLiteral("--png"), pictures});
  EXPECT_EQ(drawn.status, 0) << drawn.err.toStdString();
  EXPECT_EQ(QDir(pictures).entryList({QStringLiteral("*.png")}, QDir::Files).size(), 12);
}

TEST(CliPrint, RefusesBadRequests) {
  QTemporaryDir folder;
  // `hasTimetable` is left alone, so a request that is otherwise good ends with status 1 below.
  SchoolDocument document;
  document.model = *buildSchool(SchoolSize::S);
  const QString school = folder.filePath(QStringLiteral("s.kelvora"));
  ASSERT_EQ(saveSchoolDocument(document, school), QString());
  const QString pdf = folder.filePath(QStringLiteral("x.pdf"));
  struct Case {
    QStringList arguments;
    int status;
    const char* error;
  };
  // Status 2 is for a bad request or target, 1 for a good request on a school without a timetable.
  // The bad targets give 2 although this school has no timetable either, so the target is checked
  // first.
  const Case cases[] = {
      {{school, QStringLiteral("--to"), pdf}, 2, "请给出 --classes 或 --teachers 之一"},
      {{school, QStringLiteral("--classes"), QStringLiteral("--teachers"), QStringLiteral("--to"), pdf}, 2, "请给出 --classes 或 --teachers 之一"},
      {{school, QStringLiteral("--classes")}, 2, "缺少 --to PDF 文件"},
      {{school, QStringLiteral("--classes"), QStringLiteral("--to"), pdf}, 1, "学校文件中没有课表，请先排课（kelvora-cli schedule）"},
      {{school, QStringLiteral("--classes"), QStringLiteral("--to"), folder.path()}, 2, "是文件夹，不是普通文件"},
      {{school, QStringLiteral("--classes"), QStringLiteral("--to"), folder.filePath(QStringLiteral("none/x.pdf"))}, 2,
       "文件夹不存在"},
      {{school, QStringLiteral("--classes"), QStringLiteral("--to"), pdf, QStringLiteral("--png"), folder.path()}, 2,
       "--to 和 --png 只能给出一个"},
      {{school, QStringLiteral("--classes"), QStringLiteral("--png"), school}, 2, "不是文件夹"},
  };
  for (const Case& test : cases) {
    const Outcome outcome = cli(QStringList{QStringLiteral("print")} + test.arguments);
    EXPECT_EQ(outcome.status, test.status) << test.arguments.join(u' ').toStdString();
    EXPECT_TRUE(outcome.err.contains(QString::fromUtf8(test.error))) << outcome.err.toStdString();
  }
  // Several cases name this same file, and a write by any of them would show here.
  EXPECT_FALSE(QFile::exists(pdf));
}

}  // namespace
