// Subject names a school gives its subjects: checks, aliases, the free number
// of a new subject, and how the names are kept (kmmc.dat, the document, the
// history).
#include "datafiles.h"
#include "schooldocument.h"
#include "schoolsession.h"
#include "schoolstartup.h"
#include "subjectnames.h"
#include "weekview.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvora;

namespace {

// Subject numbers, used below as the row of subjectNames and as the values kept in slots. 26 is
// the last number that can be renamed; 0 and 27 are refused.
constexpr int kMorals = 8, kComputing = 20, kSports = 5, kLaw = 26, kScience = 11;

SchoolModel namedModel() {
  SchoolModel m;
  fillSubjectNames(m);
  fillGradeShortNames(m);
  return m;
}

// A file that is missing or cannot be opened reads as empty, the same as one with nothing in it,
// so an empty result does not tell these apart.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(SubjectNames, NamesTheUserCannotGiveAreRefusedWithTheReason) {
  const SchoolModel m = namedModel();
  struct Case {
    int subject;
    QString name;
    QString problem;  // empty: accepted
  };
  const Case cases[] = {
      {kMorals, QStringLiteral("道德与法治"), {}},
      {kMorals, QStringLiteral("  道德与法治 "), {}},
      {kSports, QStringLiteral("体育与健康"), {}},  // its own other name
      {kMorals, QStringLiteral("综合实践活动"), {}},  // six characters
      {kMorals, QString(), QStringLiteral("科目名称不能为空，请输入名称")},
      {kMorals, QStringLiteral("   "), QStringLiteral("科目名称不能为空，请输入名称")},
      {kMorals, QStringLiteral("综合实践活动课"), QStringLiteral("科目名称“综合实践活动课”过长：最多 6 个字")},
      {kMorals, QStringLiteral("语文"), QStringLiteral("已有科目名为“语文”，请换一个名称")},
      {kMorals, QStringLiteral("NA(不排)"), QStringLiteral("已有科目名为“NA(不排)”，请换一个名称")},
      {kMorals, QStringLiteral("信息技术"), QStringLiteral("“信息技术”是科目“信息”的另一名称（导入教师名单时使用），请换一个名称")},
      {kMorals, QStringLiteral("品\t德"), QStringLiteral("科目名称中不能有换行或制表符等控制字符，请重新输入")},
      {0, QStringLiteral("无"), QStringLiteral("只有科目 1 到 26 可以改名")},
      {27, QStringLiteral("空"), QStringLiteral("只有科目 1 到 26 可以改名")},
  };
  // Each case renames a fresh copy, so an accepted name cannot clash with a later case that uses
  // the same one.
  for (const Case& c : cases) {
    SchoolModel renamed = m;
    EXPECT_EQ(renameSubject(renamed, c.subject, c.name), c.problem) << c.name.toStdString();
    // A refusal must leave every subject's names as they were, not just the row asked for. An
    // accepted name is stored without its outer spaces.
    if (!c.problem.isEmpty()) EXPECT_EQ(renamed.subjectNames, m.subjectNames) << c.name.toStdString();
    else EXPECT_EQ(renamed.subjectNames[c.subject][0], c.name.trimmed());
  }
}

TEST(SubjectNames, OldNamesStayAcceptedAfterRenames) {
  SchoolModel m = namedModel();
  ASSERT_EQ(renameSubject(m, kMorals, QStringLiteral("道德与法治")), QString());
  // A rename puts the new name first and moves the others back one place: 品德 goes from first to
  // second, 思想品德 from second to third.
  EXPECT_EQ(m.subjectNames[kMorals], (std::array<QString, 4>{QStringLiteral("道德与法治"), QStringLiteral("品德"),
                                                             QStringLiteral("思想品德"), QString()}));
  ASSERT_EQ(renameSubject(m, kComputing, QStringLiteral("信息科技")), QString());
  // 信息 had four names: the oldest other name falls off, yet the documented
  // names still lead to it while it answers to 信息.
  ASSERT_EQ(renameSubject(m, kComputing, QStringLiteral("信科")), QString());
  for (const char* name : {"道德与法治", "品德", "思想品德"}) EXPECT_EQ(subjectByName(m, QString::fromUtf8(name)), kMorals) << name;
  // A row holds four names, so at least two of these six are no longer stored. They are found only
  // because the row still contains 信息, which keeps its documented names valid.
  for (const char* name : {"信科", "信息科技", "信息", "信息技术", "电脑", "计算机"})
    EXPECT_EQ(subjectByName(m, QString::fromUtf8(name)), kComputing) << name;
  // 0 means that no subject answers to the name.
  EXPECT_EQ(subjectByName(m, QStringLiteral("心理")), 0);
  // The freed old name may now be given to another subject, which then wins.
  ASSERT_EQ(renameSubject(m, kScience, QStringLiteral("信息")), QStringLiteral("“信息”是科目“信科”的另一名称（导入教师名单时使用），请换一个名称"));
}

TEST(SubjectNames, AddingTakesTheFirstNumberNothingUses) {
  SchoolModel m = namedModel();
  // Everything but 法制 (26) is in use somewhere: curriculum, assignment,
  // presets, specialties, meetings, venue limits.
  for (int s = 1; s <= 20; ++s) m.curriculumSchemes[s % kCurriculumSchemes].periods[s % kGrades][s] = 1;
  // The first index is the subject, the second the class; in the presets on the next line the
  // subject is the value instead.
  m.assignment[21][5] = 3;
  m.slotPreset[4][7] = 22;
  m.teacherCount = 2;
  m.teachers[2].subject = 23;
  m.activities.push_back({QStringLiteral("教研"), 24, slotBit(3)});
  m.venueLimits.push_back({25, 2});
  // A rule alone does not count as use: 26 still comes out as the free number with this flag set,
  // and adding the subject must then clear it.
  m.ruleFlags[0][RuleMorningOnly][kLaw] = 1;
  QString why;
  EXPECT_EQ(freeSubjectNumber(m), kLaw);
  // The old name of the very number about to be reused is refused too; the result is 0 and the
  // reason goes to the last argument.
  EXPECT_EQ(addSubject(m, QStringLiteral("法制"), &why), 0);
  EXPECT_EQ(why, QStringLiteral("“法制”是原科目26的名称，请换一个名称"));
  EXPECT_EQ(addSubject(m, QStringLiteral("心理健康"), &why), kLaw);
  // Unlike a rename, adding replaces the whole row. No old name stays behind as an alias, so 法律
  // finds nothing afterwards.
  EXPECT_EQ(m.subjectNames[kLaw], (std::array<QString, 4>{QStringLiteral("心理健康"), {}, {}, {}}));
  EXPECT_EQ(m.ruleFlags[0][RuleMorningOnly][kLaw], 0);  // 法制's rules are not the new subject's
  EXPECT_EQ(subjectByName(m, QStringLiteral("法律")), 0);
  // Once it has periods, no number is left.
  m.curriculumSchemes[0].periods[1][kLaw] = 1;
  EXPECT_EQ(addSubject(m, QStringLiteral("科创"), &why), 0);
  EXPECT_TRUE(why.startsWith(QStringLiteral("科目 1 到 26 都已在课标、任课或预排中使用"))) << why.toStdString();
}

TEST(SubjectNames, KeptInTheirFileBesideTheProgram) {
  QTemporaryDir dir;
  const QString file = QDir(dir.path()).filePath(DataFiles::subjectNamesFileName());
  SchoolModel m = namedModel();
  {
    // The writer lives only in this block; the names are read back below through a second
    // DataFiles, so they must come from the disk.
    DataFiles files(dir.path());
    files.openAll();
    // Documented names need no file.
    EXPECT_TRUE(files.writeSubjectNames(m));
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_EQ(renameSubject(m, kMorals, QStringLiteral("道德与法治")), QString());
    EXPECT_TRUE(files.writeSubjectNames(m));
  }
  // Only the renamed subject gets a line: its number, then four names separated by tabs, the
  // unused fourth one left empty.
  EXPECT_EQ(fileBytes(file), QStringLiteral("8\t道德与法治\t品德\t思想品德\t\n").toUtf8());
  DataFiles files(dir.path());
  files.openAll();
  EXPECT_EQ(schoolFromDataFiles(files)->model.subjectNames, m.subjectNames);

  // Lines the program could not have written are left out; a file naming two
  // subjects alike is not ours at all.
  const SchoolModel documented = namedModel();
  // Replaces the file with the given bytes and loads it into a blank model, so any name that comes
  // back was filled in by loadSubjectNames itself.
  const auto readBack = [&files](const QByteArray& bytes) {
    QFile f(files.filePath(DataFiles::subjectNamesFileName()));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    SchoolModel out;
    files.loadSubjectNames(out);
    return out.subjectNames;
  };
  auto expected = documented.subjectNames;
  expected[kScience] = {QStringLiteral("科学"), QStringLiteral("自然"), QStringLiteral("常识"), QString()};
  // Only the line for 11 counts, and its \r\n ending does no harm. 27 and 0 are outside 1 to 26,
  // the name for 12 has seven characters, 13 has no name, 14 has too few fields and the last line
  // has no number. Those subjects keep their documented names.
  EXPECT_EQ(readBack(QStringLiteral("11\t科学\t自然\t常识\t\r\n27\tX\t\t\t\n0\tY\t\t\t\n12\t超过六个字的名\t\t\t\n13\t\t\t\t\n"
                                    "14\t地理\n垃圾\n")
                         .toUtf8()),
            expected);
  // 语文 already belongs to subject 1, so the file is dropped as a whole and the documented names
  // stand.
  EXPECT_EQ(readBack(QStringLiteral("8\t语文\t\t\t\n").toUtf8()), documented.subjectNames);

  // A folder in the file's place is never touched; a rename that cannot be
  // kept there is said through the write-failure handler.
  QTemporaryDir other;
  ASSERT_TRUE(QDir(other.path()).mkdir(DataFiles::subjectNamesFileName()));
  DataFiles blocked(other.path());
  blocked.openAll();
  QStringList failed;
  blocked.setWriteFailureHandler([&failed](const QString& name) { failed << name; });
  // Documented names need no file, so this succeeds even with the folder in the way and does not
  // call the handler; the single entry in failed comes from the next call.
  EXPECT_TRUE(blocked.writeSubjectNames(documented));
  EXPECT_FALSE(blocked.writeSubjectNames(m));
  EXPECT_EQ(failed, QStringList{DataFiles::subjectNamesFileName()});
  SchoolModel fromFolder;
  blocked.loadSubjectNames(fromFolder);
  EXPECT_EQ(fromFolder.subjectNames, documented.subjectNames);
}

TEST(SubjectNames, TravelWithTheSchoolDocument) {
  SchoolDocument d;
  d.model = namedModel();
  EXPECT_FALSE(schoolDocumentJson(d).contains("subjectNames"));
  EXPECT_TRUE(schoolDocumentJson(d).contains("\"version\": 1"));
  ASSERT_EQ(renameSubject(d.model, kMorals, QStringLiteral("道德与法治")), QString());
  const QByteArray json = schoolDocumentJson(d);
  // The version rises only when there are renamed subjects to store; with documented names the
  // document stays at version 1.
  EXPECT_TRUE(json.contains("\"version\": 3"));
  const SchoolDocumentResult back = parseSchoolDocument(json);
  ASSERT_TRUE(back.document) << back.error.toStdString();
  EXPECT_EQ(back.document->model.subjectNames, d.model.subjectNames);

  QByteArray twice = json;
  twice.replace(QStringLiteral("\"道德与法治\"").toUtf8(), QStringLiteral("\"语文\"").toUtf8());
  // A document with two subjects of one name is refused with an error, whereas the names file is
  // quietly ignored in that case.
  EXPECT_EQ(parseSchoolDocument(twice).error, QStringLiteral("学校文件中科目 1 和科目 8 同名（“语文”），科目名称不能重复"));
  QByteArray empty = json;
  empty.replace(QStringLiteral("\"道德与法治\"").toUtf8(), "\"\"");
  // The index is the place in the stored list, not the subject number: subject 8 is the only one
  // renamed, so it is entry 0.
  EXPECT_EQ(parseSchoolDocument(empty).error, QStringLiteral("学校文件中的 subjectNames[0].names 不是有效的科目名称（不能为空，每个最多 6 个字）"));
}

TEST(SubjectNames, ARenameIsOneUndoableEditWrittenAtOnce) {
  QTemporaryDir dir;
  auto files = std::make_unique<DataFiles>(dir.path());
  files->openAll();
  // The path has to be taken before the session takes over the DataFiles, as the pointer is empty
  // after the move.
  const QString file = files->filePath(DataFiles::subjectNamesFileName());
  SchoolSession session(std::move(files));
  SchoolDocument d;
  d.model = namedModel();
  d.model.classCount = 1;
  d.model.classInfo[0].code = ClassCode{7, 1}.code();
  d.model.slotSubject[0][0] = kMorals;
  session.load(d, true);
  unsigned shown = 0;
  // Connected after the load, so the value seen can only come from the edit.
  QObject::connect(&session, &SchoolSession::changed, [&shown](unsigned parts) { shown = parts; });
  EXPECT_EQ(session.edit(QStringLiteral("修改科目名称"),
                         [](SchoolDocument& doc) { renameSubject(doc.model, kMorals, QStringLiteral("道德与法治")); }),
            unsigned(PartSubjects));
  EXPECT_EQ(shown, unsigned(PartSubjects));
  EXPECT_TRUE(session.isModified());
  EXPECT_TRUE(fileBytes(file).startsWith("8\t"));
  // The slot holds the subject's number, not its name, so the lesson shows the new name without
  // any change to the timetable.
  EXPECT_EQ(WeekView::ofClass(session.model(), 0).cell(0).upper(), QStringLiteral("道德与法治"));
  EXPECT_EQ(session.undoText(), QStringLiteral("修改科目名称"));
  ASSERT_TRUE(session.undo());
  EXPECT_EQ(session.model().subjectNames[kMorals][0], QStringLiteral("品德"));
  // Undo brings back the documented names, which need no file, so nothing may be left of the line
  // written by the edit.
  EXPECT_EQ(fileBytes(file), QByteArray());
  EXPECT_FALSE(session.isModified());
}
