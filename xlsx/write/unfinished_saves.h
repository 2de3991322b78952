#pragma once

namespace xlsx {

// Temporary files of saves under way, so that a save cut short by SIGINT, SIGTERM, SIGHUP or
// SIGQUIT leaves no partial file beside its destination, even when its folder was moved meanwhile.
// SIGKILL and a power cut cannot be handled; after them a hidden ".NAME.XXXXXX" file may stay
// behind.
//
// The first registration installs handlers for those four signals where the process has left
// them at their default action; a handler removes every registered file, restores the default
// action and raises the signal again, so the process ends as it would have. A signal the process
// ignores or handles itself is left alone.
class UnfinishedSave {
 public:
  // Remembers the file at `path` (its folder is opened now, so later changes of the working
  // directory or moves of the folder do not matter) until release() or destruction. Holds at most a
  // few saves at once; further ones go unregistered.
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
