#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

#include "xlsx/model/thread_annotations.h"

namespace xlsx {

// Threads that run tasks in the order they come. Long-lived workers, not a thread per task: a
// thread's first allocations cost fresh memory, and a part is made of hundreds of tasks.
class TaskPool {
 public:
  explicit TaskPool(unsigned threads);
  // Lets the threads finish the tasks posted so far, then joins them.
  ~TaskPool() { stop(); }
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void post(std::function<void()> task);

 private:
  void stop();
  void run();

  Mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_ GUARDED_BY(mutex_);
  bool stop_ GUARDED_BY(mutex_) = false;
  std::vector<std::jthread> threads_;  // declared last: joined before the state they use goes
};

}  // namespace xlsx
