#pragma once

namespace kelvora {

class Form1;

// The checks before a run, with their questions and refusals shown through
// the window's dialogs. Returns whether the run may start; when it may not,
// the teacher page has already been brought up.
bool runPreRunChecks(Form1& form);

}  // namespace kelvora
