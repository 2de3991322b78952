// Linked into benchmarks that report a program's peak memory from within a process that grows
// large itself: a child's peak resident memory, as the kernel accounts it, is at least what its
// parent held when it forked. A spawner forked before main, while the benchmark is still small,
// starts every run instead.
#include "bench/process_run.h"

namespace {

const bool started = (bench::start_small_spawner(), true);

}  // namespace
