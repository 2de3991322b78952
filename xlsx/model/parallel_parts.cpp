/*
 * Fans a job out over threads, each part keeping its exception in a slot of its own, so no lock is
 * needed.
 */
#include "xlsx/model/parallel_parts.h"

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace xlsx {

void for_each_part(std::size_t parts, const std::function<void(std::size_t)>& work) {
  std::vector<std::exception_ptr> failures(parts);
  auto run = [&](std::size_t part) {
    try {
      work(part);
    } catch (...) {
      // An exception escaping a helper's thread function would end the program through
      // std::terminate.
      failures[part] = std::current_exception();
    }
  };
  std::vector<std::size_t> here = {0};
  {
    std::vector<std::jthread> helpers;  // joined when the block ends
    for (std::size_t part = 1; part < parts; ++part) {
      try {
        helpers.emplace_back(run, part);
      } catch (const std::system_error&) {
        here.push_back(part);
      }
    }
    // The list holds part 0 from the start, so zero parts must skip it.
    if (parts > 0) {
      for (const std::size_t part : here) run(part);
    }
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace xlsx
