#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

#include "xlsx/model/thread_annotations.h"
#include "xlsx/model/worksheet.h"

namespace xlsx {

// The rows of a RowStream, made in batches on a thread of their own a little ahead of the
// caller, who writes the batch before while the next one is made.
class StreamedRows {
 public:
  using Batch = std::shared_ptr<std::vector<Row>>;
  // The name of the thread that makes the rows.
  static constexpr const char* thread_name = "velmora rows";

  // Batches of `batch_rows` rows (at least one).
  StreamedRows(const RowStream& stream, std::size_t batch_rows);
  // Stops the maker after the batch it is on.
  ~StreamedRows();
  StreamedRows(const StreamedRows&) = delete;
  StreamedRows& operator=(const StreamedRows&) = delete;

  // The next batch in order, or null after the last. Rethrows the maker's failure in its place.
  Batch next();

 private:
  void make_all(const RowStream& stream, std::size_t batch_rows);

  Mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> ready_ GUARDED_BY(mutex_);
  std::exception_ptr failure_ GUARDED_BY(mutex_);
  bool done_ GUARDED_BY(mutex_) = false;
  bool stopping_ GUARDED_BY(mutex_) = false;
  std::thread maker_;  // last: it starts once everything it uses exists
};

}  // namespace xlsx
