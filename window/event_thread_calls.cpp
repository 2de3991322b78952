#include "window/event_thread_calls.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <memory>
#include <stdexcept>
#include <utility>

namespace window {

namespace {

// The only events this object receives: each one carries out the next queued call.
constexpr QEvent::Type next_call = QEvent::User;

}  // namespace

EventThreadCalls::EventThreadCalls(QObject* parent) : QObject(parent) {}

EventThreadCalls::~EventThreadCalls() {
  xlsx::MutexLock lock(mutex_);
  for (Pending& pending : pending_) {
    if (pending.waiter == nullptr) continue;
    pending.waiter->failure = std::make_exception_ptr(
        std::logic_error("internal error: the window closed before a call to it ran"));
    pending.waiter->done = true;
  }
  pending_.clear();
  finished_.notify_all();
  lock.wait(left_, [this]() REQUIRES(mutex_) { return waiting_ == 0; });
}

void EventThreadCalls::run(const std::function<void()>& call) {
  if (QThread::currentThread() == thread()) {
    call();
    return;
  }
  Waiter waiter;
  xlsx::MutexLock lock(mutex_);
  enqueue({[&call] { call(); }, &waiter});
  ++waiting_;
  lock.wait(finished_, [&waiter]() REQUIRES(mutex_) { return waiter.done; });
  // Notified under the lock: once it is let go, the object may be destroyed.
  if (--waiting_ == 0) left_.notify_all();
  lock.unlock();
  if (waiter.failure) std::rethrow_exception(waiter.failure);
}

void EventThreadCalls::post(std::function<void()> call) {
  xlsx::MutexLock lock(mutex_);
  enqueue({std::move(call), nullptr});
}

std::size_t EventThreadCalls::queued() {
  xlsx::MutexLock lock(mutex_);
  return pending_.size();
}

// Under the lock, the event made before the call is queued and posted after: the event thread,
// which takes the call under the lock, finds the event and everything else of this thread's
// complete, and the object cannot die between the two.
void EventThreadCalls::enqueue(Pending pending) {
  auto wake = std::make_unique<QEvent>(next_call);
  pending_.push_back(std::move(pending));
  QCoreApplication::postEvent(this, wake.release());
}

void EventThreadCalls::customEvent(QEvent* event) {
  Pending next;
  {
    // Taken before the event is looked at: the event was made by the thread that queued the call.
    xlsx::MutexLock lock(mutex_);
    if (event->type() != next_call || pending_.empty()) return;
    next = std::move(pending_.front());
    pending_.pop_front();
  }
  std::exception_ptr failure;
  try {
    next.call();
  } catch (...) {
    failure = std::current_exception();
  }
  next.call = nullptr;  // it may refer to the waiting thread's stack, which is gone once it wakes
  if (next.waiter == nullptr) return;
  xlsx::MutexLock lock(mutex_);
  next.waiter->failure = std::move(failure);
  next.waiter->done = true;
  finished_.notify_all();
}

}  // namespace window
