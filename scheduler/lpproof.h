#pragma once

#include "prerunchecks.h"

#include <optional>

namespace kelvora {

class RepairPlan;
class SchedulerInput;

// The week as one linear programme, where the matchings see each class,
// teacher and venue alone: every class and subject spreads its lessons as
// fractions over the slots it may use, and at every slot each class, each
// teacher and each venue holds no more than it can, every day no more than
// the daily caps allow, all at once. When even fractions cannot place every
// lesson, no timetable can; the classes, teachers and venues whose limits
// carry the bound are named.
std::optional<PreRunMessage> lpProof(const SchedulerInput& input, const RepairPlan& plan);

}  // namespace kelvora
