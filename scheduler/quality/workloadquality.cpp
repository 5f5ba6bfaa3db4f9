/*
 * Joins two results on the teacher number: the workload supplies the rows, the timetable
 * measurement the figures written into them.
 */
#include "workloadquality.h"

#include "schooldocument.h"
#include "timetablequality.h"

#include <unordered_map>

namespace kelvora {

Workload workloadWithQuality(const SchoolDocument& school) {
  Workload workload = computeWorkload(school);
  if (!workload.withTimetable) return workload;
  const TimetableQuality quality = measureQuality(school.model);
  std::unordered_map<int, const TeacherQuality*> byTeacher;
  // The map points into quality.teachers, so quality must outlive it and stay unchanged while the
  // rows are filled.
  for (const TeacherQuality& t : quality.teachers) byTeacher[t.teacher] = &t;
  for (WorkloadRow& row : workload.rows) {
    const auto found = byTeacher.find(row.teacher);
    const TeacherQuality none{};
    // A row whose teacher was not measured gets zeros, so every row ends up with the same extra
    // columns in the same order.
    const TeacherQuality& q = found != byTeacher.end() ? *found->second : none;
    // 空堂 as 优化课表 counts it: within a half-day; the noon break is a column of its own.
    row.idle = q.idle;
    const auto add = [&row](const QString& heading, int value) {
      row.extra.push_back({heading, QString::number(value), double(value)});
    };
    add(QStringLiteral("午间空堂"), q.noonIdle);
    add(QStringLiteral("最长连上"), q.longestRun);
    add(QStringLiteral("每天课时差"), q.spread);
    add(QStringLiteral("进度不一致"), q.outOfStep);
  }
  return workload;
}

}  // namespace kelvora
