/*
 * Serves the members of a zip package held in memory, found by a name that ignores case, slash
 * style and leading slashes. Construction opens one libzip archive, builds the index from it and
 * leaves it in an idle pool. Each stream borrows an archive from that pool, or opens another over
 * the same bytes, and returns it after a complete read. The pool is locked but the reads are not,
 * while the count of inflated bytes runs on across streams.
 */
#include "xlsx/zip_reader.h"

#include <zip.h>

#include <cstring>
#include <memory>

#include "xlsx/error.h"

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

std::string zip_message(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  // The text belongs to the error object, so it is copied before zip_error_fini.
  std::string text = zip_error_strerror(&e);
  zip_error_fini(&e);
  return text;
}

Archive open_archive(std::string_view bytes, const std::string& file) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves ownership with the caller: libzip reads straight from these bytes, which must
  // outlive the archive.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) {
    zip_error_fini(&error);
    throw Error(file + ": cannot read the zip package");
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive == nullptr) {
    int code = zip_error_code_zip(&error);
    // Only a successful open takes over the source, so a failed one must free it here.
    zip_source_free(source);
    zip_error_fini(&error);
    if (code == ZIP_ER_NOZIP) throw Error(file + ": not a zip package (an .xlsx file is one)");
    throw Error(file + ": corrupt or truncated zip package: " + zip_message(code));
  }
  zip_error_fini(&error);
  return Archive(archive);
}

}  // namespace

struct ZipPackage::OpenArchive {
  Archive archive;
};

// Defined after OpenArchive because destroying the pooled pointers needs the complete type.
ZipPackage::~ZipPackage() = default;

// The lock covers only the pool. Opening an archive happens outside it, so a slow open does not
// hold up other borrowers.
std::unique_ptr<ZipPackage::OpenArchive> ZipPackage::borrow() const {
  {
    std::lock_guard lock(idle_mutex_);
    if (!idle_.empty()) {
      auto a = std::move(idle_.back());
      idle_.pop_back();
      return a;
    }
  }
  return std::make_unique<OpenArchive>(OpenArchive{open_archive(bytes_, file_)});
}

void ZipPackage::give_back(std::unique_ptr<OpenArchive> archive) const {
  std::lock_guard lock(idle_mutex_);
  idle_.push_back(std::move(archive));
}

// Folds ASCII letters only, so "\XL\Workbook.xml" becomes "xl/workbook.xml". A name made up solely
// of slashes becomes empty.
std::string ZipPackage::normalise(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out.push_back(c);
  }
  std::size_t start = out.find_first_not_of('/');
  return start == std::string::npos ? std::string() : out.substr(start);
}

ZipPackage::ZipPackage(std::string_view bytes, std::string file)
    : bytes_(bytes), file_(std::move(file)) {
  if (bytes.size() >= sizeof kOleMagic && std::memcmp(bytes.data(), kOleMagic, 8) == 0) {
    throw Error(file_ +
                ": an encrypted workbook or an old binary .xls (an OLE compound file), not a zip "
                "package");
  }
  // libzip reads zero bytes as an empty archive.
  if (bytes.empty()) throw Error(file_ + ": empty file, not a zip package (an .xlsx file is one)");
  auto opened = std::make_unique<OpenArchive>(OpenArchive{open_archive(bytes_, file_)});
  zip_t* archive = opened->archive.get();
  zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (name == nullptr) continue;
    auto index = static_cast<std::uint64_t>(i);
    // When two names normalise alike, the first entry wins. Each index stored here also gets its
    // original spelling, which find relies on when it calls at().
    if (index_.emplace(normalise(name), index).second) names_.emplace(index, name);
  }
  idle_.push_back(std::move(opened));
}

std::optional<std::string> ZipPackage::find(std::string_view part) const {
  auto it = index_.find(normalise(part));
  if (it == index_.end()) return std::nullopt;
  return names_.at(it->second);
}

// The sink's pointer is valid only during the call, as the buffer is reused. A sink may already
// have received data when a later piece throws.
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
  // The declared size allows an early refusal before inflating; the loop still counts the real
  // bytes.
  if (zip_stat_index(archive, it->second, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
      st.size > kMaxPartBytes) {
    throw Error(where + ": inflates to " + std::to_string(st.size) +
                " bytes, more than the reader's limit of 2 GiB per part");
  }
  // Declared after borrowed, so an exception closes the member before its archive is discarded.
  MemberFile member(zip_fopen_index(archive, it->second, 0));
  if (!member) {
    zip_error_t* e = zip_get_error(archive);
    int code = zip_error_code_zip(e);
    if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD) {
      throw Error(where + ": encrypted zip member");
    }
    throw Error(where + ": cannot open the member: " + zip_error_strerror(e));
  }
  std::string buffer(piece, '\0');
  std::uint64_t inflated = 0;
  for (;;) {
    zip_int64_t n = zip_fread(member.get(), buffer.data(), buffer.size());
    if (n < 0) {
      throw Error(where + ": corrupt zip data: " + zip_file_strerror(member.get()));
    }
    if (n == 0) break;
    inflated += static_cast<std::uint64_t>(n);
    // Adds up over all streams, repeats included: with three parts of 1.5 GiB, each passes the
    // part limit but the third exceeds 4 GiB. Both checks precede the sink, so the offending piece
    // is not delivered.
    std::uint64_t total = total_inflated_ += static_cast<std::uint64_t>(n);
    if (inflated > kMaxPartBytes) {
      throw Error(where + ": inflates to more than the reader's limit of 2 GiB per part");
    }
    if (total > kMaxTotalBytes) {
      throw Error(where + ": the package inflates to more than the reader's limit of 4 GiB");
    }
    sink(buffer.data(), static_cast<std::size_t>(n));
  }
  // The member must be closed first, since another thread may borrow the archive as soon as it is
  // back.
  member.reset();
  give_back(std::move(borrowed));
}

std::string ZipPackage::read(std::string_view part) const {
  std::string out;
  stream(part, [&out](const char* data, std::size_t n) { out.append(data, n); });
  return out;
}

}  // namespace xlsx
