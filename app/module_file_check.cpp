/*
 * Vets a shared object from its ELF header and program header table alone, before anything maps
 * it. Each check relies on the ones before it: the header is read whole before its fields are
 * used, and the table is known to fit before memory is filled from it. The first check that fails
 * decides the text.
 */
#include "app/module_file_check.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace app {
namespace {

// Closes the descriptor on every way out.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Fills all `n` bytes or fails; a short read goes on at `at + got`, and end of file counts as
// failure.
bool read_at(int fd, void* buf, std::size_t n, off_t at) {
  auto* p = static_cast<char*>(buf);
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd, p + got, n - got, at + static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

}  // namespace

std::string module_file_problem(const std::string& path) {
  // O_NONBLOCK: opening a named pipe must not wait for a writer.
  const Fd file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) return path + ": " + std::strerror(errno);
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return path + ": " + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return path + ": not a regular file";
  const auto size = static_cast<std::uint64_t>(st.st_size);

  Elf64_Ehdr eh{};
  if (size < sizeof eh || !read_at(file.fd, &eh, sizeof eh, 0) ||
      std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
      eh.e_type != ET_DYN) {
    return path + ": not a 64-bit ELF shared object";
  }
  // The offset is compared first so that the subtraction cannot wrap. In a 100-byte file with the
  // table at 64, 36 bytes remain, too few for one 56-byte entry.
  if (eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum == 0 || eh.e_phoff > size ||
      static_cast<std::uint64_t>(eh.e_phnum) * sizeof(Elf64_Phdr) > size - eh.e_phoff) {
    return path + ": cut short (its program headers lie past the end of the file)";
  }
  std::vector<Elf64_Phdr> headers(eh.e_phnum);
  if (!read_at(file.fd, headers.data(), headers.size() * sizeof(Elf64_Phdr),
               static_cast<off_t>(eh.e_phoff))) {
    return path + ": cannot be read";
  }
  for (const Elf64_Phdr& ph : headers) {
    if (ph.p_type != PT_LOAD) continue;
    // Compares p_filesz, not p_memsz, since a segment's zero-filled tail takes no bytes in the
    // file.
    if (ph.p_offset > size || ph.p_filesz > size - ph.p_offset) {
      return path + ": cut short (a loadable segment runs past the end of the file)";
    }
  }
  return "";
}

}  // namespace app
