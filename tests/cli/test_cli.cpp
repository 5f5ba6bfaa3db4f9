/*
 * Runs the built kelvora-cli as a child process and checks its exit status, its words and the
 * documents it writes. Tests build a school in memory, often change it so that one particular
 * check must answer, save it in the fixture's temporary folder and pass the path to the program.
 * expectOutcomes runs a list of such calls in order, so a later call can read what an earlier one
 * wrote. Results are then loaded back and checked against the model itself. In the cases here
 * status 0 is success, 1 a refusal or failed run, 2 bad arguments or files, and 3 an expired time
 * limit.
 */
#include "allocationfile.h"
#include "clirun.h"
#include "schooldocument.h"
#include "schoolfixtures.h"
#include "timetablevalidator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;
using namespace kelvora::test::subject;
using namespace Qt::StringLiterals;

namespace {

using Outcome = CliOutcome;
Outcome cli(const QStringList& arguments) { return runCli(arguments); }

// A file that cannot be opened gives an empty array, the same as an empty file, so a caller that
// compares bytes should check the exit status as well.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Copies the model into a new document, whose other fields keep their defaults; the model passed
// in is freed on return.
std::unique_ptr<SchoolDocument> documentOf(std::unique_ptr<SchoolModel> model) {
  auto document = std::make_unique<SchoolDocument>();
  document->model = *model;
  return document;
}

// One class, 4 + 3 periods a day to Friday afternoon: 20 morning slots.
std::unique_ptr<SchoolModel> oneClass() {
  auto model = emptySchool();
  setDivision(*model, 0, {});
  std::array<int, kGrades> counts{};
  // The class sits at grade index 1, which is why the tests fill periods[1] for it. Its label in
  // the messages is 一<1>.
  counts[1] = 1;
  setClassCounts(*model, counts);
  model->curriculumSchemes[0].name = QStringLiteral("方案");
  return model;
}

// Gives each test its own temporary folder, so file names such as S.kelvora can be used again in
// other tests without meeting.
class Cli : public ::testing::Test {
 protected:
  // saveSchoolDocument returns an empty string on success. A failed save marks the test as failed
  // but still returns the path, so it can be used inline in a list of arguments.
  QString save(const SchoolDocument& document, const QString& name) {
    const QString path = dir.filePath(name);
    EXPECT_EQ(saveSchoolDocument(document, path), QString());
    return path;
  }
  QString path(const QString& name) const { return dir.filePath(name); }
  // A copy of the shipped data files, as a program folder.
  QString dataFolder() {
    const QString folder = path(QStringLiteral("program"));
    QDir().mkpath(folder);
    const QDir shipped(QStringLiteral(KELVORA_SOURCE_DIR "/data"));
    // QFile::copy does not overwrite, so calling this several times in one test leaves the first
    // copies in place.
    for (const QString& name : shipped.entryList({QStringLiteral("*.dat"), QStringLiteral("*.ini")}, QDir::Files))
      QFile::copy(shipped.filePath(name), QDir(folder).filePath(name));
    return folder;
  }

  // Removes the folder and everything in it when the fixture is destroyed.
  QTemporaryDir dir;
};

// One call of the program and what it must answer. `says` only points at the text, so a string
// built at run time has to outlive the call of expectOutcomes.
struct Case {
  QStringList arguments;
  int status;
  const char* says;  // a piece of stdout or stderr
};

void expectOutcomes(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // Cases run one after another in list order, and a failed expectation does not stop the ones
    // after it.
    const Outcome o = cli(c.arguments);
    EXPECT_EQ(o.status, c.status) << c.arguments.join(u' ').toStdString() << "\n" << o.out.toStdString()
                                  << o.err.toStdString();
    // Both streams are joined before the search, so a case does not tell which of them carried the
    // words.
    EXPECT_TRUE((o.out + o.err).contains(QString::fromUtf8(c.says)))
        << c.arguments.join(u' ').toStdString() << " should say " << c.says << ", said:\n"
        << o.out.toStdString() << o.err.toStdString();
  }
}

TEST_F(Cli, ExitStatusesOfEachCommand) {
  const QString school = save(*documentOf(buildSchool(SchoolSize::S)), QStringLiteral("S.kelvora"));
  // Written by the first case below, read by the later validate and export cases, and loaded again
  // further down.
  const QString done = path(QStringLiteral("done.kelvora"));

  // Nobody assigned: the checks refuse. Two presets of a one-period subject:
  // the scheduler fails. 21 morning-only lessons for 20 mornings, 25 lessons
  // for the 23 slots that "NA" presets leave, one teacher preset in two
  // classes at once: the checks refuse with the numbers. A school that passes
  // the checks but cannot be finished ends by itself with the lessons that do
  // not fit. The largest school does not finish within a millisecond: the
  // time limit ends it.
  auto unstaffed = documentOf(buildSchool(SchoolSize::S));
  // The table is indexed by subject and then class, and teacher 0 means nobody is assigned.
  for (auto& row : unstaffed->model.assignment) row.fill(0);
  auto overPreset = documentOf(oneClass());
  // One period a week against two presets, on slots 0 and 1 of the only class.
  overPreset->model.curriculumSchemes[0].periods[1][Music] = 1;
  overPreset->model.assignment[Music][0] = 1;
  setPreset(overPreset->model, 0, 0, Music);
  setPreset(overPreset->model, 0, 1, Music);
  auto crowded = documentOf(oneClass());
  // 19 + 2 = 21 lessons that may only go in the morning, against 4 periods on each of 5 days. The
  // two subjects have different teachers, so it is the class that runs out of slots.
  crowded->model.curriculumSchemes[0].periods[1][Chinese] = 19;
  crowded->model.curriculumSchemes[0].periods[1][Maths] = 2;
  crowded->model.ruleFlags[0][RuleMorningOnly][Chinese] = 1;
  crowded->model.ruleFlags[0][RuleMorningOnly][Maths] = 1;
  crowded->model.assignment[Chinese][0] = 1;
  crowded->model.assignment[Maths][0] = 2;
  auto naCrowded = documentOf(oneClass());
  naCrowded->model.curriculumSchemes[0].periods[1][Chinese] = 15;
  naCrowded->model.curriculumSchemes[0].periods[1][Sports] = 10;
  naCrowded->model.assignment[Chinese][0] = 1;
  naCrowded->model.assignment[Sports][0] = 2;
  // Marks the three afternoon periods of the first four days: k = 5 gives 1 * 7 + 4 + 2 = 13, the
  // last period of day 1. Of the 35 slots of the week 12 are gone and 23 remain for 15 + 10
  // lessons.
  for (int k = 0; k < 12; ++k) setPreset(naCrowded->model, 0, k / 3 * 7 + 4 + k % 3, kSubjectNA);
  auto clash = documentOf(buildSchool(SchoolSize::S));
  clash->model.teachers[clash->model.assignment[Chinese][0]].name = u"张伟"_s;
  // The two presets below clash only if one teacher has Chinese in both classes, so the test stops
  // here if the built school ever changes that.
  ASSERT_EQ(clash->model.assignment[Chinese][0], clash->model.assignment[Chinese][1]);
  // Slot 3 is the fourth period of day 0, which the expected message calls 周一第四节.
  setPreset(clash->model, 0, 3, Chinese);
  setPreset(clash->model, 1, 3, Chinese);
  QFile broken(path(QStringLiteral("broken.kelvora")));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // The text ends in the middle of the object, so it cannot be parsed as JSON.
  broken.write("{\"format\": \"kelvora-school\", \"version\": 1, ");
  broken.close();

  // The whole list is built before the call, so every save and dataFolder in it has finished
  // before the program first runs. The runs then go from top to bottom, and the case that writes
  // `done` must stay ahead of those that read it.
  expectOutcomes({
      {{u"schedule"_s, school, u"--seed"_s, u"7"_s, u"--out"_s, done}, 0, "排课完成"},
      {{u"schedule"_s, save(*unstaffed, u"unstaffed.kelvora"_s)}, 1, "由于大部分课程未分配"},
      {{u"schedule"_s, save(*overPreset, u"preset.kelvora"_s), u"--seed=1"_s}, 1, "超过数量"},
      {{u"schedule"_s, save(*crowded, u"crowded.kelvora"_s)}, 1, "有 21 节，但上午只剩 20 个可排时段"},
      {{u"schedule"_s, save(*naCrowded, u"na.kelvora"_s)}, 1,
       "一<1>有 25 节课要排，但除去不排和预设的时段只剩 23 个可排时段"},
      {{u"schedule"_s, save(*clash, u"clash.kelvora"_s)}, 1, "教师张伟在周一第四节同时预设在一<1>和一<2>"},
      {{u"schedule"_s, save(*documentOf(infeasibleSchool(SchoolSize::S)), u"infeasible.kelvora"_s)}, 1,
       "美术每周 11 节，但每天最多 2 节，可排的 5 天最多排 10 节"},
      {{u"schedule"_s, QStringLiteral(KELVORA_SOURCE_DIR "/bench/schools/XL.kelvora"), u"--time-limit"_s, u"0.001"_s},
       3, "已到时限"},
      {{u"schedule"_s, broken.fileName()}, 2, "JSON"},
      {{u"schedule"_s, path(u"none.kelvora"_s)}, 2, "不存在"},
      {{u"schedule"_s, school, u"--seed"_s, u"x"_s}, 2, "--seed"},
      {{u"schedule"_s, school, u"--time-limit"_s, u"0"_s}, 2, "--time-limit"},
      {{u"schedule"_s, school, u"--bogus"_s}, 2, "未知的选项：--bogus"},
      {{u"schedule"_s, school, u"--out"_s}, 2, "--out 需要一个值"},
      {{u"schedule"_s}, 2, "缺少学校文件"},
      {{u"validate"_s, done}, 0, "课表没有问题"},
      {{u"validate"_s, school}, 1, "没有课表"},
      {{u"validate"_s, broken.fileName()}, 2, "JSON"},
      {{u"export"_s, done}, 2, "--to"},
      {{u"export"_s, done, u"--to"_s, path(u"out"_s), u"--term"_s, u"winter"_s}, 2, "--term"},
      {{u"from-data"_s, dataFolder()}, 2, "--out"},
      {{u"from-data"_s, path(u"none"_s), u"--out"_s, path(u"x.kelvora"_s)}, 2, "不存在"},
      {{u"from-data"_s, dir.path(), u"--out"_s, path(u"x.kelvora"_s)}, 2, "缺少"},
      {{u"from-data"_s, dataFolder(), u"--classes"_s, u"高一:2"_s, u"--out"_s, path(u"x.kelvora"_s)}, 2,
       "高中没有参加排课"},
      {{u"from-data"_s, dataFolder(), u"--classes"_s, u"7:32"_s, u"--out"_s, path(u"x.kelvora"_s)}, 2, "7:32"},
      {{u"from-data"_s, dataFolder(), u"--allocation"_s, path(u"none.mkl"_s), u"--out"_s, path(u"x.kelvora"_s)},
       2, "文件错误"},
      {{u"bogus"_s}, 2, "未知的命令"},
      {{}, 2, "Usage: kelvora-cli COMMAND"},
      {{u"--help"_s}, 0, "用法：kelvora-cli 命令"},
      {{u"schedule"_s, u"--help"_s}, 0, "Usage: kelvora-cli schedule"},
      {{u"export"_s, u"-h"_s}, 0, "Usage: kelvora-cli export"},
      {{u"from-data"_s, u"--help"_s}, 0, "Usage: kelvora-cli from-data"},
      {{u"validate"_s, u"--help"_s}, 0, "Usage: kelvora-cli validate"},
  });
  // Several from-data cases above name this output, and each must be refused without leaving a
  // file behind.
  EXPECT_FALSE(QFile::exists(path(u"x.kelvora"_s)));

  // A lesson moved by hand: validate lists it and says no.
  auto tampered = loadSchoolDocument(done).document;
  ASSERT_TRUE(tampered);
  SchoolModel& m = tampered->model;
  // Finds the first slot where class 0 has a lesson that is not a preset. The loop has no upper
  // bound and relies on the finished timetable holding at least one.
  int slot = 0;
  while (m.slotSubject[slot][0] == 0 || m.slotPreset[slot][0] != 0) ++slot;
  // Always gives a different teacher, from 1 to 200: 7 becomes 8, 200 becomes 1 and 255 becomes
  // 56. Teacher 0 is never produced, so the slot still has a teacher, only the wrong one.
  m.slotTeacher[slot][0] = std::uint8_t(m.slotTeacher[slot][0] % 200 + 1);
  expectOutcomes({{{u"validate"_s, save(*tampered, u"tampered.kelvora"_s)}, 1, "任课教师与分配的不同"}});

  // The teachers' times and the venues come from the document: a teacher who
  // is never free stops the run, and a finished timetable that puts a
  // teacher at a time they keep free is refused.
  auto away = documentOf(buildSchool(SchoolSize::S));
  const int chinese = away->model.assignment[Chinese][0];
  away->model.teachers[chinese].name = u"王秀英"_s;
  away->model.teachers[chinese].unavailable = kAllWeekSlots;
  // Loaded afresh from `done`, so the teacher changed in `tampered` does not come along and the
  // unavailable time is the only thing altered.
  auto late = loadSchoolDocument(done).document;
  ASSERT_TRUE(late);
  const int teacher = late->model.slotTeacher[slot][0];
  ASSERT_NE(teacher, 0);
  // Keeps free just the one slot in which this teacher already teaches class 0.
  late->model.teachers[teacher].unavailable = slotBit(slot);
  expectOutcomes({{{u"schedule"_s, save(*away, u"away.kelvora"_s)}, 1, "教师王秀英有"},
                  {{u"validate"_s, save(*late, u"late.kelvora"_s)}, 1, "不排课"}});
}

// How a run ends, and its exit status: a run without time gives up on a tight
// school that one given time finishes; the time running out keeps the fullest
// timetable with --keep-partial; a proof refuses the run as 无法完成.
TEST_F(Cli, ScheduleSaysHowTheRunEndedAndKeepsAnUnfinishedTimetable) {
  const QString tight = save(*documentOf(tightFeasibleSchool(95, 1)), u"tight.kelvora"_s);
  const QString unfinished = save(*documentOf(randomSchool(37)), u"unfinished.kelvora"_s);
  const QString partial = path(u"partial.kelvora"_s);
  // The first two cases use the same file and seed, so only the time limit sets them apart. The
  // third must write its output although it ends with status 3.
  expectOutcomes({
      {{u"schedule"_s, tight, u"--seed"_s, u"11"_s}, 1, "排课未完成"},
      {{u"schedule"_s, tight, u"--seed"_s, u"11"_s, u"--time-limit"_s, u"60"_s}, 0, "排课完成"},
      {{u"schedule"_s, unfinished, u"--seed"_s, u"5"_s, u"--time-limit"_s, u"0.3"_s, u"--keep-partial"_s, u"--out"_s,
        partial},
       3, "未在时限内完成"},
      {{u"schedule"_s, tight, u"--keep-partial"_s}, 2, "--keep-partial 需要与 --out 同用"},
      {{u"schedule"_s, save(*documentOf(infeasibleSchool(SchoolSize::S)), u"infeasible.kelvora"_s)}, 1, "无法完成："},
  });
  // The unfinished timetable is kept, as far as it goes.
  const auto kept = loadSchoolDocument(partial).document;
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->hasTimetable);
  // Only asks for at least one lesson, since how far a run gets in the given time depends on the
  // machine.
  int lessons = 0;
  for (int c = 0; c < kept->model.classCount; ++c)
    for (int t = 0; t < kWeekSlots; ++t) lessons += kept->model.slotSubject[t][c] != 0;
  EXPECT_GT(lessons, 0);
}

// kelvora-cli limits sets a teacher's 每天最多 and 最多连上 in a document;
// schedule keeps them (or refuses before any attempt when no week can), and
// validate reports a day over them.
TEST_F(Cli, LimitsAreSetInADocumentAndScheduleAndValidateKeepThem) {
  auto model = buildSchool(SchoolSize::S);
  // The teacher of the fewest lessons, more than five: one whose week has room to spare.
  std::array<int, kTeacherRecords> load{};
  // Adds up each teacher's weekly lessons from the curriculum of every class they are assigned to.
  // Entry 0 gathers the subjects without a teacher, and the search below skips it.
  for (int c = 0; c < model->classCount; ++c)
    for (int s = 1; s < kListedSubjects; ++s)
      load[model->assignment[s][c]] += model->curriculumSchemes[model->classInfo[c].curriculumScheme].periods[gradeOfClass(*model, c)][s];
  int teacher = 0;
  for (int n = 1; n < kTeacherRecords; ++n)
    if (load[n] > 5 && (teacher == 0 || load[n] < load[teacher])) teacher = n;
  // Teacher 0 here would mean that nobody has more than five lessons, and the cases below would
  // have nothing to limit.
  ASSERT_NE(teacher, 0);
  const int weekly = load[teacher];
  model->teachers[teacher].name = u"陈静"_s;
  // The model is moved away here, so the load had to be worked out and the name set before this
  // line.
  const QString school = save(*documentOf(std::move(model)), u"school.kelvora"_s);
  const QString limited = path(u"limited.kelvora"_s), tight = path(u"tight.kelvora"_s);
  // The weekly lessons spread over five days, rounded up, plus one to spare: 12 lessons give 16 /
  // 5 = 3, and 3 + 1 = 4 a day.
  const QString perDay = QString::number((weekly + 4) / 5 + 1);
  // `limited` is written by the first case, then read and overwritten by schedule, so validate
  // sees the finished timetable. `tight` allows one lesson a day, at most 5 in five days, and the
  // chosen teacher has more than that. The first case picks the teacher by name, the second by
  // number.
  expectOutcomes({
      {{u"limits"_s, school, u"--teacher"_s, u"陈静"_s, u"--max-per-day"_s, perDay, u"--max-consecutive"_s, u"2"_s,
        u"--across-noon"_s, u"yes"_s, u"--out"_s, limited},
       0, "陈静：每天最多"},
      {{u"limits"_s, school, u"--teacher"_s, QString::number(teacher), u"--max-per-day"_s, u"1"_s, u"--out"_s, tight}, 0,
       "最多连上 不限"},
      {{u"schedule"_s, limited, u"--seed"_s, u"7"_s, u"--out"_s, limited}, 0, "排课完成"},
      {{u"validate"_s, limited}, 0, "课表没有问题"},
      {{u"schedule"_s, tight}, 1, "每天最多 1 节、可上课 5 天，最多 5 节"},
      {{u"limits"_s, school, u"--teacher"_s, u"陈静"_s, u"--max-per-day"_s, u"8"_s, u"--out"_s, path(u"x.kelvora"_s)}, 2,
       "应为 0 到 7 之间的整数"},
      {{u"limits"_s, school, u"--teacher"_s, u"无名"_s, u"--max-per-day"_s, u"2"_s, u"--out"_s, path(u"x.kelvora"_s)}, 2,
       "没有名叫“无名”的教师"},
      {{u"limits"_s, school, u"--max-per-day"_s, u"2"_s, u"--out"_s, path(u"x.kelvora"_s)}, 2, "缺少 --teacher"},
      {{u"limits"_s, school, u"--across-noon"_s, u"maybe"_s, u"--out"_s, path(u"x.kelvora"_s)}, 2, "yes 或 no"},
      {{u"limits"_s, school, u"--out"_s, path(u"x.kelvora"_s)}, 2, "--max-per-day"},
      {{u"limits"_s, u"--help"_s}, 0, "Usage: kelvora-cli limits"},
  });
  EXPECT_FALSE(QFile::exists(path(u"x.kelvora"_s)));

  // The run kept the limits: no day of 陈静 over them, across noon too.
  auto done = loadSchoolDocument(limited).document;
  ASSERT_TRUE(done);
  const SchoolModel& m = done->model;
  EXPECT_EQ(m.teachers[teacher].maxPerDay, perDay.toInt());
  EXPECT_EQ(m.teachers[teacher].maxConsecutive, 2);
  EXPECT_TRUE(m.consecutiveAcrossNoon);
  int busiest = 0;
  // Counts the days from the timetable itself, apart from the validator. `run` starts again each
  // day but not at noon, because the limit was set with --across-noon yes.
  for (int d = 0; d < kDays; ++d) {
    int lessons = 0, run = 0;
    for (int p = 0; p < kPeriodsPerDay; ++p) {
      bool teaching = false;
      // True when the teacher has a lesson in any class, so a period adds at most one to the day.
      for (int c = 0; c < m.classCount; ++c) teaching |= m.slotTeacher[d * kPeriodsPerDay + p][c] == teacher;
      lessons += teaching ? 1 : 0;
      run = teaching ? run + 1 : 0;
      EXPECT_LE(run, 2) << "day " << d << " period " << p;
    }
    EXPECT_LE(lessons, perDay.toInt()) << "day " << d;
    // The busiest day has at least 2 lessons, as more than five are spread over five days, so the
    // limit set below is at least 1.
    busiest = std::max(busiest, lessons);
  }

  // One lesson a day fewer than the busiest day: validate says no, in the limit's words.
  auto over = loadSchoolDocument(limited).document;
  ASSERT_TRUE(over);
  over->model.teachers[teacher].maxPerDay = busiest - 1;
  // Cleared so that only the limit per day is left for validate to report.
  over->model.teachers[teacher].maxConsecutive = 0;
  // Held in a named string because the case keeps only the pointer from c_str().
  const std::string words = QStringLiteral("陈静 每天最多 %1 节").arg(busiest - 1).toStdString();
  expectOutcomes({{{u"validate"_s, save(*over, u"over.kelvora"_s)}, 1, words.c_str()}});
}

TEST_F(Cli, ScheduleWithAFixedSeedGivesTheSameTimetable) {
  const QString school = save(*documentOf(buildSchool(SchoolSize::S)), QStringLiteral("S.kelvora"));
  const auto run = [&](const char* seed, const char* threads, const QString& name) {
    const Outcome o = cli({u"schedule"_s, school, u"--seed"_s, QString::fromLatin1(seed), u"--threads"_s,
                           QString::fromLatin1(threads), u"--out"_s, path(name)});
    EXPECT_EQ(o.status, 0) << o.out.toStdString() << o.err.toStdString();
    return fileBytes(path(name));
  };
  const QByteArray first = run("42", "1", u"a.kelvora"_s);
  // The number of threads must not change a single byte of the file for the same seed.
  EXPECT_EQ(run("42", "2", u"b.kelvora"_s), first);
  // Guards against a seed that is ignored, which the comparison above would not notice.
  EXPECT_NE(run("43", "2", u"c.kelvora"_s), first);

  const auto scheduled = loadSchoolDocument(path(u"a.kelvora"_s));
  ASSERT_TRUE(scheduled.document) << scheduled.error.toStdString();
  EXPECT_TRUE(scheduled.document->hasTimetable);
  // Compares only the problems; notes are left out and do not fail the test.
  EXPECT_EQ(timetableProblems(scheduled.document->model), QStringList());
}

TEST_F(Cli, FromDataReadsTheProgramFolderAndAnAllocation) {
  const QString folder = dataFolder();
  // Keeps each file's name with its bytes in hex, so the comparison at the end notices files that
  // were added, removed or changed.
  QStringList before;
  for (const QString& name : QDir(folder).entryList(QDir::Files)) before << name + u'=' + QString::fromLatin1(fileBytes(QDir(folder).filePath(name)).toHex());

  AssignmentTable table{};
  table[Chinese][0] = 3;
  table[Maths][22] = 12;
  table[English][415] = 200;  // a class row the school does not have
  const QString allocation = path(u"plan.mkl"_s);
  ASSERT_TRUE(AllocationFile::write(allocation, table));
  EXPECT_EQ(QFileInfo(allocation).size(), 13312);

  const QString out = path(u"school.kelvora"_s);
  // Gives one class count by grade number and one by grade name. They set indexes 7 and 8 to 3 and
  // 1, and the other counts stay as the data folder has them.
  const Outcome o = cli({u"from-data"_s, folder, u"--classes"_s, u"7:3,初二:1"_s, u"--allocation"_s, allocation,
                         u"--out"_s, out});
  ASSERT_EQ(o.status, 0) << o.out.toStdString() << o.err.toStdString();
  const auto loaded = loadSchoolDocument(out);
  ASSERT_TRUE(loaded.document) << loaded.error.toStdString();
  const SchoolDocument& d = *loaded.document;
  EXPECT_EQ(d.schoolName, u"示范学校"_s);
  EXPECT_EQ(d.minutesPerPeriod, 45);
  EXPECT_EQ(d.model.classCounts, (std::array<int, 14>{2, 2, 2, 2, 2, 2, 2, 3, 1, 2, 0, 0, 0, 0}));
  // The sum of the counts above: seven grades of 2, then 3, 1 and 2.
  EXPECT_EQ(d.model.classCount, 20);
  // The whole table must come back, including the entry for class row 415, far beyond the school's
  // 20 classes.
  EXPECT_EQ(d.model.assignment, table);
  EXPECT_EQ(d.model.teacherCount, 255);
  EXPECT_EQ(d.model.teachers[255].name, u"教师255"_s);
  EXPECT_EQ(d.model.curriculumSchemes[0].name, u"国家课程方案"_s);
  EXPECT_FALSE(d.hasTimetable);

  QStringList after;
  for (const QString& name : QDir(folder).entryList(QDir::Files)) after << name + u'=' + QString::fromLatin1(fileBytes(QDir(folder).filePath(name)).toHex());
  EXPECT_EQ(after, before) << "from-data must only read the program folder";
}

// What the README promises: the sample school schedules without a question
// and gives a sound timetable.
TEST_F(Cli, TheSampleSchoolSchedules) {
  const QString out = path(u"sample-done.kelvora"_s);
  const Outcome run = cli({u"schedule"_s, QStringLiteral(KELVORA_SOURCE_DIR "/data/sample.kelvora"), u"--seed"_s,
                           u"1"_s, u"--out"_s, out});
  EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
  // A run can succeed and still print a 提示, so the status alone would not show that the sample
  // raises none.
  EXPECT_FALSE(run.out.contains(u"提示"_s)) << run.out.toStdString();
  const Outcome check = cli({u"validate"_s, out});
  EXPECT_EQ(check.status, 0) << check.out.toStdString();
}

}  // namespace
