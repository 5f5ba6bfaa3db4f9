#pragma once

#include "prerunchecks.h"

#include <optional>

namespace kelvora {

class SchedulerInput;

// Proofs by counting, before any attempt, over the places each lesson may
// take (the rules' regions, NA, presets, the teacher's unavailable slots and
// meetings): a class's subject with more lessons than its days can hold at the
// daily cap (DailyCap), and a teacher whose morning-only (afternoon-only)
// lessons outnumber the morning (afternoon) slots left to them, or whose
// lessons outnumber every slot left to them (TeacherHalfDay). Each message
// gives both numbers and what took the other slots.
std::optional<PreRunMessage> countingProof(const SchedulerInput& input);

}  // namespace kelvora
