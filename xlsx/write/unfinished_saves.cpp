#include "xlsx/write/unfinished_saves.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

namespace xlsx {
namespace {

// A slot is free, being filled or emptied by its owner, or holds a file the handler may remove.
// Lock-free atomics and fixed buffers keep the handler's side async-signal-safe. The file is held
// as its folder's descriptor and its name there, so it is found even when the folder has been
// moved or renamed during the save.
enum SlotState : int { free_slot, filling, armed };

struct Slot {
  std::atomic<int> state{free_slot};
  int folder = -1;
  char name[NAME_MAX + 1];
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
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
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
  const char* slash = std::strrchr(path, '/');
  const char* name = slash == nullptr ? path : slash + 1;
  const std::size_t length = std::strlen(name);
  if (length == 0 || length > NAME_MAX) return;
  for (int k = 0; k < slot_count; ++k) {
    int expected = free_slot;
    if (!slots[k].state.compare_exchange_strong(expected, filling)) continue;
    const std::string folder =
        slash == nullptr ? "." : std::string(path, slash == path ? 1 : slash - path);
    slots[k].folder = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (slots[k].folder < 0) {
      slots[k].state.store(free_slot, std::memory_order_release);
      return;
    }
    std::memcpy(slots[k].name, name, length + 1);
    slots[k].state.store(armed, std::memory_order_release);
    slot_ = k;
    return;
  }
}

void UnfinishedSave::release() noexcept {
  if (slot_ < 0) return;
  Slot& slot = slots[slot_];
  slot.state.store(filling, std::memory_order_release);  // the handler passes it by from here
  ::close(slot.folder);
  slot.folder = -1;
  slot.state.store(free_slot, std::memory_order_release);
  slot_ = -1;
}

void remove_unfinished_saves() noexcept {
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == armed) ::unlinkat(slot.folder, slot.name, 0);
  }
}

}  // namespace xlsx
