// lr_fontbuild: renders ASCII and the Big5 character set (code page 950) from an outline font
// into a glyph picture set of 8-bit coverage frames plus a ".fts" header.
//
//   lr_fontbuild OUT_BASE --size PX --face FILE[:INDEX] [--fallback FILE[:INDEX]]
//                [--bold STRENGTH] [--mode M] [--hint light|normal|auto|none] [--contrast PERCENT]
//                [--texts DIR]... [--log FILE]
//
// Characters of the grid that neither face has stay empty; that is normal and goes to the log
// (--log, appended; else standard output). A character that the UTF-8 texts below a --texts
// folder use and that has no glyph fails the build.
//
// Frame i is the glyph of code i: one byte for ASCII, first byte x 256 + second byte for Big5.
// ASCII glyphs sit in a half-width cell, Big5 glyphs in the full PX x PX cell; every glyph shares
// one baseline, chosen so that a typical ideograph sits centred in the cell.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <iconv.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tools/picset_writer.h"

namespace {

struct Options {
  std::string out, face, fallback;
  int size = 0, mode = 0, bold = 0, contrast = 100;
  FT_Int32 hint = FT_LOAD_TARGET_LIGHT;
  std::vector<std::string> texts;
  std::string log;
};

int usage() {
  std::fprintf(stderr,
               "usage: lr_fontbuild OUT_BASE --size PX --face FILE[:INDEX] [--fallback FILE[:INDEX]]\n"
               "                    [--bold STRENGTH] [--mode M] [--hint light|normal|auto|none]\n"
               "                    [--contrast PERCENT] [--texts DIR]... [--log FILE]\n");
  return 2;
}

bool open_face(FT_Library lib, const std::string& arg, FT_Face* face) {
  std::string file = arg;
  long index = 0;
  const size_t colon = arg.rfind(':');
  if (colon != std::string::npos) {
    file = arg.substr(0, colon);
    index = std::strtol(arg.c_str() + colon + 1, nullptr, 10);
  }
  if (FT_New_Face(lib, file.c_str(), index, face) != 0) {
    std::fprintf(stderr, "lr_fontbuild: cannot open face %s\n", arg.c_str());
    return false;
  }
  return true;
}

// One Big5 (code page 950) character to a Unicode code point; 0 when it has none.
class Big5ToUnicode {
 public:
  Big5ToUnicode() : cd_(iconv_open("UTF-32LE", "CP950")) {}
  ~Big5ToUnicode() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  uint32_t convert(unsigned char lead, unsigned char trail) {
    char in[2] = {char(lead), char(trail)};
    unsigned char out[8];
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    size_t il = 2, ol = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a fresh state for every character
    if (iconv(cd_, &ip, &il, &op, &ol) == size_t(-1) || il != 0 || ol != 4) return 0;
    return uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
  }

 private:
  iconv_t cd_;
};

class Renderer {
 public:
  Renderer(const Options& o, FT_Face primary, FT_Face fallback) : o_(o), primary_(primary), fallback_(fallback) {
    for (FT_Face f : {primary_, fallback_})
      if (f) FT_Set_Pixel_Sizes(f, 0, FT_UInt(o_.size));
    // The baseline that centres a typical ideograph (U+570B) in the cell.
    baseline_ = o_.size * 7 / 8;
    FT_Face f = nullptr;
    if (load(0x570B, &f)) {
      const FT_Bitmap& b = f->glyph->bitmap;
      baseline_ = (o_.size - int(b.rows) + 1) / 2 + f->glyph->bitmap_top;
    }
  }

  // Renders code point cp into cell (width cell_w, height size); false when no face has it.
  bool render(uint32_t cp, int cell_w, A_SURFACE* cell) {
    FT_Face f = nullptr;
    if (!load(cp, &f)) return false;
    for (int width = o_.size - 1; int(f->glyph->bitmap.width) > cell_w && width >= o_.size / 2; --width) {
      // A glyph wider than its cell (an "m" or a "W" in a half-width cell) is drawn narrower to fit
      // whole, rather than losing its right-hand strokes at the cell's edge: its face at a smaller
      // width, hinted across too, so that its stems stay apart on the pixel grid.
      FT_Face narrow = f;
      FT_Set_Pixel_Sizes(narrow, FT_UInt(width), FT_UInt(o_.size));
      const bool ok = load(cp, &f, FT_LOAD_FORCE_AUTOHINT | FT_LOAD_TARGET_NORMAL);
      FT_Set_Pixel_Sizes(narrow, 0, FT_UInt(o_.size));
      if (!ok) return false;
    }
    const FT_GlyphSlot g = f->glyph;
    const FT_Bitmap& b = g->bitmap;
    const int advance = int((g->advance.x + 32) >> 6);
    int x0 = (cell_w - advance) / 2 + g->bitmap_left;
    if (advance > cell_w || x0 < 0 || x0 + int(b.width) > cell_w) x0 = (cell_w - int(b.width)) / 2;
    int y0 = baseline_ - g->bitmap_top;
    // A glyph that would cross the cell's edge is moved inside rather than cut.
    if (y0 + int(b.rows) > o_.size) y0 = o_.size - int(b.rows);
    if (y0 < 0) y0 = 0;
    if (x0 + int(b.width) > cell_w) x0 = cell_w - int(b.width);
    if (x0 < 0) x0 = 0;
    cell->create(o_.size, o_.size, 8);
    for (int y = 0; y < int(b.rows); ++y)
      for (int x = 0; x < int(b.width); ++x) {
        const int tx = x0 + x, ty = y0 + y;
        if (tx < 0 || ty < 0 || tx >= cell_w || ty >= o_.size) continue;
        int v = b.buffer[y * b.pitch + x];
        v = std::min(255, v * o_.contrast / 100);
        cell->rows[ty][tx] = uint8_t(v);
      }
    return true;
  }

 private:
  bool load(uint32_t cp, FT_Face* used, FT_Int32 hint = -1) {
    for (FT_Face f : {primary_, fallback_}) {
      if (!f) continue;
      const FT_UInt gi = FT_Get_Char_Index(f, cp);
      if (gi == 0) continue;
      if (FT_Load_Glyph(f, gi, FT_LOAD_NO_BITMAP | (hint == -1 ? o_.hint : hint)) != 0) continue;
      if (o_.bold > 0 && f->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_EmboldenXY(&f->glyph->outline, o_.bold, o_.bold);
      if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
      *used = f;
      return true;
    }
    return false;
  }

  const Options& o_;
  FT_Face primary_, fallback_;
  int baseline_ = 0;
};

bool parse(int argc, char** argv, Options* o) {
  if (argc < 2) return false;
  o->out = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return false;
    const char* v = argv[++i];
    if (a == "--size") {
      o->size = std::atoi(v);
    } else if (a == "--face") {
      o->face = v;
    } else if (a == "--fallback") {
      o->fallback = v;
    } else if (a == "--bold") {
      o->bold = std::atoi(v);
    } else if (a == "--mode") {
      o->mode = std::atoi(v);
    } else if (a == "--contrast") {
      o->contrast = std::atoi(v);
    } else if (a == "--texts") {
      o->texts.push_back(v);
    } else if (a == "--log") {
      o->log = v;
    } else if (a == "--hint") {
      const std::string h = v;
      if (h == "light") o->hint = FT_LOAD_TARGET_LIGHT;
      else if (h == "normal") o->hint = FT_LOAD_TARGET_NORMAL;
      else if (h == "auto") o->hint = FT_LOAD_FORCE_AUTOHINT;
      else if (h == "none") o->hint = FT_LOAD_NO_HINTING;
      else return false;
    } else {
      return false;
    }
  }
  return o->size >= 6 && o->size <= 128 && !o->face.empty() && o->contrast > 0;
}

}  // namespace

// Every code point the UTF-8 files below the folders use (malformed bytes are skipped).
std::set<uint32_t> used_code_points(const std::vector<std::string>& dirs) {
  std::set<uint32_t> used;
  for (const std::string& dir : dirs) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      const std::string t((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (size_t i = 0; i < t.size();) {
        const uint8_t b = uint8_t(t[i]);
        const int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > t.size()) {
          ++i;
          continue;
        }
        uint32_t cp = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (uint8_t(t[i + k]) & 0x3F);
        if (cp >= 0x20) used.insert(cp);
        i += size_t(n);
      }
    }
  }
  return used;
}

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, &o)) return usage();
  FT_Library lib;
  if (FT_Init_FreeType(&lib) != 0) return 1;
  FT_Face primary = nullptr, fallback = nullptr;
  if (!open_face(lib, o.face, &primary)) return 1;
  if (!o.fallback.empty() && !open_face(lib, o.fallback, &fallback)) return 1;
  Big5ToUnicode big5;
  if (!big5.ok()) {
    std::fprintf(stderr, "lr_fontbuild: iconv has no CP950\n");
    return 1;
  }
  Renderer r(o, primary, fallback);
  picset::PicsetWriter w(0, 8);
  w.set_whole_rows(true);
  const int half = (o.size + 1) / 2;
  int glyphs = 0, missing = 0;
  const std::set<uint32_t> used = used_code_points(o.texts);
  std::vector<uint32_t> missing_used;
  const int last = 0xF9FE;  // the last code of the Big5 grid
  for (int code = 0; code <= last; ++code) {
    const int lead = code >> 8, trail = code & 0xFF;
    uint32_t cp = 0;
    int cell_w = o.size;
    if (lead == 0 && code >= 0x20 && code <= 0x7E) {
      cp = uint32_t(code);
      cell_w = half;
    } else if (lead >= 0xA1 && ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE))) {
      cp = big5.convert(uint8_t(lead), uint8_t(trail));
    }
    A_SURFACE cell;
    if (cp == 0 || !r.render(cp, cell_w, &cell)) {
      if (cp != 0) ++missing;
      if (cp != 0 && used.count(cp)) missing_used.push_back(cp);
      w.add_empty();
      continue;
    }
    if (!w.add(cell)) {
      std::fprintf(stderr, "lr_fontbuild: %s\n", w.error().c_str());
      return 1;
    }
    ++glyphs;
  }
  if (!missing_used.empty()) {
    std::fprintf(stderr, "lr_fontbuild: %s: %zu characters the game's texts use have no glyph:", o.out.c_str(),
                 missing_used.size());
    for (size_t i = 0; i < missing_used.size() && i < 20; ++i) std::fprintf(stderr, " U+%04X", missing_used[i]);
    std::fprintf(stderr, "\n");
    return 1;
  }
  if (!w.write(o.out)) {
    std::fprintf(stderr, "lr_fontbuild: %s\n", w.error().c_str());
    return 1;
  }
  const int32_t fts[2] = {o.size, o.mode};
  std::ofstream f(o.out + ".fts", std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(fts), sizeof fts);
  if (!f.good()) {
    std::fprintf(stderr, "lr_fontbuild: cannot write %s.fts\n", o.out.c_str());
    return 1;
  }
  FILE* log = o.log.empty() ? stdout : std::fopen(o.log.c_str(), "a");
  if (log) {
    std::fprintf(log, "lr_fontbuild: %s: %d glyphs, %d characters without a glyph (none the texts use)\n",
                 o.out.c_str(), glyphs, missing);
    if (log != stdout) std::fclose(log);
  }
  FT_Done_Face(primary);
  if (fallback) FT_Done_Face(fallback);
  FT_Done_FreeType(lib);
  return 0;
}
