/*
 * Lays out a package as one string, then puts it on disk. write_package opens no file until
 * build_package has checked the names and appended header, data and directory in that order. The
 * bytes go to a temporary file that is renamed to the target path.
 */
#include "tools/apkg/pkg_writer.h"

#include <strings.h>

#include <cstdint>
#include <fstream>

#include "a_lib/a_file.h"

namespace lrtools {

namespace {
// Least significant byte first, whatever the host's byte order: 0x0102 becomes 02 01 00 00.
void put32(std::string* s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

bool build_package(const std::vector<PackageEntry>& entries, std::string* out, std::string* error) {
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& n = entries[i].name;
    // A name must stay shorter than its field, so that at least one zero byte ends it.
    if (n.empty() || n.size() >= static_cast<size_t>(A_PKG_NAME_SIZE) || n.find_first_of("\\/") != std::string::npos) {
      *error = "bad entry name '" + n + "' (1 to 31 bytes, no folder)";
      return false;
    }
    for (size_t j = 0; j < i; ++j) {
      if (strcasecmp(entries[j].name.c_str(), n.c_str()) == 0) {
        *error = "entry name '" + n + "' appears twice";
        return false;
      }
    }
  }
  std::string p = "APKG";
  put32(&p, 0);  // directory offset, patched below
  put32(&p, static_cast<uint32_t>(entries.size()));
  std::vector<uint32_t> offsets;
  for (const PackageEntry& e : entries) {
    // Offsets count from the package start; the first is 12, just past the header.
    offsets.push_back(static_cast<uint32_t>(p.size()));
    for (char c : e.bytes) p.push_back(static_cast<char>(static_cast<unsigned char>(c) ^ A_PKG_SCRAMBLE));
  }
  uint32_t dir = static_cast<uint32_t>(p.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string name(A_PKG_NAME_SIZE, '\0');
    name.replace(0, entries[i].name.size(), entries[i].name);
    p += name;
    put32(&p, offsets[i]);
    put32(&p, static_cast<uint32_t>(entries[i].bytes.size()));
  }
  // With one 5-byte entry dir is 12 + 5 = 17, so bytes 4 to 7 become 11 00 00 00 in hex.
  for (int i = 0; i < 4; ++i) p[4 + i] = static_cast<char>((dir >> (8 * i)) & 0xFF);
  *out = std::move(p);
  return true;
}

bool write_package(const std::string& path, const std::vector<PackageEntry>& entries, std::string* error) {
  std::string bytes;
  if (!build_package(entries, &bytes, error)) return false;
  std::string tmp = path + ".tmp";
  {
    // The enclosing block closes the stream, flushing its buffer, before the rename.
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f || !f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
      *error = "cannot write " + tmp;
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    *error = "cannot rename " + tmp;
    return false;
  }
  return true;
}

}  // namespace lrtools
