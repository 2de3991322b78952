#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace app {

// How the program's heap meets transparent huge pages. A large comparison builds hundreds of
// megabytes of cells, and where huge pages are given only on request (the "madvise" setting, the
// Debian default) faulting that memory in 4 KiB pages costs more than the comparison itself.
struct HeapPlan {
  // Address space the main heap takes at once and asks huge pages for; 0 for none.
  std::size_t huge_reserve = 0;
  // How far the heap grows at a time beyond that.
  std::size_t top_pad = 0;
  // Whether every thread allocates from the main heap. Threads otherwise get heaps of their own,
  // which malloc maps without asking for huge pages; the reader and the detail builders fill
  // hundreds of megabytes from worker threads.
  bool one_heap = false;
};

// The plan for a kernel whose transparent-huge-page setting reads `thp_enabled` (the text of
// /sys/kernel/mm/transparent_hugepage/enabled, e.g. "always [madvise] never"; empty when it cannot
// be read) on a machine with `physical_bytes` of memory. Only "madvise" needs asking: "always"
// gives huge pages anyway and "never" refuses them. The reserve is address space, not memory:
// pages are faulted in only as the heap uses them.
HeapPlan heap_plan(std::string_view thp_enabled, std::size_t physical_bytes);

// Sets up the heap by heap_plan for this machine, inside the process; a small comparison
// touches only what it uses, so it costs no more than before. Where the program allocates through
// mimalloc, the plan is the C library's business: mimalloc commits each thread's first segment at
// once and keeps to small pages, as its heaps, one per thread, would fill huge pages only in part.
// Does nothing outside Linux with glibc. Call it first thing in main, before any thread starts.
void prepare_heap();

// For a run that holds its books only while it compares (no report): from here on the heap takes
// memory in huge pages where the kernel gives them on request, which faults it in and hands it
// back in a fraction of the time, for a higher peak. Does nothing where the program does not
// allocate through mimalloc.
void prefer_huge_pages();

// Runs `work` on a thread started after prepare_heap and returns what it returns. The heap's
// first memory for the main thread is mapped before prepare_heap can set anything up, in small
// pages, and a large comparison on the main thread read its first sheet about a third slower
// than on any other thread. The result (or the exception) comes back as soon as `work` ends;
// the thread is left waiting until the process ends, as handing back its heap after a large
// comparison takes a while. Call it from the main thread for the command line's run, once.
int run_on_prepared_heap(const std::function<int()>& work);

}  // namespace app
