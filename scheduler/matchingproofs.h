#pragma once

#include "prerunchecks.h"

#include <cstdint>
#include <optional>

namespace kelvora {

class RepairPlan;
class SchedulerInput;

// Proofs by matching, before any attempt, where counting sees enough room:
// the lessons of a class, of a teacher, of a venue's subject, and of a
// teacher's classes taken together, each put onto the slots they may use
// (the rules' regions, NA, presets, the teacher's unavailable slots and
// meetings, at most two a day and one a half-day under rule 5, one a day
// under rule 4 when the lessons do not outnumber the days, a teacher's
// 每天最多) as a maximum flow. When the flow falls short, a minimum cut names
// the lessons and the slots that cannot hold them:
// "初三<2> 物理 3 节 和 化学 3 节 只能排在周二至周四下午的 5 个时段".
std::optional<PreRunMessage> matchingProof(const SchedulerInput& input);
// The same with the input's repair plan already built.
std::optional<PreRunMessage> matchingProof(const SchedulerInput& input, const RepairPlan& plan);

// Slots in words, consecutive days of the same pattern joined:
// "周一全天、周二至周四下午", "周三上午第一、二节". `week` is what the
// classes teach at: a day (or half-day) of it wholly in `slotSet` reads as such.
QString slotGroupsText(std::uint64_t slotSet, std::uint64_t week);

}  // namespace kelvora
