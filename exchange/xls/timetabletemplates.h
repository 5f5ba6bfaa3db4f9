#pragma once

#include <QByteArray>

namespace kelvora {

// The template workbooks the timetable export fills, as the program ships
// them: All.dat (master timetable), class.dat and teacher.dat. They are made
// by the template tool at build time; the same bytes come out every time.
class TimetableTemplates {
 public:
  static constexpr int kClassRoom = 403;  // classes the master sheets have rows for

  // The file bytes, or an empty array if the writer's check failed.
  static QByteArray master();
  static QByteArray classes();
  static QByteArray teachers();
};

}  // namespace kelvora
