#include "job/heap_pages.h"

#include <cstdlib>
#include <string_view>

#if defined(__linux__) && defined(__GLIBC__)
#include <unistd.h>
#endif

namespace job {
namespace {

constexpr std::string_view huge_pages = "glibc.malloc.hugetlb";

// Huge pages for the heap, which grows in 64 MiB steps so that each step is worth backing with
// them. (One arena for all threads was tried: the two sheet readers then wait on each other.)
constexpr std::string_view settings[] = {
    "glibc.malloc.hugetlb=1",
    "glibc.malloc.top_pad=67108864",
};

bool names(std::string_view tunables, std::string_view setting) {
  const std::string_view name = setting.substr(0, setting.find('='));
  std::size_t start = 0;
  while (start <= tunables.size()) {
    std::size_t end = tunables.find(':', start);
    if (end == std::string_view::npos) end = tunables.size();
    const std::string_view item = tunables.substr(start, end - start);
    if (item.substr(0, item.find('=')) == name) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string huge_page_tunables(const char* current) {
  const std::string_view user = current != nullptr ? current : "";
  if (names(user, huge_pages)) return {};
  std::string value(user);
  for (std::string_view s : settings) {
    if (names(user, s)) continue;
    if (!value.empty()) value += ':';
    value += s;
  }
  return value;
}

void restart_with_huge_heap_pages(char** argv) {
#if defined(__linux__) && defined(__GLIBC__)
  const char* user = std::getenv("GLIBC_TUNABLES");
  const std::string saved = user != nullptr ? user : "";
  const std::string tunables = huge_page_tunables(user);
  if (tunables.empty() || argv == nullptr || argv[0] == nullptr) return;
  if (setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0) return;
  execv("/proc/self/exe", argv);
  // The restart failed: carry on with ordinary pages and the user's environment as it was.
  if (user != nullptr) {
    setenv("GLIBC_TUNABLES", saved.c_str(), 1);
  } else {
    unsetenv("GLIBC_TUNABLES");
  }
#else
  (void)argv;
#endif
}

}  // namespace job
