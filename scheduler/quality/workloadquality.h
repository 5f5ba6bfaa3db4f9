#pragma once

#include "workload.h"

namespace kelvora {

struct SchoolDocument;

// 课时统计 with the timetable's quality measures for each teacher (午间空堂,
// 最长连上, 每天课时差, 平行班进度不一致) as extra columns, when the school holds a
// timetable; its 空堂 then counts as 优化课表 does, within a half-day.
Workload workloadWithQuality(const SchoolDocument& school);

}  // namespace kelvora
