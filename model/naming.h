#pragma once

#include "schoolmodel.h"

#include <QString>

namespace kelvora {

// How the program names days, periods, week slots, teachers and subjects on
// screen, on paper and in messages. Periods 0..3 are the morning's, 4..6 the
// afternoon's; a week slot is day × 7 + period.

// Days 0 (Monday) to 6 (Sunday); empty outside.
QString weekDayName(int day);      // "周一" … "周日"
QString weekDayLongName(int day);  // "星期一" … "星期日"
QString weekDayNumeral(int day);   // "一" … "六", "日"

// Periods 0 to 6; empty outside.
QString halfDayName(int period);       // "上午" or "下午"
QString periodNumeral(int period);     // the period within its half: "一" … "四", "一" … "三"
QString periodNumberName(int period);  // "第一节" … "第四节", "第一节" … "第三节"
QString periodName(int period);        // "上午第一节" … "下午第三节"

// Week slots 0 to 48; empty outside.
QString weekSlotName(int slot);      // "周一上午第一节"
QString weekSlotLongName(int slot);  // "星期一上午第一节"
// Slots in words, day by day: a whole day of `week` in `set` reads
// "周三全天", a whole half-day "周三上午"; other slots by name, joined by "、".
// A `week` of 0 stands for all 49 slots.
QString weekSlotsText(SlotSet set, SlotSet week);

// "教师m": the name of a teacher who has none.
QString teacherNumberName(int teacher);
// Teacher m's name, teacherNumberName(m) when it is blank; empty outside 1..255.
QString teacherDisplayName(const SchoolModel& model, int teacher);

// Subject s's shown name, empty for values outside 0..31.
QString subjectDisplayName(const SchoolModel& model, int subject);
// A subject in a sentence: its shown name, "科目s" when it has none.
QString subjectText(const SchoolModel& model, int subject);
// The first character of the shown name ("" for subject 0 or an unknown subject).
QString subjectInitial(const SchoolModel& model, int subject);

}  // namespace kelvora
