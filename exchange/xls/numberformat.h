#pragma once

#include <QString>

namespace kelvora {

// What a cell's number format makes of its number: a date, a time of day,
// both, or a plain number. Both workbook formats store dates as day counts
// and leave it to the format to show them as dates.
enum class DateKind { None, Date, Time, DateTime };

// The kind of a number format: by its code when the workbook gives one,
// else by the built-in number (14 to 22, 45 to 47 and the Chinese built-in
// date and time formats 27 to 36 and 50 to 58).
DateKind dateKindOfFormat(int builtinId, const QString& code);

// The text of a cell: a date as yyyy-mm-dd, a time as hh:mm (or hh:mm:ss
// when it has seconds), both joined by a blank; a plain number (or a day
// count outside 0001 to 9999) as numberText shows it. date1904: the
// workbook counts days from 1904-01-01 instead of 1900-01-01.
QString serialText(double serial, DateKind kind, bool date1904);

}  // namespace kelvora
