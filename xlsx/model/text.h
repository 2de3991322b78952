#pragma once

#include <atomic>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace xlsx {

// An immutable UTF-8 text that costs one word in a cell and is cheap to copy. Up to seven bytes
// are held in place; a longer text lives in one heap block that every copy shares (reference
// counted, so copies may be made and dropped on any thread, as with std::shared_ptr). Cells that
// show one shared string of a workbook, and the report's copies of those cells, hold one block.
class Text {
 public:
  static constexpr std::size_t inline_capacity = 7;

  Text() noexcept = default;
  // Implicit, so that a CellValue takes a text as readily as it took a std::string.
  Text(std::string_view text);  // NOLINT(google-explicit-constructor)
  Text(const std::string& text) : Text(std::string_view(text)) {}
  Text(const char* text) : Text(std::string_view(text)) {}

  Text(const Text& other) noexcept : bits_(other.bits_) { retain(); }
  Text(Text&& other) noexcept : bits_(other.bits_) { other.bits_ = empty_bits; }
  Text& operator=(const Text& other) noexcept {
    Text copy(other);
    swap(copy);
    return *this;
  }
  Text& operator=(Text&& other) noexcept {
    Text moved(std::move(other));
    swap(moved);
    return *this;
  }
  ~Text() { release(); }

  void swap(Text& other) noexcept { std::swap(bits_, other.bits_); }

  const char* data() const noexcept {
    if (is_inline()) return reinterpret_cast<const char*>(&bits_) + 1;
    return reinterpret_cast<const char*>(block() + 1);
  }
  std::size_t size() const noexcept {
    return is_inline() ? static_cast<std::size_t>((bits_ & 0xFF) >> 1) : block()->size;
  }
  bool empty() const noexcept { return size() == 0; }
  std::string_view view() const noexcept { return {data(), size()}; }
  operator std::string_view() const noexcept { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }

  // The heap block this text lives in, nullptr for a text held in place. Copies of one text share
  // it.
  const void* storage() const noexcept { return is_inline() ? nullptr : block(); }

  friend bool operator==(const Text& a, const Text& b) noexcept {
    return a.bits_ == b.bits_ || a.view() == b.view();
  }
  friend bool operator==(const Text& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const Text& a, const std::string& b) noexcept { return a.view() == b; }
  friend bool operator==(const Text& a, const char* b) noexcept {
    return a.view() == std::string_view(b);
  }
  friend std::strong_ordering operator<=>(const Text& a, const Text& b) noexcept {
    return a.view() <=> b.view();
  }

 private:
  // A block's header; the bytes of the text follow it.
  struct Block {
    std::atomic<std::uint32_t> refs;
    std::uint32_t size;
  };
  // The low bit of bits_ tells the two forms apart: 1 in place (the low byte then holds the
  // length times two plus one, and the bytes follow it in memory), 0 a pointer to a Block.
  static_assert(std::endian::native == std::endian::little,
                "in-place texts follow the length byte in memory on little-endian machines");
  static constexpr std::uint64_t empty_bits = 1;

  bool is_inline() const noexcept { return (bits_ & 1) != 0; }
  Block* block() const noexcept {
    return reinterpret_cast<Block*>(static_cast<std::uintptr_t>(bits_));
  }
  void retain() const noexcept {
    if (!is_inline()) block()->refs.fetch_add(1, std::memory_order_relaxed);
  }
  void release() noexcept;

  std::uint64_t bits_ = empty_bits;
};

// Prints the text itself, so test failures show it.
std::ostream& operator<<(std::ostream& out, const Text& text);

}  // namespace xlsx
