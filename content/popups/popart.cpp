// Draws the pictures of the popups, hover cards and digit sets and writes them as picture sets:
//   popart GAMEDIR [--tga DIR]  ->  GAMEDIR/interface/{popwin,hintbuilding,hinttrap,gendead,
//                                   methodgen,digital,general,generaldead,general7,infobuilding,query}.idx1/.pic1
//                                   and man/general, csnet/CFellow (and each frame as a TGA in DIR)
// Sizes follow the layouts the game draws into them (text offsets, button and row positions).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "a_lib/a_graph.h"
#include "canvas.h"
#include "tools/picset_writer.h"

using namespace art;
namespace fs = std::filesystem;

namespace {

// Palette: red lacquer and gold around warm paper; night-blue cards with white text.
constexpr uint32_t kLacquer = 0xFF7E211B;
constexpr uint32_t kLacquerDark = 0xFF4A100D;
constexpr uint32_t kGold = 0xFFD9B25E;
constexpr uint32_t kGoldLight = 0xFFF3DA92;
constexpr uint32_t kPaperTop = 0xFFFCF4DF;
constexpr uint32_t kPaperBottom = 0xFFEEDDB6;
constexpr uint32_t kCardTop = 0xFF2C3B5E;
constexpr uint32_t kCardBottom = 0xFF172239;
constexpr uint32_t kPlateTop = 0xFFF6EBCF;
constexpr uint32_t kPlateBottom = 0xFFE2CFA2;
constexpr uint32_t kInk = 0xFF2A1A10;

// Portrait numbers of the general table: 0 to 175.
constexpr int kPortraits = 176;

std::map<std::string, std::vector<Canvas>> g_sets;

void Save(const std::string& set, int frame, const Canvas& c) {
  auto& frames = g_sets[set];
  if (static_cast<int>(frames.size()) <= frame) frames.resize(frame + 1);
  frames[frame] = c;
}

// Writes every set with per-pixel alpha (RGB555 + alpha), each frame at the drawing position.
bool WriteSets(const std::string& game_dir, const std::string& tga_dir) {
  for (const auto& [name, frames] : g_sets) {
    picset::PicsetWriter w(1, 24);
    for (size_t i = 0; i < frames.size(); ++i) {
      const Canvas& c = frames[i];
      if (c.w == 0) {
        std::fprintf(stderr, "popart: %s frame %zu was not drawn\n", name.c_str(), i);
        return false;
      }
      A_SURFACE img;
      img.create(c.w, c.h, 32);
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
          uint32_t p = c.px[static_cast<size_t>(y) * c.w + x];
          uint8_t* d = img.row(y) + 4 * x;
          d[0] = p & 0xFF;
          d[1] = (p >> 8) & 0xFF;
          d[2] = (p >> 16) & 0xFF;
          d[3] = p >> 24;
        }
      if (!w.add(img, 0, 0)) {
        std::fprintf(stderr, "popart: %s frame %zu: %s\n", name.c_str(), i, w.error().c_str());
        return false;
      }
      if (!tga_dir.empty()) {
        fs::create_directories(tga_dir + "/" + name);
        char file[32];
        std::snprintf(file, sizeof file, "/%03zu.tga", i);
        c.save_tga(tga_dir + "/" + name + file);
      }
    }
    // Names with a folder ("man/general") are written as they stand, the others into "interface".
    const std::string path = name.find('/') == std::string::npos ? game_dir + "/interface/" + name : game_dir + "/" + name;
    if (!w.write(path)) {
      std::fprintf(stderr, "popart: %s: %s\n", name.c_str(), w.error().c_str());
      return false;
    }
  }
  return true;
}

// A lacquered box with paper inside: the message and question popups.
Canvas PaperBox(int w, int h) {
  Canvas c(w, h);
  const int s = 5;  // room for the shadow at the right and bottom
  c.shadow(3, 4, w - s - 1, h - s - 1, 10, 4, 110);
  c.round_box(0, 0, w - s, h - s, 10, 0xFF93302A, kLacquerDark);
  c.round_frame(0, 0, w - s, h - s, 10, 1, 0xFF2B0806);
  c.round_frame(4, 4, w - s - 8, h - s - 8, 7, 2, kGold);
  c.round_box(7, 7, w - s - 14, h - s - 14, 5, kPaperTop, kPaperBottom);
  // Corner knots in gold.
  for (auto [x, y] : {std::pair{10, 10}, {w - s - 11, 10}, {10, h - s - 11}, {w - s - 11, h - s - 11}}) {
    c.circle(x + 0.5f, y + 0.5f, 2.6f, kGold);
    c.circle(x + 0.5f, y + 0.5f, 1.2f, kLacquer);
  }
  return c;
}

enum class Look { Normal, Hover, Pressed };

// An 80 x 28 button (yes: jade, no: red), labelled yes or no unless another label is given.
Canvas Button(bool yes, Look look, const char* label = nullptr) {
  Canvas c(80, 28);
  uint32_t top = yes ? 0xFF3C8A5A : 0xFFB04A35, bottom = yes ? 0xFF1D5A36 : 0xFF7A2418;
  int dy = 0;
  if (look == Look::Hover) top = mix(top, 0xFFFFFFFF, 0.25f), bottom = mix(bottom, 0xFFFFFFFF, 0.15f);
  if (look == Look::Pressed) top = mix(top, 0xFF000000, 0.3f), bottom = mix(bottom, 0xFF000000, 0.2f), dy = 1;
  c.round_box(0, 0, 80, 28, 8, 0xFF3A1A0A, 0xFF2A1206);
  c.round_box(1, 1 + dy, 78, 26 - dy, 7, top, bottom);
  c.round_frame(1, 1 + dy, 78, 26 - dy, 7, 1, look == Look::Hover ? kGoldLight : kGold);
  if (look != Look::Pressed) c.line_h(10, 69, 3, 0x50FFFFFF);
  text_centred(c, label ? label : (yes ? "是" : "否"), 0, 80, 6 + dy, 16, 0xFFFFFFFF, Face::Sans, 1, 0xC0200800);
  return c;
}

// A night-blue card with a gold rim.
Canvas Card(int w, int h) {
  Canvas c(w, h);
  c.shadow(2, 3, w - 4, h - 4, 7, 3, 100);
  c.round_box(0, 0, w - 3, h - 3, 7, kCardTop, kCardBottom);
  c.round_frame(0, 0, w - 3, h - 3, 7, 1, 0xFF0A0F1C);
  c.round_frame(2, 2, w - 7, h - 7, 5, 1, kGold);
  return c;
}

// A light plate for black text on a card.
void Plate(Canvas& c, int x, int y, int w, int h) {
  c.round_box(x, y, w, h, 4, kPlateTop, kPlateBottom);
  c.round_frame(x, y, w, h, 4, 1, 0xFF8C6A32);
}

// A sunken slot for a picture.
void Slot(Canvas& c, int x, int y, int w, int h) {
  c.round_box(x, y, w, h, 4, 0xFF0D1424, 0xFF1E2A44);
  c.round_frame(x, y, w, h, 4, 1, 0xFF5B6E96);
}


// ---- interface\popwin ---------------------------------------------------------------------------

void Popwin() {
  const std::string set = "popwin";
  Save(set, 0, PaperBox(267, 75));   // small message box: text centred on 24 bytes
  // The network waiting boxes: 24 bytes a line at (35, 27), two lines and up to six.
  Save(set, 1, PaperBox(267, 93));
  Save(set, 2, PaperBox(267, 163));
  Canvas knot(36, 36);  // frame 12 is not shown by any screen
  knot.circle(18, 18, 15, kLacquer);
  knot.ring(18, 18, 15, 2, kGold);
  text_centred(knot, "福", 0, 36, 9, 18, kGoldLight);
  // Small question box with its buttons in their normal look at (45, 91) and (132, 91).
  Canvas small = PaperBox(267, 138);
  small.draw(Button(true, Look::Normal), 45, 91);
  small.draw(Button(false, Look::Normal), 132, 91);
  Save(set, 3, small);
  Save(set, 4, Button(true, Look::Hover));
  Save(set, 5, Button(true, Look::Pressed));
  Save(set, 6, Button(false, Look::Hover));
  Save(set, 7, Button(false, Look::Pressed));

  // General card: a dark name band, then the numbers (drawn in red) on a light plate.
  Canvas gen = Card(203, 107);
  gen.round_box(6, 8, 188, 23, 4, 0xFF40507A, 0xFF2A3658);
  Plate(gen, 6, 32, 188, 67);
  auto dark = [&](const char* s, int x, int y) { text(gen, s, x, y, 13, 0xFF5A3A1A); };
  dark("等級", 8, 34);
  gen.round_box(63, 37, 122, 10, 3, 0xFF3A2A1A, 0xFF5A4630);  // experience track
  dark("體力", 8, 50);
  text(gen, "/", 66, 49, 15, 0xFF5A3A1A);
  dark("武力", 8, 66);
  dark("智", 74, 66);
  dark("步", 22, 82);
  dark("騎", 75, 82);
  dark("弓", 126, 82);
  Save(set, 8, gen);
  // Experience bar: drawn cut to the share earned, so the whole frame is a full bar.
  Canvas bar(120, 8);
  bar.round_box(0, 0, 120, 8, 3, 0xFFFFE27A, 0xFFD08A1E);
  bar.line_h(3, 116, 1, 0x80FFFFFF);
  Save(set, 9, bar);
  Save(set, 10, Card(183, 63));  // skill card (and remote seat name box)
  // Weapon card: picture slot, description, name plate and the bonus strip.
  Canvas weapon = Card(255, 87);
  Slot(weapon, 16, 12, 50, 42);
  Plate(weapon, 14, 56, 56, 22);
  Plate(weapon, 71, 56, 174, 22);
  Save(set, 11, weapon);
  Save(set, 12, knot);
  Save(set, 13, Card(307, 51));  // stratagem card: one or two lines
  Save(set, 14, PaperBox(365, 75));   // medium box: 36 bytes on one line
  Save(set, 15, PaperBox(367, 121));  // wide box: up to four lines
  // Wide question box with yes at (100, 78) and no at (187, 78).
  Canvas wide = PaperBox(361, 121);
  wide.draw(Button(true, Look::Normal), 100, 78);
  wide.draw(Button(false, Look::Normal), 187, 78);
  Save(set, 16, wide);
  Save(set, 17, Button(true, Look::Hover));
  Save(set, 18, Button(true, Look::Pressed));
  Save(set, 19, Button(false, Look::Hover));
  Save(set, 20, Button(false, Look::Pressed));
}

// ---- interface\hintbuilding ---------------------------------------------------------------------

// A small building of kind k: the group picks the colour, the kind the roof and the storeys.
Canvas BuildingIcon(int k) {
  Canvas c(44, 56);
  static const uint32_t walls[] = {0xFFB8683A, 0xFF6E8E4A, 0xFF4F7BA6, 0xFF9A5AA0, 0xFFB89A3A, 0xFF5E9E96};
  uint32_t wall = walls[k % 6];
  uint32_t roof = mix(wall, 0xFF200808, 0.55f);
  int storeys = 1 + (k / 6) % 3;
  int body_h = 12 + 8 * storeys;
  int base = 52;
  c.fill(2, base, 40, 3, 0xFF5A4A38);
  c.round_box(7, base - body_h, 30, body_h, 2, mix(wall, 0xFFFFFFFF, 0.2f), wall);
  for (int s = 0; s < storeys; ++s) {
    int y = base - body_h + 5 + 8 * s;
    c.fill(11, y, 6, 5, 0xFFFCE9A8);
    c.fill(27, y, 6, 5, 0xFFFCE9A8);
  }
  c.fill(19, base - 9, 6, 9, 0xFF3A2414);
  int top = base - body_h;
  switch ((k / 2) % 3) {
    case 0:  // sweeping roof
      c.polygon({1, float(top + 2), 22, float(top - 12), 43, float(top + 2), 36, float(top), 8, float(top)}, roof);
      break;
    case 1:  // flat roof with a banner
      c.fill(5, top - 4, 34, 4, roof);
      c.line_v(33, top - 16, top - 4, 0xFF3A2414);
      c.polygon({33, float(top - 16), 42, float(top - 13), 33, float(top - 10)}, 0xFFD8342A);
      break;
    default:  // pagoda tiers
      c.polygon({3, float(top + 1), 22, float(top - 8), 41, float(top + 1)}, roof);
      c.polygon({9, float(top - 6), 22, float(top - 14), 35, float(top - 6)}, roof);
      break;
  }
  // The kind number in a small tag, so that kinds tell apart at a glance.
  char tag[8];
  std::snprintf(tag, sizeof tag, "%d", k + 1);
  c.round_box(0, 0, 16, 12, 3, 0xE0101828, 0xE0101828);
  text_centred(c, tag, 0, 16, 0, 11, kGoldLight);
  return c;
}

void HintBuilding() {
  const std::string set = "hintbuilding";
  Canvas card = Card(255, 103);
  Slot(card, 16, 12, 50, 64);
  Plate(card, 66, 12, 130, 21);
  Save(set, 0, card);
  for (int k = 0; k < 47; ++k) Save(set, k + 1, BuildingIcon(k));
}

// ---- interface\hinttrap -------------------------------------------------------------------------

// Trap t as a 40 x 40 picture (large) or a 24 x 24 one (small list icon).
Canvas TrapIcon(int t, int size) {
  Canvas c(size, size);
  float s = size / 40.0f;
  static const uint32_t tints[] = {0xFF9C3A2A, 0xFF3A6E9C, 0xFF5E8C3A, 0xFF8C6A2A, 0xFF6A3A8C, 0xFF2A8C7E};
  uint32_t tint = tints[t % 6];
  c.round_box(0, 0, size, size, int(5 * s), mix(tint, 0xFFFFFFFF, 0.25f), mix(tint, 0xFF000000, 0.35f));
  c.round_frame(0, 0, size, size, int(5 * s), 1, 0xFF1A1008);
  uint32_t ink = 0xFFF6EBCF;
  // Eight shapes in six tints: each of the 24 traps its own picture.
  switch (t % 8) {
    case 0:  // spikes
      for (int i = 0; i < 4; ++i)
        c.polygon({(6 + 8 * i) * s, 32 * s, (10 + 8 * i) * s, 10 * s, (14 + 8 * i) * s, 32 * s}, ink);
      break;
    case 1:  // pit
      c.circle(20 * s, 22 * s, 12 * s, 0xFF140C08);
      c.ring(20 * s, 22 * s, 12 * s, 2 * s, ink);
      break;
    case 2:  // snare
      c.ring(20 * s, 20 * s, 11 * s, 2.5f * s, ink);
      c.polygon({18 * s, 4 * s, 22 * s, 4 * s, 22 * s, 12 * s, 18 * s, 12 * s}, ink);
      break;
    case 3:  // fire
      c.polygon({20 * s, 6 * s, 31 * s, 26 * s, 20 * s, 34 * s, 9 * s, 26 * s}, 0xFFFFB03A);
      c.polygon({20 * s, 16 * s, 26 * s, 28 * s, 20 * s, 32 * s, 14 * s, 28 * s}, 0xFFFFF0A0);
      break;
    case 4:  // caltrops
      for (int i = 0; i < 3; ++i) {
        const float cx = (10 + 10 * i) * s, cy = (i == 1 ? 14 : 26) * s;
        c.polygon({cx - 5 * s, cy + 4 * s, cx, cy - 6 * s, cx + 5 * s, cy + 4 * s}, ink);
      }
      break;
    case 5:  // rolling logs
      for (int i = 0; i < 3; ++i) {
        c.round_box(int(6 * s), int((8 + 9 * i) * s), int(28 * s), int(6 * s), int(2 * s), 0xFF8C5A2A, 0xFF5A3A1A);
        c.circle(34 * s, (11 + 9 * i) * s, 3 * s, ink);
      }
      break;
    case 6:  // arrows
      for (int i = 0; i < 3; ++i) {
        const float x = (11 + 9 * i) * s;
        c.polygon({x - 1 * s, 32 * s, x + 1 * s, 32 * s, x + 1 * s, 14 * s, x - 1 * s, 14 * s}, ink);
        c.polygon({x - 4 * s, 15 * s, x, 6 * s, x + 4 * s, 15 * s}, ink);
      }
      break;
    default:  // stones
      c.circle(14 * s, 26 * s, 7 * s, ink);
      c.circle(26 * s, 24 * s, 6 * s, mix(ink, 0xFF000000, 0.2f));
      c.circle(20 * s, 13 * s, 5 * s, mix(ink, 0xFF000000, 0.1f));
      break;
  }
  return c;
}

void HintTrap() {
  const std::string set = "hinttrap";
  Canvas card = Card(255, 87);
  Slot(card, 16, 12, 46, 46);
  Plate(card, 14, 57, 56, 21);
  Save(set, 0, card);
  Save(set, 1, card);
  Canvas hi(44, 44);  // hover highlight around a 40 x 40 slot
  hi.round_frame(0, 0, 44, 44, 6, 2, kGoldLight);
  hi.round_frame(2, 2, 40, 40, 5, 1, 0x80FFFFFF);
  Save(set, 2, hi);
  Save(set, 3, card);
  for (int t = 0; t < 24; ++t) {
    Save(set, 4 + 2 * t, TrapIcon(t, 40));
    Save(set, 5 + 2 * t, TrapIcon(t, 24));
  }
}

// ---- interface\gendead --------------------------------------------------------------------------

void GenDead() {
  const std::string set = "gendead";
  // Drawn at (276, 105); portrait frame at (353, 150), name at (377, 302), message at (322, 336).
  Canvas c(290, 356);
  c.shadow(3, 4, 281, 346, 12, 4, 120);
  c.round_box(0, 0, 284, 350, 12, 0xFF2C2C34, 0xFF121216);
  c.round_frame(0, 0, 284, 350, 12, 1, 0xFF000000);
  c.round_frame(4, 4, 276, 342, 9, 2, 0xFFB8B8C0);
  text_centred(c, "將星殞落", 0, 284, 12, 22, 0xFFF0F0F4, Face::Kai, 1, 0xFF000000);
  c.line_h(40, 244, 38, 0xFF8A8A94);
  c.round_box(86, 193, 110, 24, 5, 0xFF3C3C46, 0xFF26262E);  // name plate behind (377, 302)
  c.round_box(38, 225, 208, 114, 6, kPaperTop, kPaperBottom);  // message paper from (322, 336)
  c.round_frame(38, 225, 208, 114, 6, 1, 0xFF6A6A72);
  Save(set, 0, c);
  // Mourning frame over the 96 x 120 portrait: a ribbon band on top and a thin border.
  Canvas f(102, 146);
  f.fill(0, 0, 102, 23, 0xFF1A1A1E);
  f.polygon({0, 0, 26, 0, 0, 23}, 0xFFF4F4F4);
  f.polygon({102, 0, 76, 0, 102, 23}, 0xFFF4F4F4);
  text_centred(f, "奠", 0, 102, 3, 17, 0xFFF4F4F4, Face::Kai);
  f.fill(0, 23, 3, 123, 0xFF1A1A1E);
  f.fill(99, 23, 3, 123, 0xFF1A1A1E);
  f.fill(0, 143, 102, 3, 0xFF1A1A1E);
  f.line_v(1, 23, 144, 0xFF9A9AA2);
  f.line_v(100, 23, 144, 0xFF9A9AA2);
  Save(set, 1, f);
}

// ---- interface\methodgen ------------------------------------------------------------------------

void MethodGen() {
  const std::string set = "methodgen";
  // Background at (188, 95): rows of 420 x 28 at (208, 179), buttons at (315, 382) and (426, 382).
  Canvas c(466, 336);
  c.shadow(3, 4, 457, 326, 10, 4, 110);
  c.round_box(0, 0, 460, 330, 10, 0xFF93302A, kLacquerDark);
  c.round_frame(4, 4, 452, 322, 7, 2, kGold);
  c.round_box(12, 12, 436, 306, 6, kCardTop, kCardBottom);
  text_centred(c, "武將狀態", 0, 460, 20, 22, kGoldLight, Face::Kai, 1, 0xFF000000);
  c.line_h(40, 420, 50, 0x80D9B25E);
  struct Col {
    const char* name;
    int x;
  } cols[] = {{"姓名", 23}, {"等級", 92}, {"體力", 142}, {"武力", 213}, {"智力", 255},
              {"步", 303},  {"騎", 344},  {"弓", 386}};
  for (const Col& k : cols) text(c, k.name, 20 + k.x, 60, 13, kGoldLight);
  c.line_h(20, 440, 80, 0xFF5B6E96);
  c.round_box(20, 84, 420, 196, 3, 0xFF101828, 0xFF101828);  // the seven row places
  c.draw(Button(true, Look::Normal, "確定"), 127, 287);
  c.draw(Button(false, Look::Normal, "取消"), 238, 287);
  Save(set, 0, c);
  Save(set, 1, Button(true, Look::Hover, "確定"));
  Save(set, 2, Button(true, Look::Pressed, "確定"));
  Save(set, 3, Button(false, Look::Hover, "取消"));
  Save(set, 4, Button(false, Look::Pressed, "取消"));
  for (int hl = 0; hl < 2; ++hl) {
    Canvas row(420, 28);
    row.fill(0, 0, 420, 28, hl ? 0xFF5A4A1E : 0xFF1E2A44);
    row.fill(0, 0, 420, 1, hl ? 0xFFF3DA92 : 0xFF34456A);
    row.fill(0, 27, 420, 1, 0xFF0A0F1C);
    row.circle(11, 14, 4, hl ? 0xFFF3DA92 : 0xFF5B6E96);
    text(row, "/", 163, 7, 14, 0xFFE8D8B0);
    Save(set, 5 + hl, row);
  }
  Canvas close(420, 6);
  close.fill(0, 0, 420, 2, kGold);
  close.fill(0, 2, 420, 4, 0xFF101828);
  Save(set, 7, close);
  Canvas hover(426, 34);
  hover.round_frame(0, 0, 426, 34, 5, 2, kGoldLight);
  Save(set, 8, hover);
}

// ---- interface\digital --------------------------------------------------------------------------

Canvas Glyph(const char* s, int w, int h, int size, uint32_t colour) {
  Canvas c(w, h);
  text_centred(c, s, 0, w, (h - size) / 2, size, colour, Face::Sans, 1, 0xE0100804);
  return c;
}

void Digital() {
  const std::string set = "digital";
  const char* digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  // 0-9: the board date, 12 px apart; 10-19: panel numbers, 8 px apart.
  for (int d = 0; d < 10; ++d) Save(set, d, Glyph(digits[d], 12, 18, 17, 0xFFF3DA92));
  for (int d = 0; d < 10; ++d) Save(set, 10 + d, Glyph(digits[d], 8, 14, 13, 0xFFFFFFFF));
  Save(set, 20, Glyph(":", 8, 14, 13, 0xFFFFFFFF));
  Save(set, 21, Glyph(".", 8, 14, 13, 0xFFFFFFFF));
  // 22-31 with plus, minus, "/" and ".": table numbers; 35-44 HP; 48-57 gains.
  for (int d = 0; d < 10; ++d) Save(set, 22 + d, Glyph(digits[d], 8, 14, 13, 0xFFFFF2C8));
  Save(set, 32, Glyph("+", 8, 14, 13, 0xFFFFF2C8));
  Save(set, 33, Glyph("-", 8, 14, 13, 0xFFFFF2C8));
  Save(set, 34, Glyph("/", 8, 14, 13, 0xFFFFF2C8));
  for (int d = 0; d < 10; ++d) Save(set, 35 + d, Glyph(digits[d], 8, 14, 13, 0xFF9CF0A0));
  Save(set, 45, Glyph("+", 8, 14, 13, 0xFF9CF0A0));
  Save(set, 46, Glyph("-", 8, 14, 13, 0xFF9CF0A0));
  Save(set, 47, Glyph(".", 8, 14, 13, 0xFFFFF2C8));
  for (int d = 0; d < 10; ++d) Save(set, 48 + d, Glyph(digits[d], 10, 16, 15, 0xFF7CFF6A));
  Save(set, 58, Glyph("+", 10, 16, 15, 0xFF7CFF6A));
  Save(set, 59, Glyph("-", 10, 16, 15, 0xFFFF6A5A));
}

// ---- interface\\general ---------------------------------------------------------------------------

// A general's face, 96 x 120, in one of four moods: 0 plain, 1 pleased, 2 stern, 3 sad.
// Everything else (colours, hair, headwear, beard) follows from the portrait number.
Canvas Portrait(int n, int mood) {
  Canvas c(96, 120);
  uint32_t h = static_cast<uint32_t>(n) * 2654435761u;
  auto pick = [&](int k) {
    h = h * 1103515245u + 12345u;
    return static_cast<int>((h >> 16) % static_cast<uint32_t>(k));
  };
  static const uint32_t backs[] = {0xFF5A6E8C, 0xFF7A5A4A, 0xFF4E7A5E, 0xFF6E5A82, 0xFF8C7A4A, 0xFF4A6A7A};
  static const uint32_t skins[] = {0xFFF2CFA8, 0xFFE8BE94, 0xFFDAAA7E, 0xFFC9956A};
  static const uint32_t hairs[] = {0xFF1A1410, 0xFF2A1E16, 0xFF3A2A1E, 0xFF6A6A6A, 0xFFB0B0B0};
  static const uint32_t robes[] = {0xFF8C2A22, 0xFF2A4A8C, 0xFF2A6A3A, 0xFF5A3A7A, 0xFF8C6A22, 0xFF3A3A46};
  uint32_t back = backs[pick(6)], skin = skins[pick(4)], hair = hairs[pick(5)], robe = robes[pick(6)];
  int headwear = pick(4), beard = pick(3), face_w = 23 + pick(4);
  uint32_t skin_dark = mix(skin, 0xFF5A3020, 0.35f), ink = 0xFF2A1A12;
  c.round_box(0, 0, 96, 120, 4, mix(back, 0xFFFFFFFF, 0.25f), mix(back, 0xFF000000, 0.3f));
  // Shoulders and robe with a crossed collar.
  c.polygon({4, 120, 10, 96, 30, 86, 66, 86, 86, 96, 92, 120}, robe);
  c.polygon({30, 86, 48, 112, 66, 86, 58, 86, 48, 100, 38, 86}, mix(robe, 0xFFFFFFFF, 0.45f));
  c.fill(41, 72, 14, 16, skin_dark);  // neck
  // Head.
  c.ellipse(48, 56, face_w, 30, skin);
  c.ellipse(48 - face_w + 1, 58, 4, 7, skin_dark);  // ears
  c.ellipse(48 + face_w - 1, 58, 4, 7, skin_dark);
  // Hair and headwear.
  c.polygon({48.0f - face_w - 1, 52, 48.0f - face_w + 2, 34, 48, 24, 48.0f + face_w - 2, 34, 48.0f + face_w + 1, 52,
             48.0f + face_w - 5, 40, 48, 36, 48.0f - face_w + 5, 40},
            hair);
  switch (headwear) {
    case 0:  // topknot
      c.circle(48, 22, 9, hair);
      c.fill(44, 28, 8, 3, 0xFFD9B25E);
      break;
    case 1:  // helmet with a crest
      c.polygon({48.0f - face_w - 3, 44, 48.0f - face_w, 26, 48, 18, 48.0f + face_w, 26, 48.0f + face_w + 3, 44}, 0xFF8A8C96);
      c.fill(48 - face_w - 3, 40, 2 * face_w + 6, 5, 0xFF5A5C66);
      c.polygon({46, 18, 48, 4, 50, 18}, 0xFFC8342A);
      break;
    case 2:  // scholar's cap
      c.fill(48 - face_w + 2, 20, 2 * face_w - 4, 16, 0xFF22222A);
      c.fill(48 - face_w - 4, 32, 2 * face_w + 8, 4, 0xFF22222A);
      break;
    default:  // headband
      c.fill(48 - face_w + 1, 36, 2 * face_w - 2, 6, 0xFFB8342A);
      break;
  }
  // Brows: level, raised when pleased, knitted when stern, drooping when sad.
  float tilt = mood == 2 ? 4 : mood == 3 ? -3 : 0, lift = mood == 1 ? -2 : 0;
  c.line(34, 47 + lift - tilt * 0.2f, 44, 47 + lift + tilt, 2.6f, hair);
  c.line(52, 47 + lift + tilt, 62, 47 + lift - tilt * 0.2f, 2.6f, hair);
  // Eyes.
  if (mood == 1) {
    c.arc(39, 55, 4, 3, 3.4f, 6.0f, 2.0f, ink);
    c.arc(57, 55, 4, 3, 3.4f, 6.0f, 2.0f, ink);
  } else {
    float open = mood == 3 ? 1.6f : 2.6f;
    c.ellipse(39, 55, 3.4f, open, ink);
    c.ellipse(57, 55, 3.4f, open, ink);
    if (mood == 3) {
      c.line(35, 52, 43, 54, 1.4f, ink);
      c.line(53, 54, 61, 52, 1.4f, ink);
      c.ellipse(62, 62, 1.6f, 2.6f, 0xC08CC8F0);  // a tear
    }
  }
  c.line(48, 56, 46, 66, 1.6f, skin_dark);  // nose
  // Mouth.
  switch (mood) {
    case 1: c.arc(48, 68, 7, 5, 0.3f, 2.84f, 2.0f, 0xFF8A2A22); break;
    case 2: c.line(41, 74, 55, 74, 2.2f, 0xFF6A2A22); break;
    case 3: c.arc(48, 78, 6, 4, 3.6f, 5.8f, 2.0f, 0xFF6A2A22); break;
    default: c.line(42, 73, 54, 73, 1.8f, 0xFF8A3A2A); break;
  }
  if (beard == 0) c.polygon({38, 78, 48, 100, 58, 78, 52, 82, 48, 80, 44, 82}, hair);
  if (beard == 1) {
    c.line(40, 70, 34, 80, 2.0f, hair);
    c.line(56, 70, 62, 80, 2.0f, hair);
  }
  c.round_frame(0, 0, 96, 120, 4, 1, 0xFF1A1410);
  return c;
}

// Half the size, each pixel the mean of four (weighted by their cover).
Canvas Half(const Canvas& c) {
  Canvas out(c.w / 2, c.h / 2);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) {
      float a = 0, r = 0, g = 0, b = 0;
      for (int k = 0; k < 4; ++k) {
        const uint32_t p = c.px[static_cast<size_t>(2 * y + k / 2) * c.w + 2 * x + k % 2];
        const float pa = (p >> 24) / 255.0f;
        a += pa;
        r += pa * ((p >> 16) & 0xFF);
        g += pa * ((p >> 8) & 0xFF);
        b += pa * (p & 0xFF);
      }
      if (a <= 0) continue;
      out.px[static_cast<size_t>(y) * out.w + x] = (static_cast<uint32_t>(a / 4 * 255 + 0.5f) << 24) |
                                                   (static_cast<uint32_t>(r / a + 0.5f) << 16) |
                                                   (static_cast<uint32_t>(g / a + 0.5f) << 8) |
                                                   static_cast<uint32_t>(b / a + 0.5f);
    }
  return out;
}

void Generals() {
  // Four moods per portrait number: 0 plain, 1 pleased, 2 stern, 3 sad.
  for (int n = 0; n < kPortraits; ++n)
    for (int mood = 0; mood < 4; ++mood) Save("general", 4 * n + mood, Portrait(n, mood));
  // The board panel's party slots ("man\general"): 2n plain, 2n + 1 pointed at (a gold frame).
  for (int n = 0; n < kPortraits; ++n) {
    Canvas small = Half(Portrait(n, 0));
    Save("man/general", 2 * n, small);
    small.round_frame(0, 0, small.w, small.h, 3, 2, kGoldLight);
    Save("man/general", 2 * n + 1, small);
  }
  // The duel's faces ("fight\face2" left, "fight\face" right): the half-size face, the right one
  // looking toward the left fighter.
  for (int n = 0; n < kPortraits; ++n) {
    Canvas small = Half(Portrait(n, 2));
    Save("fight/face2", n, small);
    Canvas mirrored(small.w, small.h);
    for (int y = 0; y < small.h; ++y)
      for (int x = 0; x < small.w; ++x) mirrored.px[static_cast<size_t>(y) * small.w + small.w - 1 - x] = small.px[static_cast<size_t>(y) * small.w + x];
    Save("fight/face", n, mirrored);
  }
}

// A box-filtered copy of the rectangle (x, y, w, h) of a canvas at outW x outH.
Canvas Resampled(const Canvas& c, float x0, float y0, float w, float h, int outW, int outH) {
  Canvas out(outW, outH);
  const float sx = w / outW, sy = h / outH;
  for (int y = 0; y < outH; ++y)
    for (int x = 0; x < outW; ++x) {
      float a = 0, r = 0, g = 0, b = 0, n = 0;
      for (int v = int(y0 + y * sy); v < int(std::ceil(y0 + (y + 1) * sy)); ++v)
        for (int u = int(x0 + x * sx); u < int(std::ceil(x0 + (x + 1) * sx)); ++u) {
          n += 1;
          if (u < 0 || v < 0 || u >= c.w || v >= c.h) continue;
          const uint32_t p = c.px[static_cast<size_t>(v) * c.w + u];
          const float pa = (p >> 24) / 255.0f;
          a += pa;
          r += pa * ((p >> 16) & 0xFF);
          g += pa * ((p >> 8) & 0xFF);
          b += pa * (p & 0xFF);
        }
      if (a <= 0 || n <= 0) continue;
      out.px[static_cast<size_t>(y) * outW + x] = (static_cast<uint32_t>(a / n * 255 + 0.5f) << 24) |
                                                 (static_cast<uint32_t>(r / a + 0.5f) << 16) |
                                                 (static_cast<uint32_t>(g / a + 0.5f) << 8) |
                                                 static_cast<uint32_t>(b / a + 0.5f);
    }
  return out;
}

// Grey shades of a picture at num / den of its brightness.
void Greyed(Canvas& c, uint32_t num, uint32_t den) {
  for (uint32_t& p : c.px) {
    const uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    const uint32_t y = (r * 30 + g * 59 + b * 11) / 100 * num / den;
    p = (a << 24) | (y << 16) | (y << 8) | y;
  }
}

// "csnet\CFellow", the lobby's generals: portrait n's head as a 29 x 29 cell (n), the same greyed
// for a general left out of the next game (n + 175) and a 44 x 44 face for the information boxes
// (n + 350).
void LobbyFellows() {
  constexpr int kLobbyPortraits = 175;
  for (int n = 0; n < kLobbyPortraits; ++n) {
    const Canvas face = Portrait(n, 0);
    Canvas cell = Resampled(face, 10, 10, 76, 76, 29, 29);
    cell.round_frame(0, 0, 29, 29, 3, 1, kGold);
    Save("csnet/CFellow", n, cell);
    Canvas grey = cell;
    Greyed(grey, 3, 5);
    Save("csnet/CFellow", n + kLobbyPortraits, grey);
    Canvas large = Resampled(face, 4, 4, 88, 88, 44, 44);
    large.round_frame(0, 0, 44, 44, 4, 1, kGoldLight);
    Save("csnet/CFellow", n + 2 * kLobbyPortraits, large);
  }
}

// "interface\generaldead": portrait n of a general who fell, in grey behind a black mourning band.
void GeneralsDead() {
  for (int n = 0; n < kPortraits; ++n) {
    Canvas c = Portrait(n, 0);
    Greyed(c, 3, 4);
    c.polygon({60, 0, 96, 0, 96, 36}, 0xF0101012);
    c.line(66, 0, 96, 30, 2.0f, 0xFFB8B8C0);
    c.round_frame(0, 0, 96, 120, 4, 2, 0xFF3A3A40);
    Save("generaldead", n, c);
  }
}

// ---- Icons of the free-game set-up and the information screens -------------------------------------

// "interface\general7": the seven kings of the free game, their portrait over a name plate.
void Kings() {
  static const char* kNames[7] = {"燈遠行", "硯秋霜", "棠鐵衣", "岑照夜", "檀千帆", "璃青崖", "鐸赤原"};
  for (int k = 0; k < 7; ++k) {
    Canvas c(56, 84);
    c.shadow(3, 2, 52, 80, 4, 2, 90);
    c.draw(Half(Portrait(k, 0)), 4, 0);
    c.round_box(1, 62, 54, 20, 4, kPlateTop, kPlateBottom);
    c.round_frame(1, 62, 54, 20, 4, 1, kLacquer);
    text_centred(c, kNames[k], 1, 54, 64, 14, kInk, Face::Kai);
    Save("general7", k, c);
  }
}

// "interface\infobuilding": building kind k small enough for a city row (35 px apart).
void InfoBuildings() {
  for (int k = 0; k < 47; ++k) Save("infobuilding", k, Half(BuildingIcon(k)));
}

// "interface\query": what another player keeps hidden.
void Query() {
  Canvas c(40, 40);
  c.round_box(0, 0, 40, 40, 5, 0xFF4A4A56, 0xFF2A2A32);
  c.round_frame(0, 0, 40, 40, 5, 1, 0xFF101014);
  text_centred(c, "？", 0, 40, 6, 26, 0xFFE8E8F0, Face::Kai, 1, 0xFF000000);
  Save("query", 0, c);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--tga") == 0)) {
    std::fprintf(stderr, "usage: popart GAMEDIR [--tga DIR]\n");
    return 2;
  }
  Popwin();
  HintBuilding();
  HintTrap();
  GenDead();
  MethodGen();
  Digital();
  Generals();
  GeneralsDead();
  LobbyFellows();
  Kings();
  InfoBuildings();
  Query();
  return WriteSets(fs::absolute(argv[1]).string(), argc == 4 ? argv[3] : "") ? 0 : 1;
}
