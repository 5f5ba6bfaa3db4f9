/*
 * The signal handler only sets a flag and writes a byte to a pipe, so an event loop can wake up
 * and do the real work outside signal context.
 */
#include "termination.h"

#include <csignal>
#include <initializer_list>

#include <fcntl.h>
#include <unistd.h>

namespace kelvora::setup {

namespace {

volatile std::sig_atomic_t requested = 0;
int pipeEnds[2] = {-1, -1};

extern "C" void onTermination(int) {
  requested = 1;
  if (pipeEnds[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
  }
}

}  // namespace

void watchTerminationSignals() {
  // Non-blocking, so a full pipe cannot stall the handler, and the draining loop in
  // clearTerminationRequest() ends once the pipe is empty.
  if (pipeEnds[0] < 0 && ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipeEnds[0] = pipeEnds[1] = -1;
  }
  struct sigaction action{};
  action.sa_handler = onTermination;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signal, &action, nullptr);
}

bool terminationRequested() { return requested != 0; }

int terminationNotifier() { return pipeEnds[0]; }

void clearTerminationRequest() {
  requested = 0;
  if (pipeEnds[0] < 0) return;
  char bytes[64];
  while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace kelvora::setup
