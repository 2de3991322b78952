#pragma once

namespace xlsx {

// Temporary files of saves under way, so that a save cut short by SIGINT or SIGTERM leaves no
// partial file beside its destination. SIGKILL and a power cut cannot be handled; after them a
// hidden ".NAME.XXXXXX" file may stay behind.
//
// The first registration installs handlers for SIGINT and SIGTERM where the process has left
// them at their default action; a handler removes every registered file, restores the default
// action and raises the signal again, so the process ends as it would have. A signal the process
// ignores or handles itself is left alone.
class UnfinishedSave {
 public:
  // Remembers `path` (absolute, or relative to a working directory that does not change) until
  // release() or destruction. Holds at most a few saves at once; further ones go unregistered.
  explicit UnfinishedSave(const char* path) noexcept;
  ~UnfinishedSave() { release(); }
  UnfinishedSave(const UnfinishedSave&) = delete;
  UnfinishedSave& operator=(const UnfinishedSave&) = delete;

  // The file is no longer this save's to remove: renamed into place, or removed already.
  void release() noexcept;

 private:
  int slot_ = -1;
};

// Removes every registered temporary file. Async-signal-safe; also for a process that ends
// itself with _Exit while a save may be under way.
void remove_unfinished_saves() noexcept;

}  // namespace xlsx
