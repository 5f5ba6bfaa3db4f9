#pragma once

#include "schoolmodel.h"

#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

namespace kelvora {

// What every printed page's heading names.
struct PrintHeading {
  QString schoolName;
  int term = 0;  // 0 spring, 1 autumn: also picks the period times shown
};

enum class WeekOwner { Class, Teacher };

// One week on one page: a class's (classIndex) or a teacher's (teacher number).
struct PrintedWeek {
  WeekOwner owner = WeekOwner::Class;
  int index = 0;
};

// The weeks "all classes" and "all teachers" print: every class in class
// order; every teacher who has a lesson in the timetable, by number.
std::vector<PrintedWeek> classWeeks(const SchoolModel& model);
std::vector<PrintedWeek> teacherWeeks(const SchoolModel& model);

// Draws one week into `page` (device coordinates of the painter): the heading
// with school and term (and a class's 班主任), the owner's name, days as
// columns (the days its division teaches), periods as rows with morning and
// afternoon apart and their times when set; cells hold subject and teacher (a
// class's week) or class and subject (a teacher's week); untaught slots grey,
// presets marked. A teacher's week also marks their meetings (教研活动) and the
// times they do not teach, and lists both under the table.
void paintWeek(QPainter& painter, const QRectF& page, const SchoolModel& model, const PrintHeading& heading,
               const PrintedWeek& week);

// Writes the weeks to a PDF file, A4 landscape, one week a page. Returns an
// error message for the user, empty on success. Needs a QGuiApplication.
QString printWeeks(const SchoolModel& model, const PrintHeading& heading, const std::vector<PrintedWeek>& weeks,
                   const QString& path);
QString printWeek(const SchoolModel& model, const PrintHeading& heading, const PrintedWeek& week, const QString& path);
QString printClasses(const SchoolModel& model, const PrintHeading& heading, const QString& path);
QString printTeachers(const SchoolModel& model, const PrintHeading& heading, const QString& path);

}  // namespace kelvora
