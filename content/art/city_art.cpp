// Draws the pictures of the city screen, its garrison list and the hotel's party screen:
// "interface\cityinterface" (the screen, its panels, buttons, sliders and map tiles),
// "city\building" (per building kind its picture in a slot, its blueprint and the highlighted
// blueprint), "city\cityname000"-"012" (each map's city names), "interface\citygenlist" and
// "interface\hotelright" (the two list screens). Frame numbers follow the screens that draw them.
// Usage: city_art GAME_DIR TEXT_DIR [PREVIEW_DIR]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/art/canvas.h"
#include "tools/picset_writer.h"

using art::Canvas;
using art::Hex;
using art::Rgba;

namespace {

// main fills these once before the first drawing call. The functions below read them directly, so
// none of them may run earlier.
std::string GameDir, TextDir, PreviewDir;

const Rgba kGold = Hex(0xF2CF6B), kDeepGold = Hex(0xB8862E), kLacquer = Hex(0x7A1D1D), kInk = Hex(0x1B1412),
           kPaper = Hex(0xF3E6C4), kWood = Hex(0x2A1610), kDark = Hex(0x140C0A), kLabel = Hex(0xE8D7A8);

using Writer = picset::PicsetWriter;

// dx and dy are stored with the frame as its drawing offset. A frame whose anchor is not its top
// left corner, such as the slider knob, gets a negative one.
void Add(Writer& w, const Canvas& c, int dx = 0, int dy = 0) { art::AddFrame(w, c, dx, dy); }
void Empty(Writer& w) { art::AddBlankFrame(w); }
// Blank frames are added until the next Add gets the number upTo. With 10 frames written, Pad(w,
// 14) adds 10 to 13. When the count has already passed upTo nothing happens, and the frames that
// follow keep their shifted numbers, so a block must never outgrow its gap.
void Pad(Writer& w, int upTo) {
  while (w.count() < upTo) Empty(w);
}
void Save(const std::string& name, Writer& w) { art::SaveSet(GameDir, name, w); }


// The text is measured in the same font and size it is drawn with, and half that width is taken
// off cx. The vertical position is the baseline, not the middle of the glyphs.
void Centred(Canvas& c, const std::string& text, float cx, float baseline, const char* font, float size, Rgba colour) {
  c.text(text, cx - c.text_width(text, font, size) / 2, baseline, font, size, colour);
}

// A lacquered wood panel with a gold frame filling the canvas.
void Panel(Canvas& c, int seed, float radius = 10) {
  const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
  c.round_rect(0, 0, w, h, radius, kWood);
  // The noise is sampled ten times more coarsely down than across, which stretches it into upright
  // wood grain. A different seed gives each panel its own grain; the callers pass the panel's
  // frame number.
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) c.blend(x, y, Hex(0x000000), 0.22f * art::Noise(x / 4.0f, y / 40.0f, seed));
  // Both frames come after the grain, otherwise the noise would darken the gold too.
  c.round_frame(2, 2, w - 2, h - 2, radius, 2.5f, kDeepGold);
  c.round_frame(7, 7, w - 7, h - 7, radius * 0.7f, 1, Hex(0xF2CF6B, 0.5f));
}

// A small square button: 0 normal, 1 hover, 2 pressed.
void SquareButton(Canvas& c, float x, float y, float w, float h, const std::string& label, int look, float size) {
  // A pressed button moves one pixel right and down. Face, frame and label all add d, so they stay
  // together.
  const float d = look == 2 ? 1 : 0;
  const Rgba face = look == 1 ? Hex(0xA8322A) : look == 2 ? Hex(0x5A1410) : kLacquer;
  c.round_rect(x + d, y + d, x + w + d, y + h + d, 4, face);
  c.round_frame(x + d, y + d, x + w + d, y + h + d, 4, 1.5f, look == 1 ? Hex(0xFFE8A0) : kGold);
  // The baseline sits 0.38 of the font size below the middle, which centres the glyphs by eye. At
  // size 16 in a button 26 high it falls at 13 + 6.08, about y 19.
  Centred(c, label, x + w / 2 + d, y + h / 2 + size * 0.38f + d, "ukai", size, look == 1 ? Hex(0xFFF4D0) : kPaper);
}

// The canvas is exactly the button's size, so the frame can be laid over a normal button already
// painted into a panel. Most callers therefore store just the looks 1 and 2 this way.
Canvas Button(int w, int h, const std::string& label, int look, float size) {
  Canvas c(w, h);
  SquareButton(c, 0, 0, static_cast<float>(w), static_cast<float>(h), label, look, size);
  return c;
}

// The tile is 64 wide and 32 high and sits at (32, 80) inside a 128 x 128 canvas. The coordinates
// are fixed, so the canvas has to be that large, and AddCell's offset has to change with them.
void Diamond(Canvas& c, Rgba fill, Rgba edge) {
  c.polygon({32, 96, 64, 80, 96, 96, 64, 112}, fill);
  c.line(32, 96, 64, 80, 1.2f, edge);
  c.line(64, 80, 96, 96, 1.2f, edge);
  c.line(96, 96, 64, 112, 1.2f, edge);
  c.line(64, 112, 32, 96, 1.2f, edge);
}
// The offset cancels the empty margin around the diamond: its left corner at x 32 and its top at y
// 80 both come to 0.
void AddCell(Writer& w, const Canvas& c) { Add(w, c, -32, -80); }

// The triangle arrows of the scroll bars: up or down, 0 normal, 1 hover, 2 pressed.
Canvas Arrow(bool up, int look) {
  Canvas c(14, 14);
  c.round_rect(0, 0, 14, 14, 3, look == 1 ? Hex(0xA8322A) : look == 2 ? Hex(0x5A1410) : kLacquer);
  c.round_frame(0, 0, 14, 14, 3, 1, kGold);
  // The two triangles mirror each other within y 4 to 10, so both arrows carry the same weight in
  // their 14 pixel squares.
  if (up) c.polygon({3, 10, 7, 4, 11, 10}, kPaper);
  else c.polygon({3, 4, 7, 10, 11, 4}, kPaper);
  return c;
}
// The thumb is 14 wide like the track and the arrows, so all three line up when drawn at the same
// x.
Canvas Thumb() {
  Canvas c(14, 14);
  c.round_rect(0, 0, 14, 14, 4, kDeepGold);
  c.round_frame(0, 0, 14, 14, 4, 1.2f, kGold);
  c.line(4, 5, 10, 5, 1, kInk);
  c.line(4, 9, 10, 9, 1, kInk);
  return c;
}
// x is the left edge and the width is fixed at 14. top and bottom include the room for the two
// arrows, which the callers draw over the ends.
void Track(Canvas& c, float x, float top, float bottom) {
  c.round_rect(x, top, x + 14, bottom, 4, Hex(0x0E0806));
  c.round_frame(x, top, x + 14, bottom, 4, 1, Hex(0xB8862E, 0.6f));
}

void Preview(const std::string& name, const Canvas& c) { art::SavePreview(PreviewDir, name, c); }

// ---- city\building ------------------------------------------------------------------------------

const uint32_t kGroupColours[20] = {0x3C8C3C, 0x7A5A2E, 0xB8862E, 0x2E5A8C, 0x6A6A72, 0x8C6A22, 0x8A3A2E,
                                    0x2E7A5A, 0xC8702E, 0xB23A2E, 0xD8502E, 0x5A3A6A, 0x6A2E6A, 0x3A3C58,
                                    0x2E6A7A, 0x8C5A22, 0x4A5A3A, 0x5A8C3C, 0x7A1D1D, 0x9A7A22};

// A building standing in a city slot: sky, ground, a house in the group's colour, its sign.
Canvas BuildingInSlot(const std::string& name, int group, int tier) {
  // 50 x 74 is the size of the openings in the slot panel (frame 59 of the city interface) and of
  // its "no slot" picture, so these can take each other's place.
  Canvas c(50, 74);
  // The remainder keeps groups of 20 and more inside the table by starting the colours again. The
  // group must not be negative, as the remainder would be negative too.
  const Rgba roof = Hex(kGroupColours[group % 20]);
  c.vertical_gradient(0, 74, Hex(0x2A3A5A), Hex(0x6A5A48));
  c.fill_rect(0, 54, 50, 74, Hex(0x4A3A24));
  // The house grows with its tier from a fixed ground line at y 58. Tier 3 gives a half width of
  // 19 and walls 20 high. At tier 5 the eaves, 4 pixels wider on each side, just reach the
  // picture's edges at x 0 and 50.
  const float cx = 25, base = 58, hw = 16 + tier, h = 14 + 2 * tier;
  c.ellipse(cx, base + 2, hw + 4, 4, Hex(0, 0.3f));
  c.fill_rect(cx - hw, base - h, cx + hw, base, Hex(0xE8DCC0));
  // The darker strip over the right part of the wall gives the house a shaded side.
  c.fill_rect(cx + hw * 0.1f, base - h, cx + hw, base, Hex(0xC8BCA0));
  c.polygon({cx - hw - 4, base - h, cx, base - h - 14 - tier * 2.0f, cx + hw + 4, base - h}, roof);
  c.line(cx - hw - 4, base - h, cx + hw + 4, base - h, 1.5f, art::Mix(roof, Hex(0), 0.4f));
  c.fill_rect(cx - 4, base - 9, cx + 4, base, Hex(0x3A2416));
  // One gold dot per tier: tier 3 puts them at x 6, 11 and 16. A tier of 0 draws none.
  for (int t = 0; t < tier; ++t) c.disc(6 + 5.0f * t, 6, 1.8f, kGold);
  // The sign with the name's first character.
  c.round_rect(cx - 8, 14, cx + 8, 30, 2, Hex(0x1A100A, 0.92f));
  // The sign must follow the roof because it covers the peak. At tier 3 the peak is at y 18,
  // behind a sign that spans 14 to 30.
  c.round_frame(cx - 8, 14, cx + 8, 30, 2, 1, kGold);
  Centred(c, art::FirstCharacter(name), cx, 27, "ukai", 13, kGold);
  c.round_frame(0, 0, 50, 74, 3, 1.5f, Hex(0xB8862E));
  return c;
}

// A rolled-out blueprint: blue paper, white lines and the building's first character.
Canvas Blueprint(const std::string& name, int group, bool lit) {
  // 29 x 43 leaves a rim of one pixel inside the 31 x 45 recesses of the open blueprint panel.
  Canvas c(29, 43);
  // Paper colour and border are all that lit changes. The drawing itself stays in place, so
  // swapping the two frames does not make it jump.
  c.round_rect(0, 0, 29, 43, 3, lit ? Hex(0x3A78C8) : Hex(0x24508C));
  for (int y = 6; y < 43; y += 6) c.line(3, y, 26, y, 0.6f, Hex(0xFFFFFF, 0.18f));
  // The band takes the same group colour as the roof in BuildingInSlot, which ties a blueprint to
  // its building.
  c.fill_rect(4, 4, 25, 8, Hex(kGroupColours[group % 20]));
  c.polygon({6, 22, 14.5f, 14, 23, 22}, Hex(0xFFFFFF, 0.0f));
  c.line(6, 22, 14.5f, 14, 1, Hex(0xE8F0FF, 0.85f));
  c.line(14.5f, 14, 23, 22, 1, Hex(0xE8F0FF, 0.85f));
  c.line(8, 22, 8, 30, 1, Hex(0xE8F0FF, 0.85f));
  c.line(21, 22, 21, 30, 1, Hex(0xE8F0FF, 0.85f));
  Centred(c, art::FirstCharacter(name), 14.5f, 41, "ukai", 12, Hex(0xFFFFFF));
  c.round_frame(0, 0, 29, 43, 3, lit ? 2 : 1, lit ? kGold : Hex(0xC8D8F0));
  return c;
}

// Frame 0 is the mark, then each kind k has three frames: 1 + 3k the picture, 2 + 3k the
// blueprint, 3 + 3k the lit blueprint. Kind 19 has 58, 59 and 60.
void Buildings() {
  // The two tables are joined by row position alone: row k of both must describe the same kind.
  // The loop reads cells 1 and 2 of a row, so each row needs at least three.
  const auto names = art::TableRows(TextDir + "/data/buildingdata.txt");
  const auto groups = art::TableRows(TextDir + "/map/data/citybuilding.txt");
  // Too few rows end the program with code 1 before anything is saved, instead of writing a set
  // with the wrong number of frames.
  if (names.size() < 47 || groups.size() < 47) {
    std::fprintf(stderr, "city_art: building tables not found in %s\n", TextDir.c_str());
    std::exit(1);
  }
  Writer w(1, 24);
  // The mark is 4 pixels wider and higher than a building picture, which leaves a border of 2 on
  // each side when it is centred over one.
  Canvas mark(54, 78);
  mark.round_frame(1, 1, 53, 77, 4, 2.5f, Hex(0xFFE070));
  mark.round_frame(4, 4, 50, 74, 3, 1, Hex(0xFFF4C0, 0.7f));
  Add(w, mark);
  for (int k = 0; k < 47; ++k) {
    const std::string name = names[k][1];
    // atoi turns a cell that does not start with a number into 0, which here means no tier dots,
    // and for the group the first colour.
    const int tier = std::atoi(names[k][2].c_str());
    const int group = std::atoi(groups[k][2].c_str());
    // The order of these three calls is the frame layout, so they must not be swapped.
    Add(w, BuildingInSlot(name, group, tier));
    Add(w, Blueprint(name, group, false));
    Add(w, Blueprint(name, group, true));
    if (k == 19) Preview("building19", BuildingInSlot(name, group, tier));
  }
  Save("city/building", w);
}

// ---- city\cityname%.3d --------------------------------------------------------------------------

void CityNames() {
  // Map 0 reads the stage folder 039 and map 12 the folder 051. The sets are numbered from 0, so
  // the 39 must not leak into their names.
  for (int map = 0; map < 13; ++map) {
    char path[64];
    std::snprintf(path, sizeof path, "/stagetxt/%03d/city.txt", 39 + map);
    const auto rows = art::TableRows(TextDir + path);
    // A missing or empty table stops the whole run here; the sets of earlier maps are already
    // saved by then.
    if (rows.empty()) {
      std::fprintf(stderr, "city_art: %s not found\n", path);
      std::exit(1);
    }
    Writer w(1, 24);
    // Each map gets exactly 64 frames, so a frame's number is its city's row. Cities past the end
    // of the table get an empty picture, and rows from 64 on are not drawn.
    for (int city = 0; city < 64; ++city) {
      Canvas c(136, 28);
      if (city < static_cast<int>(rows.size())) {
        const std::string& name = rows[city][1];
        const float tw = c.text_width(name, "ukai", 22);
        // 68 is half the width of 136, so each name is centred whatever its length.
        c.outlined_text(name, 68 - tw / 2, 22, "ukai", 22, kGold, Hex(0x2A1006), 2);
      }
      Add(w, c);
    }
    // The buffer is reused for the set's name; the table's path is no longer needed once its rows
    // are loaded.
    std::snprintf(path, sizeof path, "city/cityname%03d", map);
    Save(path, w);
  }
}

// ---- interface\cityinterface --------------------------------------------------------------------

// The left plate: the name band, the figures' labels and the two slider rows.
Canvas Plate() {
  Canvas c(196, 234);
  Panel(c, 66, 8);
  c.round_rect(1, 1, 138, 29, 4, Hex(0x4A1A14));
  c.round_frame(1, 1, 138, 29, 4, 1.2f, kGold);
  struct Row {
    const char* label;
    int y;
  };
  // The y values here and in the two loops below count from a point 17 left of and 11 above the
  // plate's corner, so 11 is taken off each. The 13 then leads from a row's top to its baseline:
  // 45 becomes 47.
  for (Row r : {Row{"等級", 45}, Row{"開發", 68}, Row{"成長", 89}, Row{"收入", 111}, Row{"過路費", 133},
                Row{"城防", 155}, Row{"駐軍", 179}, Row{"上限", 207}})
    c.text(r.label, 12, static_cast<float>(r.y - 11 + 13), "uming", 14, kLabel);
  for (int y : {64, 107, 151, 174, 202}) c.line(10, static_cast<float>(y - 11), 186, static_cast<float>(y - 11), 0.8f, Hex(0xB8862E, 0.4f));
  // Slider grooves under the bars at (84, 193) and (84, 221).
  for (int y : {193, 221}) {
    // The groove leaves 2 pixels around the 95 x 8 bar of frame 14. For the upper row the bar lies
    // at (67, 182) on the plate and the groove runs from (65, 180) to (164, 192).
    c.round_rect(84 - 17 - 2, static_cast<float>(y - 11 - 2), 84 - 17 + 97, static_cast<float>(y - 11 + 10), 3, Hex(0x0E0806));
  }
  return c;
}

// type indexes both tables without a check and must be 0, 1 or 2. CityInterface stores the badges
// in that order.
Canvas TypeBadge(int type) {
  static const char* kTypes[3] = {"步兵", "弓兵", "騎兵"};
  static const uint32_t kColours[3] = {0x8C3A2E, 0x2E6A4A, 0x2E4A8C};
  Canvas c(48, 28);
  c.round_rect(0, 0, 48, 28, 5, Hex(kColours[type]));
  c.round_frame(0, 0, 48, 28, 5, 1.5f, kGold);
  Centred(c, kTypes[type], 24, 20, "ukai", 15, kPaper);
  return c;
}

Canvas Background() {
  Canvas c(800, 457);
  c.vertical_gradient(0, 457, Hex(0x1E2A1A), Hex(0x2A2416));
  // Equal scales across and down give soft patches here, not the streaks of a wood panel.
  for (int y = 0; y < 457; ++y)
    for (int x = 0; x < 800; ++x) c.blend(x, y, Hex(0x000000), 0.25f * art::Noise(x / 24.0f, y / 24.0f, 9));
  // A faint grid of the board's cells behind the area map.
  for (int k = -30; k < 60; ++k) {
    // The lines fall 457 over a run of 914, the same slope of one to two as the edges of Diamond.
    // k starts far below zero because a line that begins left of the picture can still cross its
    // lower part.
    c.line(k * 32.0f, 0, k * 32.0f + 914, 457, 0.6f, Hex(0xE8D8A8, 0.05f));
    c.line(k * 32.0f + 914, 0, k * 32.0f, 457, 0.6f, Hex(0xE8D8A8, 0.05f));
  }
  c.fill_rect(0, 0, 800, 3, kDeepGold);
  c.fill_rect(0, 454, 800, 457, kDeepGold);
  c.text("駐守武將", 346, 428, "ukai", 18, kGold);
  c.text("點選換將", 352, 446, "uming", 12, kLabel);
  c.dither_gradients();
  return c;
}

void CityInterface() {
  // A frame's number is simply its place in the order of the Add calls. Inserting one shifts those
  // after it up to the next Pad, which takes up the shift as long as blanks remain in its gap.
  Writer w(1, 24);
  Add(w, Background());  // 0
  // 1-2 leave (hover, pressed) at (767, 13).
  for (int look = 1; look <= 2; ++look) Add(w, Button(26, 26, "離", look, 16));
  // 3-4 show blueprints at (542, 96), 5-6 hide them at (217, 96).
  for (int look = 1; look <= 2; ++look) Add(w, Button(18, 22, "開", look, 12));
  for (int look = 1; look <= 2; ++look) Add(w, Button(18, 22, "收", look, 12));
  for (int type = 0; type < 3; ++type) Add(w, TypeBadge(type));  // 7-9
  // Ten frames are written so far, so 10 to 13 become blanks.
  Pad(w, 14);
  {
    Canvas bar(95, 8);
    bar.round_rect(0, 0, 95, 8, 3, Hex(0xC8702E));
    bar.vertical_gradient(0, 4, Hex(0xFFD070), Hex(0xC8702E));
    Add(w, bar);  // 14
  }
  {
    // All four tiles use the same outline and offset and differ just in colour and opacity, so one
    // can replace another on the map without moving.
    Canvas lit(128, 128), plain(128, 128);
    Diamond(lit, Hex(0xFFD060, 0.55f), Hex(0xFFF0A0, 0.9f));
    Diamond(plain, Hex(0xE8D8A8, 0.18f), Hex(0x8A7A5A, 0.5f));
    AddCell(w, lit);    // 15
    AddCell(w, plain);  // 16
    Canvas a(128, 128), b(128, 128);
    Diamond(a, Hex(0x8A6A4A, 0.55f), Hex(0x3A2A18, 0.7f));
    Diamond(b, Hex(0x6A4E36, 0.55f), Hex(0x3A2A18, 0.7f));
    AddCell(w, a);  // 17
    AddCell(w, b);  // 18
  }
  // Frames 19 to 57 stay blank.
  Pad(w, 58);
  {
    // The normal look is part of the plate. Its place, (761, 7) plus (6, 6), gives (767, 13),
    // exactly where the hover and pressed frames 1 and 2 go; moving one means moving the other.
    Canvas c(38, 38);  // 58: the leave button's plate at (761, 7), its normal look at (6, 6)
    c.round_rect(0, 0, 38, 38, 6, Hex(0x2A1610));
    c.round_frame(0, 0, 38, 38, 6, 1.5f, kDeepGold);
    SquareButton(c, 6, 6, 26, 26, "離", 0, 16);
    Add(w, c);
  }
  {
    Canvas c(198, 112);  // 59: the building slots at (562, 10)
    Panel(c, 59, 8);
    // The openings start at x 12, 70 and 128 and measure 50 x 74, the size of a building picture.
    for (int i = 0; i < 3; ++i) {
      const float x = 12.0f + 58 * i;
      c.round_rect(x, 12, x + 50, 86, 3, Hex(0x0E0806));
      c.round_frame(x, 12, x + 50, 86, 3, 1, Hex(0xB8862E, 0.7f));
    }
    Add(w, c);
  }
  {
    Canvas c(30, 112);  // 60: the closed blueprint panel at (532, 10), the show button's look at (10, 86)
    Panel(c, 60, 6);
    c.vertical_text("藍圖", 15, 14, "ukai", 14, 17, kGold);
    // 532 + 10 and 10 + 86 give (542, 96), the place of frames 3 and 4, so the lit looks cover
    // this one.
    SquareButton(c, 10, 86, 18, 22, "開", 0, 12);
    Add(w, c);
  }
  {
    Canvas c(355, 112);  // 61: the open blueprint panel at (207, 10), the hide button's look at (10, 86)
    Panel(c, 61, 8);
    c.vertical_text("藍圖", 19, 14, "ukai", 14, 17, kGold);
    // Twenty recesses in two rows of ten. The whole-number division picks the row: j = 13 is
    // column 3 of row 1, at (129, 56).
    for (int j = 0; j < 20; ++j) {
      const float x = 36.0f + 31 * (j % 10), y = 11.0f + 45 * (j / 10);
      c.round_rect(x - 1, y - 1, x + 30, y + 44, 3, Hex(0x0E0806, 0.8f));
    }
    SquareButton(c, 10, 86, 18, 22, "收", 0, 12);
    Add(w, c);
  }
  {
    Canvas c(364, 60);  // 62: the garrison strip at (428, 390)
    Panel(c, 62, 6);
    // The cells are 69 wide at a step of 71, which leaves 2 pixels between them. The fifth ends at
    // x 359 of 364.
    for (int j = 0; j < 5; ++j) {
      const float x = 6.0f + 71 * j;
      c.round_rect(x, 6, x + 69, 54, 4, Hex(0x0E0806));
      c.round_frame(x, 6, x + 69, 54, 4, 1, Hex(0xB8862E, 0.6f));
      static const char* kNumbers[5] = {"一", "二", "三", "四", "五"};
      c.text(kNumbers[j], x + 4, 19, "uming", 11, Hex(0xE8D7A8, 0.5f));
    }
    Add(w, c);
  }
  Pad(w, 65);
  {
    Canvas c(10, 14);  // 65: the slider knob
    c.round_rect(0, 0, 10, 14, 3, kGold);
    c.round_frame(0, 0, 10, 14, 3, 1, kInk);
    c.line(5, 3, 5, 11, 1, kInk);
    // The offset puts the knob's middle on the given x, so the screen can pass the slider's point
    // without knowing the knob's size.
    Add(w, c, -5, -8);
  }
  {
    Canvas c = Plate();  // 66
    Preview("cityplate", c);
    Add(w, c);
  }
  {
    // This has the size of a building picture and fills the same opening where a city has fewer
    // slots.
    Canvas c(50, 74);  // 67: no slot
    c.round_rect(0, 0, 50, 74, 3, Hex(0x24180F));
    c.line(8, 10, 42, 64, 2, Hex(0x8A3A2E, 0.8f));
    c.line(42, 10, 8, 64, 2, Hex(0x8A3A2E, 0.8f));
    Centred(c, "無", 25, 44, "ukai", 16, Hex(0xE8D7A8, 0.6f));
    c.round_frame(0, 0, 50, 74, 3, 1, Hex(0x6A5A48));
    Add(w, c);
  }
  Save("interface/cityinterface", w);
}

// ---- The list screens: interface\citygenlist and interface\hotelright ---------------------------

// A general's cell, 250 x 151: labels and boxes around the figures the screen draws.
Canvas ListCell(Rgba tint, bool withLevel) {
  Canvas c(250, 151);
  // The tint is mixed in at a quarter for the ground and about a third for the frame, so the kinds
  // of cell differ while the pale labels stay readable.
  c.round_rect(0, 0, 250, 151, 6, art::Mix(Hex(0x24160F), tint, 0.25f));
  c.round_frame(0, 0, 250, 151, 6, 1.5f, art::Mix(kDeepGold, tint, 0.35f));
  c.fill_rect(6, 6, 244, 30, Hex(0x0E0806, 0.7f));
  c.round_rect(8, 39, 60, 103, 3, Hex(0x0E0806));
  // Without the level, the labels for level and experience and both bar grooves drop out. The
  // other labels keep their places.
  if (withLevel) {
    c.text("等級", 120, 54, "uming", 13, kLabel);
    c.text("經驗", 66, 64, "uming", 12, kLabel);
  }
  if (withLevel) {
    // The grooves are 102 x 8, one pixel more on each side than the 100 x 6 pictures from Bar.
    c.round_rect(104, 56, 206, 64, 2, Hex(0x0E0806));
    c.round_rect(104, 82, 206, 90, 2, Hex(0x0E0806));
  }
  c.text("體力", 66, 79, "uming", 13, kLabel);
  c.text("/", 160, 80, "uming", 13, kLabel);
  c.text("武力", 66, 109, "uming", 13, kLabel);
  c.text("智力", 124, 109, "uming", 13, kLabel);
  c.text("步", 78, 135, "uming", 13, kLabel);
  c.text("弓", 135, 135, "uming", 13, kLabel);
  c.text("騎", 192, 135, "uming", 13, kLabel);
  return c;
}

Canvas Bar(uint32_t top, uint32_t bottom) {
  Canvas c(100, 6);
  c.vertical_gradient(0, 6, Hex(top), Hex(bottom));
  return c;
}

Canvas HeldCard() {
  Canvas c(110, 28);
  c.round_rect(0, 0, 110, 28, 5, Hex(0x4A1A14, 0.92f));
  c.round_frame(0, 0, 110, 28, 5, 1.5f, kGold);
  return c;
}

void SortLabels(Canvas& c, const std::vector<const char*>& labels, float x0, float y, float w, float h) {
  for (size_t k = 0; k < labels.size(); ++k) {
    // The step is fixed at 71. With the garrison list's width of 66 this leaves gaps of 5, and its
    // eighth button runs from x 698 to 764.
    const float x = x0 + 71.0f * k;
    SquareButton(c, x, y, w, h, labels[k], 0, 12);
  }
}

void GarrisonList() {
  Writer w(1, 24);
  for (int look = 1; look <= 2; ++look) Add(w, Button(100, 32, "返回", look, 18));  // 0-1 leave at (657, 343)
  Add(w, ListCell(Hex(0xC8702E), true));   // 2 a party general
  Add(w, ListCell(Hex(0x5A6A8A), true));   // 3 a reserve general
  Add(w, ListCell(Hex(0x3C8C3C), true));   // 4 stationed here
  // It has no label, so one frame serves all eight sort buttons. Its size must match the 66 x 16
  // given to SortLabels below.
  Add(w, Button(66, 16, "", 1, 12));        // 5 a sort button pointed at
  // Frames 6 to 24 stay blank.
  Pad(w, 25);
  Add(w, Bar(0x9CD0FF, 0x3A78C8));  // 25 experience
  Add(w, Bar(0x9CF0A0, 0x2E8A3A));  // 26 HP
  Add(w, Arrow(true, 1));
  Add(w, Arrow(true, 2));   // 27-28
  Add(w, Arrow(false, 1));
  Add(w, Arrow(false, 2));  // 29-30
  Add(w, Thumb());          // 31
  {
    // 32: the window at (8, 7): title, sort buttons, list frame, scroll track, reserve and leave.
    Canvas c(784, 378);
    Panel(c, 32, 10);
    c.text("調兵遣將", 24, 30, "ukai", 20, kGold);
    SortLabels(c, {"位置", "等級", "體力", "武力", "智力", "步兵", "弓兵", "騎兵"}, 201, 14, 66, 16);
    c.round_rect(4, 29, 760, 337, 4, Hex(0x0E0806, 0.85f));
    Track(c, 762, 32, 335);
    // The arrows cover the two ends of the track: the lower one starts at 321 and ends at 335,
    // where the track ends.
    for (const auto& [y, up] : {std::pair{32.0f, true}, std::pair{321.0f, false}}) {
      Canvas a = Arrow(up, 0);
      c.draw(a, 762, static_cast<int>(y));
    }
    SquareButton(c, 301, 341, 120, 30, "歸入後備", 0, 15);
    // With the window at (8, 7) this lands at (657, 343), where frames 0 and 1 are laid over it.
    SquareButton(c, 649, 336, 100, 32, "返回", 0, 18);
    c.text("按右鍵放回原處", 450, 362, "uming", 12, kLabel);
    Preview("citygenlist", c);
    Add(w, c);
  }
  {
    Canvas c(364, 60);  // 33: over the garrison strip while the list is open
    c.round_frame(1, 1, 363, 59, 6, 2, Hex(0xFFE070));
    Add(w, c);
  }
  {
    Canvas c(90, 30);  // 34: the mark around the chosen sort button
    c.round_frame(1, 1, 89, 29, 6, 2, Hex(0xFFE070));
    Add(w, c);
  }
  Add(w, HeldCard());  // 35
  // Frames 36 to 44 stay blank.
  Pad(w, 45);
  for (int look = 0; look <= 1; ++look) {
    Canvas c(120, 30);  // 45-46 the reserve button and its lit look
    SquareButton(c, 0, 0, 120, 30, "歸入後備", look, 15);
    Add(w, c);
  }
  Save("interface/citygenlist", w);
}

void PartyScreen() {
  Writer w(1, 24);
  {
    // The normal buttons are painted into this background; the frames 1 to 6 hold just their hover
    // and pressed looks.
    Canvas c(800, 457);  // 0
    c.vertical_gradient(0, 457, Hex(0x2A1A12), Hex(0x1A100C));
    for (int y = 0; y < 457; ++y)
      for (int x = 0; x < 800; ++x) c.blend(x, y, Hex(0x000000), 0.2f * art::Noise(x / 5.0f, y / 60.0f, 4));
    c.fill_rect(0, 0, 800, 3, kDeepGold);
    c.outlined_text("客棧 · 整編隊伍", 24, 44, "ukai", 26, kGold, Hex(0x2A1006), 2);
    c.text("把武將拖到下方隊伍欄，右鍵放回原處", 300, 40, "uming", 14, kLabel);
    c.round_rect(10, 86, 768, 396, 4, Hex(0x0E0806, 0.85f));
    Track(c, 770, 91, 394);
    c.draw(Arrow(true, 0), 770, 91);
    c.draw(Arrow(false, 0), 770, 380);
    SquareButton(c, 424, 399, 96, 36, "招募", 0, 20);
    SquareButton(c, 525, 399, 96, 36, "選單", 0, 20);
    SquareButton(c, 675, 399, 96, 36, "離開", 0, 20);
    c.dither_gradients();
    Preview("hotelright", c);
    Add(w, c);
  }
  // This order sets the frame numbers and differs from the order on the screen, where recruit and
  // menu stand left of leave. Button b has the frames 1 + 2b and 2 + 2b.
  const char* labels[3] = {"離開", "招募", "選單"};
  for (int b : {0, 1, 2})
    for (int look = 1; look <= 2; ++look) Add(w, Button(96, 36, labels[b], look, 20));  // 1-6
  Add(w, ListCell(Hex(0xC8702E), false));  // 7
  const char* sorts[7] = {"等級", "體力", "武力", "智力", "步兵", "弓兵", "騎兵"};
  // Here all three looks are stored, since the background has no sort buttons of its own. The
  // seventh button ends at frame 28.
  for (int k = 0; k < 7; ++k) {
    Add(w, Button(66, 20, sorts[k], 0, 13));  // 8 + 3k
    Add(w, Button(66, 20, sorts[k], 1, 13));  // 9 + 3k
    Add(w, Button(66, 20, sorts[k], 2, 13));  // 10 + 3k (active)
  }
  // Frames 29 and 30 stay blank, so the arrows start at 31.
  Pad(w, 31);
  Add(w, Arrow(true, 1));
  Add(w, Arrow(true, 2));
  Add(w, Arrow(false, 1));
  Add(w, Arrow(false, 2));
  Add(w, Thumb());     // 35
  Add(w, HeldCard());  // 36
  Save("interface/hotelright", w);
}

}  // namespace

// Code 2 stands for a wrong call and code 1, from the table checks, for missing data. The five
// drawing calls do not depend on each other, but all need the folders set first.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: city_art GAME_DIR TEXT_DIR [PREVIEW_DIR]\n");
    return 2;
  }
  GameDir = argv[1];
  TextDir = argv[2];
  if (argc > 3) PreviewDir = argv[3];
  Buildings();
  CityNames();
  CityInterface();
  GarrisonList();
  PartyScreen();
  return 0;
}
