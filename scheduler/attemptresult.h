#pragma once

#include <QString>

#include <cstdint>

namespace kelvora {

enum class AttemptOutcome : std::uint8_t {
  Completed,  // every lesson of every pair is placed
  Stuck,      // a lesson found no slot within its tries: the run goes on with a new attempt
  Failed,     // failure 1, 2 or 3: the run ends with its message
};

// What one attempt came to.
struct AttemptResult {
  AttemptOutcome outcome = AttemptOutcome::Completed;
  int failure = 0;         // 1, 2 or 3 when Failed
  int failureClass = -1;   // the pair that failed or got stuck
  int failureSubject = 0;
  int lessonsPlaced = 0;   // lessons this attempt placed (presets not counted)
  QString message;         // the failure's text, shown under the title "提示"

  bool operator==(const AttemptResult&) const = default;
};

// The messages of failures 1 to 3 for a subject's display name.
QString failureMessage(int failure, const QString& subjectName);

// How a spell of the repair ended.
enum class RepairOutcome : std::uint8_t {
  Completed,  // nothing is missing any more
  Exhausted,  // what is missing can never be placed: the plan's shortages account for it
  StepLimit,  // the steps asked for ran out
  Stalled,    // no fewer lessons missing for the stall limit's steps: better start afresh
  Stopped,    // the stop flag was seen
};

}  // namespace kelvora
