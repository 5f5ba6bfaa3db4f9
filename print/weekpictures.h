#pragma once

#include "timetableprint.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

namespace kelvora {

// Weeks as pictures for the class's parents' and the teachers' chat groups:
// the printed page drawn into an image wide enough to read on a phone, the
// Chinese text rendered into it, so no font is needed to view it.
inline constexpr int kWeekPictureWidth = 1600;
// QImage's PNG quality: light compression, a little larger files for a
// much faster export (a picture of black text on white compresses well anyway).
inline constexpr int kWeekPicturePngQuality = 80;

// One week, white background, landscape like the printed page.
QImage weekPicture(const SchoolModel& model, const PrintHeading& heading, const PrintedWeek& week,
                   int width = kWeekPictureWidth);

// "初一(1)班课程表.png", "王芳课程表.png": the owner's name with what a file
// name cannot hold replaced.
QString weekPictureName(const SchoolModel& model, const PrintedWeek& week);

struct WeekPictures {
  QStringList written;  // the files, in the order of the weeks
  QString error;        // for the user, empty when every picture was written
};

// Writes one PNG per week into `folder`, made when missing; a name two weeks
// would share gets "(2)", "(3)" ...; an existing file of the same name is
// replaced. Needs a QGuiApplication.
WeekPictures writeWeekPictures(const SchoolModel& model, const PrintHeading& heading,
                               const std::vector<PrintedWeek>& weeks, const QString& folder);

}  // namespace kelvora
