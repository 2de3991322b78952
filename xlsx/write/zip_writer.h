#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A zip container writer for packages: entries are deflated in chunks on background threads while
// the caller produces the next chunk, so a large part streams through bounded memory and both
// cores work. Entries use data descriptors (sizes follow the data) and Zip64 records when a size,
// an offset or the entry count passes the classic limits.
namespace xlsx {

class TaskPool;

// Where the package bytes go, strictly in order.
class ZipSink {
 public:
  virtual ~ZipSink() = default;
  virtual void write(const char* data, std::size_t size) = 0;
};

class StringSink : public ZipSink {
 public:
  void write(const char* data, std::size_t size) override { bytes.append(data, size); }
  std::string bytes;
};

// Writes to an open file descriptor (not owned). Throws Error naming `name` when a write fails
// (a full disk says so).
class FileSink : public ZipSink {
 public:
  FileSink(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~FileSink() override = default;
  void write(const char* data, std::size_t size) override;
  // Writes what is buffered. Call before closing the descriptor.
  void flush();

 private:
  // Hands bytes to the descriptor, past interrupted and partial writes.
  void write_through(const char* data, std::size_t size);

  int fd_;
  std::string name_;
  std::string buf_;
};

class ZipWriter {
 public:
  // `level` is the zlib compression level (1 = fastest). Chunks are deflated on `pool` when given
  // (it outlives the writer), otherwise on threads of the writer's own.
  explicit ZipWriter(ZipSink& sink, int level = 1, TaskPool* pool = nullptr);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Starts an entry. REQUIRES: no entry open.
  void begin_entry(std::string name);
  // Appends to the open entry. Large pieces are compressed in the background.
  void write(std::string_view data);
  // The same, taking the content of `data` and leaving it empty, with a buffer to reuse.
  void take(std::string& data);
  // Completes the open entry.
  void end_entry();
  // A whole entry at once.
  void add_entry(std::string name, std::string_view data);
  // Writes the central directory. REQUIRES: no entry open. No call is allowed after it.
  void finish();

  // Input bytes per compression job.
  static constexpr std::size_t kChunkSize = std::size_t{1} << 20;

 private:
  // A compression job's buffers; both are reused by later jobs, and `output` never shrinks, so
  // a job writes into memory that is already paged in.
  struct Chunk {
    std::string input;
    std::string output;
    std::size_t output_size = 0;
    std::uint32_t crc = 0;
  };
  struct Entry {
    std::string name;
    std::uint64_t offset = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
  };

  void submit(bool last);
  void collect_one();
  void put(const void* data, std::size_t size);

  ZipSink& sink_;
  int level_;
  std::uint64_t offset_ = 0;
  std::vector<Entry> entries_;
  bool open_ = false;
  std::string pending_;     // input not yet handed to a job
  std::string dictionary_;  // the last 32 KiB of input handed on, which primes the next job
  TaskPool* pool_;
  std::unique_ptr<TaskPool> own_pool_;
  std::deque<std::future<Chunk>> jobs_;
  std::vector<std::string> spare_inputs_;
  std::vector<std::string> spare_outputs_;
  std::uint16_t dos_time_ = 0, dos_date_ = 0;
};

}  // namespace xlsx
