/*
 * Streams a zip archive to a sink without ever seeking back. An entry's bytes are cut into chunks,
 * which are deflated side by side and collected in the order they were submitted, so the output is
 * one deflate stream per entry. Entries are written one at a time: begin_entry, then write or
 * take, then end_entry; finish comes last and lists them all in the central directory. The running
 * offset_ ties the parts together, as the directory records where each entry starts. FileSink
 * gathers small writes before they go to a file descriptor.
 */
#include "xlsx/write/zip_writer.h"

#include <libdeflate.h>
#include <unistd.h>
#include <zlib.h>

#ifdef VELMORA_HAVE_ISAL
#include <isa-l/igzip_lib.h>

#include <memory>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <thread>

#include "xlsx/model/error.h"
#include "xlsx/write/task_pool.h"

namespace xlsx {
namespace {

// Deflate matches reach back at most 32 KiB, so a longer dictionary would gain nothing.
constexpr std::size_t kWindow = 32768;
// Jobs in flight: enough to keep both cores busy, few enough to bound memory.
constexpr std::size_t kMaxJobs = 3;
// In a 32-bit zip field this value means "see the ZIP64 data", so a size or offset equal to it
// already counts as too large; hence the >= tests below.
constexpr std::uint32_t k32 = 0xFFFFFFFFu;

void le16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void le32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void le64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Raw deflate of one chunk, primed with the previous input. A chunk that is not the last ends in
// a sync flush (byte-aligned, no final block), so chunks concatenate into one deflate stream.
std::size_t zlib_deflate_chunk(const std::string& input, const std::string& dictionary, bool last,
                               int level, std::string& out) {
  z_stream z{};
  // Negative window bits select raw deflate without the zlib header and trailer, as zip entries
  // need; 15 is the 32 KiB window.
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw Error("zip: cannot start compression");
  }
  if (!dictionary.empty()) {
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()),
                         static_cast<uInt>(dictionary.size()));
  }
  // A single deflate call must take the whole chunk, so the output has room for the worst case,
  // with some bytes more for the marker of a sync flush.
  const std::size_t bound = deflateBound(&z, static_cast<uLong>(input.size())) + 16;
  // `out` only grows, so a reused buffer can be longer than the result; the returned count tells
  // how much of it is valid.
  if (out.size() < bound) out.resize(bound);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
  // A finishing call has to reach the end of the stream; a sync flush reports Z_OK and must have
  // consumed all input.
  const bool ok = last ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_in == 0);
  const std::size_t used = out.size() - z.avail_out;
  deflateEnd(&z);
  if (!ok) throw Error("zip: compression failed");
  return used;
}

#ifdef VELMORA_HAVE_ISAL
// The same with ISA-L's igzip (level 1), several times faster than zlib's fastest level at a
// similar size.
std::size_t isal_deflate_chunk(const std::string& input, const std::string& dictionary, bool last,
                               std::string& out) {
  // One work area per pool thread, kept for the thread's life.
  thread_local auto level_buf =
      std::make_unique_for_overwrite<std::uint8_t[]>(ISAL_DEF_LVL1_DEFAULT);
  isal_zstream s;
  isal_deflate_init(&s);
  s.level = 1;
  s.level_buf = level_buf.get();
  s.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
  s.gzip_flag = IGZIP_DEFLATE;
  if (!dictionary.empty() &&
      isal_deflate_set_dict(&s,
                            reinterpret_cast<std::uint8_t*>(const_cast<char*>(dictionary.data())),
                            static_cast<std::uint32_t>(dictionary.size())) != COMP_OK) {
    throw Error("zip: cannot start compression");
  }
  s.end_of_stream = last ? 1 : 0;
  s.flush = last ? NO_FLUSH : SYNC_FLUSH;
  s.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(input.data()));
  s.avail_in = static_cast<std::uint32_t>(input.size());
  // Room for a third of the input, which the sheets' XML deflates well within; the room
  // doubles for a chunk that needs more. Room for the worst case would be written (and made
  // resident) for every chunk in flight.
  const std::size_t room = input.size() / 3 + 1024;
  if (out.size() < room) out.resize(room);
  std::size_t used = 0;
  while (true) {
    // Set again on each round, because the resize below may move the buffer; the bytes already
    // made are kept.
    s.next_out = reinterpret_cast<std::uint8_t*>(out.data() + used);
    s.avail_out = static_cast<std::uint32_t>(out.size() - used);
    if (isal_deflate(&s) != COMP_OK) throw Error("zip: compression failed");
    used = out.size() - s.avail_out;
    // For a chunk that is not the last, a completely filled output may mean that bytes are still
    // held back, so spare room is required as well as consumed input.
    const bool done =
        last ? s.internal_state.state == ZSTATE_END : (s.avail_in == 0 && s.avail_out > 0);
    if (done) break;
    out.resize(out.size() * 2);
  }
  return used;
}
#endif

std::size_t deflate_chunk(const std::string& input, const std::string& dictionary, bool last,
                          int level, std::string& out) {
#ifdef VELMORA_HAVE_ISAL
  if (level == 1) return isal_deflate_chunk(input, dictionary, last, out);
#endif
  return zlib_deflate_chunk(input, dictionary, last, level, out);
}

}  // namespace

// Writes are gathered up to 1 MiB. With 1,000,000 bytes held, 100,000 more would pass the limit,
// so the held bytes go out first and the new ones start the next buffer. A piece of 1 MiB or more
// is written directly, after the flush that keeps the order.
void FileSink::write(const char* data, std::size_t size) {
  constexpr std::size_t kBuffer = std::size_t{1} << 20;
  if (buf_.size() + size < kBuffer) {
    buf_.append(data, size);
    return;
  }
  flush();
  if (size < kBuffer) {
    buf_.append(data, size);
    return;
  }
  write_through(data, size);
}

void FileSink::flush() {
  // The buffer is emptied before writing, so after a failed write a later flush does not send the
  // same bytes twice.
  std::string pending;
  pending.swap(buf_);
  write_through(pending.data(), pending.size());
}

void FileSink::write_through(const char* data, std::size_t size) {
  while (size > 0) {
    // The system may accept only part of the data; the loop goes on with the rest.
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, since building the message could change errno.
      const int err = errno;
      throw SaveError(name_ + ": cannot write: " +
                      (err == ENOSPC ? std::string("the disk is full") : std::strerror(err)));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

ZipWriter::ZipWriter(ZipSink& sink, int level, TaskPool* pool)
    : sink_(sink), level_(level), pool_(pool) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  // DOS dates begin in 1980 and tm_year counts from 1900, hence 80. The one UTC time taken here
  // serves every entry.
  if (gmtime_r(&now, &tm) != nullptr && tm.tm_year >= 80) {
    // Seconds are stored in steps of two: 14:40:31 becomes 14, 40 and 15 in fields of 5, 6 and 5
    // bits.
    dos_time_ = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    dos_date_ =
        static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  } else {
    // 1 January 1980, the earliest DOS date; month and day cannot be zero.
    dos_date_ = (1 << 5) | 1;
  }
}

ZipWriter::~ZipWriter() {
  // Jobs still queued (after an error) run to their end before the pool goes.
  for (auto& job : jobs_) {
    // A future whose get() threw in collect_one is still in the queue but no longer valid, and
    // must not be waited on. wait() does not rethrow a job's error.
    if (job.valid()) job.wait();
  }
}

// All archive bytes pass through here, which keeps offset_ equal to the position in the archive.
void ZipWriter::put(const void* data, std::size_t size) {
  sink_.write(static_cast<const char*>(data), size);
  offset_ += size;
}

void ZipWriter::begin_entry(std::string name) {
  Entry e;
  e.name = std::move(name);
  e.offset = offset_;
  std::string h;
  le32(h, 0x04034b50);
  le16(h, 20);      // version needed: 2.0 (deflate)
  le16(h, 0x0008);  // sizes and CRC follow the data
  le16(h, 8);       // deflate
  le16(h, dos_time_);
  le16(h, dos_date_);
  // CRC and both sizes are unknown until the data is deflated; end_entry writes them after it.
  le32(h, 0);
  le32(h, 0);
  le32(h, 0);
  le16(h, static_cast<std::uint16_t>(e.name.size()));
  le16(h, 0);
  h += e.name;
  put(h.data(), h.size());
  entries_.push_back(std::move(e));
  open_ = true;
  pending_.clear();
  // Each entry is a deflate stream of its own and cannot refer to bytes of the one before.
  dictionary_.clear();
}

void ZipWriter::write(std::string_view data) {
  while (!data.empty()) {
    // pending_ is submitted as soon as it is full, so it is below kChunkSize here and the
    // subtraction cannot wrap.
    const std::size_t take = std::min(data.size(), kChunkSize - pending_.size());
    pending_.append(data.data(), take);
    data.remove_prefix(take);
    if (pending_.size() >= kChunkSize) submit(false);
  }
}

void ZipWriter::take(std::string& data) {
  // The buffer is swapped in without a copy only when it can form a chunk alone: nothing waits
  // before it and its size is between half and twice kChunkSize. Otherwise it is copied. `data`
  // comes back empty either way.
  if (!pending_.empty() || data.size() < kChunkSize / 2 || data.size() > 2 * kChunkSize) {
    write(std::string_view(data));
    data.clear();
    return;
  }
  pending_.swap(data);
  data.clear();
  if (!spare_inputs_.empty() && data.capacity() < spare_inputs_.back().capacity()) {
    data.swap(spare_inputs_.back());
    spare_inputs_.pop_back();
    data.clear();
  }
  submit(false);
}

void ZipWriter::submit(bool last) {
  std::string input;
  input.swap(pending_);
  if (!spare_inputs_.empty()) {
    pending_.swap(spare_inputs_.back());
    spare_inputs_.pop_back();
    pending_.clear();
  }
  std::string output;
  if (!spare_outputs_.empty()) {
    output.swap(spare_outputs_.back());
    spare_outputs_.pop_back();
  }
  // The job gets the bytes before its chunk; only then does dictionary_ move on. As it is made of
  // uncompressed input, no chunk has to wait for another's result.
  std::string dictionary = dictionary_;
  if (input.size() >= kWindow) {
    dictionary_.assign(input, input.size() - kWindow, kWindow);
  } else {
    dictionary_ += input;
    // Short chunks add up: 32768 bytes held plus 1000 new ones drop the oldest 1000.
    if (dictionary_.size() > kWindow) dictionary_.erase(0, dictionary_.size() - kWindow);
  }
  // The job owns its buffers, so the writer can go on filling pending_ meanwhile. The shared
  // pointer lets a copyable lambda carry the move-only task.
  auto task = std::make_shared<std::packaged_task<Chunk()>>(
      [input = std::move(input), dictionary = std::move(dictionary), output = std::move(output),
       last, level = level_]() mutable {
        Chunk c;
        c.output_size = deflate_chunk(input, dictionary, last, level, output);
        c.crc = static_cast<std::uint32_t>(libdeflate_crc32(0, input.data(), input.size()));
        c.input = std::move(input);
        c.output = std::move(output);
        return c;
      });
  // Queue order is input order, whichever job ends first.
  jobs_.push_back(task->get_future());
  if (last && jobs_.size() == 1) {
    // A whole entry in one chunk (most of a small package) is deflated here; the pool's threads
    // start only for an entry of several chunks.
    (*task)();
    return;
  }
  // No more jobs than kMaxJobs + 1 are ever queued: more threads would only each take a heap and
  // a work area of their own, resident for the rest of the save.
  if (pool_ == nullptr) {
    // hardware_concurrency() may return 0, which becomes 2 threads; 16 cores give 4.
    own_pool_ = std::make_unique<TaskPool>(
        std::clamp(std::thread::hardware_concurrency(), 2u, static_cast<unsigned>(kMaxJobs + 1)));
    pool_ = own_pool_.get();
  }
  pool_->post([task] { (*task)(); });
  while (jobs_.size() > kMaxJobs) collect_one();
}

void ZipWriter::collect_one() {
  // Blocks until the oldest job is done and rethrows an error from its thread.
  Chunk c = jobs_.front().get();
  jobs_.pop_front();
  Entry& e = entries_.back();
  // Each job computes its CRC from zero; combining needs the length of the second piece and must
  // follow the input order.
  e.crc =
      static_cast<std::uint32_t>(crc32_combine(e.crc, c.crc, static_cast<z_off_t>(c.input.size())));
  e.size += c.input.size();
  e.compressed_size += c.output_size;
  put(c.output.data(), c.output_size);
  // The input's size is used above, before the buffer moves to the spares for reuse.
  if (spare_inputs_.size() < kMaxJobs + 1) spare_inputs_.push_back(std::move(c.input));
  if (spare_outputs_.size() < kMaxJobs + 1) spare_outputs_.push_back(std::move(c.output));
}

void ZipWriter::end_entry() {
  // Submitted even when nothing is pending, because only a last chunk closes the deflate stream.
  submit(true);
  while (!jobs_.empty()) collect_one();
  open_ = false;
  const Entry& e = entries_.back();
  std::string d;
  le32(d, 0x08074b50);
  le32(d, e.crc);
  // If either size needs 64 bits, both are written with 8 bytes. The compressed size comes first
  // here, while the ZIP64 field in finish() starts with the uncompressed one.
  if (e.size >= k32 || e.compressed_size >= k32) {
    le64(d, e.compressed_size);
    le64(d, e.size);
  } else {
    le32(d, static_cast<std::uint32_t>(e.compressed_size));
    le32(d, static_cast<std::uint32_t>(e.size));
  }
  put(d.data(), d.size());
}

void ZipWriter::add_entry(std::string name, std::string_view data) {
  begin_entry(std::move(name));
  write(data);
  end_entry();
}

void ZipWriter::finish() {
  const std::uint64_t cd_offset = offset_;
  std::string cd;
  for (const Entry& e : entries_) {
    std::string extra;
    const bool big_size = e.size >= k32 || e.compressed_size >= k32;
    if (big_size) {
      le64(extra, e.size);
      le64(extra, e.compressed_size);
    }
    // The extra field holds just the values whose 32-bit fields are set to k32. A small entry at
    // offset 6 GB stores only the offset: 8 bytes, or 12 with the field's id and length.
    if (e.offset >= k32) le64(extra, e.offset);
    std::string zip64;
    if (!extra.empty()) {
      le16(zip64, 0x0001);
      le16(zip64, static_cast<std::uint16_t>(extra.size()));
      zip64 += extra;
    }
    le32(cd, 0x02014b50);
    // Version 4.5 is the first with ZIP64; 2.0 suffices for deflate.
    le16(cd, zip64.empty() ? 20 : 45);  // made by: MS-DOS attributes
    le16(cd, zip64.empty() ? 20 : 45);
    le16(cd, 0x0008);
    le16(cd, 8);
    le16(cd, dos_time_);
    le16(cd, dos_date_);
    le32(cd, e.crc);
    le32(cd, big_size ? k32 : static_cast<std::uint32_t>(e.compressed_size));
    le32(cd, big_size ? k32 : static_cast<std::uint32_t>(e.size));
    le16(cd, static_cast<std::uint16_t>(e.name.size()));
    le16(cd, static_cast<std::uint16_t>(zip64.size()));
    le16(cd, 0);  // comment
    le16(cd, 0);  // disk
    le16(cd, 0);  // internal attributes
    le32(cd, 0);  // external attributes
    le32(cd, e.offset >= k32 ? k32 : static_cast<std::uint32_t>(e.offset));
    cd += e.name;
    cd += zip64;
  }
  put(cd.data(), cd.size());
  const std::uint64_t cd_size = cd.size();
  const std::uint64_t count = entries_.size();
  // 0xFFFF is itself the marker in the 16-bit count, so 65535 entries already need the ZIP64
  // records.
  const bool zip64 = count >= 0xFFFF || cd_offset >= k32 || cd_size >= k32;
  std::string end;
  if (zip64) {
    const std::uint64_t record_offset = offset_;
    le32(end, 0x06064b50);
    // The record's length without its signature and this field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
    le64(end, 44);
    le16(end, 45);
    le16(end, 45);
    le32(end, 0);
    le32(end, 0);
    le64(end, count);
    le64(end, count);
    le64(end, cd_size);
    le64(end, cd_offset);
    // The locator has a fixed size and sits right before the end record, so a reader going
    // backwards finds it and, through it, the ZIP64 record.
    le32(end, 0x07064b50);
    le32(end, 0);
    le64(end, record_offset);
    le32(end, 1);
  }
  le32(end, 0x06054b50);
  le16(end, 0);
  le16(end, 0);
  le16(end, zip64 ? 0xFFFF : static_cast<std::uint16_t>(count));
  le16(end, zip64 ? 0xFFFF : static_cast<std::uint16_t>(count));
  le32(end, zip64 ? k32 : static_cast<std::uint32_t>(cd_size));
  le32(end, zip64 ? k32 : static_cast<std::uint32_t>(cd_offset));
  le16(end, 0);
  put(end.data(), end.size());
}

}  // namespace xlsx
