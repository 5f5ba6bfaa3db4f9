/*
 * Defines nothing but constant strings: the identifier is what code uses, the literal is the text
 * that stands in the document. Renaming an identifier is checked by the compiler and leaves
 * documents as they are. Changing a literal changes the format, since a value stored under the old
 * text isn't found under the new one. Because the constants are inline, the program holds one
 * object for each however many source files include the header, and QStringLiteral lays out the
 * characters at compile time.
 */
#pragma once

#include <QString>

namespace kelvora::docKey {

// The keys of the school document (.kelvora), written once for its reader and
// its writer and for whatever names where a value is kept.
inline const QString activities = QStringLiteral("activities");
inline const QString afternoonOnly = QStringLiteral("afternoonOnly");
inline const QString afternoonPeriods = QStringLiteral("afternoonPeriods");
inline const QString assignment = QStringLiteral("assignment");
inline const QString autumn = QStringLiteral("autumn");
inline const QString classCounts = QStringLiteral("classCounts");
inline const QString classes = QStringLiteral("classes");
inline const QString consecutiveAcrossNoon = QStringLiteral("consecutiveAcrossNoon");
// Differs from the next key by one letter, and both are QString, so using one for the other
// compiles and simply names a different key.
inline const QString curriculumScheme = QStringLiteral("curriculumScheme");
inline const QString curriculumSchemes = QStringLiteral("curriculumSchemes");
inline const QString divisions = QStringLiteral("divisions");
inline const QString doublePeriod = QStringLiteral("doublePeriod");
inline const QString exportOptions = QStringLiteral("exportOptions");
inline const QString format = QStringLiteral("format");
inline const QString hasTimetable = QStringLiteral("hasTimetable");
inline const QString headTeacher = QStringLiteral("headTeacher");
inline const QString lastSlotCode = QStringLiteral("lastSlotCode");
inline const QString master = QStringLiteral("master");
inline const QString maxClasses = QStringLiteral("maxClasses");
inline const QString maxConsecutive = QStringLiteral("maxConsecutive");
inline const QString maxPerDay = QStringLiteral("maxPerDay");
inline const QString minutesPerPeriod = QStringLiteral("minutesPerPeriod");
inline const QString morningOnly = QStringLiteral("morningOnly");
inline const QString morningPeriods = QStringLiteral("morningPeriods");
// Such common words stay safe while written as docKey::name. After a using-directive, a local
// variable called name would hide the constant without an error.
inline const QString name = QStringLiteral("name");
inline const QString notFirstMorning = QStringLiteral("notFirstMorning");
inline const QString notLastAfternoon = QStringLiteral("notLastAfternoon");
inline const QString oncePerDay = QStringLiteral("oncePerDay");
inline const QString oncePerHalfDay = QStringLiteral("oncePerHalfDay");
inline const QString onlyLastAfternoon = QStringLiteral("onlyLastAfternoon");
inline const QString periodTimes = QStringLiteral("periodTimes");
inline const QString periods = QStringLiteral("periods");
inline const QString presets = QStringLiteral("presets");
inline const QString row = QStringLiteral("row");
inline const QString ruleScheme = QStringLiteral("ruleScheme");
inline const QString ruleSchemes = QStringLiteral("ruleSchemes");
inline const QString schoolName = QStringLiteral("schoolName");
// The one constant whose identifier differs from its text: the document says "slots", which the
// macro can't touch inside a literal.
inline const QString slotList = QStringLiteral("slots");  // "slots" is a Qt keyword in C++
inline const QString spring = QStringLiteral("spring");
inline const QString subject = QStringLiteral("subject");
inline const QString subjects = QStringLiteral("subjects");
inline const QString subjectNames = QStringLiteral("subjectNames");
// A separate key from name above, not a list form the compiler could tell apart.
inline const QString names = QStringLiteral("names");
inline const QString takesPart = QStringLiteral("takesPart");
inline const QString teachers = QStringLiteral("teachers");
inline const QString term = QStringLiteral("term");
inline const QString unavailable = QStringLiteral("unavailable");
inline const QString venueLimits = QStringLiteral("venueLimits");
inline const QString version = QStringLiteral("version");

}  // namespace kelvora::docKey
