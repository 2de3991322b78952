/*
 * Formats blocks of text on worker threads and emits them in the order they were added. add()
 * queues each block's future, and the oldest is always settled first, so a fast later block cannot
 * overtake a slow earlier one. Emitted buffers go to spare_ for reuse.
 */
#include "xlsx/ordered_blocks.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "xlsx/task_pool.h"

namespace xlsx {

OrderedBlocks::OrderedBlocks(Emit emit, unsigned workers) : emit_(std::move(emit)) {
  workers_ = workers != 0 ? workers : std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

// Waits for unfinished blocks but does not emit them; finish() must be called for that.
OrderedBlocks::~OrderedBlocks() {
  for (auto& block : in_flight_) {
    if (block.valid()) block.wait();
  }
}

void OrderedBlocks::add(Format format) {
  std::string buffer;
  if (!spare_.empty()) {
    buffer = std::move(spare_.back());
    spare_.pop_back();
  }
  if (workers_ <= 1) {
    format(buffer);
    emit_(buffer);
    buffer.clear();
    spare_.push_back(std::move(buffer));
    return;
  }
  if (!pool_) pool_ = std::make_unique<TaskPool>(workers_);
  auto task = std::make_shared<std::packaged_task<std::string()>>(
      [format = std::move(format), out = std::move(buffer)]() mutable {
        format(out);
        return std::move(out);
      });
  in_flight_.push_back(task->get_future());
  pool_->post([task] { (*task)(); });
  // One block more than there are workers keeps every core busy while the caller settles the
  // next block, and bounds the memory the texts take.
  while (in_flight_.size() > workers_) emit_oldest();
}

void OrderedBlocks::finish() {
  while (!in_flight_.empty()) emit_oldest();
}

void OrderedBlocks::emit_oldest() {
  std::future<std::string> block = std::move(in_flight_.front());
  in_flight_.pop_front();
  // get() blocks until the text is ready and rethrows on this thread whatever the formatting
  // threw.
  std::string text = block.get();
  emit_(text);
  text.clear();
  spare_.push_back(std::move(text));
}

}  // namespace xlsx
