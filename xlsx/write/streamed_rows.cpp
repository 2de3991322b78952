#include "xlsx/write/streamed_rows.h"

#include <pthread.h>

#include <algorithm>

namespace xlsx {
namespace {

// Batches made ahead of the caller: enough to keep the maker busy while the caller settles one,
// few enough that the rows in waiting take little memory.
constexpr std::size_t kAhead = 2;

}  // namespace

StreamedRows::StreamedRows(const RowStream& stream, std::size_t batch_rows)
    : maker_([this, &stream, batch_rows] {
        make_all(stream, std::max<std::size_t>(batch_rows, 1));
      }) {}

StreamedRows::~StreamedRows() {
  {
    MutexLock lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  maker_.join();
}

void StreamedRows::make_all(const RowStream& stream, std::size_t batch_rows) {
  // Named for debuggers and thread reports (and for the tests that make this thread fail).
  ::pthread_setname_np(::pthread_self(), thread_name);
  try {
    const std::size_t n = stream.size();
    for (std::size_t first = 0; first < n; first += batch_rows) {
      auto batch = std::make_shared<std::vector<Row>>();
      stream.make(first, std::min(n, first + batch_rows), *batch);
      MutexLock lock(mutex_);
      lock.wait(changed_,
                [this]() REQUIRES(mutex_) { return stopping_ || ready_.size() < kAhead; });
      if (stopping_) return;
      ready_.push_back(std::move(batch));
      changed_.notify_all();
    }
  } catch (...) {
    MutexLock lock(mutex_);
    failure_ = std::current_exception();
  }
  MutexLock lock(mutex_);
  done_ = true;
  changed_.notify_all();
}

StreamedRows::Batch StreamedRows::next() {
  MutexLock lock(mutex_);
  lock.wait(changed_, [this]() REQUIRES(mutex_) { return !ready_.empty() || done_; });
  if (!ready_.empty()) {
    Batch batch = std::move(ready_.front());
    ready_.pop_front();
    changed_.notify_all();
    return batch;
  }
  if (failure_) std::rethrow_exception(failure_);
  return nullptr;
}

}  // namespace xlsx
