#pragma once

#include "schoolmodel.h"

#include <QString>

namespace kelvora {

// "HH:MM" plus the minutes of a period, or five blanks when the start is not a
// time (a blank start gives a blank end).
QString endTimeOf(const QString& start, int minutes);
// The number a text starts with (leading blanks skipped), 0 when none.
int leadingNumber(const QString& text);
// periodTimes rows 2 and 3 (the end times) from rows 0 and 1 and the minutes.
void computeEndTimes(SchoolModel& model, int minutes);

}  // namespace kelvora
