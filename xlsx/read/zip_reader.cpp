/*
 * Indexes the members of a zip package once, then inflates them on request under size limits. Both
 * constructors end in open_package(), which turns away other formats, opens the first libzip
 * archive and fills index_ and names_; after that the two maps are only read, so const calls share
 * them without a lock. Member data passes through stream(), which borrows an archive from idle_ or
 * opens another, and returns it when the member is done. If an exception ends the stream, the
 * borrowed archive is closed instead of going back.
 */
#include "xlsx/read/zip_reader.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "xlsx/model/error.h"

#ifdef VELMORA_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

namespace xlsx {
namespace {

struct ArchiveCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using MemberFile = std::unique_ptr<zip_file_t, FileCloser>;

constexpr unsigned char kOleMagic[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Builds the text from the bare code, so the caller may already have released the error it came
// from.
std::string zip_message(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  std::string text = zip_error_strerror(&e);
  zip_error_fini(&e);
  return text;
}

// An archive over the package's bytes in memory, or over its file when `path` is not empty.
Archive open_archive(std::string_view bytes, const std::filesystem::path& path,
                     const std::string& file) {
  zip_error_t error;
  zip_error_init(&error);
  // The buffer source does not copy the bytes, and the 0 tells libzip not to free them, so they
  // must outlive the archive. For a file, 0 and -1 select everything from the start to the end.
  zip_source_t* source = path.empty()
                             ? zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error)
                             : zip_source_file_create(path.c_str(), 0, -1, &error);
  if (source == nullptr) {
    zip_error_fini(&error);
    throw Error(file + ": cannot read the zip package");
  }
  // On success the archive owns the source. On failure it still belongs to this function, which
  // must free it.
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive == nullptr) {
    int code = zip_error_code_zip(&error);
    zip_source_free(source);
    zip_error_fini(&error);
    if (code == ZIP_ER_NOZIP) throw Error(file + ": not a zip package (an .xlsx file is one)");
    throw Error(file + ": corrupt or truncated zip package: " + zip_message(code));
  }
  zip_error_fini(&error);
  return Archive(archive);
}

#ifdef VELMORA_HAVE_ISAL
// Inflates a deflated member with igzip from its raw bytes into `take`, checking its size and CRC
// as libzip would.
void inflate_with_isal(zip_t* archive, const zip_stat_t& st, const std::string& where,
                       const std::function<void(const char*, std::size_t)>& take,
                       std::size_t piece) {
  // ZIP_FL_COMPRESSED yields the deflate bytes as stored. libzip does not check the inflated data
  // then, hence the size and CRC checks at the end.
  MemberFile raw(zip_fopen_index(archive, st.index, ZIP_FL_COMPRESSED));
  if (!raw) {
    throw Error(where + ": cannot open the member: " + zip_error_strerror(zip_get_error(archive)));
  }
  auto state = std::make_unique_for_overwrite<inflate_state>();  // isal_inflate_init sets it up
  isal_inflate_init(state.get());
  // Reads bare deflate data with no gzip header, yet still computes the gzip CRC-32, which is the
  // one zip directories store.
  state->crc_flag = ISAL_GZIP_NO_HDR;
  // The buffers are not cleared first: a small part touches only the memory it fills.
  const auto input = std::make_unique_for_overwrite<char[]>(piece);
  const auto output = std::make_unique_for_overwrite<char[]>(piece);
  bool input_done = false;
  std::uint64_t inflated = 0;
  while (state->block_state != ISAL_BLOCK_FINISH) {
    // Refills only when igzip has used up its input: a round that ends on a full output buffer can
    // leave input bytes for the next one.
    if (state->avail_in == 0 && !input_done) {
      const zip_int64_t n = zip_fread(raw.get(), input.get(), piece);
      if (n < 0) throw Error(where + ": corrupt zip data: " + zip_file_strerror(raw.get()));
      input_done = n == 0;
      state->next_in = reinterpret_cast<std::uint8_t*>(input.get());
      state->avail_in = static_cast<std::uint32_t>(n);
    }
    const std::uint32_t before = state->avail_in;
    state->next_out = reinterpret_cast<std::uint8_t*>(output.get());
    state->avail_out = static_cast<std::uint32_t>(piece);
    if (isal_inflate(state.get()) < 0) throw Error(where + ": corrupt zip data: bad deflate data");
    const std::size_t n = piece - state->avail_out;
    if (n > 0) {
      inflated += n;
      take(output.get(), n);
    } else if (input_done && state->avail_in == before) {
      // This round produced no output and consumed no input, and there is no more to fetch, so
      // another round would get no further.
      throw Error(where + ": corrupt zip data: the deflate data ends early");
    }
  }
  // A member stated as 1000 bytes that inflates to 999 fails here, after its bytes have gone to
  // `take`. A sink must therefore not treat the data as complete until the call returns.
  if (inflated != st.size) throw Error(where + ": corrupt zip data: wrong inflated size");
  if (state->crc != st.crc) throw Error(where + ": corrupt zip data: CRC error");
}
#endif

}  // namespace

struct ZipPackage::OpenArchive {
  Archive archive;
};

// Defined here because destroying idle_ needs the complete OpenArchive, which the header only
// declares.
ZipPackage::~ZipPackage() = default;

std::unique_ptr<ZipPackage::OpenArchive> ZipPackage::borrow() const {
  {
    // The lock covers only the vector. Opening an archive reads the directory, and other threads
    // need not wait for that.
    MutexLock lock(idle_mutex_);
    if (!idle_.empty()) {
      auto a = std::move(idle_.back());
      idle_.pop_back();
      return a;
    }
  }
  return std::make_unique<OpenArchive>(OpenArchive{open_archive(bytes_, path_, file_)});
}

// REQUIRES: no member of the archive is still open, since another thread may borrow it at once.
void ZipPackage::give_back(std::unique_ptr<OpenArchive> archive) const {
  MutexLock lock(idle_mutex_);
  idle_.push_back(std::move(archive));
}

std::string ZipPackage::normalise(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '\\') c = '/';
    // Folds ASCII letters only; the bytes of other characters in a UTF-8 name pass unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out.push_back(c);
  }
  std::size_t start = out.find_first_not_of('/');
  return start == std::string::npos ? std::string() : out.substr(start);
}

ZipPackage::ZipPackage(std::string_view bytes, std::string file)
    : bytes_(bytes), file_(std::move(file)) {
  // substr() stops at the end of the bytes, so a package shorter than 8 bytes gives a short head
  // and skips the OLE comparison.
  open_package(bytes.substr(0, sizeof kOleMagic), bytes.size());
}

ZipPackage::ZipPackage(const std::filesystem::path& path) : path_(path), file_(path.string()) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(file_ + ": cannot open: " + std::strerror(errno));
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) throw Error(file_ + ": cannot read");
  char head[sizeof kOleMagic] = {};
  in.seekg(0);
  // A 5-byte file is read as 5 bytes. Asking for 8 would fail here and hide the more exact message
  // that open_package() leads to.
  const auto wanted = std::min<std::streamoff>(size, sizeof head);
  if (!in.read(head, wanted)) throw Error(file_ + ": cannot read");
  open_package(std::string_view(head, static_cast<std::size_t>(wanted)),
               static_cast<std::uint64_t>(size));
}

void ZipPackage::open_package(std::string_view head, std::uint64_t size) {
  if (head.size() >= sizeof kOleMagic && std::memcmp(head.data(), kOleMagic, 8) == 0) {
    throw Error(file_ +
                ": an encrypted workbook or an old binary .xls (an OLE compound file), not a zip "
                "package");
  }
  // libzip reads zero bytes as an empty archive.
  if (size == 0) throw Error(file_ + ": empty file, not a zip package (an .xlsx file is one)");
  auto opened = std::make_unique<OpenArchive>(OpenArchive{open_archive(bytes_, path_, file_)});
  zip_t* archive = opened->archive.get();
  zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (name == nullptr) continue;
    auto index = static_cast<std::uint64_t>(i);
    // When two stored names normalise alike, such as "xl/A.xml" and "XL/a.xml", the first one wins
    // and the later member cannot be reached by name.
    if (index_.emplace(normalise(name), index).second) names_.emplace(index, name);
  }
  // The archive that supplied the directory goes on to serve the first borrow().
  give_back(std::move(opened));
}

std::optional<std::string> ZipPackage::find(std::string_view part) const {
  auto it = index_.find(normalise(part));
  if (it == index_.end()) return std::nullopt;
  return names_.at(it->second);
}

void ZipPackage::stream(std::string_view part,
                        const std::function<void(const char*, std::size_t)>& sink,
                        std::size_t piece) const {
  auto it = index_.find(normalise(part));
  const std::string where = file_ + ": " + std::string(part);
  if (it == index_.end()) throw Error(where + ": part missing from the package");
  std::unique_ptr<OpenArchive> borrowed = borrow();
  zip_t* archive = borrowed->archive.get();
  zip_stat_t st;
  zip_stat_init(&st);
  // Refuses on the stated size before inflating anything. That size may be absent or wrong, so
  // `take` counts the real bytes as well.
  if (zip_stat_index(archive, it->second, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
      st.size > kMaxPartBytes) {
    throw Error(where + ": inflates to " + std::to_string(st.size) +
                " bytes, more than the reader's limit of 2 GiB per part");
  }
  // Counts inflated bytes against the limits, then hands them on.
  std::uint64_t inflated = 0;
  const std::function<void(const char*, std::size_t)> take = [&](const char* data, std::size_t n) {
    inflated += n;
    if (inflated > kMaxPartBytes) {
      throw Error(where + ": inflates to more than the reader's limit of 2 GiB per part");
    }
    // The total is shared by all streams of the package and is not reset, so a member read twice
    // counts twice: two reads of 1.5 GiB leave 1 GiB of the 4.
    if ((total_inflated_ += n) > kMaxTotalBytes) {
      throw Error(where + ": the package inflates to more than the reader's limit of 4 GiB");
    }
    sink(data, n);
  };
#ifdef VELMORA_HAVE_ISAL
  constexpr zip_uint64_t needed = ZIP_STAT_INDEX | ZIP_STAT_SIZE | ZIP_STAT_CRC |
                                  ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
  // The igzip path needs the size and CRC to check against. A stored or encrypted member, or one
  // with any of these fields unknown, goes through libzip below.
  if ((st.valid & needed) == needed && st.comp_method == ZIP_CM_DEFLATE &&
      st.encryption_method == ZIP_EM_NONE) {
    inflate_with_isal(archive, st, where, take, piece);
    give_back(std::move(borrowed));
    return;
  }
#endif
  MemberFile member(zip_fopen_index(archive, it->second, 0));
  if (!member) {
    zip_error_t* e = zip_get_error(archive);
    int code = zip_error_code_zip(e);
    if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD) {
      throw Error(where + ": encrypted zip member");
    }
    throw Error(where + ": cannot open the member: " + zip_error_strerror(e));
  }
  const auto buffer = std::make_unique_for_overwrite<char[]>(piece);  // not cleared, as above
  for (;;) {
    zip_int64_t n = zip_fread(member.get(), buffer.get(), piece);
    if (n < 0) {
      throw Error(where + ": corrupt zip data: " + zip_file_strerror(member.get()));
    }
    if (n == 0) break;
    take(buffer.get(), static_cast<std::size_t>(n));
  }
  // Closes the member before the archive goes back; otherwise this thread could be closing it
  // while another already uses the same archive.
  member.reset();
  give_back(std::move(borrowed));
}

std::uint64_t ZipPackage::stated_size(std::string_view part) const {
  auto it = index_.find(normalise(part));
  if (it == index_.end()) return 0;
  std::unique_ptr<OpenArchive> borrowed = borrow();
  zip_stat_t st;
  zip_stat_init(&st);
  const bool known = zip_stat_index(borrowed->archive.get(), it->second, 0, &st) == 0 &&
                     (st.valid & ZIP_STAT_SIZE);
  give_back(std::move(borrowed));
  return known ? st.size : 0;
}

std::string ZipPackage::read(std::string_view part) const {
  std::string out;
  // If stream() throws, the partial text is lost with `out`, so a caller gets the whole member or
  // an exception.
  stream(part, [&out](const char* data, std::size_t n) { out.append(data, n); });
  return out;
}

}  // namespace xlsx
