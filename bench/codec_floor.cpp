/*
 * Times ISA-L's share of a comparison apart from file reading. The constructor loads everything
 * through libzip: input parts still deflated, with their inflated size summed, and the report's
 * XML inflated. A run then works on those bytes in memory, inflating the former and deflating the
 * latter into one scratch buffer that is overwritten each time. Nothing it produces is kept; only
 * the inflated total is checked, against libzip's figure.
 */
#include "bench/codec_floor.h"

#include <isa-l/igzip_lib.h>
#include <zip.h>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace bench {
namespace {

using Archive = std::unique_ptr<zip_t, decltype(&zip_discard)>;

Archive open_zip(const std::filesystem::path& path) {
  int error = 0;
  // zip_discard closes the archive without writing anything back, which suits one opened
  // read-only.
  Archive archive(zip_open(path.c_str(), ZIP_RDONLY, &error), &zip_discard);
  if (!archive) throw std::runtime_error("cannot open " + path.string());
  return archive;
}

// A member's bytes, as stored (`flags` ZIP_FL_COMPRESSED) or inflated (0).
std::string member(zip_t* archive, const std::string& name, zip_flags_t flags) {
  zip_stat_t st;
  if (zip_stat(archive, name.c_str(), 0, &st) != 0) throw std::runtime_error("no " + name);
  // With ZIP_FL_COMPRESSED the raw bytes go straight to inflate_all, so a member stored by any
  // other method is refused here.
  if ((flags & ZIP_FL_COMPRESSED) != 0 && st.comp_method != ZIP_CM_DEFLATE) {
    throw std::runtime_error(name + " is not deflated");
  }
  std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen(archive, name.c_str(), flags),
                                                          &zip_fclose);
  if (!file) throw std::runtime_error("cannot open " + name);
  std::string bytes((flags & ZIP_FL_COMPRESSED) != 0 ? st.comp_size : st.size, '\0');
  // A short read and libzip's -1 both differ from the expected size, so either one throws.
  if (zip_fread(file.get(), bytes.data(), bytes.size()) != static_cast<zip_int64_t>(bytes.size())) {
    throw std::runtime_error("cannot read " + name);
  }
  return bytes;
}

// Inflates raw deflate data into a buffer that is reused; returns the bytes inflated.
std::size_t inflate_all(const std::string& deflated, std::vector<std::uint8_t>& out) {
  inflate_state state;
  isal_inflate_init(&state);
  // Zip members hold bare deflate data, with no gzip or zlib header to parse.
  state.crc_flag = ISAL_DEFLATE;
  state.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(deflated.data()));
  state.avail_in = static_cast<std::uint32_t>(deflated.size());
  std::size_t total = 0;
  while (state.block_state != ISAL_BLOCK_FINISH) {
    state.next_out = out.data();
    state.avail_out = static_cast<std::uint32_t>(out.size());
    if (isal_inflate(&state) < 0) throw std::runtime_error("bad deflate data");
    const std::size_t n = out.size() - state.avail_out;
    // Input that ends before its final block would otherwise loop forever; the short total then
    // fails the check in run().
    if (n == 0 && state.avail_in == 0) break;
    // With a 1 MiB buffer, a part of 2.5 MiB adds 1, 1 and 0.5 MiB.
    total += n;
  }
  return total;
}

// Deflates `xml` at level 1 as one stream into a buffer that is reused; returns its size.
std::size_t deflate_all(const std::string& xml, std::vector<std::uint8_t>& level_buf,
                        std::vector<std::uint8_t>& out) {
  isal_zstream s;
  isal_deflate_init(&s);
  s.level = 1;
  // Level 1 needs working memory from the caller; run() sizes it with ISAL_DEF_LVL1_DEFAULT.
  s.level_buf = level_buf.data();
  s.level_buf_size = static_cast<std::uint32_t>(level_buf.size());
  s.gzip_flag = IGZIP_DEFLATE;
  // All the input is handed over at once; without this mark the stream would never reach
  // ZSTATE_END and the loop would not finish.
  s.end_of_stream = 1;
  s.flush = NO_FLUSH;
  s.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(xml.data()));
  s.avail_in = static_cast<std::uint32_t>(xml.size());
  std::size_t total = 0;
  while (s.internal_state.state != ZSTATE_END) {
    s.next_out = out.data();
    s.avail_out = static_cast<std::uint32_t>(out.size());
    if (isal_deflate(&s) != COMP_OK) throw std::runtime_error("deflate failed");
    total += out.size() - s.avail_out;
  }
  return total;
}

}  // namespace

CodecFloor::CodecFloor(const std::filesystem::path& input,
                       const std::vector<std::string>& input_parts,
                       const std::filesystem::path& report) {
  const Archive in = open_zip(input);
  for (const std::string& part : input_parts) {
    deflated_inputs_.push_back(member(in.get(), part, ZIP_FL_COMPRESSED));
    inflated_ += member(in.get(), part, 0).size();
  }
  const Archive out = open_zip(report);
  const zip_int64_t entries = zip_get_num_entries(out.get(), 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    const std::string name = zip_get_name(out.get(), static_cast<zip_uint64_t>(i), 0);
    // The prefix leaves out relationship parts such as xl/worksheets/_rels/sheet1.xml.rels.
    if (name.starts_with("xl/worksheets/sheet") || name == "xl/sharedStrings.xml") {
      report_parts_.push_back(member(out.get(), name, 0));
    }
  }
  if (report_parts_.empty()) throw std::runtime_error(report.string() + " has no worksheet");
}

std::size_t CodecFloor::report_xml_bytes() const {
  std::size_t n = 0;
  for (const std::string& part : report_parts_) n += part.size();
  return n;
}

double CodecFloor::run() const {
  // Both buffers are allocated and zero-filled before the clock starts, so that cost is not timed.
  std::vector<std::uint8_t> out(std::size_t{1} << 20);
  std::vector<std::uint8_t> level_buf(ISAL_DEF_LVL1_DEFAULT);
  const auto start = std::chrono::steady_clock::now();
  std::size_t inflated = 0;
  for (const std::string& d : deflated_inputs_) inflated += inflate_all(d, out);
  for (const std::string& xml : report_parts_) deflate_all(xml, level_buf, out);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Compared after the time is taken, so the check adds nothing to the result.
  if (inflated != inflated_) throw std::runtime_error("inflated size differs from the stated one");
  return seconds;
}

}  // namespace bench
