// Calls handed from a worker thread to the event thread: where they run, in which order, and what
// the worker gets back when a call fails or never runs.
#include "window/event_thread_calls.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "window/test_support.h"

namespace window {
namespace {

TEST(EventThreadCalls, RunOnTheEventThreadInTheOrderTheyWereHandedOver) {
  application();
  EventThreadCalls calls(nullptr);
  std::vector<std::string> order;  // touched on the event thread only
  bool all_on_event_thread = true;
  std::atomic<bool> finished{false};
  std::string seen_by_worker;
  std::thread worker([&] {
    calls.post([&] {
      all_on_event_thread &= on_event_thread();
      order.push_back("posted");
    });
    calls.run([&] {
      all_on_event_thread &= on_event_thread();
      order.push_back("run");
    });
    // run() returned after its call, which came after the posted one.
    calls.run([&] { seen_by_worker = order.back(); });
    finished = true;
  });
  EXPECT_TRUE(wait_for([&] { return finished.load(); }));
  worker.join();
  EXPECT_EQ(order, (std::vector<std::string>{"posted", "run"}));
  EXPECT_EQ(seen_by_worker, "run");
  EXPECT_TRUE(all_on_event_thread);

  // On the event thread itself a call runs at once.
  bool ran = false;
  calls.run([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST(EventThreadCalls, AFailureComesBackToTheWaitingThread) {
  application();
  EventThreadCalls calls(nullptr);
  std::string failure;
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    try {
      calls.run([] { throw std::runtime_error("the dialog failed"); });
    } catch (const std::runtime_error& error) {
      failure = error.what();
    }
    finished = true;
  });
  EXPECT_TRUE(wait_for([&] { return finished.load(); }));
  worker.join();
  EXPECT_EQ(failure, "the dialog failed");
}

// The object dies while a worker waits for a call the event thread has not reached: the worker
// wakes with an internal error instead of waiting for good, and queued calls never run.
TEST(EventThreadCalls, AWorkerWaitingWhenTheObjectDiesWakesWithAnError) {
  application();
  auto calls = std::make_unique<EventThreadCalls>(nullptr);
  bool posted_ran = false;
  std::string failure;
  std::thread worker([&] {
    calls->post([&] { posted_ran = true; });
    try {
      calls->run([] {});
    } catch (const std::logic_error& error) {
      failure = error.what();
    }
  });
  // No events are processed here: both calls stay queued until the object is gone.
  while (calls->queued() < 2) std::this_thread::yield();
  calls.reset();
  worker.join();
  QCoreApplication::processEvents();
  EXPECT_FALSE(posted_ran);
  EXPECT_EQ(failure, "internal error: the window closed before a call to it ran");
}

}  // namespace
}  // namespace window
