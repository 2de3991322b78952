/*
 * Reads each named zip entry in chunks through one shared buffer and feeds every chunk straight to
 * a fresh expat parser, adding up the inflated bytes; any failure ends the run with an exception.
 */
#include "bench/xml_floor.h"

#include <expat.h>
#include <zip.h>

#include <memory>
#include <stdexcept>

namespace bench {

std::size_t inflate_and_parse(const std::filesystem::path& path,
                              const std::vector<std::string>& parts) {
  int error = 0;
  // The archive is only read, so discarding it is enough to close it. It is declared before the
  // entry handles, which are therefore closed first.
  std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open(path.c_str(), ZIP_RDONLY, &error),
                                                         &zip_discard);
  if (!archive) throw std::runtime_error("cannot open " + path.string());
  std::vector<char> buffer(256 * 1024);
  std::size_t total = 0;
  for (const std::string& part : parts) {
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
        zip_fopen(archive.get(), part.c_str(), 0), &zip_fclose);
    if (!file) throw std::runtime_error(path.string() + " has no " + part);
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
        XML_ParserCreateNS(nullptr, ' '), &XML_ParserFree);
    for (;;) {
      const zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
      if (n < 0) throw std::runtime_error(path.string() + ": cannot inflate " + part);
      total += static_cast<std::size_t>(n);
      // A read of zero bytes marks the end and is still passed on as the final chunk; without it
      // expat would not report a document that stops too early.
      if (XML_Parse(parser.get(), buffer.data(), static_cast<int>(n), n == 0) == XML_STATUS_ERROR) {
        throw std::runtime_error(part + ": " + XML_ErrorString(XML_GetErrorCode(parser.get())));
      }
      if (n == 0) break;
    }
  }
  return total;
}

}  // namespace bench
