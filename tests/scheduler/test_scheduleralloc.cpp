// An attempt allocates nothing: every buffer is made with the engine and
// reused. Counted through the global allocation functions of this program.

#include "scheduler.h"
#include "schoolfixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Counts calls of the replaced operator new across the whole program, the test framework's
// included, so only the difference of two readings says anything.
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be taken here for exhausted memory, so a request for 0
  // bytes asks for 1.
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace kelvora;
using namespace kelvora::test;

TEST(SchedulerMemory, AttemptsAllocateNothing) {
  for (const SchoolSize size : {SchoolSize::M, SchoolSize::L}) {
    auto model = buildSchool(size);
    const SchedulerInput input(*model);
    Scheduler engine(input);
    SchedulerRandom random;
    int completed = 0, stuck = 0;
    // Read after the model, input and engine are built, so their own buffers stay out of the
    // count.
    const long before = allocations.load();
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
      random.seed(seed);
      const AttemptOutcome outcome = engine.runAttempt(random).outcome;
      completed += outcome == AttemptOutcome::Completed ? 1 : 0;
      stuck += outcome == AttemptOutcome::Stuck ? 1 : 0;
    }
    EXPECT_EQ(allocations.load() - before, 0) << schoolSizeName(size);
    // Guards against a run in which every attempt ended as Failed.
    EXPECT_GT(completed + stuck, 0);
  }
}
