// Shared between the picture set and the frame cache; not for callers of the library.
#pragma once

#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "a_lib/a_pic.h"

class A_FILE;

// "<name><ext>" for one file of a picture set.
std::string a_pic_file_name(const char* name, const char* ext);

// Results of a frame load.
enum { A_LOAD_OK = 0, A_LOAD_EMPTY = 1, A_LOAD_TOO_BIG = 2, A_LOAD_BAD = 3 };
int a_load_frame_status(A_PIC_FRAME& fr, const char* name, int32_t index, void* buffer, int32_t buffer_size);
// The same with the frame's offset in the ".pic1" file already known (-1: an empty index), so the
// ".idx1" file is not opened.
int a_load_frame_at(A_PIC_FRAME& fr, const char* name, int32_t index, int32_t offset, void* buffer, int32_t buffer_size);

// Reads packed bytes from f, unpacks exactly fr.unpacked_size bytes into dest and checks the spans.
// 1 with fr.data = dest, or 0 with fr.data null.
int a_unpack_frame(A_FILE& f, A_PIC_FRAME& fr, int32_t packed, uint8_t* dest);

// A ".pic1" file mapped into memory once (fonts' frame caches fetch glyphs from it without a
// file access). Empty when the file is no plain file on disk (a package entry) or cannot be mapped:
// then frames are read from the file as before. The file must not change while it is mapped
// (picture files never do while the program runs).
class A_PIC_MAP {
 public:
  A_PIC_MAP() = default;
  ~A_PIC_MAP() { unmap(); }
  A_PIC_MAP(const A_PIC_MAP&) = delete;
  A_PIC_MAP& operator=(const A_PIC_MAP&) = delete;
  bool map(const char* name);  // the set's ".pic1"
  bool map_path(const std::string& path);
  void unmap();
  bool mapped() const { return bytes_ != nullptr; }
  const uint8_t* bytes() const { return bytes_; }
  int64_t size() const { return size_; }

 private:
  const uint8_t* bytes_ = nullptr;
  int64_t size_ = 0;
};
// a_load_frame_at with the frame read from the mapped file.
int a_load_frame_mapped(A_PIC_FRAME& fr, const A_PIC_MAP& map, const char* name, int32_t index, int32_t offset,
                        void* buffer, int32_t buffer_size);

// Whether frame `index` of the set really unpacks to `size` bytes (its stream is inflated and
// counted, nothing kept): a header that only claims a size larger than any cache is damaged.
bool a_frame_unpacks_to(const char* name, int32_t index, int32_t size);

// Draws a frame's runs16 onto an RGB555 surface, clipped: the pixels draw_frame's span walk gives.
int a_draw_runs16(const A_PIC_FRAME& f, A_SURFACE* s, int32_t x, int32_t y);

// Copies a run of whole pixels (n bytes, even, frame data never overlapping the target) without
// a library call: frame runs are short, and the call and its size dispatch cost more than the
// copy. Overlapping last moves cover the odd sizes.
inline void a_copy_run(uint8_t* d, const uint8_t* s, size_t n) {
  if (n > 256) {
    std::memcpy(d, s, n);
    return;
  }
#if defined(__SSE2__)
  if (n >= 16) {
    auto move = [&](size_t at) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at)));
    };
    size_t i = 0;
    for (; i + 32 <= n; i += 32) move(i), move(i + 16);
    if (i + 16 <= n) move(i);
    move(n - 16);
    return;
  }
#endif
  if (n >= 8) {
    uint64_t a, b;
    std::memcpy(&a, s, 8), std::memcpy(&b, s + n - 8, 8);
    std::memcpy(d, &a, 8), std::memcpy(d + n - 8, &b, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, s, 4), std::memcpy(&b, s + n - 4, 4);
    std::memcpy(d, &a, 4), std::memcpy(d + n - 4, &b, 4);
  } else if (n >= 2) {
    uint16_t a, b;
    std::memcpy(&a, s, 2), std::memcpy(&b, s + n - 2, 2);
    std::memcpy(d, &a, 2), std::memcpy(d + n - 2, &b, 2);
  } else if (n == 1) {
    *d = *s;
  }
}
