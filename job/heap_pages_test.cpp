#include "job/heap_pages.h"

#include <gtest/gtest.h>

namespace {

TEST(HugePageTunables, AddsTheSettingsTheUserDoesNotName) {
  struct Case {
    const char* current;
    std::string expected;
  };
  const std::string ours = "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=67108864";
  const Case cases[] = {
      {nullptr, ours},
      {"", ours},
      {"glibc.malloc.check=3", "glibc.malloc.check=3:" + ours},
      {"glibc.malloc.top_pad=0", "glibc.malloc.top_pad=0:glibc.malloc.hugetlb=1"},
      // A longer name that starts like one of ours is another setting.
      {"glibc.malloc.top_pad_x=1", "glibc.malloc.top_pad_x=1:" + ours},
      // Already restarted, or the user chose: no restart.
      {ours.c_str(), ""},
      {"glibc.malloc.hugetlb=0", ""},
      {"glibc.malloc.check=3:glibc.malloc.hugetlb=2", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(job::huge_page_tunables(c.current), c.expected) << (c.current ? c.current : "null");
  }
}

}  // namespace
