#include "app/heap_pages.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

TEST(HeapPlan, AsksForHugePagesOnlyWhereTheKernelWaitsToBeAsked) {
  constexpr std::size_t mib = std::size_t{1} << 20;
  constexpr std::size_t gib = std::size_t{1} << 30;
  struct Case {
    const char* thp_enabled;
    std::size_t physical;
    std::size_t reserve;
    bool one_heap;
  };
  const Case cases[] = {
      {"always [madvise] never", 24 * gib, 1024 * mib, true},          // capped at 1 GiB
      {"always [madvise] never", 2 * gib, 512 * mib, true},            // a quarter of the memory
      {"always [madvise] never", 1 * gib - 1, 256 * mib, true},        // at least 256 MiB
      {"always [madvise] never", 0, 256 * mib, true},                  // memory unknown
      {"always [madvise] never", 2 * gib + 3 * mib, 512 * mib, true},  // whole huge pages
      {"[always] madvise never", 24 * gib, 0, false},  // the kernel gives them unasked
      {"always madvise [never]", 24 * gib, 0, false},  // refused anyway
      {"", 24 * gib, 0, false},                        // setting unreadable
      {"madvise", 24 * gib, 0, false},                 // no choice marked
  };
  for (const Case& c : cases) {
    const app::HeapPlan plan = app::heap_plan(c.thp_enabled, c.physical);
    EXPECT_EQ(plan.huge_reserve, c.reserve) << c.thp_enabled << ", " << c.physical;
    EXPECT_EQ(plan.top_pad, 64 * mib) << c.thp_enabled;
    EXPECT_EQ(plan.one_heap, c.one_heap) << c.thp_enabled;
  }
}

// The run on a thread of its own gives back what it returns and what it throws, from a thread
// other than the caller's.
TEST(RunOnPreparedHeap, ReturnsAndThrowsAsTheWorkDoes) {
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id ran_on;
  EXPECT_EQ(app::run_on_prepared_heap([&] {
              ran_on = std::this_thread::get_id();
              return 7;
            }),
            7);
  EXPECT_NE(ran_on, caller);
  EXPECT_THROW(app::run_on_prepared_heap([]() -> int { throw std::runtime_error("failed"); }),
               std::runtime_error);
}

}  // namespace
