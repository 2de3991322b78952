#include "xlsx/write/unfinished_saves.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace xlsx {
namespace {

// A slot is free, being filled by its owner, or holds a path the handler may remove. Lock-free
// atomics and a fixed buffer keep the handler's side async-signal-safe.
enum SlotState : int { free_slot, filling, armed };

struct Slot {
  std::atomic<int> state{free_slot};
  char path[PATH_MAX];
};

constexpr int slot_count = 8;
Slot slots[slot_count];
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void remove_and_reraise(int sig) {
  const int saved_errno = errno;
  remove_unfinished_saves();
  // SA_RESETHAND has restored the default action; the signal is blocked until this returns and
  // then ends the process as it would have without the handler.
  ::raise(sig);
  errno = saved_errno;
}

void install_handlers() {
  for (const int sig : {SIGINT, SIGTERM}) {
    struct sigaction current {};
    if (::sigaction(sig, nullptr, &current) != 0) continue;
    const bool default_action =
        (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
    if (!default_action) continue;
    struct sigaction ours {};
    ours.sa_handler = remove_and_reraise;
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = SA_RESETHAND;
    ::sigaction(sig, &ours, nullptr);
  }
}

}  // namespace

UnfinishedSave::UnfinishedSave(const char* path) noexcept {
  static std::once_flag handlers;
  std::call_once(handlers, install_handlers);
  const std::size_t length = std::strlen(path);
  if (length >= PATH_MAX) return;
  for (int k = 0; k < slot_count; ++k) {
    int expected = free_slot;
    if (!slots[k].state.compare_exchange_strong(expected, filling)) continue;
    std::memcpy(slots[k].path, path, length + 1);
    slots[k].state.store(armed, std::memory_order_release);
    slot_ = k;
    return;
  }
}

void UnfinishedSave::release() noexcept {
  if (slot_ < 0) return;
  slots[slot_].state.store(free_slot, std::memory_order_release);
  slot_ = -1;
}

void remove_unfinished_saves() noexcept {
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == armed) ::unlink(slot.path);
  }
}

}  // namespace xlsx
