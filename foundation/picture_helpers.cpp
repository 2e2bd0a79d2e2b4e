#include "foundation/picture_helpers.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <mutex>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "a_lib/a_pic.h"
#include "a_lib/a_util.h"
#include "platform/platform.h"
#include "platform/window.h"

A_SURFACE BackSurface;
A_SURFACE ScreenCopy;
A_SURFACE CursorBackup;

namespace {

void error_box(const char* format, const char* path) {
  char text[400];
  std::snprintf(text, sizeof text, format, path);
  plat::message_box("error", text);
}

// The picture file must be a file on disk: a package entry of the same name does not count.
bool picture_file_on_disk(const char* pic_path) {
  std::string real = plat::resolve_read(pic_path);
  std::error_code ec;
  return !real.empty() && std::filesystem::is_regular_file(real, ec);
}

// Shows the boxes of a missing file or an index past the end; the frame count, or -1.
int32_t check_picture_file(const char* name, int32_t first, char* pic_path, size_t pic_size) {
  std::snprintf(pic_path, pic_size, "%s.pic1", name);
  if (!picture_file_on_disk(pic_path)) {
    error_box("File not found!! %s", pic_path);
    return -1;
  }
  int32_t n = a_pic_frame_count(name);
  if (first > n - 1) {
    error_box("Out of index!! %s", pic_path);
    return -1;
  }
  return n;
}

}  // namespace

A_PIC_FRAME* SetFrame(const PictureSet* set, int32_t index) {
  if (!set || !set->frames || index < 0 || index >= set->count) return nullptr;
  return &set->frames[index];
}

namespace {

// ---- Freed sets kept for their next load -------------------------------------------------------
// With a limit set, a set freed by FreePictureSet is kept, unpacked, and handed to the next load of
// the same name and frames instead of being read again; beyond the limit the sets unused longest
// are really freed. Screens that open, close and open again (the dice, an event, a city) then cost
// no file access. Picture files do not change while the program runs.
struct PoolKey {
  std::string name;
  int32_t first = 0, count = 0;
  bool operator==(const PoolKey& o) const { return first == o.first && count == o.count && name == o.name; }
};
struct ParkedSet {
  PoolKey key;
  PictureSet set;
  size_t bytes = 0;
  uint64_t lastUse = 0;
};
std::mutex PoolMutex;
size_t PoolLimit = 0;
size_t PoolBytes = 0;
uint64_t PoolTick = 0;
std::vector<ParkedSet> Parked;
std::unordered_map<const A_PIC_FRAME*, PoolKey> HandedOut;  // sets loaded while keeping, by frames

size_t SetBytes(const PictureSet& set) {
  size_t n = sizeof(A_PIC_FRAME) * static_cast<size_t>(set.count);
  for (int32_t i = 0; i < set.count; ++i) n += static_cast<size_t>(set.frames[i].unpacked_size) * 2;
  return n;
}

void FreeFrames(PictureSet* set) {
  for (int32_t i = 0; i < set->count; ++i) set->frames[i].~A_PIC_FRAME();
  A_FREE(set->frames);
  set->frames = nullptr;
  set->count = 0;
}

// Frees the sets unused longest until the kept ones fit the limit (all of them for limit 0).
void TrimPool(size_t limit) {
  while (PoolBytes > limit && !Parked.empty()) {
    auto oldest = std::min_element(Parked.begin(), Parked.end(),
                                   [](const ParkedSet& a, const ParkedSet& b) { return a.lastUse < b.lastUse; });
    PoolBytes -= oldest->bytes;
    FreeFrames(&oldest->set);
    Parked.erase(oldest);
  }
}

// Single pictures (LoadPicture) are kept the same way, up to a smaller limit: a copy of each frame
// loaded, from which the next load of the same frame is copied. The caller always gets a frame with
// blocks of its own, so it may free it through FreePicture or A_PIC_FRAME::free alike.
constexpr size_t kKeptPictureLimit = size_t{16} << 20;
struct KeptPicture {
  PoolKey key;
  std::unique_ptr<A_PIC_FRAME> frame;
  size_t bytes = 0;
  uint64_t lastUse = 0;
};
std::vector<KeptPicture> KeptPictures;
size_t KeptPictureBytes = 0;

size_t FrameBytes(const A_PIC_FRAME& f) {
  return sizeof f + static_cast<size_t>(std::max(f.unpacked_size, 0)) + static_cast<size_t>(std::max(f.run16_bytes, 0));
}

void TrimKeptPictures(size_t limit) {
  while (KeptPictureBytes > limit && !KeptPictures.empty()) {
    auto oldest = std::min_element(KeptPictures.begin(), KeptPictures.end(),
                                   [](const KeptPicture& a, const KeptPicture& b) { return a.lastUse < b.lastUse; });
    KeptPictureBytes -= oldest->bytes;
    KeptPictures.erase(oldest);
  }
}

}  // namespace

void KeepFreedPictureSets(size_t limitBytes) {
  std::lock_guard<std::mutex> g(PoolMutex);
  PoolLimit = limitBytes;
  TrimPool(PoolLimit);
  TrimKeptPictures(std::min(PoolLimit, kKeptPictureLimit));
  if (PoolLimit == 0) HandedOut.clear();
  a_pic_keep_files(PoolLimit > 0);
}

void LoadPictureSet(PictureSet* set, const char* name, int32_t first, int32_t count) {
  set->frames = nullptr;
  set->count = 0;
  std::unique_lock<std::mutex> pool(PoolMutex);
  PoolKey key;
  if (PoolLimit > 0) {
    key = PoolKey{name, first, count};
    for (auto it = Parked.begin(); it != Parked.end(); ++it) {
      if (!(it->key == key)) continue;
      *set = it->set;
      PoolBytes -= it->bytes;
      Parked.erase(it);
      HandedOut[set->frames] = key;
      return;
    }
  }
  pool.unlock();
  char pic[320];
  int32_t n = check_picture_file(name, first < 0 ? 0 : first, pic, sizeof pic);
  if (n < 0) return;
  if (first < 0) {
    first = 0;
    count = n;
  }
  if (count > n - first) count = n - first;
  if (count <= 0) return;
  constexpr int64_t record = sizeof(A_PIC_FRAME);
  if (count * record > INT32_MAX) {
    plat::message_box("", "malloc error");
    return;
  }
  void* block;
  while (!(block = A_ALLOC(static_cast<int32_t>(count * record)))) plat::message_box("", "malloc error");
  auto* frames = static_cast<A_PIC_FRAME*>(block);
  for (int32_t i = 0; i < count; ++i) new (&frames[i]) A_PIC_FRAME();
  // One reading of the index and one opening of the pictures for the whole set.
  for (int32_t failed = count - a_load_frames(frames, name, first, count); failed > 0; --failed)
    plat::message_box("", "load error");
  set->frames = frames;
  set->count = count;
  pool.lock();
  if (PoolLimit > 0) HandedOut[frames] = key;
}

void FreePictureSet(PictureSet* set) {
  if (!set->frames) {
    plat::message_box("", "free null error");
    return;
  }
  std::lock_guard<std::mutex> g(PoolMutex);
  auto out = HandedOut.find(set->frames);
  if (out != HandedOut.end()) {
    PoolKey key = std::move(out->second);
    HandedOut.erase(out);
    const bool parked = std::any_of(Parked.begin(), Parked.end(), [&](const ParkedSet& p) { return p.key == key; });
    if (PoolLimit > 0 && !parked) {
      const size_t bytes = SetBytes(*set);
      Parked.push_back(ParkedSet{std::move(key), *set, bytes, ++PoolTick});
      PoolBytes += bytes;
      TrimPool(PoolLimit);
      set->frames = nullptr;
      set->count = 0;
      return;
    }
  }
  FreeFrames(set);
}

int LoadPicture(A_PIC_FRAME* frame, const char* name, int32_t index) {
  std::unique_lock<std::mutex> pool(PoolMutex);
  if (PoolLimit > 0) {
    const PoolKey key{name, index, 1};
    for (KeptPicture& k : KeptPictures) {
      if (!(k.key == key)) continue;
      k.lastUse = ++PoolTick;
      // A copy of its own: the caller may free it any way it likes.
      if (frame->copy_frame(*k.frame)) return 1;
      break;
    }
  }
  pool.unlock();
  char pic[320];
  if (check_picture_file(name, index, pic, sizeof pic) < 0) return 0;
  if (!frame->load_frame(name, index)) return 0;
  pool.lock();
  if (PoolLimit > 0 && frame->data) {
    const PoolKey key{name, index, 1};
    const bool kept = std::any_of(KeptPictures.begin(), KeptPictures.end(), [&](const KeptPicture& k) { return k.key == key; });
    auto copy = std::make_unique<A_PIC_FRAME>();
    if (!kept && copy->copy_frame(*frame)) {
      const size_t bytes = FrameBytes(*copy);
      KeptPictures.push_back(KeptPicture{key, std::move(copy), bytes, ++PoolTick});
      KeptPictureBytes += bytes;
      TrimKeptPictures(std::min(PoolLimit, kKeptPictureLimit));
    }
  }
  return 1;
}

void FreePicture(A_PIC_FRAME* frame) { frame->free(); }

void CreateSurface(A_SURFACE* surface, int32_t width, int32_t height) {
  surface->create(width, height, 16);
  surface->set_color_key(SURFACE_COLOUR_KEY);
  // A screen's own surfaces end on the back buffer: when that discards its drawing, they do too.
  surface->discard_draws = BackSurface.discard_draws;
}

void FreeSurface(A_SURFACE* surface) { surface->free(); }

void LoadTgaSurface(A_SURFACE* surface, const char* path) {
  if (!a_file_exists(path)) {
    error_box("File not found!! %s", path);
    return;
  }
  surface->load_tga(path);
}

int32_t NumberDigits(int32_t value, int32_t digits[10]) {
  int64_t v = value < 0 ? -static_cast<int64_t>(value) : value;
  int32_t reversed[10];
  int32_t n = 0;
  do {
    reversed[n++] = static_cast<int32_t>(v % 10);
    v /= 10;
  } while (v > 0 && n < 10);
  for (int32_t i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
  return n;
}

void DrawSpriteNumber(A_SURFACE* surface, const PictureSet* set, int32_t value, int32_t x, int32_t y, int32_t base,
                      int32_t step, int32_t withSign) {
  int32_t digits[10];
  int32_t n = NumberDigits(value, digits);
  for (int32_t i = 0; i < n; ++i)
    if (A_PIC_FRAME* f = SetFrame(set, base + digits[n - 1 - i])) f->draw_frame(surface, x + step * i, y);
  if (withSign)
    if (A_PIC_FRAME* f = SetFrame(set, base + (value < 0 ? 11 : 10))) f->draw_frame(surface, x + step * n, y);
}

void DrawSpriteNumberFromLeft(A_SURFACE* surface, const PictureSet* set, int32_t value, int32_t x, int32_t y,
                              int32_t base, int32_t step, int32_t withSign) {
  if (withSign) {
    if (A_PIC_FRAME* f = SetFrame(set, base + (value < 0 ? 11 : 10))) f->draw_frame(surface, x, y);
    x += step;
  }
  int32_t digits[10];
  int32_t n = NumberDigits(value, digits);
  for (int32_t i = 0; i < n; ++i)
    if (A_PIC_FRAME* f = SetFrame(set, base + digits[i])) f->draw_frame(surface, x + step * i, y);
}

int32_t ValueBarLength(int32_t length, int32_t value, int32_t max) {
  if (value <= 0 || max <= 0) return 0;
  if (value >= max) return length;
  return static_cast<int32_t>(static_cast<int64_t>(value) * length / max);
}

namespace {

int32_t draw_bar(A_SURFACE* surface, const PictureSet* set, int32_t frame, int32_t x, int32_t y, int32_t value,
                 int32_t max, bool vertical) {
  A_PIC_FRAME* f = SetFrame(set, frame);
  if (!f) return 0;
  int32_t drawn = ValueBarLength(vertical ? f->height : f->width, value, max);
  if (drawn == 0) return 0;
  A_RECT saved = surface->clip;
  if (vertical)
    surface->set_clip(a_make_rect(x, y + f->height - drawn, x + f->width, y + f->height));
  else
    surface->set_clip(a_make_rect(x, y, x + drawn, y + f->height));
  f->draw_frame(surface, x, y);
  surface->set_clip(&saved);
  return drawn;
}

}  // namespace

int32_t DrawValueBar(A_SURFACE* surface, const PictureSet* set, int32_t frame, int32_t x, int32_t y, int32_t value,
                     int32_t max) {
  return draw_bar(surface, set, frame, x, y, value, max, false);
}

int32_t DrawValueBarVertical(A_SURFACE* surface, const PictureSet* set, int32_t frame, int32_t x, int32_t y,
                             int32_t value, int32_t max) {
  return draw_bar(surface, set, frame, x, y, value, max, true);
}

void PaintWindow() {
  plat::Window* w = plat::main_window();
  if (!w || !BackSurface.pixels || BackSurface.bpp != 16 || BackSurface.discard_draws) return;
  plat::invalidate_all(w);
  plat::paint(w, reinterpret_cast<const uint16_t*>(BackSurface.pixels), BackSurface.stride, BackSurface.width,
              BackSurface.height);
}

void InvalidateWindowRect(const A_RECT* rect) {
  if (rect) plat::invalidate_rect(plat::main_window(), rect->left, rect->top, rect->right, rect->bottom);
}
