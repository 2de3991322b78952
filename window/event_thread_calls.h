#pragma once

#include <QObject>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>

#include "xlsx/model/thread_annotations.h"

class QEvent;

namespace window {

// Calls that other threads hand to the event thread of one object: the worker's only way to reach
// a control or a dialog. The calls wait in a queue under a mutex of this class; a posted event
// only wakes the event thread to take the next one. So every hand-over, both ways, goes through
// this mutex and condition variable, which ThreadSanitizer sees, and not through the toolkit's
// queued or blocking connections, whose locks live in its uninstrumented libraries.
class EventThreadCalls : public QObject {
 public:
  // Lives on the thread of `parent`, and dies with it.
  explicit EventThreadCalls(QObject* parent);
  // A thread still waiting for a call that never ran wakes with a failure; the object is gone
  // only once every waiting thread has let go of it.
  ~EventThreadCalls() override;

  // Runs `call` on the event thread and waits until it has returned; directly when called there.
  // A failure of the call is caught on the event thread and thrown again here: an exception never
  // unwinds through the toolkit's event loop, which would leave the caller waiting for good.
  void run(const std::function<void()>& call);
  // Queues `call` for the event thread and returns at once. A failure of it has nobody to go to
  // and is dropped; calls still queued when the object dies are dropped too.
  void post(std::function<void()> call);
  // How many calls wait for the event thread.
  std::size_t queued();

 protected:
  void customEvent(QEvent* event) override;

 private:
  // The caller of run() waits on this, on its own stack, until `done`; under mutex_.
  struct Waiter {
    bool done = false;
    std::exception_ptr failure;
  };
  struct Pending {
    std::function<void()> call;
    Waiter* waiter = nullptr;  // none for a posted call
  };

  void enqueue(Pending pending) REQUIRES(mutex_);

  xlsx::Mutex mutex_;
  std::condition_variable finished_;  // a waiter's call is done
  std::condition_variable left_;      // a waiter has returned, with waiting_ lower
  std::deque<Pending> pending_ GUARDED_BY(mutex_);
  int waiting_ GUARDED_BY(mutex_) = 0;  // threads inside run() that wait for their call
};

}  // namespace window
