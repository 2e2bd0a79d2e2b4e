// lr_picset: encodes images into a picture set and decodes a set back into images.
//   lr_picset encode OUT_BASE [--mode 0|1|-1] [--bits 8|16|24|32] [--key RRGGBB] [--no-crop]
//                    [--list FILE] [FRAME ...]      FRAME = image.tga|image.png[@dx,dy] or "-"
//   lr_picset decode BASE OUTDIR
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "a_lib/a_pic.h"
#include "tools/picset_writer.h"

namespace fs = std::filesystem;

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: lr_picset encode OUT_BASE [--mode 0|1|-1] [--bits 8|16|24|32] [--key RRGGBB] [--no-crop]\n"
               "                        [--list FILE] [FRAME ...]   FRAME = image[@dx,dy] or -\n"
               "       lr_picset decode BASE OUTDIR\n");
  return 2;
}

// Host paths for A_FILE: absolute, so they never go through the game's data folder.
std::string host(const std::string& p) { return fs::absolute(p).string(); }

// Turns one frame argument into one frame of the writer, so the order of calls fixes the frame
// numbers. On false the reason has already been printed and the caller only has to stop.
bool add_frame(picset::PicsetWriter& w, const std::string& arg, const fs::path& relative_to) {
  if (arg == "-") {
    w.add_empty();
    return true;
  }
  std::string file = arg;
  int dx = 0, dy = 0;
  const size_t at = arg.rfind('@');
  if (at != std::string::npos) {
    file = arg.substr(0, at);
    if (std::sscanf(arg.c_str() + at + 1, "%d,%d", &dx, &dy) != 2) {
      std::fprintf(stderr, "lr_picset: bad offset in '%s' (want image@dx,dy)\n", arg.c_str());
      return false;
    }
  }
  fs::path p(file);
  // The base folder is the current one for command-line frames and the list file's own folder for
  // listed ones, so a list can move together with its images.
  if (p.is_relative()) p = relative_to / p;
  A_SURFACE img;
  std::string error;
  if (!picset::load_image(host(p.string()), &img, &error)) {
    std::fprintf(stderr, "lr_picset: %s\n", error.c_str());
    return false;
  }
  if (!w.add(img, dx, dy)) {
    std::fprintf(stderr, "lr_picset: %s: %s\n", p.string().c_str(), w.error().c_str());
    return false;
  }
  return true;
}

// Collects all options first, then adds the command-line frames and after them those of the list
// file. Nothing is written unless every frame was accepted.
int encode(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string out = argv[2];
  int mode = 0, bits = 16;
  // -1 means no key colour. A given key is read as hex with red in the top byte, so FF8000 is red
  // 255, green 128, blue 0, the same packing the writer compares with.
  int32_t key = -1;
  bool crop = true;
  std::string list;
  std::vector<std::string> frames;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--mode" && has_value) {
      mode = std::atoi(argv[++i]);
    } else if (a == "--bits" && has_value) {
      bits = std::atoi(argv[++i]);
    } else if (a == "--key" && has_value) {
      key = int32_t(std::strtol(argv[++i], nullptr, 16));
    } else if (a == "--no-crop") {
      crop = false;
    } else if (a == "--list" && has_value) {
      list = argv[++i];
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      // Reached by an unknown double-dash option and by a known one whose value is missing. A lone
      // "-" is too short for this test and goes on as an empty frame.
      return usage();
    } else {
      frames.push_back(a);
    }
  }
  // Built only after the whole command line is read, so options apply to all frames even when they
  // come after them.
  picset::PicsetWriter w(mode, bits, key, crop);
  for (const std::string& f : frames)
    if (!add_frame(w, f, fs::current_path())) return 1;
  if (!list.empty()) {
    std::ifstream in(list);
    if (!in) {
      std::fprintf(stderr, "lr_picset: cannot read %s\n", list.c_str());
      return 1;
    }
    const fs::path dir = fs::absolute(list).parent_path();
    std::string line;
    while (std::getline(in, line)) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      // Skipping # lines lets the frames.txt that decode writes be read back as it is. A line of
      // "-" is not skipped: it holds the place of an empty frame.
      if (line.empty() || line[0] == '#') continue;
      if (!add_frame(w, line, dir)) return 1;
    }
  }
  if (w.count() == 0) {
    std::fprintf(stderr, "lr_picset: no frames given\n");
    return 1;
  }
  if (!w.write(out)) {
    std::fprintf(stderr, "lr_picset: %s\n", w.error().c_str());
    return 1;
  }
  return 0;
}

// Row functions that widen every stored pixel format to blue, green, red, alpha.
void put_bgra(uint8_t* d, int b, int g, int r, int a) { d[0] = uint8_t(b), d[1] = uint8_t(g), d[2] = uint8_t(r), d[3] = uint8_t(a); }
// Repeats the top bits in the low ones so that the full range is reached: 31 gives 248 | 7 = 255,
// 16 gives 128 | 4 = 132, and 0 stays 0.
int w5(int v) { return (v << 3) | (v >> 2); }
// Reads a little-endian 16-bit colour, blue in the low five bits, then green, then red. The step
// is the stored pixel size: 2 bytes for plain colour, 3 when an alpha byte follows, and only then
// may alpha be true.
void row_from555(uint8_t* d, const uint8_t* s, int32_t n, int step, bool alpha) {
  for (int32_t i = 0; i < n; ++i, d += 4, s += step) {
    const int v = s[0] | (s[1] << 8);
    put_bgra(d, w5(v & 31), w5((v >> 5) & 31), w5((v >> 10) & 31), alpha ? s[2] : 255);
  }
}
void row8(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT&) {
  for (int32_t i = 0; i < n; ++i, d += 4) put_bgra(d, s[i], s[i], s[i], s[i]);  // coverage as alpha
}
void row16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT&) { row_from555(d, s, n, 2, false); }
void row24a(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT&) { row_from555(d, s, n, 3, true); }
// The stored bytes are already in blue, green, red order; this format has no alpha, so the pixels
// come out opaque.
void row24(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT&) {
  for (int32_t i = 0; i < n; ++i, d += 4, s += 3) put_bgra(d, s[0], s[1], s[2], 255);
}
// The fourth stored byte is passed over and 255 used instead; only mode 1 treats it as alpha.
void row32(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT&) {
  for (int32_t i = 0; i < n; ++i, d += 4, s += 4) put_bgra(d, s[0], s[1], s[2], 255);
}
void row32a(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT&) { std::memcpy(d, s, size_t(n) * 4); }
// Mode -1 frames store runs without pixel values, so the source pointer must not be read; each
// covered pixel becomes opaque white.
void row_shape(uint8_t* d, const uint8_t*, int32_t n, const A_ROW_CONTEXT&) {
  for (int32_t i = 0; i < n; ++i, d += 4) put_bgra(d, 255, 255, 255, 255);
}

// Mode -1 has to be tested first, because such a frame can carry any of the bit depths below and
// yet has no pixels. At 24 bits the mode decides the layout: a 16-bit colour plus alpha in mode 1,
// three colour bytes otherwise.
A_ROW_FUNC widen_for(const A_PIC_FRAME& f) {
  if (f.mode == -1) return row_shape;
  switch (f.bpp) {
    case 8: return row8;
    case 16: return row16;
    case 24: return f.mode == 1 ? row24a : row24;
    default: return f.mode == 1 ? row32a : row32;
  }
}

// Writes each stored frame as a 32-bit TGA and lists them in frames.txt in set order, with their
// offsets, in the syntax that encode --list takes.
int decode(int argc, char** argv) {
  if (argc != 4) return usage();
  const std::string base = host(argv[2]);
  const fs::path dir = argv[3];
  A_PIC pic;
  if (!pic.load_pic(base.c_str())) {
    std::fprintf(stderr, "lr_picset: %s is not a readable picture set\n", argv[2]);
    return 1;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::ofstream list(dir / "frames.txt");
  list << "# " << pic.count << " frames of " << argv[2] << "; re-encode with lr_picset encode OUT --list frames.txt\n";
  for (int32_t i = 0; i < pic.count; ++i) {
    A_PIC_FRAME* f = pic.get_frame(i);
    // The "-" keeps the place of a frame without data, so the frames after it keep their numbers
    // when the list is encoded again.
    if (!f->data) {
      list << "-\n";
      continue;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%04d.tga", i);
    A_SURFACE img;
    // A frame cropped down to nothing has size 0 x 0; it still gets a 1 x 1 image so that there is
    // a file to list.
    img.create(f->width > 0 ? f->width : 1, f->height > 0 ? f->height : 1, 32);
    // Drawing at minus the offset cancels the frame's own offset, which puts its top-left corner
    // at pixel 0,0. The offset itself goes into the list line instead.
    f->draw_with(&img, -f->x_offset, -f->y_offset, widen_for(*f));
    if (!img.save_tga(host((dir / name).string()).c_str())) {
      std::fprintf(stderr, "lr_picset: cannot write %s\n", (dir / name).string().c_str());
      return 1;
    }
    // Frame 7 at offset -3,12 gives a # line for the reader and then "0007.tga@-3,12", which
    // add_frame splits again at the @.
    list << "# frame " << i << ": " << f->bpp << " bits, mode " << f->mode << ", " << f->span_count << " runs\n"
         << name << "@" << f->x_offset << "," << f->y_offset << "\n";
  }
  // A stream that failed stays failed, so this one test also covers a list that could not be
  // opened.
  return list.good() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "encode") == 0) return encode(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "decode") == 0) return decode(argc, argv);
  return usage();
}
