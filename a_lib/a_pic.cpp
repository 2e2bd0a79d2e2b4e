// Picture frames and whole picture sets: index reads, frame loading with validation, drawing.
#include "a_lib/a_pic.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <time.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "a_lib/a_file.h"
#include "a_lib/a_pic_internal.h"
#include "a_lib/a_util.h"
#include "platform/platform.h"

namespace {

// Guards the kept indexes, their byte total and g_unkept_index. index_bytes returns a pointer into
// these, so a caller holds the lock until it has copied out the numbers it needs.
A_LOCK g_index_lock;

// Used by parse_header: a packed size of 10 allows an unpacked size of at most 10 * 1,032 + 64 =
// 10,384 bytes.
constexpr int64_t kZlibMaxRatio = 1032;

inline int16_t rd_i16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
// The top byte is widened to unsigned before its shift, because a byte of 0x80 or more would
// otherwise be shifted into the sign bit of an int. Four 0xFF bytes give -1, the mark of an empty
// index.
inline int32_t rd_i32(const uint8_t* p) { return int32_t(uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24))); }

// Picture sets' index files, kept for their next read: a set's index is read again whenever one of
// its frames is loaded (a face, an event's picture). Kept by the file's real path while its size,
// change times and inode hold; a file that only a package holds is read every time.
struct KeptIndex {
  struct stat st {};
  std::vector<uint8_t> bytes;
};
// The total for all kept indexes, 4 MiB. A single index is kept up to a sixteenth of it, 256 KiB,
// so one large set cannot push out all the small ones by itself.
constexpr size_t kKeptIndexLimit = size_t{4} << 20;
std::unordered_map<std::string, KeptIndex> g_kept_indexes;
size_t g_kept_index_bytes = 0;
// Holds the last index that was not kept, so that index_bytes can return a pointer in that case
// too. The next such read replaces it.
std::vector<uint8_t> g_unkept_index;

bool same_file(const struct stat& a, const struct stat& b) {
  // The device is compared along with the inode because inode numbers are unique only within one
  // file system. The change time catches a rewrite after which the modification time was set back.
  return a.st_size == b.st_size && a.st_ino == b.st_ino && a.st_dev == b.st_dev &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// A file's times move in ticks of the file system's clock: one written twice within a tick may keep
// its size and times. A file written less than two seconds ago is read again each time until then.
bool settled(const struct stat& st) {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  // A modification time in the future gives a negative difference, so such a file counts as
  // unsettled and is not kept.
  return now.tv_sec - st.st_mtim.tv_sec >= 2;
}

// The bytes of "<name>.idx1", or null when it cannot be read. Call with g_index_lock held; the
// bytes stay valid until the next call.
const std::vector<uint8_t>* index_bytes(const char* name) {
  const std::string file = a_pic_file_name(name, ".idx1");
  const std::string real = plat::resolve_read(file.c_str());
  struct stat st {};
  const bool on_disk = !real.empty() && stat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (on_disk) {
    auto it = g_kept_indexes.find(real);
    if (it != g_kept_indexes.end()) {
      // The usual case for a repeated read: one stat call and no opening of the file.
      if (same_file(it->second.st, st)) return &it->second.bytes;
      // The stale entry's size must leave the total before the entry is erased, or the total would
      // drift upward and empty the store too early.
      g_kept_index_bytes -= it->second.bytes.size();
      g_kept_indexes.erase(it);
    }
  }
  A_FILE f;
  if (!f.open_read(file.c_str())) return nullptr;
  const int32_t size = f.size();
  std::vector<uint8_t> bytes(size_t(std::max(size, 0)));
  const bool ok = size >= 0 && (size == 0 || f.read(bytes.data(), size) == size);
  f.close();
  if (!ok) return nullptr;
  // st was taken before the file was read, so the length read must agree with it; otherwise the
  // bytes might be kept under the times of a different state of the file.
  if (on_disk && settled(st) && int64_t(st.st_size) == size && bytes.size() <= kKeptIndexLimit / 16) {
    // When the limit would be passed the whole store is dropped, with no order of use to maintain.
    // Pointers from earlier calls die here, which is why they hold only until the next call.
    if (g_kept_index_bytes + bytes.size() > kKeptIndexLimit) {
      g_kept_indexes.clear();
      g_kept_index_bytes = 0;
    }
    // Counted before the move below, after which bytes no longer holds the data and its size could
    // not be relied on.
    g_kept_index_bytes += bytes.size();
    KeptIndex& k = g_kept_indexes[real];
    k.st = st;
    k.bytes = std::move(bytes);
    return &k.bytes;
  }
  g_unkept_index = std::move(bytes);
  return &g_unkept_index;
}

// The index of `name` and its N, checked against the file's size. Call with g_index_lock held.
const std::vector<uint8_t>* open_index(const char* name, int32_t* n) {
  const std::vector<uint8_t>* b = index_bytes(name);
  if (!b || b->size() < 4) return nullptr;
  const int32_t count = rd_i32(b->data());
  // The product is taken in 64 bits: a count of 2^30 times 4 would wrap in 32 bits and pass. A
  // 12-byte file can hold 2 offsets at most, so a count of 3 is refused.
  if (count < 0 || int64_t(count) * 4 + 4 > int64_t(b->size())) {
    a_log("[bad picture index : %s : %d frames in %d bytes]", name, count, int32_t(b->size()));
    return nullptr;
  }
  *n = count;
  return b;
}

}  // namespace

std::string a_pic_file_name(const char* name, const char* ext) { return std::string(name) + ext; }

// ---- Index functions ---------------------------------------------------------------------------

int32_t a_pic_frame_count(const char* name) {
  A_LOCK_GUARD guard(g_index_lock);
  int32_t n = 0;
  return open_index(name, &n) ? n : 0;
}

int32_t a_read_pic_index(const char* name, int32_t* offsets, int32_t max) {
  A_LOCK_GUARD guard(g_index_lock);
  // Filling all of offsets first means entries past the set's end, or all of them when the index
  // is unreadable, read as empty. With max = 5 and a set of 3, the result is three offsets, then
  // -1, -1.
  for (int32_t i = 0; i < max; ++i) offsets[i] = -1;
  int32_t n = 0;
  const std::vector<uint8_t>* b = open_index(name, &n);
  if (!b) return 0;
  const int32_t take = n < max ? n : max;
  for (int32_t i = 0; i < take; ++i) offsets[i] = rd_i32(b->data() + 4 + 4 * i);
  // The set's full count is returned even when it exceeds max, so the result can be larger than
  // the number of offsets written.
  return n;
}

int a_read_pic_offset(const char* name, int32_t index, int32_t* offset) {
  A_LOCK_GUARD guard(g_index_lock);
  int32_t n = 0;
  // A negative index skips the file read altogether. On failure *offset is left untouched; on
  // success it may still be -1 for an empty index, so callers test both the result and the sign.
  const std::vector<uint8_t>* b = index < 0 ? nullptr : open_index(name, &n);
  if (!b || index >= n) return 0;
  *offset = rd_i32(b->data() + 4 + 4 * size_t(index));
  return 1;
}

// ---- Frames ------------------------------------------------------------------------------------

void A_PIC_FRAME::free() {
  // Data that is not owned lies in a caller's buffer or a set's shared block and is merely
  // forgotten here. The box and span_count keep their values, so code that needs an empty frame
  // resets span_count itself.
  if (owned && data) {
    A_FREE(data);
    ++picfree_count;
  }
  if (runs16) A_FREE(runs16);
  runs16 = nullptr;
  run16_count = 0;
  run16_rows = 0;
  run16_bytes = 0;
  owned = 0;
  unpacked_size = 0;
  data = nullptr;
}

int A_PIC_FRAME::copy_frame(const A_PIC_FRAME& other) {
  free();
  if (this == &other || !other.data) return 0;
  x_offset = other.x_offset, y_offset = other.y_offset, width = other.width, height = other.height;
  bpp = other.bpp, span_count = other.span_count, mode = other.mode;
  // At least one byte is requested so that data is not null for a frame of size 0: null data means
  // there is no frame.
  auto* block = static_cast<uint8_t*>(A_ALLOC(other.unpacked_size > 0 ? other.unpacked_size : 1));
  if (!block) return 0;
  std::memcpy(block, other.data, size_t(std::max(other.unpacked_size, 0)));
  data = block;
  unpacked_size = other.unpacked_size;
  owned = 1;
  ++picload_count;
  a_register_pic_check();
  // A failed allocation here does not fail the copy, since the spans alone are enough to draw it.
  if (other.runs16 && other.run16_bytes > 0) {
    if (auto* runs = static_cast<uint8_t*>(A_ALLOC(other.run16_bytes))) {
      std::memcpy(runs, other.runs16, size_t(other.run16_bytes));
      runs16 = runs;
      run16_count = other.run16_count;
      run16_rows = other.run16_rows;
      run16_bytes = other.run16_bytes;
    }
  }
  return 1;
}

bool A_PIC_FRAME::read_header(A_FILE& f, int32_t* packed) {
  uint8_t h[A_PIC_HEADER_SIZE + 4];
  if (f.read(h, sizeof h) != int32_t(sizeof h)) return false;
  return parse_header(h, packed);
}

// The fields are filled in before they are checked, so after a false return they hold the refused
// values and the caller must clear what it relies on.
bool A_PIC_FRAME::parse_header(const uint8_t* h, int32_t* packed) {
  x_offset = rd_i16(h), y_offset = rd_i16(h + 2), width = rd_i16(h + 4), height = rd_i16(h + 6);
  bpp = rd_i16(h + 8), span_count = rd_i16(h + 10), mode = rd_i16(h + 12);
  unpacked_size = rd_i32(h + 14);
  *packed = rd_i32(h + 18);
  data = nullptr;
  if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  if (mode < -1 || mode > 1 || width < 0 || height < 0 || span_count < 0) return false;
  if (unpacked_size < 0 || unpacked_size > A_PIC_MAX_UNPACKED) return false;
  // The packed size may exceed the unpacked limit by 1 MiB, because data that does not compress
  // comes out of zlib slightly larger than it went in.
  if (*packed < 0 || *packed > A_PIC_MAX_UNPACKED + (1 << 20)) return false;
  // zlib never unpacks more than 1,032 bytes per packed byte: a larger claim is a damaged header.
  if (*packed != 0 && unpacked_size > int64_t(*packed) * kZlibMaxRatio + 64) return false;
  // A packed size of 0 is a valid frame with a box and no pixels. Its unpacked size is forced to 0
  // so that nobody reserves memory for it.
  if (*packed == 0) unpacked_size = 0;
  return true;
}

// Follows the pen exactly as walk_spans does, so what passes here can be drawn without further
// checks. In a box 10 wide, a run with dx 3 and n 4 ends at 7; a next run with dx 2 and n 2 would
// start at 9 and end at 11, and is refused.
bool A_PIC_FRAME::spans_valid() const {
  if (!data) return span_count == 0 || unpacked_size == 0;
  const int32_t pixel_bytes = mode == -1 ? 0 : bpp / 8;
  int64_t pos = 0, pen = 0, row = 0;
  for (int32_t i = 0; i < span_count; ++i) {
    // The checks keep pos at or below unpacked_size, so the difference never goes negative. Each
    // span needs 6 bytes for dx, dy and n before its pixels.
    if (unpacked_size - pos < 6) return false;
    const int32_t dx = rd_i16(data + pos), dy = rd_i16(data + pos + 2), n = rd_i16(data + pos + 4);
    pos += 6;
    if (n < 0) return false;
    row += dy;
    const int64_t col = pen + dx;
    // An empty run only moves the pen and may do so outside the box; a run with pixels must lie
    // wholly inside it.
    if (n > 0 && (row < 0 || row >= height || col < 0 || col + n > width)) return false;
    pen = col + n;
    if (unpacked_size - pos < int64_t(n) * pixel_bytes) return false;
    pos += int64_t(n) * pixel_bytes;
  }
  return true;
}

namespace {

// Unpacks `packed` bytes at `in` into dest (exactly fr.unpacked_size bytes) and checks the spans.
int unpack_bytes(const uint8_t* in, A_PIC_FRAME& fr, int32_t packed, uint8_t* dest) {
  // Holds the room in dest on the way in and the bytes produced on the way out. A stream that
  // yields fewer bytes than the header claims is refused as well.
  unsigned long out_len = static_cast<unsigned long>(fr.unpacked_size);
  const int z = a_uncompress(dest, &out_len, in, static_cast<unsigned long>(packed));
  if (z != Z_OK || out_len != static_cast<unsigned long>(fr.unpacked_size)) return 0;
  // spans_valid reads through data, so it is set before the check and taken back if the check
  // fails. prepare_runs16 comes last because it expects checked spans.
  fr.data = dest;
  if (!fr.spans_valid()) {
    fr.data = nullptr;
    return 0;
  }
  fr.prepare_runs16();
  return 1;
}

}  // namespace

int a_unpack_frame(A_FILE& f, A_PIC_FRAME& fr, int32_t packed, uint8_t* dest) {
  uint8_t* in = static_cast<uint8_t*>(A_ALLOC(packed));
  if (!in) return 0;
  // The file must stand just behind the frame's header, where read_header leaves it. A short read
  // ends the expression before anything is unpacked.
  const int ok = f.read(in, packed) == packed && unpack_bytes(in, fr, packed, dest);
  A_FREE(in);
  return ok;
}

// Answers whether a frame's stream really yields size bytes, by unpacking it and counting the
// output without storing it. The spans are not examined.
bool a_frame_unpacks_to(const char* name, int32_t index, int32_t size) {
  int32_t offset = -1;
  if (!a_read_pic_offset(name, index, &offset) || offset < 0) return false;
  A_FILE f;
  if (!f.open_read(a_pic_file_name(name, ".pic1").c_str())) return false;
  A_PIC_FRAME fr;
  int32_t packed = 0;
  // The claimed size is compared first, so a mismatch costs a header read and no unpacking.
  bool ok = f.seek(offset) && fr.read_header(f, &packed) && packed > 0 && fr.unpacked_size == size;
  uint8_t* in = ok ? static_cast<uint8_t*>(A_ALLOC(packed)) : nullptr;
  ok = in && f.read(in, packed) == packed;
  f.close();
  int64_t total = 0;
  if (ok) {
    z_stream z{};
    ok = inflateInit(&z) == Z_OK;
    if (ok) {
      static thread_local uint8_t scratch[64 * 1024];
      z.next_in = in;
      z.avail_in = uInt(packed);
      int r = Z_OK;
      // Each round overwrites the same scratch block, as only the count matters. For size 100,000
      // the first round gives 65,536 and the second the other 34,464; a stream that runs on past
      // size leaves the loop once total exceeds it.
      while (r == Z_OK && total <= size) {
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        r = inflate(&z, Z_NO_FLUSH);
        total += int64_t(sizeof scratch) - z.avail_out;
        if (r == Z_BUF_ERROR && z.avail_in == 0) break;  // the stream ends before its end mark
      }
      // Both conditions are needed: the right count without the end mark is a cut-off stream, and
      // the end mark with another count is a wrong size.
      ok = r == Z_STREAM_END && total == size;
      inflateEnd(&z);
    }
  }
  if (in) A_FREE(in);
  return ok;
}

namespace {

void release_for_load(A_PIC_FRAME& fr, const char* name, int32_t index) {
  // Read before free(), which clears both fields. Only a frame that still held a block of its own
  // is reported as loaded twice.
  const bool released = fr.owned && fr.data;
  fr.free();
  if (released) {
    std::printf("[load second time : %s : %d]\n", name, index);
    a_log("[load second time : %s : %d]\n", name, index);
  }
}

int load_frame_at(A_PIC_FRAME& fr, const char* name, int32_t index, int32_t offset, void* buffer, int32_t buffer_size);

}  // namespace

int a_load_frame_status(A_PIC_FRAME& fr, const char* name, int32_t index, void* buffer, int32_t buffer_size) {
  release_for_load(fr, name, index);
  int32_t offset = -1;
  if (!a_read_pic_offset(name, index, &offset) || offset < 0) return A_LOAD_EMPTY;
  return load_frame_at(fr, name, index, offset, buffer, buffer_size);
}

// For callers that already know the offset, such as from a table read once: it leaves the index
// file alone.
int a_load_frame_at(A_PIC_FRAME& fr, const char* name, int32_t index, int32_t offset, void* buffer, int32_t buffer_size) {
  release_for_load(fr, name, index);
  if (offset < 0) return A_LOAD_EMPTY;
  return load_frame_at(fr, name, index, offset, buffer, buffer_size);
}

namespace {

// Where a frame's bytes come from: the open ".pic1" file, or its mapping.
struct FileSource {
  // The file's own position links the two calls: header leaves it at the packed stream and unpack
  // reads from there, so nothing may move it in between.
  A_FILE& f;
  bool header(A_PIC_FRAME& fr, int32_t offset, int32_t* packed) { return f.seek(offset) && fr.read_header(f, packed); }
  int unpack(A_PIC_FRAME& fr, int32_t packed, uint8_t* dest) { return a_unpack_frame(f, fr, packed, dest); }
};
struct MapSource {
  const A_PIC_MAP& m;
  // Start of the packed stream, set by header and used by unpack, in place of a file position.
  // load_frame_from takes its source by value, so each load has its own.
  int64_t at = 0;
  bool header(A_PIC_FRAME& fr, int32_t offset, int32_t* packed) {
    if (offset < 0 || m.size() - offset < A_PIC_HEADER_SIZE + 4) return false;
    at = int64_t(offset) + A_PIC_HEADER_SIZE + 4;
    return fr.parse_header(m.bytes() + offset, packed);
  }
  int unpack(A_PIC_FRAME& fr, int32_t packed, uint8_t* dest) {
    // header has already shown that at lies within the mapping, so the difference is not negative
    // and a stream that would run past the end is refused.
    return m.size() - at >= packed ? unpack_bytes(m.bytes() + at, fr, packed, dest) : 0;
  }
};

std::atomic<bool> g_headers_only{false};
// The data of a frame loaded without its pixels: no spans, nothing of its own to free.
const uint8_t kNoPixels[8] = {};

// Loads one frame whose header lies at offset in the source: into buffer, or a block of its own.
template <class Source>
int load_frame_from(Source src, A_PIC_FRAME& fr, const char* name, int32_t index, int32_t offset, void* buffer,
                    int32_t buffer_size) {
  // Three good outcomes leave here as A_LOAD_OK: a packed size of 0 (box but null data), a frame
  // reduced to its header, and a fully unpacked one.
  int32_t packed = 0;
  int status = A_LOAD_OK;
  if (!src.header(fr, offset, &packed)) {
    status = A_LOAD_BAD;
  } else if (packed != 0 && !buffer && g_headers_only.load(std::memory_order_relaxed)) {
    // data must not be null here, because drawing treats null as a missing frame and returns 0,
    // while a frame with no spans counts as drawn. owned stays 0, so free() leaves this array
    // alone.
    fr.data = const_cast<uint8_t*>(kNoPixels);
    fr.span_count = 0;
    fr.unpacked_size = 0;
  } else if (packed != 0) {
    if (buffer && fr.unpacked_size > buffer_size) {
      status = A_LOAD_TOO_BIG;
    } else {
      uint8_t* dest = static_cast<uint8_t*>(buffer);
      if (!dest) {
        dest = static_cast<uint8_t*>(A_ALLOC(fr.unpacked_size > 0 ? fr.unpacked_size : 1));
        if (dest) {
          // Set before unpacking, so that the failure branch below can tell this frame's own block
          // from the caller's buffer.
          fr.owned = 1;
          ++picload_count;
          a_register_pic_check();
        }
      }
      if (!dest || !src.unpack(fr, packed, dest)) {
        if (fr.owned) {
          fr.data = dest;  // give the block back through free() so the counters stay balanced
          fr.free();
        }
        status = A_LOAD_BAD;
      }
    }
  }
  // A frame too big for the buffer is not logged: the file is sound and the caller learns of it
  // from the status.
  if (status == A_LOAD_BAD) a_log("[bad picture frame : %s : %d]", name, index);
  // free() leaves span_count as the header gave it, so it is cleared here to make the refused
  // frame look like an empty index.
  if (status != A_LOAD_OK) {
    fr.free();
    fr.span_count = 0;
  }
  return status;
}

// While kept (a_pic_keep_files), each ".pic1" file read from disk is mapped once and the mapping
// kept by the file's real path: screens that load a frame or two at a time (an event's picture, a
// face, the dice) then open no file again. Picture files do not change while the program runs.
std::mutex g_kept_maps_lock;
// Read and written with g_kept_maps_lock held, as is the table of mappings below.
bool g_keep_maps = false;
std::unordered_map<std::string, std::shared_ptr<const A_PIC_MAP>> g_kept_maps;

// The kept mapping of name's ".pic1"; null when not keeping or the file is no plain file on disk.
std::shared_ptr<const A_PIC_MAP> kept_map(const char* name) {
  // The shared pointer returned keeps the mapping alive after the lock is released, even if
  // a_pic_keep_files(false) empties the table while a frame is being unpacked from it.
  std::lock_guard<std::mutex> g(g_kept_maps_lock);
  if (!g_keep_maps) return nullptr;
  const std::string real = plat::resolve_read(a_pic_file_name(name, ".pic1").c_str());
  if (real.empty()) return nullptr;
  auto it = g_kept_maps.find(real);
  if (it != g_kept_maps.end()) return it->second;
  auto m = std::make_shared<A_PIC_MAP>();
  // A failure is not remembered: the caller reads through A_FILE instead, and the next request
  // tries to map again.
  if (!m->map_path(real)) return nullptr;
  g_kept_maps.emplace(real, m);
  return m;
}

int load_frame_at(A_PIC_FRAME& fr, const char* name, int32_t index, int32_t offset, void* buffer, int32_t buffer_size) {
  // m lives until the end of this statement, which MapSource needs because it holds a plain
  // reference to the mapping.
  if (auto m = kept_map(name)) return load_frame_from(MapSource{*m}, fr, name, index, offset, buffer, buffer_size);
  A_FILE f;
  if (!f.open_read(a_pic_file_name(name, ".pic1").c_str())) return A_LOAD_EMPTY;
  const int status = load_frame_from(FileSource{f}, fr, name, index, offset, buffer, buffer_size);
  f.close();
  return status;
}

}  // namespace

// The map belongs to the caller and is needed only during the call: pixels are unpacked into other
// memory, so the loaded frame never points into it.
int a_load_frame_mapped(A_PIC_FRAME& fr, const A_PIC_MAP& map, const char* name, int32_t index, int32_t offset,
                        void* buffer, int32_t buffer_size) {
  release_for_load(fr, name, index);
  if (offset < 0) return A_LOAD_EMPTY;
  return load_frame_from(MapSource{map}, fr, name, index, offset, buffer, buffer_size);
}

void a_pic_load_headers_only(bool on) { g_headers_only.store(on); }
bool a_pic_headers_only() { return g_headers_only.load(); }

int32_t a_load_frames(A_PIC_FRAME* frames, const char* name, int32_t first, int32_t count) {
  // The sum is taken in 64 bits and limited to INT32_MAX / 4, so that want * 4 below still fits in
  // 32 bits.
  if (!frames || count <= 0 || first < 0 || int64_t(first) + count > INT32_MAX / 4) return 0;
  // Done before anything that can fail, so that a missing file or failed allocation leaves these
  // frames empty and not holding old pictures.
  for (int32_t i = 0; i < count; ++i) release_for_load(frames[i], name, first + i);
  // The index is read from its start: for first = 10 and count = 3, 13 offsets are read and
  // numbers 10 to 12 are used.
  const int32_t want = first + count;
  int32_t* offsets = static_cast<int32_t*>(A_ALLOC(want * 4));
  if (!offsets) return 0;
  a_read_pic_index(name, offsets, want);  // -1 past the set's end or for an unreadable index
  int32_t loaded = 0;
  A_FILE f;
  if (auto m = kept_map(name)) {
    for (int32_t i = 0; i < count; ++i) {
      const int32_t offset = offsets[first + i];
      if (offset >= 0 && load_frame_from(MapSource{*m}, frames[i], name, first + i, offset, nullptr, 0) == A_LOAD_OK)
        ++loaded;
    }
  } else if (f.open_read(a_pic_file_name(name, ".pic1").c_str())) {
    for (int32_t i = 0; i < count; ++i) {
      const int32_t offset = offsets[first + i];
      if (offset >= 0 && load_frame_from(FileSource{f}, frames[i], name, first + i, offset, nullptr, 0) == A_LOAD_OK)
        ++loaded;
    }
    f.close();
  }
  A_FREE(offsets);
  return loaded;
}

void a_pic_keep_files(bool on) {
  std::lock_guard<std::mutex> g(g_kept_maps_lock);
  g_keep_maps = on;
  // This drops the table's references. A mapping still in use by a load is released when that load
  // lets go of its pointer.
  if (!on) g_kept_maps.clear();
}

bool A_PIC_MAP::map(const char* name) {
  unmap();
  const std::string path = plat::resolve_read(a_pic_file_name(name, ".pic1").c_str());
  return !path.empty() && map_path(path);
}

bool A_PIC_MAP::map_path(const std::string& path) {
  unmap();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // Starting from MAP_FAILED lets one test below cover both a failed mmap and a file that was
  // never mapped. Empty files are left out because mmap refuses a length of 0.
  void* p = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);  // the mapping stays without the descriptor
  if (p == MAP_FAILED) return false;
  bytes_ = static_cast<const uint8_t*>(p);
  size_ = st.st_size;
  return true;
}

void A_PIC_MAP::unmap() {
  // Clearing the fields afterwards makes a repeated call harmless, which map relies on as it
  // unmaps and then calls map_path, which unmaps again.
  if (bytes_) ::munmap(const_cast<uint8_t*>(bytes_), size_t(size_));
  bytes_ = nullptr;
  size_ = 0;
}

int A_PIC_FRAME::load_frame(const char* name, int32_t index, void* buffer, int32_t buffer_size) {
  return a_load_frame_status(*this, name, index, buffer, buffer_size) == A_LOAD_OK ? 1 : 0;
}

A_RECT* A_PIC_FRAME::get_rect(int32_t x, int32_t y) const {
  const int32_t l = x + x_offset, t = y + y_offset;
  return a_make_rect(l, t, l + width, t + height);
}

namespace {

// The span walk, with the row drawing inlined where the caller can give it as a lambda. Bytes,
// when not 0, is the pixel size of both frame and target, known when compiled.
template <int Bytes = 0, class Row>
int walk_spans(const A_PIC_FRAME& f, A_SURFACE* s, int32_t x, int32_t y, Row draw_row) {
  if (!f.data) return 0;
  if (f.span_count == 0) return 1;
  if (!s || !s->pixels) return 0;
  const A_RECT c = s->effective_clip();
  // Computed in 64 bits so that a drawing position near the limits of int32 cannot overflow when
  // the offset is added.
  const int64_t bx = int64_t(x) + f.x_offset, by = int64_t(y) + f.y_offset;
  // A box wholly outside the clip counts as drawn and returns 1, so 0 is left to mean that there
  // was nothing to draw from or onto.
  if (bx >= c.right || by >= c.bottom || bx + f.width <= c.left || by + f.height <= c.top) return 1;
  const int32_t sbp = Bytes ? Bytes : f.mode == -1 ? 0 : f.bpp / 8, dbp = Bytes ? Bytes : s->bpp / 8;
  const uint8_t* p = f.data;
  int64_t pen = bx, row = by;
  if (bx >= c.left && by >= c.top && bx + f.width <= c.right && by + f.height <= c.bottom) {
    // The whole box is visible, and the spans were checked to stay inside it when loaded.
    for (int32_t i = 0; i < f.span_count; ++i) {
      const int32_t dx = rd_i16(p), dy = rd_i16(p + 2), n = rd_i16(p + 4);
      row += dy;
      pen += dx;
      // The test also protects the row lookup: an empty run may have moved the row outside the
      // box, where s->rows has no entry to rely on.
      if (n > 0) draw_row(s->rows[row] + pen * dbp, p + 6, n);
      pen += n;
      p += 6 + int64_t(n) * sbp;
    }
    return 1;
  }
  for (int32_t i = 0; i < f.span_count; ++i) {
    const int32_t dx = rd_i16(p), dy = rd_i16(p + 2), n = rd_i16(p + 4);
    const uint8_t* px = p + 6;
    // p and pen move on to the next span before clipping, using the unclipped run. Taking them
    // from the clipped values would misread the next header or shift every later run.
    p = px + int64_t(n) * sbp;
    row += dy;
    int64_t col = pen + dx, end = col + n;
    pen = end;
    // The walk goes on to the next span instead of ending below the clip, since dy is signed and a
    // later span may move back up.
    if (row < c.top || row >= c.bottom) continue;
    int64_t skip = 0;
    // With the clip's left edge at 0, a run of 10 starting at -3 skips 3 pixels of data and draws
    // the remaining 7 from column 0.
    if (col < c.left) skip = c.left - col, col = c.left;
    if (end > c.right) end = c.right;
    if (end > col) draw_row(s->rows[row] + col * dbp, px + skip * sbp, int32_t(end - col));
  }
  return 1;
}

}  // namespace

int A_PIC_FRAME::draw_with(A_SURFACE* s, int32_t x, int32_t y, A_ROW_FUNC fn, const A_ROW_CONTEXT& ctx) const {
  // A missing row function matters only when there are spans to draw, so an empty frame still
  // passes.
  if (data && span_count > 0 && !fn) return 0;
  if (s && s->discard_draws) return 1;
  return walk_spans(*this, s, x, y, [&](uint8_t* d, const uint8_t* p, int32_t n) { fn(d, p, n, ctx); });
}

int A_PIC_FRAME::draw_frame(A_SURFACE* s, int32_t x, int32_t y) const {
  if (!s || !data) return 0;
  if (s->discard_draws) return 1;
  // Comes before the choice by mode because the prepared runs already hold the converted or
  // blendable pixels for this depth.
  if (runs16 && s->bpp == 16) return a_draw_runs16(*this, s, x, y);
  A_ROW_FUNC fn = nullptr;
  if (mode == 0) {
    if (bpp == s->bpp) {
      // Plain copies, the most common draw: frame data never overlaps a surface.
      if (bpp == 16)
        return walk_spans<2>(*this, s, x, y, [](uint8_t* d, const uint8_t* p, int32_t n) { a_copy_run(d, p, size_t(n) * 2); });
      // The other equal depths share one walk, with the pixel size captured once and the sizes
      // inside walk_spans worked out at run time.
      const size_t bytes = size_t(bpp / 8);
      return walk_spans(*this, s, x, y,
                        [bytes](uint8_t* d, const uint8_t* p, int32_t n) { a_copy_run(d, p, size_t(n) * bytes); });
    } else if (s->bpp == 16 && bpp == 24) {
      fn = a_row::conv24_16;
    } else if (s->bpp == 16 && bpp == 32) {
      fn = a_row::conv32_16;
    }
  } else if (mode == 1) {
    if (s->bpp == 16 && bpp == 24) fn = a_row::alpha24a_16;
    if (s->bpp == 16 && bpp == 32) fn = a_row::alpha32_16;
    if (s->bpp == 32 && bpp == 32) fn = a_row::alpha32_32;
  }
  // Shape-only frames and depth pairs without a row function end here and return 0 with nothing
  // drawn.
  if (!fn) return 0;
  return draw_with(s, x, y, fn);
}

int A_PIC_FRAME::draw_frame_half(A_SURFACE* s, int32_t x, int32_t y) const {
  if (!s || !data || s->bpp != 16) return 0;
  const A_RECT c = s->effective_clip();
  const int32_t bx = x + x_offset, by = y + y_offset;
  // Unlike draw_frame, a box wholly outside the clip returns 0 here.
  if (bx >= c.right || by >= c.bottom || bx + width <= c.left || by + height <= c.top) return 0;
  if (bpp == 16 && mode != -1) return draw_with(s, x, y, a_row::half16);
  if (bpp == 24 && mode == 1) return draw_with(s, x, y, a_row::half24a_16);
  return 0;
}

int A_PIC_FRAME::draw_frame_tint(A_SURFACE* s, int32_t x, int32_t y, uint32_t tint) const {
  if (!s || !data) return 0;
  A_ROW_FUNC fn = nullptr;
  if (mode == 0 && bpp == 16 && s->bpp == 16) fn = a_row::tint16;
  if (mode == 1 && s->bpp == 16 && bpp == 24) fn = a_row::tint24a_16;
  if (mode == 1 && s->bpp == 16 && bpp == 32) fn = a_row::tint32_16;
  if (mode == 1 && s->bpp == 32 && bpp == 32) fn = a_row::tint32_32;
  if (!fn) return 0;
  // The tint reaches the row function through the context. The spans are always walked here, even
  // when runs16 exists.
  A_ROW_CONTEXT ctx;
  ctx.tint = tint;
  return draw_with(s, x, y, fn, ctx);
}

int A_PIC_FRAME::frame_hit(int32_t x, int32_t y, int32_t shrink, int32_t px, int32_t py) const {
  if (!data) return 0;
  const int32_t l = x + x_offset, t = y + y_offset;
  // A box 50 wide at left 100 with shrink 10 gives sw = 5, so px from 106 to 144 hits. At 50
  // percent or more the two edges meet and nothing hits.
  const int32_t sw = width * shrink / 100, sh = height * shrink / 100;
  return (l + sw < px && px < l + width - sw && t + sh < py && py < t + height - sh) ? 1 : 0;
}

// ---- Whole sets --------------------------------------------------------------------------------

int A_PIC::free() {
  if (!frames && !block) return 0;
  // The array came from A_ALLOC and was built in place, so its destructors are called by hand.
  // They free each frame's runs16 block, while the pixels, not owned by the frames, go with block.
  for (int32_t i = 0; i < count; ++i) frames[i].~A_PIC_FRAME();
  if (frames) A_FREE(frames);
  if (block) A_FREE(block);
  frames = nullptr;
  block = nullptr;
  count = 0;
  return 1;
}

int A_PIC::load_pic(const char* name) {
  free();
  const int32_t n = a_pic_frame_count(name);
  if (n <= 0) return 0;
  int32_t* offsets = static_cast<int32_t*>(A_ALLOC(n * 4));
  if (!offsets) return 0;
  a_read_pic_index(name, offsets, n);
  A_FILE f;
  if (!f.open_read(a_pic_file_name(name, ".pic1").c_str())) {
    A_FREE(offsets);
    return 0;
  }
  frames = static_cast<A_PIC_FRAME*>(A_ALLOC(int32_t(sizeof(A_PIC_FRAME)) * n));
  if (!frames) {
    f.close();
    A_FREE(offsets);
    return 0;
  }
  // Built before any frame is read, and count is set right after, so free() always destroys
  // exactly the frames that exist.
  for (int32_t i = 0; i < n; ++i) new (&frames[i]) A_PIC_FRAME();
  count = n;
  // First the sum of the unpacked sizes, so that one block holds every frame.
  int64_t total = 0;
  for (int32_t i = 0; i < n; ++i) {
    // Reads the header alone. A header that fails the checks adds nothing, and neither does a
    // frame without pixels, whose unpacked size read_header sets to 0.
    A_PIC_FRAME probe;
    int32_t packed = 0;
    if (offsets[i] >= 0 && f.seek(offsets[i]) && probe.read_header(f, &packed)) total += probe.unpacked_size;
  }
  if (total > A_SURFACE_MAX_BYTES) total = 0;  // a set this large is refused frame by frame below
  if (total > 0) block = static_cast<uint8_t*>(A_ALLOC(int32_t(total)));
  int64_t used = 0;
  for (int32_t i = 0; i < n; ++i) {
    A_PIC_FRAME& fr = frames[i];
    int32_t packed = 0;
    // Such an index keeps its freshly built frame, with null data, and is not logged: an empty
    // index is normal in a set.
    if (offsets[i] < 0 || !f.seek(offsets[i])) continue;
    bool ok = fr.read_header(f, &packed);
    if (ok && packed != 0) {
      // The room left is checked before unpacking into the block. used grows only on success: with
      // sizes 100, 120 and 80, if the second fails the third is unpacked at 100.
      ok = block && fr.unpacked_size <= total - used && a_unpack_frame(f, fr, packed, block + used);
      if (ok) used += fr.unpacked_size;
    }
    if (!ok) {
      a_log("[bad picture frame : %s : %d]", name, i);
      fr.data = nullptr;
      fr.unpacked_size = 0;
      fr.span_count = 0;
    }
  }
  f.close();
  A_FREE(offsets);
  // The set counts as loaded even when some frames were refused; those stay in place with null
  // data, so the numbering of the others is unchanged.
  return 1;
}
