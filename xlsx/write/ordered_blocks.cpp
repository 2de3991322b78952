/*
 * Formats blocks on pool threads and passes their texts to emit_ on the caller's thread in the
 * order added. add() holds the first block back; the second picks the pool, and both go through
 * submit(), which queues a future for each. emit_oldest() waits on the front future, so a later
 * block that ends sooner stays queued. finish() must run to get the remaining texts out.
 */
#include "xlsx/write/ordered_blocks.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "xlsx/write/task_pool.h"

namespace xlsx {

OrderedBlocks::OrderedBlocks(Emit emit, unsigned workers) : emit_(std::move(emit)) {
  workers_ = workers != 0 ? workers : std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

OrderedBlocks::OrderedBlocks(Emit emit, TaskPool* pool)
    : OrderedBlocks(std::move(emit), pool != nullptr ? pool->size() : 0u) {
  // A pool of one thread gives workers_ 1, so add() never posts to it.
  shared_ = pool;
}

OrderedBlocks::~OrderedBlocks() {
  for (auto& block : in_flight_) {
    // A packaged_task's future does not wait when destroyed, and a shared pool's threads outlive
    // this object.
    if (block.valid()) block.wait();
  }
}

void OrderedBlocks::add(Format format) {
  if (workers_ <= 1) {
    format_here(format);
    return;
  }
  if (!pool_ && !first_) {
    first_ = std::move(format);
    return;
  }
  if (!pool_) {
    if (shared_ == nullptr) own_pool_ = std::make_unique<TaskPool>(workers_);
    pool_ = shared_ != nullptr ? shared_ : own_pool_.get();
    submit(std::move(first_));
    first_ = nullptr;
  }
  submit(std::move(format));
}

void OrderedBlocks::finish() {
  if (first_) {
    format_here(first_);
    first_ = nullptr;
  }
  while (!in_flight_.empty()) emit_oldest();
}

std::string OrderedBlocks::spare() {
  if (spare_.empty()) return {};
  std::string buffer = std::move(spare_.back());
  spare_.pop_back();
  return buffer;
}

void OrderedBlocks::format_here(const Format& format) {
  std::string buffer = spare();
  format(buffer);
  emit_(buffer);
  buffer.clear();
  spare_.push_back(std::move(buffer));
}

void OrderedBlocks::submit(Format format) {
  auto task = std::make_shared<std::packaged_task<std::string()>>(
      [format = std::move(format), out = spare()]() mutable {
        format(out);
        return std::move(out);
      });
  in_flight_.push_back(task->get_future());
  pool_->post([task] { (*task)(); });
  // One block more than there are workers keeps every core busy while the caller settles the
  // next block, and bounds the memory the texts take.
  while (in_flight_.size() > workers_) emit_oldest();
}

void OrderedBlocks::emit_oldest() {
  std::future<std::string> block = std::move(in_flight_.front());
  // Off the queue before get(), which may rethrow the block's failure.
  in_flight_.pop_front();
  std::string text = block.get();
  emit_(text);
  text.clear();
  spare_.push_back(std::move(text));
}

}  // namespace xlsx
