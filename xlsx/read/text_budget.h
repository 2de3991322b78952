#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace xlsx {

// The text a workbook's cells show, counted against a limit while the sheets are read. A shared
// string counts once for every cell that shows it: the cells share one copy, but row texts and
// reports spell it out per cell, so a small file whose cells all show one long string must not
// get past the reader. Thread-safe: the sheets of a workbook are read side by side.
class TextBudget {
 public:
  explicit TextBudget(std::uint64_t limit) : limit_(limit) {}

  // Adds `bytes`; false once the total passes the limit.
  bool charge(std::uint64_t bytes) {
    return used_.fetch_add(bytes, std::memory_order_relaxed) + bytes <= limit_;
  }
  // Takes back what an abandoned attempt at a sheet charged.
  void refund(std::uint64_t bytes) { used_.fetch_sub(bytes, std::memory_order_relaxed); }

  std::uint64_t limit() const { return limit_; }
  // "2 GiB" for a whole number of GiB, else the bytes: for error messages.
  std::string limit_text() const;

 private:
  const std::uint64_t limit_;
  std::atomic<std::uint64_t> used_{0};
};

}  // namespace xlsx
