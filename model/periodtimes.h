#pragma once

#include <QString>

namespace kelvora {

// "HH:MM" plus the minutes of a period, or five blanks when the start is not a
// time (a blank start gives a blank end).
QString endTimeOf(const QString& start, int minutes);
// The number a text starts with (leading blanks skipped), 0 when none.
int leadingNumber(const QString& text);

}  // namespace kelvora
