// The frame cache: a set read through fixed memory, cut into units, keeping the most recently
// used frames. "<name>.ch1" holds every frame's unpacked size so that opening needs no frame reads.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "a_lib/a_file.h"
#include "a_lib/a_pic.h"
#include "a_lib/a_pic_internal.h"
#include "a_lib/a_util.h"
#include "platform/platform.h"

namespace {

// One lock over all caches: a fetch may evict what another thread's fetch returned.
A_LOCK g_cache_lock;

// The units word of a frame whose header claims more than its data unpacks to; it takes one unit
// and loads as an empty frame.
constexpr int16_t kDamagedFrame = -1;

// How far back a fresh slot's last use lies, so that it counts as old.
constexpr int32_t kFreshAge = 100000;

[[noreturn]] void cache_too_small(int line) {
  char text[300];
  std::snprintf(text, sizeof text, "%s\nline%d", __FILE__, line);
  plat::message_box("cache too small", text);
  std::exit(1);
}

}  // namespace

void A_PIC_CACHE::free() {
  if (!open) return;
  for (int32_t i = 0; i < slot_count; ++i) slots[i].~A_CACHE_SLOT();
  A_FREE(slots);
  A_FREE(memory);
  A_FREE(units);
  A_FREE(frame_slot);
  if (offsets) A_FREE(offsets);
  offsets = nullptr;
  delete pic_map;
  pic_map = nullptr;
  slots = nullptr;
  memory = nullptr;
  units = nullptr;
  frame_slot = nullptr;
  open = 0;
}

int A_PIC_CACHE::load_sizes(int32_t* sizes, bool rebuild) {
  const std::string ch1 = a_pic_file_name(name, ".ch1");
  A_FILE f;
  if (!rebuild && f.open_read(ch1.c_str())) {
    // A short file or a negative size means the file is damaged: rebuild it below.
    bool ok = f.size() >= int64_t(frame_count) * 4 && f.read(sizes, frame_count * 4) == frame_count * 4;
    f.close();
    for (int32_t i = 0; ok && i < frame_count; ++i) ok = sizes[i] >= 0 && sizes[i] <= A_PIC_MAX_UNPACKED;
    if (ok) return kSizesFromFile;
    a_log("[rebuilding frame sizes : %s]", name);
  }
  for (int32_t i = 0; i < frame_count; ++i) sizes[i] = 0;
  int32_t* offsets = static_cast<int32_t*>(A_ALLOC(frame_count * 4));
  if (!offsets) return kSizesRebuilt;
  a_read_pic_index(name, offsets, frame_count);
  A_FILE pic;
  bool read = pic.open_read(a_pic_file_name(name, ".pic1").c_str());
  if (read) {
    for (int32_t i = 0; i < frame_count; ++i) {
      A_PIC_FRAME hdr;
      int32_t packed = 0;
      if (offsets[i] >= 0 && pic.seek(offsets[i]) && hdr.read_header(pic, &packed)) sizes[i] = hdr.unpacked_size;
    }
    pic.close();
  }
  A_FREE(offsets);
  // Written only from frames actually read, never from a set that could not be opened.
  if (read) {
    a_delete_file(ch1.c_str());
    A_FILE out;
    if (out.open_write(ch1.c_str())) {
      out.write(sizes, frame_count * 4);
      out.close();
    }
  }
  return kSizesRebuilt;
}

int32_t A_PIC_CACHE::auto_unit(const int32_t* sizes) const {
  // The first multiple of 64 that at least half of the frames (N / 2) stay below.
  const int32_t half = frame_count / 2;
  if (half == 0) return 64;
  int32_t* sorted = static_cast<int32_t*>(A_ALLOC(frame_count * 4));
  if (!sorted) return 0;
  std::memcpy(sorted, sizes, size_t(frame_count) * 4);
  std::nth_element(sorted, sorted + half - 1, sorted + frame_count);
  const int32_t unit = (sorted[half - 1] / 64 + 1) * 64;
  A_FREE(sorted);
  return unit;
}

bool A_PIC_CACHE::all_fit(const int32_t* sizes, int32_t unit) const {
  for (int32_t i = 0; i < frame_count; ++i)
    if ((int64_t(sizes[i]) + unit - 1) / unit > slot_count) return false;
  return true;
}

void A_PIC_CACHE::set_units(const int32_t* sizes) {
  for (int32_t i = 0; i < frame_count; ++i) {
    int64_t k = (int64_t(sizes[i]) + unit_size - 1) / unit_size;
    if (k < 1) k = 1;
    if (k > slot_count || k > INT16_MAX) {
      // Only a frame that really is this large stops the program; a header that merely claims
      // it is damaged, and the frame stays empty.
      if (a_frame_unpacks_to(name, i, sizes[i])) cache_too_small(__LINE__);
      a_log("[bad picture frame : %s : %d]", name, i);
      k = kDamagedFrame;
    }
    units[i] = int16_t(k);
  }
}

int A_PIC_CACHE::open_pic_cache(const char* set_name, int32_t slots_wanted, int32_t unit) {
  free();
  a_copy_cut(name, sizeof name, set_name);
  frame_count = a_pic_frame_count(name);
  if (frame_count <= 0 || slots_wanted <= 0) return 0;
  slot_count = slots_wanted;
  int32_t* sizes = static_cast<int32_t*>(A_ALLOC(frame_count * 4));
  if (!sizes) return 0;
  const int from = load_sizes(sizes, false);
  const bool automatic = unit <= 0;
  if (automatic) unit = auto_unit(sizes);
  // Sizes read from a damaged or foreign sizes file must not stop the program: check them
  // against the frames themselves first.
  if (from == kSizesFromFile && unit > 0 && !all_fit(sizes, unit)) {
    a_log("[frame sizes do not fit the cache, rebuilding : %s]", name);
    load_sizes(sizes, true);
    if (automatic) unit = auto_unit(sizes);
  }
  if (unit <= 0) {
    A_FREE(sizes);
    return 0;
  }
  unit_size = unit;
  frame_slot = static_cast<int32_t*>(A_ALLOC(frame_count * 4));
  units = static_cast<int16_t*>(A_ALLOC(frame_count * 2));
  const int64_t bytes = int64_t(slot_count) * unit_size;
  memory = bytes <= A_SURFACE_MAX_BYTES ? static_cast<uint8_t*>(A_ALLOC(int32_t(bytes))) : nullptr;
  slots = static_cast<A_CACHE_SLOT*>(A_ALLOC(int32_t(sizeof(A_CACHE_SLOT)) * slot_count));
  if (!frame_slot || !units || !memory || !slots) {
    for (void* p : {static_cast<void*>(frame_slot), static_cast<void*>(units), static_cast<void*>(memory),
                    static_cast<void*>(slots)})
      if (p) A_FREE(p);
    frame_slot = nullptr, units = nullptr, memory = nullptr, slots = nullptr;
    A_FREE(sizes);
    return 0;
  }
  set_units(sizes);
  A_FREE(sizes);
  // The index is read once: a frame fetched later opens only the ".pic1" file.
  offsets = static_cast<int32_t*>(A_ALLOC(frame_count * 4));
  if (offsets && a_read_pic_index(name, offsets, frame_count) != frame_count) {
    A_FREE(offsets);
    offsets = nullptr;
  }
  // With the index known, the frames come from the mapped file: a fetch needs no file access.
  if (offsets) {
    pic_map = new (std::nothrow) A_PIC_MAP();
    if (pic_map && !pic_map->map(name)) {
      delete pic_map;
      pic_map = nullptr;
    }
  }
  for (int32_t i = 0; i < frame_count; ++i) frame_slot[i] = -1;
  const int32_t now = int32_t(plat::ticks());
  for (int32_t i = 0; i < slot_count; ++i) {
    new (&slots[i]) A_CACHE_SLOT();
    slots[i].last_use = now - kFreshAge;
  }
  open = 1;
  return 1;
}

A_PIC_FRAME* A_PIC_CACHE::get_cached_frame(int32_t index) {
  if (!open || index < 0 || index >= frame_count) return nullptr;
  A_LOCK_GUARD guard(g_cache_lock);
  if (frame_slot[index] != -1) {
    A_CACHE_SLOT& hit = slots[frame_slot[index]];
    hit.last_use = int32_t(plat::ticks());
    return &hit.frame;
  }
  for (int attempt = 0;; ++attempt) {
    const bool damaged = units[index] == kDamagedFrame;
    const int32_t k = damaged ? 1 : units[index];
    int32_t best = -1, now = 0;
    // The oldest run start with room for k units; a pass finds nothing while every run was used
    // in the current millisecond, so wait for the clock.
    while (best < 0) {
      now = int32_t(plat::ticks());
      int32_t best_age = 0;
      for (int32_t s = 0; s <= slot_count - k; s += slots[s].run) {
        const int32_t age = now - slots[s].last_use;
        if (age <= best_age) continue;
        bool reject = false;
        if (slots[s].run < k)
          for (int32_t t = s + slots[s].run; t < s + k && !reject; t += slots[t].run)
            reject = now - slots[t].last_use < best_age;
        if (reject) continue;
        best_age = age;
        best = s;
      }
      if (best < 0) plat::sleep_ms(1);
    }
    // Evict every run that begins inside the k units.
    for (int32_t t = best; t < best + k;) {
      const int32_t run = slots[t].run;
      if (slots[t].index >= 0 && frame_slot[slots[t].index] == t) frame_slot[slots[t].index] = -1;
      for (int32_t u = t; u < t + run && u < slot_count; ++u) {
        slots[u].frame.free();
        slots[u].index = -1;
        slots[u].run = 1;
      }
      t += run;
    }
    A_CACHE_SLOT& start = slots[best];
    uint8_t* place = memory + int64_t(best) * unit_size;
    const int status =
        pic_map   ? a_load_frame_mapped(start.frame, *pic_map, name, index, offsets[index], place, k * unit_size)
        : offsets ? a_load_frame_at(start.frame, name, index, offsets[index], place, k * unit_size)
                  : a_load_frame_status(start.frame, name, index, place, k * unit_size);
    if (status == A_LOAD_TOO_BIG && attempt == 0 && !damaged) {
      // The sizes file is stale: rebuild it and place the frame again with its true size.
      a_log("[frame sizes out of date, rebuilt : %s]", name);
      int32_t* sizes = static_cast<int32_t*>(A_ALLOC(frame_count * 4));
      if (sizes) {
        load_sizes(sizes, true);
        set_units(sizes);
        A_FREE(sizes);
        continue;
      }
    }
    frame_slot[index] = best;
    for (int32_t u = best; u < best + k; ++u) slots[u].index = index;
    start.last_use = now;
    start.run = int16_t(k);
    return &start.frame;
  }
}
