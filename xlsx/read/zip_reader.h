#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xlsx/model/thread_annotations.h"

// Read access to the members of a zip package held in memory or read from its file.
//
// Member names match without regard to letter case or slash direction ("XL\Workbook.xml" is
// "xl/workbook.xml"), because some producers write them so. Inflated sizes are limited, so that a
// small file cannot make the reader inflate without end: at most kMaxPartBytes per member and
// kMaxTotalBytes over the package.
namespace xlsx {

inline constexpr std::uint64_t kMaxPartBytes = 2ULL << 30;   // 2 GiB
inline constexpr std::uint64_t kMaxTotalBytes = 4ULL << 30;  // 4 GiB

class ZipPackage {
 public:
  // REQUIRES: `bytes` outlives the package. `file` names the package in error messages.
  // Throws Error when the bytes are not a readable zip archive (an OLE compound file, as an
  // encrypted workbook or an old .xls is, gets its own message).
  ZipPackage(std::string_view bytes, std::string file);
  // The package in file `path`, read as its members are: a large workbook is never held whole.
  // Throws Error as above, and when the file cannot be opened or read.
  explicit ZipPackage(const std::filesystem::path& path);

  const std::string& file() const { return file_; }
  // The stored member name for a part name, or nothing when the package has no such member.
  std::optional<std::string> find(std::string_view part) const;
  bool has(std::string_view part) const { return find(part).has_value(); }

  // A whole member. Throws Error when it is missing, corrupt or too big.
  std::string read(std::string_view part) const;

  // Hands a member to `sink` in pieces of up to `piece` bytes as they inflate. Throws Error as
  // read() does. Thread-safe: calls may run at the same time from several threads.
  void stream(std::string_view part, const std::function<void(const char*, std::size_t)>& sink,
              std::size_t piece = 256 * 1024) const;

  // The size a member inflates to as the package's directory gives it; 0 for a missing member
  // or one whose size the directory does not give.
  std::uint64_t stated_size(std::string_view part) const;

  // Normalised form of a part name: lower case, forward slashes, no leading slash.
  static std::string normalise(std::string_view name);

 private:
  struct OpenArchive;
  // Archives opened over the bytes and not in use. A stream borrows one, so that each thread has
  // its own handle while the central directory is read only as often as streams overlap.
  std::unique_ptr<OpenArchive> borrow() const;
  void give_back(std::unique_ptr<OpenArchive> archive) const;

  // Checks the start of the package and reads its directory.
  void open_package(std::string_view head, std::uint64_t size);

  std::string_view bytes_;
  std::filesystem::path path_;  // empty for a package in memory
  std::string file_;
  std::unordered_map<std::string, std::uint64_t> index_;  // normalised name -> member index
  std::unordered_map<std::uint64_t, std::string> names_;  // member index -> stored name
  mutable std::atomic<std::uint64_t> total_inflated_{0};
  mutable Mutex idle_mutex_;
  mutable std::vector<std::unique_ptr<OpenArchive>> idle_ GUARDED_BY(idle_mutex_);

 public:
  ~ZipPackage();
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;
};

}  // namespace xlsx
