#pragma once

namespace kelvora::setup {

// SIGTERM, SIGHUP and SIGINT, caught instead of ending setup at once, so that
// an install or upgrade they interrupt is taken back as 取消 takes it back:
// the copy stops within a moment, the replaced files come back and nothing of
// the run stays. Outside an install setup simply ends.

// Installs the handlers; called once at start.
void watchTerminationSignals();
// Whether one of the signals has come since the start (or the last clear).
bool terminationRequested();
// A descriptor that becomes readable when a signal comes, for an event loop
// to notice it; -1 before watchTerminationSignals().
int terminationNotifier();
// Forgets a signal that came (for tests).
void clearTerminationRequest();

}  // namespace kelvora::setup
