#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

// A large part's XML made on several cores in pieces: the caller settles each block's ordered
// facts itself (shared-string and format indexes are numbered by first use), hands the block's
// formatting to a worker, and gets the blocks' text back strictly in the order they were added.
namespace xlsx {

class TaskPool;

class OrderedBlocks {
 public:
  // Makes one block's text into the string it is given (empty, possibly with capacity).
  using Format = std::function<void(std::string& out)>;
  // Takes one finished block's text; may leave capacity behind for reuse.
  using Emit = std::function<void(std::string& text)>;

  // `workers` 0 takes the machine's cores (at most four); 1 formats on the caller's thread. A part
  // of one block is formatted on the caller's thread too: the workers start with a second block.
  explicit OrderedBlocks(Emit emit, unsigned workers = 0);
  // The same on the threads of `pool`, which outlives the blocks; as many blocks are in flight as
  // it has threads. A null `pool` takes the machine's cores, as above.
  OrderedBlocks(Emit emit, TaskPool* pool);
  // Waits for the blocks still being formatted and drops their text.
  ~OrderedBlocks();
  OrderedBlocks(const OrderedBlocks&) = delete;
  OrderedBlocks& operator=(const OrderedBlocks&) = delete;

  // Queues a block; emits finished blocks while too many are in flight. A failure in a block's
  // formatting is rethrown here or by finish(), in block order.
  void add(Format format);
  // Emits every block still queued.
  void finish();

 private:
  void submit(Format format);
  // An emptied buffer kept from an earlier block, or a new one.
  std::string spare();
  void emit_oldest();
  // Formats on the caller's thread and emits at once.
  void format_here(const Format& format);

  Emit emit_;
  unsigned workers_;
  std::deque<std::future<std::string>> in_flight_;
  std::vector<std::string> spare_;
  Format first_;                // the first block, held until a second one comes
  TaskPool* pool_ = nullptr;    // the pool the blocks are formatted on, once a second block comes
  TaskPool* shared_ = nullptr;  // a pool given by the caller
  std::unique_ptr<TaskPool> own_pool_;  // otherwise started with the second block; declared
                                        // last, so its threads end before the blocks they fill go
};

}  // namespace xlsx
