#pragma once

#include "finding.h"
#include "prerunchecks.h"
#include "schoolmodel.h"
#include "teacherdaylimit.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kelvora {

class SchedulerInput;
class TimetableState;

// One school-wide limit beside the placement rules (a teacher's unavailable
// time, a subject group's meeting, a venue), built for one school. Every
// algorithm asks it in its own terms, so a limit is written once:
// - the engine and the repair read its masks: slots a teacher cannot teach at,
//   the most classes of a subject at one slot, and its limits on a teacher's
//   day, which they ask with the slots the teacher already teaches at;
// - the check of a finished timetable asks for its findings;
// - hand moves ask whether a lesson may arrive at a slot;
// - the checks before a run ask for its counting proof;
// - the reasons for unplaced lessons and the window's cells ask for its words.
// To add one: a class in scheduler/constraints/, its line in the registry
// (constraints/registry.cpp), and its controls in the window.
class Constraint {
 public:
  virtual ~Constraint() = default;

  // Where the school document keeps its values ("venueLimits").
  virtual QString documentKey() const = 0;
  // What is wrong with its values in the model, in the document reader's
  // words; empty when they are sound.
  virtual QStringList validate() const { return {}; }

  // Slots `teacher` may never teach at.
  virtual SlotSet teacherBlocks(int /*teacher*/) const { return 0; }
  // Why `teacher` cannot teach at `slot` ("王秀英 周三全天不排课"); empty when
  // this limit does not forbid it.
  virtual QString teacherSlotReason(int /*teacher*/, int /*slot*/) const { return {}; }
  // The teacher's times this limit takes, without the name ("周三全天不排课").
  virtual QStringList teacherTimes(int /*teacher*/) const { return {}; }

  // The teacher's limits on a day (lessons a day, lessons one after another);
  // none from here by default.
  virtual TeacherDayLimit teacherDayLimit(int /*teacher*/) const { return {}; }
  // The limits of `breaches` (TeacherDayLimit::Breach bits) in words, with the
  // name ("陈静 每天最多 4 节"); empty when this limit sets none of them.
  virtual QString teacherDayText(int /*teacher*/, unsigned /*breaches*/) const { return {}; }

  // The most classes of the school with a lesson of `subject` at one slot; 0:
  // no limit from here.
  virtual int subjectCapacity(int /*subject*/) const { return 0; }
  // "体育 场地每节最多 3 个班": the limit in words, empty when none.
  virtual QString subjectText(int /*subject*/) const { return {}; }

  // Findings over the whole timetable beyond single lessons (a crowded
  // venue); a lesson at a forbidden slot comes from teacherSlotReason.
  virtual void addFindings(const TimetableState& /*state*/, const SchoolModel& /*model*/,
                           std::vector<Finding>& /*out*/) const {}
  // Why a lesson of `subject` may not join the others at `slot`, the class's
  // own cell there not holding the subject; empty when it may.
  virtual QString arrivalRefusal(const TimetableState& /*state*/, int /*subject*/, int /*slot*/) const { return {}; }

  // A counting proof that no timetable keeps this limit, before any attempt.
  virtual std::optional<PreRunMessage> proof(const SchedulerInput& /*input*/) const { return std::nullopt; }
};

}  // namespace kelvora
