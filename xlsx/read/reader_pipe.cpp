/*
 * Hands inflated bytes from one producer thread to the calling thread through a bounded queue. The
 * producer copies each piece into a string and blocks while the queue is full; the consumer takes
 * pieces in order and gives their strings back for reuse. One mutex guards the queue, the spares
 * and the end flags. The end or an error of the producer travels through finish(), the consumer's
 * giving up through cancel().
 */
#include "xlsx/read/reader_pipe.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <string>
#include <thread>

#include "xlsx/model/thread_annotations.h"

namespace xlsx {
namespace {

constexpr std::size_t kPiece = stream_piece_bytes;
// With pieces of up to 256 KiB, at most 6 * 256 KiB = 1.5 MiB waits in the queue.
constexpr std::size_t kQueued = 6;
constexpr std::uint64_t kInflateHere = 1 << 20;

// Thrown inside the inflating thread's sink when the consumer has given up.
struct Cancelled {};

class Pipe {
 public:
  // Producer side; throws Cancelled once the consumer stopped.
  void push(const char* data, std::size_t n) {
    std::string piece;
    {
      MutexLock lock(mutex_);
      lock.wait(space_,
                [this]() REQUIRES(mutex_) { return queue_.size() < kQueued || cancelled_; });
      if (cancelled_) throw Cancelled{};
      if (!spare_.empty()) {
        piece = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    // Copied outside the lock, so the consumer is not held up. The room found above cannot vanish
    // meanwhile, as only this one producer adds pieces.
    piece.assign(data, n);
    {
      MutexLock lock(mutex_);
      queue_.push_back(std::move(piece));
    }
    ready_.notify_one();
  }

  void finish(std::exception_ptr error) {
    {
      MutexLock lock(mutex_);
      done_ = true;
      error_ = error;
    }
    ready_.notify_one();
  }

  void cancel() {
    {
      MutexLock lock(mutex_);
      cancelled_ = true;
    }
    space_.notify_one();
  }

  // Consumer side: the next piece, or false at the end. Rethrows the producer's error.
  bool pop(std::string& piece) {
    MutexLock lock(mutex_);
    // The caller's last piece returns as a spare; the empty string of the first call is too small
    // and is not kept.
    if (piece.capacity() >= kPiece) spare_.push_back(std::move(piece));
    lock.wait(ready_, [this]() REQUIRES(mutex_) { return !queue_.empty() || done_; });
    if (!queue_.empty()) {
      piece = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      space_.notify_one();
      return true;
    }
    // Reached only with the queue empty, so pieces inflated before an error still reach the sink
    // first.
    if (error_) std::rethrow_exception(error_);
    return false;
  }

 private:
  Mutex mutex_;
  std::condition_variable ready_, space_;
  std::deque<std::string> queue_ GUARDED_BY(mutex_);
  std::deque<std::string> spare_ GUARDED_BY(mutex_);
  bool done_ GUARDED_BY(mutex_) = false;
  bool cancelled_ GUARDED_BY(mutex_) = false;
  std::exception_ptr error_ GUARDED_BY(mutex_);
};

}  // namespace

void stream_in_background(const ZipPackage& package, std::string_view part,
                          const std::function<void(const char*, std::size_t)>& sink) {
  // A small part inflates here: a thread of its own would cost more than it saves.
  if (package.stated_size(part) <= kInflateHere) {
    package.stream(part, sink, kPiece);
    return;
  }
  // Declared before the thread that uses it, so it is destroyed after that thread has joined.
  Pipe pipe;
  std::jthread inflater([&] {
    try {
      package.stream(
          part, [&pipe](const char* data, std::size_t n) { pipe.push(data, n); }, kPiece);
      pipe.finish(nullptr);
    } catch (const Cancelled&) {
      pipe.finish(nullptr);
    } catch (...) {
      pipe.finish(std::current_exception());
    }
  });
  try {
    std::string piece;
    while (pipe.pop(piece)) sink(piece.data(), piece.size());
  } catch (...) {
    // Must precede the join: a producer waiting on a full queue would otherwise never wake.
    pipe.cancel();
    inflater.join();
    throw;
  }
  inflater.join();
}

}  // namespace xlsx
