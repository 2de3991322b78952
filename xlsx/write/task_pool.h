#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

#include "xlsx/model/thread_annotations.h"

namespace xlsx {

// Threads that run tasks in the order they come. Long-lived workers, not a thread per task: a
// thread's first allocations cost fresh memory, and a part is made of hundreds of tasks. The
// threads start with the first task, so a pool that a whole package shares costs nothing while
// its parts are small. Tasks are posted from one thread.
class TaskPool {
 public:
  explicit TaskPool(unsigned threads);
  // Lets the threads finish the tasks posted so far, then joins them.
  ~TaskPool() { stop(); }
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  // The threads the pool runs once started.
  unsigned size() const { return size_; }
  // Throws std::system_error, with no task queued, when the threads cannot start.
  void post(std::function<void()> task);

 private:
  void start();
  void stop();
  void run();

  unsigned size_;
  Mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_ GUARDED_BY(mutex_);
  bool stop_ GUARDED_BY(mutex_) = false;
  std::vector<std::jthread> threads_;  // declared last: joined before the state they use goes
};

}  // namespace xlsx
