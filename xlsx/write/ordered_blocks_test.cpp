// Blocks formatted side by side come out in the order they were added.
#include "xlsx/write/ordered_blocks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "xlsx/write/task_pool.h"

namespace xlsx {
namespace {

// Whether on threads of their own or on a pool that several parts share in turn.
TEST(OrderedBlocks, BlocksComeOutInOrderWhateverTheirSpeed) {
  TaskPool shared(3);
  for (const unsigned workers : {1u, 2u, 4u, 0u, 0u}) {
    std::string out;
    std::optional<OrderedBlocks> blocks;
    auto emit = [&out](std::string& text) { out += text + ","; };
    if (workers == 0) {
      blocks.emplace(emit, &shared);
    } else {
      blocks.emplace(emit, workers);
    }
    std::string expected;
    for (int k = 0; k < 40; ++k) {
      // Early blocks take longest, so later ones finish first.
      blocks->add([k](std::string& text) {
        std::this_thread::sleep_for(std::chrono::microseconds((40 - k) * 50));
        text = std::to_string(k);
      });
      expected += std::to_string(k) + ",";
    }
    blocks->finish();
    EXPECT_EQ(out, expected) << workers << " workers (0: the shared pool)";
  }
}

TEST(OrderedBlocks, ALoneBlockIsFormattedOnTheCallersThread) {
  std::thread::id formatted_on;
  std::string out;
  // Four workers are allowed, yet the lone block is held until finish() formats it, so
  // formatted_on needs no lock.
  OrderedBlocks blocks([&out](std::string& text) { out += text; }, 4);
  blocks.add([&formatted_on](std::string& text) {
    formatted_on = std::this_thread::get_id();
    text = "only";
  });
  blocks.finish();
  EXPECT_EQ(out, "only");
  EXPECT_EQ(formatted_on, std::this_thread::get_id());
}

TEST(OrderedBlocks, AFailedBlockIsRethrownAfterTheBlocksBeforeIt) {
  std::string out;
  // The failure may surface in a later add() or in finish(), so both sit inside the lambda, which
  // also destroys blocks before out is checked.
  auto run = [&out] {
    OrderedBlocks blocks([&out](std::string& text) { out += text; }, 2);
    blocks.add([](std::string& text) { text = "a"; });
    blocks.add([](std::string&) { throw std::runtime_error("block b failed"); });
    blocks.add([](std::string& text) { text = "c"; });
    blocks.add([](std::string& text) { text = "d"; });
    blocks.finish();
  };
  EXPECT_THROW(run(), std::runtime_error);
  // Emission stops at the failed block: c and d may have been formatted, but their text is
  // dropped.
  EXPECT_EQ(out, "a");
}

}  // namespace
}  // namespace xlsx
