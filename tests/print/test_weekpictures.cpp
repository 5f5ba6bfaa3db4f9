// Weeks as PNG pictures: wide enough for a phone, one per week, the class's
// head teacher and a teacher's meetings and free times drawn in.
#include "schedulerinput.h"
#include "schedulerrun.h"
#include "schoolfixtures.h"
#include "subjectnames.h"
#include "weekpictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

const SchoolModel& scheduledSchool() {
  static std::unique_ptr<SchoolModel> model;
  if (!model) {
    model = buildSchool(SchoolSize::S);
    SchedulerRun run(std::make_shared<const SchedulerInput>(*model), 3, 1);
    run.start();
    run.wait();
    run.latest().timetable.applyTo(*model);
  }
  return *model;
}

}  // namespace

TEST(WeekPictures, OnePhoneSizedPicturePerWeekWithUniqueNames) {
  SchoolModel model = scheduledSchool();
  const std::vector<PrintedWeek> teachers = teacherWeeks(model);
  ASSERT_GE(teachers.size(), 2u);
  // Two teachers of one name get two files.
  model.teachers[std::size_t(teachers[1].index)].name = model.teachers[std::size_t(teachers[0].index)].name;
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("图片/教师"));
  const WeekPictures written = writeWeekPictures(model, {QStringLiteral("第一中学"), 0}, teachers, folder);
  EXPECT_EQ(written.error, QString());
  ASSERT_EQ(written.written.size(), qsizetype(teachers.size()));
  const QString first = model.teachers[std::size_t(teachers[0].index)].name;
  EXPECT_EQ(QFileInfo(written.written[0]).fileName(), first + QStringLiteral("课程表.png"));
  EXPECT_EQ(QFileInfo(written.written[1]).fileName(), first + QStringLiteral("课程表(2).png"));
  const QImage picture(written.written[0]);
  EXPECT_GE(picture.width(), 1080);
  EXPECT_GT(picture.width(), picture.height());
  EXPECT_EQ(weekPictureName(model, {WeekOwner::Class, 0}), QStringLiteral("一(1)班课程表"));

  // A file where the folder should be is said, and nothing is written.
  const QString file = dir.filePath(QStringLiteral("占位"));
  QFile(file).open(QIODevice::WriteOnly);
  EXPECT_EQ(writeWeekPictures(model, {}, teachers, file).error,
            QStringLiteral("“%1”不是文件夹，请换一个保存图片的位置。").arg(file));
  EXPECT_EQ(writeWeekPictures(model, {}, {}, folder).error, QStringLiteral("没有可导出的课表"));
}

TEST(WeekPictures, WhatAPageShowsBeyondTheLessons) {
  SchoolModel model = scheduledSchool();
  const PrintHeading heading{QStringLiteral("第一中学"), 0};
  const PrintedWeek firstClass{WeekOwner::Class, 0};
  const int head = model.classInfo[0].headTeacher;
  ASSERT_GT(head, 0);
  const QImage withHead = weekPicture(model, heading, firstClass);
  model.classInfo[0].headTeacher = 0;
  EXPECT_NE(weekPicture(model, heading, firstClass), withHead);

  // A teacher's meeting and the times they do not teach are drawn in.
  const PrintedWeek teacher = teacherWeeks(model).front();
  Teacher& t = model.teachers[std::size_t(teacher.index)];
  const QImage plain = weekPicture(model, heading, teacher);
  int freeSlot = -1;
  for (int slot = 0; slot < kWeekSlots && freeSlot < 0; ++slot) {
    bool busy = false;
    for (int c = 0; c < model.classCount; ++c) busy |= model.slotTeacher[slot][c] == teacher.index;
    if (!busy && isTeachingSlot(model, 0, slot)) freeSlot = slot;
  }
  ASSERT_GE(freeSlot, 0);
  t.unavailable = slotBit(freeSlot);
  const QImage unavailable = weekPicture(model, heading, teacher);
  EXPECT_NE(unavailable, plain);
  t.unavailable = 0;
  model.activities.push_back({QStringLiteral("教研"), t.subject, slotBit(freeSlot)});
  EXPECT_NE(weekPicture(model, heading, teacher), plain);
  EXPECT_NE(weekPicture(model, heading, teacher), unavailable);

  // Renamed subjects reach the page (the same school, another picture).
  SchoolModel renamed = scheduledSchool();
  ASSERT_EQ(renameSubject(renamed, 1, QStringLiteral("国文")), QString());
  EXPECT_NE(weekPicture(renamed, heading, firstClass), weekPicture(scheduledSchool(), heading, firstClass));
}
