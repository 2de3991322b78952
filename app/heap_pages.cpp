#include "app/heap_pages.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#if defined(VELMORA_HAVE_MIMALLOC)
#include <mimalloc.h>
#endif
#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace app {
namespace {

constexpr std::size_t mib = std::size_t{1} << 20;
constexpr std::size_t huge_page = 2 * mib;

// The setting in brackets, e.g. "madvise" from "always [madvise] never".
std::string_view chosen(std::string_view setting) {
  const std::size_t open = setting.find('[');
  const std::size_t close = setting.find(']', open);
  if (open == std::string_view::npos || close == std::string_view::npos) return {};
  return setting.substr(open + 1, close - open - 1);
}

}  // namespace

HeapPlan heap_plan(std::string_view thp_enabled, std::size_t physical_bytes) {
  HeapPlan plan;
  // Growing 64 MiB at a time keeps a large comparison from asking the kernel for memory
  // thousands of times.
  plan.top_pad = 64 * mib;
  if (chosen(thp_enabled) != "madvise") return plan;
  // A quarter of the machine's memory, within 256 MiB and 1 GiB: a comparison rarely needs more
  // heap, and address space beyond it would only be reserved for nothing.
  plan.huge_reserve = std::clamp(physical_bytes / 4, 256 * mib, 1024 * mib);
  plan.huge_reserve -= plan.huge_reserve % huge_page;
  plan.one_heap = true;
  return plan;
}

void prepare_heap() {
#if defined(__linux__) && defined(__GLIBC__)
  std::string setting;
  if (std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled"); in) {
    std::getline(in, setting);
  }
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  const std::size_t physical =
      pages > 0 && page > 0 ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(page) : 0;
  const HeapPlan plan = heap_plan(setting, physical);

#if defined(VELMORA_HAVE_MIMALLOC)
  // mimalloc serves the program, with a heap per thread, and nothing of the C library's heap is
  // used. Its large pages stay off even where the kernel gives huge pages on request: every heap
  // fills huge pages of its own, each only in part, and a large comparison peaked 1.1 to 1.5
  // times as high with them for 3 to 9 % less time. A thread's first segment is committed at
  // once, as the later ones are.
  mi_option_set(mi_option_eager_commit_delay, 0);
  return;
#endif
  if (plan.one_heap) mallopt(M_ARENA_MAX, 1);
  if (plan.huge_reserve > 0) {
    // The main heap grows once by the whole reserve, which is then marked for huge pages; the
    // freed top is kept, not trimmed, so later allocations are carved from it.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(plan.huge_reserve));
    mallopt(M_TOP_PAD, static_cast<int>(plan.huge_reserve));
    char* const before = static_cast<char*>(sbrk(0));
    void* blocks[64] = {};
    std::size_t used = 0;
    while (used < std::size(blocks) && static_cast<char*>(sbrk(0)) == before) {
      blocks[used++] = malloc(64 * 1024);
    }
    char* const after = static_cast<char*>(sbrk(0));
    for (std::size_t k = 0; k < used; ++k) free(blocks[k]);
    if (after > before) {
      const auto first =
          (reinterpret_cast<std::uintptr_t>(before) + huge_page - 1) / huge_page * huge_page;
      const auto last = reinterpret_cast<std::uintptr_t>(after) / huge_page * huge_page;
      if (last > first) {
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
      }
    }
  }
  mallopt(M_TOP_PAD, static_cast<int>(plan.top_pad));
#endif
}

void prefer_huge_pages() {
#if defined(VELMORA_HAVE_MIMALLOC)
  mi_option_enable(mi_option_large_os_pages);
#endif
}

int run_on_prepared_heap(const std::function<int()>& work) {
  // The result is taken as soon as `work` returns. The thread's own end hands back its heap, which
  // after a large comparison takes a noticeable while that a process about to end need not wait
  // for: the thread waits instead until the process ends.
  struct Outcome {
    std::mutex mutex;
    std::condition_variable done_changed;
    bool done = false;
    int result = 0;
    std::exception_ptr failure;
  };
  const auto outcome = std::make_shared<Outcome>();
  std::thread([outcome, &work] {
    int result = 0;
    std::exception_ptr failure;
    try {
      result = work();
    } catch (...) {
      failure = std::current_exception();
    }
    {
      const std::lock_guard lock(outcome->mutex);
      outcome->result = result;
      outcome->failure = failure;
      outcome->done = true;
    }
    outcome->done_changed.notify_one();
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }).detach();
  std::unique_lock lock(outcome->mutex);
  outcome->done_changed.wait(lock, [&] { return outcome->done; });
  if (outcome->failure) std::rethrow_exception(outcome->failure);
  return outcome->result;
}

}  // namespace app
