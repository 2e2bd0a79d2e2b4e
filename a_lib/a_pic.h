// Picture frames, picture sets and the frame cache.
//
// A picture set is a pair of files: "<name>.idx1" (int32 N, then N int32 offsets into the
// ".pic1" file, -1 for an empty index) and "<name>.pic1" (at each offset an 18-byte frame header,
// an int32 packed size and a zlib stream of spans). Unpacked spans: int16 dx, int16 dy, int16 n,
// then n pixels (none in mode -1). The pen starts at the box's top-left corner; each span moves
// the row down by dy and starts its run dx pixels right of where the previous run ended.
// Every frame is checked once when it is loaded: a frame whose spans leave its box or its data is
// refused and behaves as an empty index.
#pragma once

#include <cstdint>

#include "a_lib/a_graph.h"

class A_FILE;

// The frame header as stored (18 bytes, little-endian).
constexpr int32_t A_PIC_HEADER_SIZE = 18;
// Above any frame the game draws; keeps a lying header from asking for a huge block.
constexpr int32_t A_PIC_MAX_UNPACKED = 64 * 1024 * 1024;

class A_PIC_FRAME {
 public:
  int16_t x_offset = 0;  // the box's offset from the drawing position
  int16_t y_offset = 0;
  int16_t width = 0;
  int16_t height = 0;
  int16_t bpp = 0;         // 8, 16, 24 or 32
  int16_t span_count = 0;
  int16_t mode = 0;        // 0 plain pixels, 1 pixels with alpha, -1 shape only
  int32_t unpacked_size = 0;
  uint8_t* data = nullptr; // the unpacked spans, checked against the box when loaded (drawing relies on it)
  int16_t owned = 0;       // 1 when data is a block of this frame's own
  // The spans prepared for RGB555 targets when the frame is loaded (alpha and converted frames):
  // opaque runs as ready RGB555 words, see-through pixels dropped, the rest kept for blending.
  // A block of its own, null when the frame has none.
  uint8_t* runs16 = nullptr;
  int32_t run16_count = 0;
  // Where in runs16 the table of each row's first run starts (height + 1 byte offsets, the last
  // one the end of the runs), so a clipped draw starts at its first row; 0 when there is none.
  int32_t run16_rows = 0;
  int32_t run16_bytes = 0;  // the size of the runs16 block

  A_PIC_FRAME() = default;
  ~A_PIC_FRAME() { free(); }
  A_PIC_FRAME(const A_PIC_FRAME&) = delete;
  A_PIC_FRAME& operator=(const A_PIC_FRAME&) = delete;

  void free();
  void detach() { owned = 0; }
  // Loads frame `index` of set `name`, into its own block or into buffer (buffer_size bytes, not
  // owned). 1, or 0 with size and data 0 when the index has no usable frame.
  int load_frame(const char* name, int32_t index, void* buffer = nullptr, int32_t buffer_size = 0);
  // This frame becomes a copy of other with blocks of its own (counted as a load, so free() keeps
  // the counters balanced); 0, and the frame empty, when a block cannot be had or other has no data.
  int copy_frame(const A_PIC_FRAME& other);

  // The frame's box drawn at (x, y), as the shared rectangle of a_make_rect.
  A_RECT* get_rect(int32_t x, int32_t y) const;
  int draw_frame(A_SURFACE* s, int32_t x, int32_t y) const;
  int draw_frame_half(A_SURFACE* s, int32_t x, int32_t y) const;
  int draw_frame_tint(A_SURFACE* s, int32_t x, int32_t y, uint32_t tint) const;
  // Draws every span through fn, clipped; 0 without data, 1 otherwise.
  int draw_with(A_SURFACE* s, int32_t x, int32_t y, A_ROW_FUNC fn, const A_ROW_CONTEXT& ctx = A_ROW_CONTEXT()) const;
  // 1 when (px, py) lies strictly inside the box drawn at (x, y), shrunk by shrink percent per side.
  int frame_hit(int32_t x, int32_t y, int32_t shrink, int32_t px, int32_t py) const;

  // Reads the header at the file's current position; false on a short read or impossible values.
  // *packed receives the packed size.
  bool read_header(A_FILE& f, int32_t* packed);
  // The same from the header's bytes (A_PIC_HEADER_SIZE + 4 of them).
  bool parse_header(const uint8_t* h, int32_t* packed);
  // True when the spans of data fit the box and the unpacked size.
  bool spans_valid() const;
  // Builds runs16 from checked spans (frames that would otherwise convert or blend on RGB555
  // targets); without it, or when its block cannot be had, drawing walks the spans.
  void prepare_runs16();
};

// A whole set in one block.
class A_PIC {
 public:
  A_PIC_FRAME* frames = nullptr;
  uint8_t* block = nullptr;
  int32_t count = 0;

  A_PIC() = default;
  ~A_PIC() { free(); }
  A_PIC(const A_PIC&) = delete;
  A_PIC& operator=(const A_PIC&) = delete;

  // 0 when the set has no frames or its ".pic1" file cannot be read.
  int load_pic(const char* name);
  A_PIC_FRAME* get_frame(int32_t i) { return &frames[i]; }
  int free();
};

struct A_CACHE_SLOT {
  A_PIC_FRAME frame;
  int32_t last_use = 0;  // tick of the last fetch
  int32_t index = -1;    // frame held, -1 free
  int16_t run = 1;       // units of the run that starts here
};

// A set read through fixed memory that keeps the most recently used frames.
class A_PIC_CACHE {
 public:
  char name[260] = {};
  int32_t frame_count = 0;
  int32_t slot_count = 0;
  int32_t unit_size = 0;
  int32_t* frame_slot = nullptr;  // per frame: the start slot, -1 not loaded
  int32_t* offsets = nullptr;     // per frame: its offset in the ".pic1" file, read once at opening
  class A_PIC_MAP* pic_map = nullptr;  // the ".pic1" file mapped at opening (null: read from the file)
  int16_t* units = nullptr;       // per frame: units it needs; -1 for a damaged frame
  uint8_t* memory = nullptr;      // slot_count x unit_size bytes
  A_CACHE_SLOT* slots = nullptr;
  int32_t open = 0;

  A_PIC_CACHE() = default;
  ~A_PIC_CACHE() { free(); }
  A_PIC_CACHE(const A_PIC_CACHE&) = delete;
  A_PIC_CACHE& operator=(const A_PIC_CACHE&) = delete;

  // unit 0 chooses the unit size. 0 when the set has no frames.
  int open_pic_cache(const char* set_name, int32_t slot_count, int32_t unit);
  // The frame, loaded when needed; null for an index outside the set. Valid until a later fetch.
  A_PIC_FRAME* get_cached_frame(int32_t index);
  void free();

 private:
  // Sizes from the ".ch1" file (kSizesFromFile), or from the frame headers, then written as a new
  // ".ch1" (kSizesRebuilt).
  static constexpr int kSizesFromFile = 1, kSizesRebuilt = 2;
  int load_sizes(int32_t* sizes, bool rebuild);
  int32_t auto_unit(const int32_t* sizes) const;
  bool all_fit(const int32_t* sizes, int32_t unit) const;
  void set_units(const int32_t* sizes);
};

int32_t a_pic_frame_count(const char* name);
int32_t a_read_pic_index(const char* name, int32_t* offsets, int32_t max);
int a_read_pic_offset(const char* name, int32_t index, int32_t* offset);
// Loads frames first .. first + count - 1 of a set into frames (constructed, empty), reading the
// index once and the ".pic1" file through one opening. Each frame as load_frame loads it; returns
// how many loaded.
int32_t a_load_frames(A_PIC_FRAME* frames, const char* name, int32_t first, int32_t count);
// While on, a frame loaded into a block of its own keeps its header (box, offsets, depth) and no
// pixels: it draws nothing, and nothing is unpacked. For runs that show nothing (every surface
// discards its drawing); frames loaded into a caller's buffer are loaded whole as before.
void a_pic_load_headers_only(bool on);
bool a_pic_headers_only();
// While on, frames are read through a mapping of their ".pic1" file kept until turned off (the
// program keeps them for a game's whole run; off lets go of every mapping).
void a_pic_keep_files(bool on);
