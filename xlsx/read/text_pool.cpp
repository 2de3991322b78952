#include "xlsx/read/text_pool.h"

#include <functional>

namespace xlsx {

Text TextPool::intern(std::string_view text, Recent& recent) {
  // A short text is held in place, so there is nothing to share.
  if (text.size() <= Text::inline_capacity) return Text(text);
  const std::uint64_t full = std::hash<std::string_view>{}(text);
  Recent::Entry& entry = recent.entries_[full >> (64 - Recent::kBits)];
  // Counted a few thousand at a time: the counts are shared by every reading thread.
  if (++recent.looked_for_ == 4096) tell(recent);
  if (entry.hash == full && entry.text.view() == text) {
    ++recent.found_;
    return entry.text;
  }
  if (closed_.load(std::memory_order_relaxed)) return Text(text);
  bool met = false;
  Text pooled = intern(text, full, met);
  recent.found_ += met ? 1 : 0;
  // Only a text the pool held already joins the recent ones: a text met once, as most of a
  // column of names or codes are, would only push out one that repeats.
  if (met) {
    entry.text = pooled;
    entry.hash = full;
  }
  return pooled;
}

void TextPool::tell(Recent& recent) {
  const std::uint64_t looked_for =
      looked_for_.fetch_add(recent.looked_for_, std::memory_order_relaxed) + recent.looked_for_;
  const std::uint64_t found =
      found_.fetch_add(recent.found_, std::memory_order_relaxed) + recent.found_;
  recent.looked_for_ = recent.found_ = 0;
  if (looked_for >= kTrial && found * kFewFound < looked_for) {
    closed_.store(true, std::memory_order_relaxed);
  }
}

Text TextPool::intern(std::string_view text, std::uint64_t full, bool& met) {
  const std::uint32_t hash = TextSlots::hash_of(full);
  Shard& shard = shards_[hash >> (32 - kShardBits)];
  const std::lock_guard lock(shard.mutex);
  bool added = false;
  const std::uint32_t k = shard.table.find_or_add(
      text, hash, static_cast<std::uint32_t>(shard.texts.size()),
      [&shard](std::uint32_t i) { return shard.texts[i].view(); }, added);
  if (added) shard.texts.emplace_back(text);
  met = !added;
  return shard.texts[k];
}

}  // namespace xlsx
