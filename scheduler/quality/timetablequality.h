#pragma once

#include "qualityscorer.h"
#include "schoolmodel.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kelvora {

class TimetableState;

// The blemishes of one teacher's week.
struct TeacherQuality {
  int teacher = 0;
  int lessons = 0;
  int idle = 0;        // 空堂: free periods between lessons within a half-day
  int noonIdle = 0;    // free periods between the morning's last lesson and the afternoon's first
  int longestRun = 0;  // most lessons one after another
  int spread = 0;      // most lessons on a day minus fewest, over the days taught
  int outOfStep = 0;   // days the teacher's parallel classes of a subject differ
  std::int64_t cost = 0;  // the weighted sum, for ranking
};

// The blemishes of one class's week.
struct ClassQuality {
  int classIndex = 0;
  int holes = 0;         // untaught periods between lessons within a half-day
  int adjacentDays = 0;  // a subject of 2 or 3 weekly periods on two days running
  int sameDayTwice = 0;  // a subject twice on a day, other than a double period (连排)
  std::int64_t cost = 0;
};

// A finished timetable's quality: per teacher (those with lessons) and per
// class, and the school's totals. Measuring never changes anything.
struct TimetableQuality {
  std::vector<TeacherQuality> teachers;
  std::vector<ClassQuality> classes;

  int idle = 0;
  int noonIdle = 0;
  int longestRun = 0;     // the longest of any teacher
  int longRuns = 0;       // teachers whose longest run passes 4
  int spread = 0;         // summed over teachers
  int holes = 0;
  int adjacentDays = 0;
  int sameDayTwice = 0;
  int outOfStep = 0;
  std::int64_t objective = 0;  // what the improvement lowers, with the weights measured under

  // The totals one figure a line, in Chinese.
  QStringList summaryLines() const;
};

TimetableQuality measureQuality(const SchoolModel& model, const QualityWeights& weights = {});
// The same over a state's timetable, with a scorer built for its school.
TimetableQuality measureQuality(const TimetableState& state, const QualityScorer& scorer);

// The few figures a glance needs, on one line: "空堂 53 节，午间空堂 138
// 节，最长连上 4 节，班级空节 17 节，平行班进度不一致 212 天".
QString qualityBrief(const TimetableQuality& quality);
// "陈静：空堂 3，午间空堂 2，最长连上 4 节，每天课时差 2，进度不一致 1 天".
QString teacherQualityLine(const SchoolModel& model, const TeacherQuality& quality);
// "初一<1>：空节 1，同科相邻两天 2，同科一天两节 1".
QString classQualityLine(const SchoolModel& model, const ClassQuality& quality);
// The `count` worst teachers and classes, worst first, those with any blemish only.
std::vector<TeacherQuality> worstTeachers(const TimetableQuality& quality, int count);
std::vector<ClassQuality> worstClasses(const TimetableQuality& quality, int count);

}  // namespace kelvora
