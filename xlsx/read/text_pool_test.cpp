// The pool that keeps a workbook's own cell texts once, filled from several threads at once.
#include "xlsx/read/text_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace xlsx {
namespace {

TEST(TextPool, EqualTextsShareOneBlockWhateverThreadMetThemFirst) {
  TextPool pool;
  constexpr int kThreads = 8;
  constexpr int kTexts = 3000;  // enough for every shard to grow several times
  const auto text_of = [](int k) { return "品目 note " + std::to_string(k); };
  std::vector<std::vector<Text>> got(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        TextPool::Recent recent;
        // Each thread walks the texts from a place of its own, so that first meetings differ.
        for (int n = 0; n < kTexts; ++n)
          got[t].push_back(pool.intern(text_of((n + t * 389) % kTexts), recent));
      });
    }
  }
  for (int t = 0; t < kThreads; ++t) {
    for (int n = 0; n < kTexts; ++n) {
      const int k = (n + t * 389) % kTexts;
      const Text& first = got[0][static_cast<std::size_t>(k)];  // thread 0 starts at 0
      ASSERT_EQ(got[t][static_cast<std::size_t>(n)].view(), text_of(k));
      EXPECT_EQ(got[t][static_cast<std::size_t>(n)].storage(), first.storage()) << text_of(k);
    }
  }
  TextPool::Recent recent;
  // Texts that differ only in their last byte, or in length, stay apart; short ones are in place.
  EXPECT_NE(pool.intern("abcdefgh1", recent).storage(), pool.intern("abcdefgh2", recent).storage());
  EXPECT_NE(pool.intern("abcdefgh", recent).storage(), pool.intern("abcdefgh ", recent).storage());
  EXPECT_EQ(pool.intern("short", recent).storage(), nullptr);
  EXPECT_EQ(pool.intern("", recent).view(), "");
}

// Texts unlike one another close the pool once the trial is over: later texts are texts of their
// own, even repeated ones. Texts that repeat keep it open.
TEST(TextPool, ClosesWhenTheTextsSeldomRepeat) {
  const auto long_text = [](const char* what, std::uint64_t k) {
    return std::string(what) + " number " + std::to_string(k);
  };
  TextPool unlike;
  TextPool::Recent recent;
  for (std::uint64_t k = 0; k < TextPool::kTrial + 4096; ++k)
    unlike.intern(long_text("id", k), recent);
  EXPECT_NE(unlike.intern("a repeated note", recent).storage(),
            unlike.intern("a repeated note", recent).storage());

  TextPool alike;
  recent = TextPool::Recent();
  for (std::uint64_t k = 0; k < TextPool::kTrial + 4096; ++k) {
    alike.intern(long_text("note", k % 1000), recent);
  }
  EXPECT_EQ(alike.intern("a repeated note", recent).storage(),
            alike.intern("a repeated note", recent).storage());
}

}  // namespace
}  // namespace xlsx
