/*
 * Worker threads take tasks from one locked queue and run them outside the lock. The first post()
 * starts them; stop() sets stop_, wakes them all and joins them.
 */
#include "xlsx/write/task_pool.h"

#include <algorithm>

namespace xlsx {

TaskPool::TaskPool(unsigned threads) : size_(std::max(threads, 1u)) {}

void TaskPool::start() {
  try {
    for (unsigned i = 0; i < size_; ++i) threads_.emplace_back([this] { run(); });
  } catch (...) {
    stop();  // the threads already started end before the error leaves
    MutexLock lock(mutex_);
    stop_ = false;  // a later task tries again
    throw;
  }
}

void TaskPool::post(std::function<void()> task) {
  if (threads_.empty()) start();
  {
    MutexLock lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void TaskPool::stop() {
  {
    MutexLock lock(mutex_);
    stop_ = true;
  }
  ready_.notify_all();
  // Destroying a jthread joins it, so the mutex must be free here for run() to finish.
  threads_.clear();
}

void TaskPool::run() {
  while (true) {
    std::function<void()> task;
    {
      MutexLock lock(mutex_);
      lock.wait(ready_, [this]() REQUIRES(mutex_) { return stop_ || !tasks_.empty(); });
      // Empty here means stop_ is set; tasks still queued are run first.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace xlsx
