#pragma once

#include "prerunchecks.h"

#include <vector>

namespace kelvora {

class Dialogs;
struct SchoolModel;

// The checks before a run, with their questions and refusals shown through
// the window's dialogs. Returns whether the run may start.
bool runPreRunChecks(const SchoolModel& model, const std::vector<TeacherRow>& teacherRows, Dialogs& dialogs);

}  // namespace kelvora
