/*
 * Reads one entry of a package as if it were a file of its own. Opening finds the entry by name in
 * the package's directory and keeps its offset and size; seeking and reading are then relative to
 * that range, and reading undoes the XOR. position_ mirrors the place in the underlying file, so
 * both have to move together.
 */
#include <cstring>
#include <string>
#include <vector>

#include "a_lib/a_file.h"
#include "a_lib/a_util.h"

namespace {
int32_t le32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
}  // namespace

// Opens the entry of a package; the header and every directory entry are checked against the
// package's size before use, so a damaged package is a failed open, never a wild read.
int A_FILE_PKG::open(const char* package_path, const char* entry_name) {
  if (!file_.open_read(package_path)) return 0;
  unsigned char head[12];
  int32_t total = file_.size();
  if (total < 12 || file_.read(head, 12) != 12 || std::memcmp(head, "APKG", 4) != 0) {
    file_.close();
    return 0;
  }
  int32_t dir_offset = le32(head + 4);
  int32_t count = le32(head + 8);
  // Sixty million entries of 40 bytes would be 2,400,000,000, past int32_t, so the product is
  // 64-bit before it is compared with the package size.
  int64_t dir_bytes = static_cast<int64_t>(count) * A_PKG_ENTRY_SIZE;
  if (count <= 0 || dir_offset < 12 || dir_offset > total || dir_bytes > total - dir_offset) {
    file_.close();
    return 0;
  }
  auto* dir = static_cast<unsigned char*>(A_ALLOC(static_cast<int32_t>(dir_bytes)));
  if (!dir || !file_.seek(dir_offset) || file_.read(dir, static_cast<int32_t>(dir_bytes)) != dir_bytes) {
    if (dir) A_FREE(dir);
    file_.close();
    return 0;
  }
  char wanted[A_PKG_NAME_SIZE + 1];
  a_copy_cut(wanted, sizeof wanted, entry_name);
  a_upper(wanted);
  bool found = false;
  for (int32_t i = 0; i < count && !found; ++i) {
    const unsigned char* e = dir + static_cast<size_t>(i) * A_PKG_ENTRY_SIZE;
    char name[A_PKG_NAME_SIZE + 1];
    std::memcpy(name, e, A_PKG_NAME_SIZE);
    name[A_PKG_NAME_SIZE] = 0;  // a name without its terminator is cut, never read past
    // Tests the raw entry, since name has been given a terminator by now; 32 bytes without a zero
    // rule the entry out.
    if (std::memchr(e, 0, A_PKG_NAME_SIZE) == nullptr) continue;
    a_upper(name);
    if (std::strcmp(name, wanted) != 0) continue;
    int32_t off = le32(e + 32), size = le32(e + 36);
    // off > total is tested first, so total - off cannot go negative.
    if (off < 12 || size < 0 || off > total || size > total - off) continue;  // lies past the end
    entry_offset_ = off;
    entry_size_ = size;
    position_ = off;
    found = true;
  }
  A_FREE(dir);
  // position_ already names the entry's start; this seek brings the file there.
  if (!found || !file_.seek(entry_offset_)) {
    file_.close();
    return 0;
  }
  return 1;
}

void A_FILE_PKG::close() { file_.close(); }

int A_FILE_PKG::seek(int32_t offset) {
  if (offset < 0) return 0;
  if (!file_.seek(entry_offset_ + offset)) return 0;
  position_ = entry_offset_ + offset;
  return 1;
}

int32_t A_FILE_PKG::read(void* buffer, int32_t n) {
  int32_t end = entry_offset_ + entry_size_;
  if (n <= 0 || position_ >= end) return 0;
  // With 10 bytes of the entry left, a request for 20 reads 10, so bytes after the entry stay out.
  int32_t want = n < end - position_ ? n : end - position_;
  int32_t got = file_.read(buffer, want);
  auto* b = static_cast<unsigned char*>(buffer);
  for (int32_t i = 0; i < got; ++i) b[i] ^= A_PKG_SCRAMBLE;
  position_ += got;
  return got;
}

int A_FILE_PKG::getc() {
  if (position_ >= entry_offset_ + entry_size_) return -1;
  int c = file_.getc();
  if (c < 0) return -1;
  ++position_;
  return c ^ A_PKG_SCRAMBLE;
}
