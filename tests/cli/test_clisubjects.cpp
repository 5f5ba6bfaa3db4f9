// kelvora-cli subjects: renames and new subjects in a school document, and
// refusals that write nothing.
#include "clirun.h"
#include "schooldocument.h"
#include "schoolfixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

// Runs `subjects` and `new` as child processes, each first with a request that must succeed and
// then with a table of requests that must be refused. Successes are proved by loading the written
// document again and looking into its model; refusals by status 2, the exact reason on stderr and
// the absence of the output file. The refused runs of a test share one output name, which works
// because none of them may create it.
TEST(CliSubjects, RenamesAndAddsOrRefusesWithoutWriting) {
  QTemporaryDir dir;
  SchoolDocument school;
  school.model = *buildSchool(SchoolSize::S);
  const QString in = dir.filePath(QStringLiteral("school.kelvora"));
  const QString out = dir.filePath(QStringLiteral("out.kelvora"));
  ASSERT_EQ(saveSchoolDocument(school, in), QString());

  // Both ways of giving a value are used. In `--rename=信息=信息科技` the first equals sign ends the
  // option's name and the second parts the old subject from the new.
  const CliOutcome ok = runCli({QStringLiteral("subjects"), in, QStringLiteral("--rename"), QStringLiteral("品德=道德与法治"),
                                QStringLiteral("--rename=信息=信息科技"), QStringLiteral("--add"), QStringLiteral("心理健康"),
                                QStringLiteral("--out"), out});
  ASSERT_EQ(ok.status, 0) << ok.err.toStdString();
  EXPECT_TRUE(ok.out.contains(QStringLiteral("科目 8：品德 → 道德与法治"))) << ok.out.toStdString();
  const auto written = loadSchoolDocument(out);
  ASSERT_TRUE(written.document) << written.error.toStdString();
  const SchoolModel& m = written.document->model;
  // Index 8 is the same number the command printed as 科目 8, so the rename keeps the subject in its
  // place.
  EXPECT_EQ(m.subjectNames[8][0], QStringLiteral("道德与法治"));
  EXPECT_EQ(m.subjectNames[20][0], QStringLiteral("信息科技"));
  // The place given to a new subject is not fixed here, so all 26 are searched; 0 stands for not
  // found.
  int added = 0;
  for (int s = 1; s <= 26; ++s)
    if (m.subjectNames[s][0] == QStringLiteral("心理健康")) added = s;
  EXPECT_GT(added, 0);
  // This looks at the school as it was built, not the written one: the place the new subject took
  // had no periods in any grade beforehand.
  for (int g = 0; g < kGrades; ++g) EXPECT_EQ(school.model.curriculumSchemes[0].periods[g][added], 0);

  struct Case {
    QStringList changes;
    QString error;
  };
  // The too-long name has seven characters, one more than the limit of six, while 道德与法治 with five
  // is accepted above.
  const Case refused[] = {
      {{QStringLiteral("--rename"), QStringLiteral("品德=")}, QStringLiteral("科目名称不能为空，请输入名称")},
      {{QStringLiteral("--rename"), QStringLiteral("品德=综合实践活动课")}, QStringLiteral("科目名称“综合实践活动课”过长：最多 6 个字")},
      {{QStringLiteral("--rename"), QStringLiteral("品德=语文")}, QStringLiteral("已有科目名为“语文”，请换一个名称")},
      {{QStringLiteral("--rename"), QStringLiteral("心理=健康")}, QStringLiteral("--rename：学校中没有名为“心理”的科目")},
      // The first change is good; the second is refused, and nothing is written.
      {{QStringLiteral("--rename"), QStringLiteral("品德=道德与法治"), QStringLiteral("--add"), QStringLiteral("数学")},
       QStringLiteral("已有科目名为“数学”，请换一个名称")},
  };
  for (const Case& c : refused) {
    const QString target = dir.filePath(QStringLiteral("refused.kelvora"));
    // The output is named in each of these runs, so a missing `--out` cannot be the reason for the
    // refusal.
    const CliOutcome run = runCli(QStringList{QStringLiteral("subjects"), in} + c.changes + QStringList{QStringLiteral("--out"), target});
    EXPECT_EQ(run.status, 2) << c.changes.join(u' ').toStdString();
    EXPECT_TRUE(run.err.contains(c.error)) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(target));
  }
  EXPECT_EQ(runCli({QStringLiteral("subjects"), in, QStringLiteral("--rename"), QStringLiteral("品德")}).status, 2);
}

// Creates a school from options alone, with no input file. The good request's figures can be
// worked out by hand: three grades of 6 classes make 18, and 5x4+3 means 5 days of 4 + 3 periods,
// which makes 35 slots.
TEST(CliNew, MakesAReadySchoolOrRefusesWithoutWriting) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("new.kelvora"));
  const CliOutcome ok = runCli({QStringLiteral("new"), QStringLiteral("--out"), out, QStringLiteral("--grades"),
                                QStringLiteral("初一=6,初二=6,初三=6"), QStringLiteral("--week"), QStringLiteral("5x4+3"),
                                QStringLiteral("--curriculum"), QStringLiteral("2022"), QStringLiteral("--name"), QStringLiteral("实验中学")});
  ASSERT_EQ(ok.status, 0) << ok.err.toStdString();
  EXPECT_EQ(ok.out.split(u'\n').first(), QStringLiteral("实验中学：18 个班，每周 35 个上课时段，课标：义务教育课程方案（2022年版）"));
  const auto made = loadSchoolDocument(out);
  ASSERT_TRUE(made.document) << made.error.toStdString();
  EXPECT_EQ(made.document->model.classCount, 18);
  EXPECT_EQ(made.document->model.subjectNames[8][0], QStringLiteral("道德与法治"));

  struct Case {
    QStringList arguments;
    QString error;
  };
  // The week 5x3+2 is well formed but has 5 × (3 + 2) = 25 slots, too few for the 34 periods of
  // 初一. The other three cases fail on the option's own value.
  const Case refused[] = {
      {{QStringLiteral("--grades"), QStringLiteral("初四=6")}, QStringLiteral("--grades：“初四=6”应写成 年级=班数")},
      {{QStringLiteral("--grades"), QStringLiteral("初一=6"), QStringLiteral("--week"), QStringLiteral("5x5+3")},
       QStringLiteral("--week 为“5x5+3”")},
      {{QStringLiteral("--grades"), QStringLiteral("初一=6"), QStringLiteral("--week"), QStringLiteral("5x3+2")},
       QStringLiteral("初一每周 34 节，超过一周的 25 个上课时段")},
      {{QStringLiteral("--grades"), QStringLiteral("初一=6"), QStringLiteral("--curriculum"), QStringLiteral("2011")},
       QStringLiteral("--curriculum 为“2011”，应为 2022、2020 或 blank")},
  };
  // Each case adds its own options after a valid `--out`, so what it gets wrong is the one thing
  // left to refuse.
  for (const Case& c : refused) {
    const QString target = dir.filePath(QStringLiteral("refused.kelvora"));
    const CliOutcome run = runCli(QStringList{QStringLiteral("new"), QStringLiteral("--out"), target} + c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments.join(u' ').toStdString();
    EXPECT_TRUE(run.err.contains(c.error)) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(target));
  }
}
