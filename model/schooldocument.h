#pragma once

#include "schoolmodel.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>

namespace kelvora {

class DataFiles;

// The whole school in one file: both halves of the model, what the export
// page's controls hold, and the last timetable with its teachers. Stored as
// UTF-8 JSON under the extension ".kelvora"; reading checks every value, so a
// document that loads is one the pages, the scheduler and the data files can
// take as it is.
struct SchoolDocument {
  static constexpr int kExportOptions = 7;

  SchoolModel model;
  QString schoolName;
  int minutesPerPeriod = 45;  // 0..255, the byte set.ini keeps
  // The export page's boxes Check2(0..6), as they are when the window opens.
  std::array<bool, kExportOptions> exportOptions{false, true, true, true, false, false, true};
  int term = 0;               // 0 spring, 1 autumn
  bool hasTimetable = false;  // slotSubject and slotTeacher hold a scheduler result
};

inline const QString kSchoolDocumentExtension = QStringLiteral(".kelvora");
inline const QString kSchoolDocumentFormat = QStringLiteral("kelvora-school");
// Version 2 added teachers' unavailable slots, activities and venue limits,
// version 3 the subjects' own names. A document is written with the lowest
// version that holds what it uses, so the files of a school that does not
// use them stay as they were.
inline constexpr int kSchoolDocumentVersion = 3;

// The longest text one value of a document may hold (UTF-16 units): the
// school's name, a teacher's name, an activity. Longer text is refused on
// reading.
inline constexpr int kMaxDocumentTextLength = 1000;
// `text` cut to what a document holds, never inside a character.
QString fitDocumentText(const QString& text);

// A document, or why there is none: exactly one of the two is set.
struct SchoolDocumentResult {
  std::unique_ptr<SchoolDocument> document;
  QString error;
};

// The document's file contents. Equal documents give equal bytes.
QByteArray schoolDocumentJson(const SchoolDocument& document);
// Reads file contents. The values the document does not store are rebuilt:
// the constant name tables, the class codes from the class counts, the end
// times from the start times and the minutes; the window's editing state
// starts as after start-up.
SchoolDocumentResult parseSchoolDocument(const QByteArray& json);

// Writes the document atomically: the old file stays whole until the new one
// is complete. Returns an error message, empty on success.
QString saveSchoolDocument(const SchoolDocument& document, const QString& path);
// One clear message naming what is wrong when the file cannot be used.
SchoolDocumentResult loadSchoolDocument(const QString& path);

// Mirrors the persistent half into the data files: ks.dat, kmgh.dat, kb.dat,
// prec.dat, pyrec.dat and sjj.dat (which must be open), set.ini (minutes and
// Check2(1..3)) and mm.dat (the school name). Returns an error message naming
// the files that could not be written, empty on success.
QString writePersistentHalf(const SchoolDocument& document, DataFiles& files);

}  // namespace kelvora
