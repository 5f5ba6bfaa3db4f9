// The session's history: steps, merging, groups and the saved point, and the
// data files following every undo and redo.
#include "datafiles.h"
#include "schoolsession.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvora;

namespace {

auto setName(const QString& name) {
  return [name](SchoolDocument& d) { d.schoolName = name; };
}

}  // namespace

TEST(SchoolSessionHistory, MergedTypingIsOneStepAndTypingBackLeavesNone) {
  SchoolSession s;
  s.load(SchoolDocument{}, false);
  const QString original = s.school().schoolName;
  for (const QString& typed : {QStringLiteral("实"), QStringLiteral("实验"), QStringLiteral("实验小学")})
    s.edit(QStringLiteral("修改学校名称"), setName(typed), {.mergeKey = 7});
  ASSERT_TRUE(s.canUndo());
  ASSERT_TRUE(s.undo());
  EXPECT_EQ(s.school().schoolName, original);
  EXPECT_FALSE(s.canUndo());
  EXPECT_FALSE(s.isModified());
  ASSERT_TRUE(s.redo());
  EXPECT_EQ(s.school().schoolName, QStringLiteral("实验小学"));
  // After an undo or redo the next edit is a step of its own.
  s.edit(QStringLiteral("修改学校名称"), setName(QStringLiteral("乙")), {.mergeKey = 7});
  s.undo();
  EXPECT_EQ(s.school().schoolName, QStringLiteral("实验小学"));
  // Typing a name and then back to what it was is no step at all.
  s.endMerge();
  s.edit(QStringLiteral("修改学校名称"), setName(QStringLiteral("丙")), {.mergeKey = 7});
  s.edit(QStringLiteral("修改学校名称"), setName(QStringLiteral("实验小学")), {.mergeKey = 7});
  EXPECT_EQ(s.undoText(), QStringLiteral("修改学校名称"));
  s.undo();
  EXPECT_EQ(s.school().schoolName, original);
  // An edit that changes nothing is no step.
  EXPECT_EQ(s.edit(QStringLiteral("无"), setName(original)), 0u);
  EXPECT_FALSE(s.canUndo());
}

TEST(SchoolSessionHistory, TheSavedPointAndGroups) {
  SchoolSession s;
  s.load(SchoolDocument{}, false);
  s.edit(QStringLiteral("一"), [](SchoolDocument& d) { d.term = 1; });
  s.markSaved();
  EXPECT_FALSE(s.isModified());
  s.edit(QStringLiteral("二"), [](SchoolDocument& d) { d.minutesPerPeriod = 40; });
  EXPECT_TRUE(s.isModified());
  s.undo();
  EXPECT_FALSE(s.isModified());
  s.undo();
  EXPECT_TRUE(s.isModified());
  // A new edit from before the saved point makes it unreachable.
  s.edit(QStringLiteral("三"), [](SchoolDocument& d) { d.term = 0; d.minutesPerPeriod = 50; });
  EXPECT_FALSE(s.canRedo());
  EXPECT_TRUE(s.isModified());

  // A group is one step, whatever its edits; the pages' pending state alone is none.
  s.beginGroup(QStringLiteral("电脑排课"));
  EXPECT_FALSE(s.canUndo());
  for (int i = 1; i <= 3; ++i)
    s.edit(QString(), [i](SchoolDocument& d) { d.model.slotSubject[0][0] = std::uint8_t(i); d.hasTimetable = true; });
  s.endGroup();
  EXPECT_EQ(s.undoText(), QStringLiteral("电脑排课"));
  s.edit(QStringLiteral("标记"), [](SchoolDocument& d) { d.model.exportSettingsDirty = true; });
  EXPECT_EQ(s.undoText(), QStringLiteral("电脑排课"));
  s.undo();
  EXPECT_EQ(s.model().slotSubject[0][0], 0);
  EXPECT_FALSE(s.school().hasTimetable);

  // The oldest steps go past the limit.
  for (int i = 0; i < SchoolSession::kMaxSteps + 5; ++i)
    s.edit(QStringLiteral("步"), [i](SchoolDocument& d) { d.minutesPerPeriod = i % 2 ? 30 : 60; });
  int undone = 0;
  while (s.undo()) ++undone;
  EXPECT_EQ(undone, SchoolSession::kMaxSteps);
}

TEST(SchoolSessionHistory, UndoAndRedoWriteTheDataFilesBack) {
  QTemporaryDir dir;
  auto files = std::make_unique<DataFiles>(dir.path());
  DataFiles& f = *files;
  f.openAll();
  SchoolSession s(std::move(files));
  SchoolDocument start;
  start.model.divisionSettings[0] = {1, 4, 3, 0x13};
  s.load(start, true);
  const auto bytes = [&f] {
    QByteArray all;
    for (const auto file : {DataFiles::Ks, DataFiles::Kmgh, DataFiles::Kb, DataFiles::Prec, DataFiles::Pyrec, DataFiles::Sjj})
      all += f.readBytes(file, 0, DataFiles::kMasterFileSize) + '|';
    return all;
  };
  const QByteArray before = bytes();
  s.edit(QStringLiteral("多处"), [](SchoolDocument& d) {
    d.model.ruleFlags[2][7][5] = 1;
    d.model.divisionSettings[0].morning = 3;
    d.model.curriculumSchemes[4].periods[3][1] = 6;
    d.model.periodTimes[1][2] = QStringLiteral("09:40");
    d.model.slotPreset[8][3] = 4;
    d.model.slotSubject[9][3] = 7;  // a lesson, never in prec.dat
  });
  const QByteArray after = bytes();
  EXPECT_EQ(f.readByte(DataFiles::Kmgh, 256 * 2 + 32 * 7 + 5), 1);
  EXPECT_EQ(f.readByte(DataFiles::Prec, 49 * 3 + 8), 4);
  EXPECT_EQ(f.readByte(DataFiles::Pyrec, 49 * 3 + 8), 4);
  EXPECT_EQ(f.readByte(DataFiles::Prec, 49 * 3 + 9), 0);
  EXPECT_EQ(f.readTime(1, 2), QStringLiteral("09:40"));
  s.undo();
  EXPECT_EQ(bytes(), before);
  s.redo();
  EXPECT_EQ(bytes(), after);
}
