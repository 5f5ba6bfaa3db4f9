#include "lpproof.h"

#include "matchingproofs.h"
#include "repairplan.h"
#include "ruletable.h"
#include "schedulerinput.h"

#include <QStringList>

#include <glpk.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <vector>

namespace kelvora {

using namespace Qt::StringLiterals;

namespace {

constexpr std::uint64_t dayMask(int d) { return std::uint64_t{0x7F} << (d * kPeriodsPerDay); }

// Past this many unknowns the programme takes too long to ask before every
// run: a dense school of 78 classes has about 28 000 and takes some seconds;
// larger schools go on to the search without it.
constexpr std::size_t kMostColumns = 32000;

// What a row limits, to name it when it carries the bound.
enum class Holder { Pair, Class, Teacher, Venue, TeacherDay, PairDay };
struct RowOf {
  Holder holder;
  int who;  // the class, teacher, subject (venue) or pair
};

struct Problem {
  std::unique_ptr<glp_prob, void (*)(glp_prob*)> lp{glp_create_prob(), glp_delete_prob};
  std::vector<RowOf> rows{{Holder::Pair, 0}};  // GLPK counts rows from 1
  std::vector<int> ia{0}, ja{0};
  std::vector<double> ar{0.0};

  int addRow(RowOf of, double upper) {
    const int r = glp_add_rows(lp.get(), 1);
    glp_set_row_bnds(lp.get(), r, GLP_UP, 0.0, upper);
    rows.push_back(of);
    return r;
  }
  void put(int row, int column) {
    ia.push_back(row);
    ja.push_back(column);
    ar.push_back(1.0);
  }
};

}  // namespace

std::optional<PreRunMessage> lpProof(const SchedulerInput& input, const RepairPlan& plan) {
  std::vector<std::uint32_t> pairs;
  std::size_t columns = 0;
  int lessons = 0;
  for (std::size_t i = 0; i < plan.pairCount(); ++i)
    if (plan.pair(i).missing > 0) {
      pairs.push_back(static_cast<std::uint32_t>(i));
      columns += static_cast<std::size_t>(std::popcount(plan.pair(i).allowed));
      lessons += plan.pair(i).missing;
    }
  if (pairs.empty() || columns > kMostColumns) return std::nullopt;

  Problem p;
  glp_set_obj_dir(p.lp.get(), GLP_MAX);
  const int classes = input.classCount();
  // Rows made when first needed: per class and slot, teacher and slot, venue and slot, teacher and day.
  std::vector<int> classRow(static_cast<std::size_t>(classes) * kWeekSlots, 0);
  std::vector<int> teacherRow(static_cast<std::size_t>(kTeacherRecords) * kWeekSlots, 0);
  std::vector<int> venueRow(static_cast<std::size_t>(kPairSubjects) * kWeekSlots, 0);
  std::vector<int> teacherDayRow(static_cast<std::size_t>(kTeacherRecords) * kDays, 0);
  // Presets already hold a venue's places and a teacher's day.
  std::vector<int> venuePresets(static_cast<std::size_t>(kPairSubjects) * kWeekSlots, 0);
  std::vector<int> teacherDayPresets(static_cast<std::size_t>(kTeacherRecords) * kDays, 0);
  for (int c = 0; c < classes; ++c)
    for (int t = 0; t < kWeekSlots; ++t) {
      const std::size_t cell = static_cast<std::size_t>(c) * kWeekSlots + static_cast<std::size_t>(t);
      if (const int s = input.initialSubjects()[cell]; s > 0 && s < kPairSubjects)
        ++venuePresets[static_cast<std::size_t>(s) * kWeekSlots + static_cast<std::size_t>(t)];
      if (const int m = input.initialTeachers()[cell])
        ++teacherDayPresets[static_cast<std::size_t>(m) * kDays + static_cast<std::size_t>(t / kPeriodsPerDay)];
    }

  for (const std::uint32_t i : pairs) {
    const RepairPlan::Pair& pair = plan.pair(i);
    const int c = static_cast<int>(i / kPairSubjects);
    const int s = static_cast<int>(i % kPairSubjects);
    const int demand = p.addRow({Holder::Pair, static_cast<int>(i)}, pair.missing);
    const bool spread = (pair.flags & RepairPlan::kRule4) != 0 &&
                        pair.missing + std::popcount(pair.presets) <= std::popcount(unsigned{pair.coverDays});
    const TeacherDayLimit& limit = input.teacherDayLimit(pair.teacher);
    const int venue = input.venueLimit(s);
    for (int d = 0; d < kDays; ++d) {
      const std::uint64_t day = dayMask(d);
      if ((pair.allowed & day) == 0) continue;
      int dayRow = 0;
      if (pair.flags & RepairPlan::kDaily) {
        const int room = (spread ? 1 : 2) - std::popcount(pair.presets & day);
        if (room <= 0) continue;
        dayRow = p.addRow({Holder::PairDay, static_cast<int>(i)}, room);
      }
      int& teacherDay = teacherDayRow[static_cast<std::size_t>(pair.teacher) * kDays + static_cast<std::size_t>(d)];
      if (pair.teacher != 0 && limit.maxPerDay != 0 && teacherDay == 0)
        teacherDay = p.addRow({Holder::TeacherDay, pair.teacher},
                              std::max(0, limit.maxPerDay - teacherDayPresets[static_cast<std::size_t>(pair.teacher) * kDays +
                                                                              static_cast<std::size_t>(d)]));
      for (const std::uint64_t half : {day & kMorningSlots, day & kAfternoonSlots}) {
        if ((pair.allowed & half) == 0) continue;
        int halfRow = 0;
        if (pair.flags & RepairPlan::kRule5) {
          if (pair.presets & half) continue;
          halfRow = p.addRow({Holder::PairDay, static_cast<int>(i)}, 1);
        }
        for (std::uint64_t bits = pair.allowed & half; bits != 0; bits &= bits - 1) {
          const int t = std::countr_zero(bits);
          const int column = glp_add_cols(p.lp.get(), 1);
          glp_set_col_bnds(p.lp.get(), column, GLP_DB, 0.0, 1.0);
          glp_set_obj_coef(p.lp.get(), column, 1.0);
          p.put(demand, column);
          if (dayRow) p.put(dayRow, column);
          if (halfRow) p.put(halfRow, column);
          if (teacherDay) p.put(teacherDay, column);
          int& classSlot = classRow[static_cast<std::size_t>(c) * kWeekSlots + static_cast<std::size_t>(t)];
          if (!classSlot) classSlot = p.addRow({Holder::Class, c}, 1);
          p.put(classSlot, column);
          if (pair.teacher != 0) {
            int& teacherSlot = teacherRow[static_cast<std::size_t>(pair.teacher) * kWeekSlots + static_cast<std::size_t>(t)];
            if (!teacherSlot) teacherSlot = p.addRow({Holder::Teacher, pair.teacher}, 1);
            p.put(teacherSlot, column);
          }
          if (venue != 0) {
            const std::size_t at = static_cast<std::size_t>(s) * kWeekSlots + static_cast<std::size_t>(t);
            int& venueSlot = venueRow[at];
            if (!venueSlot) venueSlot = p.addRow({Holder::Venue, s}, std::max(0, venue - venuePresets[at]));
            p.put(venueSlot, column);
          }
        }
      }
    }
  }
  glp_load_matrix(p.lp.get(), static_cast<int>(p.ia.size()) - 1, p.ia.data(), p.ja.data(), p.ar.data());

  // The interior point method: on a dense school of 78 classes several
  // times faster than the simplex, which pivots through tens of thousands of
  // degenerate bases.
  glp_iptcp parameters;
  glp_init_iptcp(&parameters);
  parameters.msg_lev = GLP_MSG_OFF;
  // Whether or not the method converges, its row prices give a bound of their
  // own: any prices y ≥ 0 bound the lessons placed by Σ b·y over the rows
  // plus, for every unknown, what its lesson is worth beyond the prices of its
  // rows (at most one lesson a slot). That bound is checked here, not taken
  // from the method, so rounding in the method cannot refuse a school.
  glp_interior(p.lp.get(), &parameters);
  const int rowCount = static_cast<int>(p.rows.size()) - 1;
  const int columnCount = glp_get_num_cols(p.lp.get());
  std::vector<double> price(static_cast<std::size_t>(rowCount) + 1);
  const auto boundWith = [&](double sign) {
    double bound = 0;
    for (int r = 1; r <= rowCount; ++r) {
      price[static_cast<std::size_t>(r)] = std::max(0.0, sign * glp_ipt_row_dual(p.lp.get(), r));
      bound += price[static_cast<std::size_t>(r)] * glp_get_row_ub(p.lp.get(), r);
    }
    std::vector<double> worth(static_cast<std::size_t>(columnCount) + 1, 1.0);
    for (std::size_t k = 1; k < p.ia.size(); ++k)
      worth[static_cast<std::size_t>(p.ja[k])] -= price[static_cast<std::size_t>(p.ia[k])];
    for (int j = 1; j <= columnCount; ++j) bound += std::max(0.0, worth[static_cast<std::size_t>(j)]);
    return bound;
  };
  double most = boundWith(1.0);
  if (const double other = boundWith(-1.0); other < most) most = other;
  else boundWith(1.0);
  const int fits = static_cast<int>(std::floor(most + 1e-6));
  if (fits >= lessons) return std::nullopt;

  // The limits whose prices are not zero carry the bound.
  std::vector<bool> classUsed(static_cast<std::size_t>(classes)), teacherUsed(kTeacherRecords), venueUsed(kPairSubjects);
  for (int r = 1; r < static_cast<int>(p.rows.size()); ++r) {
    if (price[static_cast<std::size_t>(r)] < 1e-3) continue;
    const RowOf& of = p.rows[static_cast<std::size_t>(r)];
    switch (of.holder) {
      case Holder::Class: classUsed[static_cast<std::size_t>(of.who)] = true; break;
      case Holder::Teacher:
      case Holder::TeacherDay: teacherUsed[static_cast<std::size_t>(of.who)] = true; break;
      case Holder::Venue: venueUsed[static_cast<std::size_t>(of.who)] = true; break;
      default: break;
    }
  }
  constexpr int kShown = 6;
  const auto listed = [](QStringList items) {
    if (items.size() > kShown) {
      const auto count = items.size();
      items = items.mid(0, kShown);
      return items.join(u'、') + u" 等 %1 个"_s.arg(count);
    }
    return items.join(u'、');
  };
  QStringList venues, teachers, classList;
  for (int s = 1; s < kPairSubjects; ++s)
    if (venueUsed[static_cast<std::size_t>(s)]) venues << input.venueText(s);
  for (int m = 1; m < kTeacherRecords; ++m)
    if (teacherUsed[static_cast<std::size_t>(m)]) teachers << input.teacherTitle(m);
  for (int c = 0; c < classes; ++c)
    if (classUsed[static_cast<std::size_t>(c)]) classList << input.classLabel(c);
  QStringList holders;
  if (!venues.isEmpty()) holders << listed(venues);
  if (!teachers.isEmpty()) holders << listed(teachers);
  if (!classList.isEmpty()) holders << listed(classList);
  const QString who = holders.isEmpty() ? u"各班、各教师"_s : holders.join(u"，"_s);
  return PreRunMessage{PreRunCheck::JointProgramme, false,
                       u"合并计算：%1的可排时段合起来容纳不下这些课，全校尚需排 %2 节，最多只能排 %3 节"
                       u"，请减少课时、放宽场地限制或教师不排课时间，或修改排课规则、预设"_s.arg(who)
                           .arg(lessons)
                           .arg(fits)};
}

}  // namespace kelvora
