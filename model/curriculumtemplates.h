#pragma once

#include "schoolmodel.h"

#include <QString>

#include <array>
#include <vector>

namespace kelvora {

// The curricula a new school can start from: weekly periods per grade as
// provincial tables set them out from the national plans, under the names
// the plans give the subjects today.
enum class CurriculumTemplate {
  Blank,     // 空白: no periods, no rules
  National,  // 义务教育课程方案（2022年版） for grades 1-9, 普通高中课程方案（2017年版2020年修订） for 10-12
};

// "空白", "义务教育课程方案（2022年版）/普通高中课程方案（2017年版2020年修订）".
QString curriculumTemplateName(CurriculumTemplate which);

// Subject numbers the templates fill.
namespace templateSubject {
inline constexpr int Chinese = 1, Maths = 2, English = 3, Music = 4, Sports = 5, Art = 6, Politics = 7,
                     Morals = 8, History = 9, ClassMeeting = 10, Science = 11, Physics = 12, Chemistry = 13,
                     Geography = 14, Biology = 15, SelfStudy = 18, Computing = 20, Labour = 23,
                     Calligraphy = 24, Practice = 25;
}

// Weekly periods of grade g (0 学前 .. 12 高三) under the template: 26 in
// grades 1-2, 30 in 3-6, 34 in 7-9 and 35 in 10-12; nothing for 学前 and for
// the blank template.
std::array<std::uint8_t, kSubjects> templatePeriods(CurriculumTemplate which, int grade);
int templateWeeklyTotal(CurriculumTemplate which, int grade);

// A subject and the name the template gives it (道德与法治, 信息科技, ...).
struct TemplateName {
  int subject = 0;
  QString name;
};
// The names the template's subjects go by today. `compulsory` and `senior`:
// whether grades 1-9 and 10-12 take part (信息科技 in compulsory school,
// 信息技术 in a senior-only school; 思想政治 in senior school).
std::vector<TemplateName> templateNames(CurriculumTemplate which, bool compulsory, bool senior);

}  // namespace kelvora
