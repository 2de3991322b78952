#pragma once

#include <string>

namespace job {

// Restarts the program once so that glibc backs its heap with transparent huge pages, then
// returns in the restarted process. A large comparison builds hundreds of megabytes of cells,
// and where huge pages are given only on request (the "madvise" setting, the Debian default)
// faulting that memory in 4 KiB pages costs more than the comparison itself. glibc reads the
// request from GLIBC_TUNABLES at start-up only, hence the restart. Does nothing when the
// tunables already name the huge-page setting (so it restarts at most once), outside Linux with
// glibc, and when the restart fails. Call it first thing in main, before any thread starts.
void restart_with_huge_heap_pages(char** argv);

// The GLIBC_TUNABLES value for the restart, given the value in the environment (nullptr when
// unset): the settings the program asks for appended to the user's own, leaving out any the user
// names. Empty when no restart is needed because `current` already names the huge-page setting.
std::string huge_page_tunables(const char* current);

}  // namespace job
