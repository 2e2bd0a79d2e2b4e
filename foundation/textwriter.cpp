// Drawing of text, numbers and message lines with the bitmap fonts.
#include "foundation/textwriter.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "a_lib/a_font.h"
#include "a_lib/a_graph.h"
#include "foundation/ui_deps.h"

// Turns strings, numbers and message lines into draw_text calls on a bitmap font. Wrapped texts
// and message lines are first laid out as runs, each a byte slice with its position, and the
// helpers here draw those runs. The Draw methods paint BackSurface at once, the Redraw methods
// repeat the same drawing for each active dirty rectangle, and the methods ending in On paint a
// surface the caller gives and leave its clip alone. Methods without a font or style parameter use
// the current font, so one must be set first, or nothing appears.
TextWriter Writer;
TextStyle PopupStyle{};
TextStyle MessageStyle{};
TextStyle EventStyle{};
TextStyle MissionStyle{};

// Entry i is loaded into slot i of g_fonts, so the order here must match GameFontId; index 3, for
// example, is both FONT_POP16 and "font\pop16_2".
const char* const GameFontNames[GAME_FONT_COUNT] = {
    "font\\fix16_1",      "font\\ming12_1", "font\\ykai13_2",      "font\\pop16_2",
    "font\\midblack16_2", "font\\pop12_2",  "font\\midblack14_2", "font\\pop14_2",
};

static A_FONT g_fonts[GAME_FONT_COUNT];

// An id outside the table, such as -1 or 8, falls back to slot 0, so the reference returned is
// always to a real slot.
A_FONT& GameFont(int id) { return g_fonts[(id >= 0 && id < GAME_FONT_COUNT) ? id : 0]; }

int32_t FontGlyphSize(const A_FONT* font) { return font ? font->glyph_size : 0; }

TextStyle* MakeTextStyle(TextStyle* style, int32_t colour, int32_t shadow, int32_t arg_colour, int32_t arg_shadow,
                         A_FONT* font, A_FONT* arg_font) {
  // A null font is replaced by the font current at this moment. The pointer is stored, so a later
  // SetFont does not alter the style, and a style made before any font is current keeps null and
  // draws nothing.
  A_FONT* current = Writer.CurrentFont();
  style->colour = colour;
  style->shadow = shadow;
  style->arg_colour = arg_colour;
  style->arg_shadow = arg_shadow;
  style->font = font ? font : current;
  style->arg_font = arg_font ? arg_font : current;
  return style;
}

int LoadGameFonts() {
  int ok = 1;
  // A failed load clears ok but does not end the loop, so the remaining fonts are still tried.
  for (int i = 0; i < GAME_FONT_COUNT; ++i) ok &= Writer.LoadFont(GameFontNames[i], &g_fonts[i]);
  Writer.SetFont(&g_fonts[FONT_FIX16]);
  return ok;
}

void FreeGameFonts() {
  for (int i = GAME_FONT_COUNT - 1; i >= 0; --i) Writer.FreeFont(&g_fonts[i]);
  // FreeFont only clears the current font when it is the one being freed; this also drops a
  // current font that lies outside g_fonts.
  Writer.SetFont(nullptr);
}

int TextWriter::LoadFont(const char* name, A_FONT* font) { return font ? font->load(name, FONT_CACHE_SLOTS) : 0; }

void TextWriter::FreeFont(A_FONT* font) {
  if (!font) return;
  // Without this the writer would go on drawing with a freed font; with null, DrawBytes returns
  // early.
  if (current_ == font) current_ = nullptr;
  font->free();
}

// ---- Drawing primitives -------------------------------------------------------------------------

namespace {

// Draws length bytes of text in one line; a colour of -1 draws nothing.
void DrawBytes(A_SURFACE* surface, A_FONT* font, const char* text, int32_t length, int32_t x, int32_t y,
               int32_t colour) {
  // Null text reaches this point with length 0 from Len, so it stops here before the copy below.
  if (!surface || !font || colour == -1 || length <= 0) return;
  char buf[MESSAGE_FULL_SIZE];
  std::string big;
  const char* line = buf;
  // draw_text is given no length, and a run is often a slice from the middle of a text, so the
  // bytes are copied and terminated first. Up to 255 bytes fit in buf; longer runs go to big,
  // which has to stay alive until the call because line points into it.
  if (length < static_cast<int32_t>(sizeof buf)) {
    std::memcpy(buf, text, length);
    buf[length] = '\0';
  } else {
    big.assign(text, length);
    line = big.c_str();
  }
  font->draw_text(surface, x, y, line, colour, 0, 0, 0, 255);
}

void DrawShadowed(A_SURFACE* surface, A_FONT* font, const char* text, int32_t length, int32_t x, int32_t y,
                  int32_t colour, int32_t shadow) {
  // The shadow lies one pixel right and down and is drawn first, so the text covers it. Clip boxes
  // for shadowed text therefore need one more pixel on both axes.
  if (shadow != -1) DrawBytes(surface, font, text, length, x + 1, y + 1, shadow);
  DrawBytes(surface, font, text, length, x, y, colour);
}

int32_t Len(const char* text) { return text ? static_cast<int32_t>(std::strlen(text)) : 0; }

// The glyph is halved before multiplying, so an odd size rounds down per byte: 4 bytes at glyph 13
// measure 4 * 6 = 24 pixels.
int32_t TextWidth(A_FONT* font, int32_t length) { return length * (FontGlyphSize(font) / 2); }

// The clip stays in force after the drawing; the callers here do not put the earlier one back.
void ClipBack(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { BackSurface.set_clip(a_make_rect(x1, y1, x2, y2)); }

// Runs draw once under a full redraw (clipped to the box), else once per active dirty rectangle
// clipped to it. Returns the passes made.
template <class Draw>
int ForEachPass(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Draw draw) {
  // The box passed in matters only in this branch; with dirty rectangles the clip is the rectangle
  // itself.
  if (FullRedraw) {
    ClipBack(x1, y1, x2, y2);
    draw();
    return 1;
  }
  int passes = 0;
  // The second bound keeps the index inside the array should count exceed MAX_DIRTY_RECTS. With no
  // active rectangle nothing is drawn and 0 is returned.
  for (int32_t i = 0; i < ActiveDirtyRects.count && i < MAX_DIRTY_RECTS; ++i) {
    const auto& r = ActiveDirtyRects.rects[i];
    ClipBack(r.x1, r.y1, r.x2, r.y2);
    // The whole text is drawn again at the same place in each pass and the clip lets through only
    // the part inside this rectangle, so draw must be repeatable without side effects.
    draw();
    ++passes;
  }
  return passes;
}

// Draws runs of a laid-out text: each run's shadow first when shadow is not -1.
void DrawTextRuns(A_SURFACE* surface, A_FONT* font, const char* text, const std::vector<TextRun>& runs,
                  int32_t colour, int32_t shadow) {
  // Offsets count from the start of text, so it must be the same string the runs were laid out
  // from.
  for (const TextRun& r : runs) DrawShadowed(surface, font, text + r.offset, r.length, r.x, r.y, colour, shadow);
}

// The pieces of a message line on a surface: the blanked text (each line's shadow first), then
// each argument piece with its shadow.
void DrawMessageRuns(A_SURFACE* surface, const MessageLine* line, const TextStyle* style,
                     const std::vector<TextRun>& runs) {
  // Two passes keep the arguments on top of the text whatever the order of the runs. A source of 0
  // or more also selects the argument string, the argument font and the argument colours.
  for (const TextRun& r : runs)
    if (r.source < 0) DrawShadowed(surface, style->font, line->text + r.offset, r.length, r.x, r.y, style->colour, style->shadow);
  for (const TextRun& r : runs)
    if (r.source >= 0)
      DrawShadowed(surface, style->arg_font, line->args[r.source] + r.offset, r.length, r.x, r.y, style->arg_colour,
                   style->arg_shadow);
}

}  // namespace

// ---- On BackSurface, at once --------------------------------------------------------------------

void TextWriter::DrawText(const char* text, int32_t x, int32_t y, int32_t colour, int32_t clip) {
  int32_t n = Len(text);
  // The box is as wide as the byte count: 5 bytes at glyph 16 give 40 pixels. With clip 0 the clip
  // already set on BackSurface applies.
  if (clip) ClipBack(x, y, x + TextWidth(current_, n), y + FontGlyphSize(current_));
  DrawBytes(&BackSurface, current_, text, n, x, y, colour);
}

void TextWriter::DrawShadowText(const char* text, int32_t x, int32_t y, int32_t colour, int32_t shadow, int32_t clip) {
  int32_t n = Len(text);
  if (clip) ClipBack(x, y, x + TextWidth(current_, n) + 1, y + FontGlyphSize(current_) + 1);
  DrawShadowed(&BackSurface, current_, text, n, x, y, colour, shadow);
}

void TextWriter::DrawNumber(int32_t value, int32_t x, int32_t y, int32_t colour, int32_t clip) {
  // The longest value, -2147483648, takes 11 characters and the terminator, so 16 bytes are
  // enough.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", value);
  DrawText(buf, x, y, colour, clip);
}

void TextWriter::DrawNumberRight(int32_t value, int32_t x, int32_t y, int32_t colour, int32_t plus) {
  char buf[16];
  int32_t n = std::snprintf(buf, sizeof buf, "%d", value);
  int32_t half = FontGlyphSize(current_) / 2;
  // x is the left edge of the last digit, not the right edge of the number. For 125 at glyph 16
  // and x 100, half is 8 and n is 3, so drawing starts at 84 and the 5 lands on 100.
  DrawText(buf, x - half * (n - 1), y, colour, 1);
  // The sign goes one byte width left of the first digit, at 76 in the same example, so the digits
  // stay aligned with or without it. Zero and negative values get no plus.
  if (plus && value > 0) DrawText("+", x - half * n, y, colour, 1);
}

int TextWriter::DrawWrappedText(const char* text, int32_t x, int32_t y, int32_t per_line, int32_t line_height,
                                int32_t colour) {
  // The layout calls strlen on the text, so null has to become an empty string first.
  if (!text) text = "";
  int32_t glyph = FontGlyphSize(current_);
  auto runs = LayoutWrappedText(text, x, y, glyph, per_line, line_height);
  int32_t n = Len(text);
  // The height is one glyph plus a line height for each line, which is more than the lines fill: 2
  // lines at glyph 16 and line height 20 give 56 pixels. An empty text gives one glyph.
  ClipBack(x, y, x + per_line * glyph / 2, y + WrapBlockHeight(n, static_cast<int32_t>(runs.size()), glyph, line_height));
  DrawTextRuns(&BackSurface, current_, text, runs, colour, -1);
  // The result is the number of lines, which is 1 even for an empty text.
  return static_cast<int>(runs.size());
}

void TextWriter::DrawTextMarked(const char* text, int32_t x, int32_t y, int32_t colour) {
  int32_t n = Len(text);
  // The box is two pixels wider than the text, and the same box serves as clip and as dirty
  // rectangle.
  int32_t x2 = x + TextWidth(current_, n) + 2, y2 = y + FontGlyphSize(current_);
  ClipBack(x, y, x2, y2);
  DrawBytes(&BackSurface, current_, text, n, x, y, colour);
  // Nothing is recorded during a full redraw.
  if (!FullRedraw) AddDirtyRect(x, y, x2, y2);
}

// ---- On BackSurface, dirty-rectangle aware ------------------------------------------------------

void TextWriter::RedrawText(const char* text, int32_t x, int32_t y, int32_t colour) {
  int32_t n = Len(text);
  A_FONT* f = current_;
  ForEachPass(x, y, x + TextWidth(f, n), y + FontGlyphSize(f), [&] { DrawBytes(&BackSurface, f, text, n, x, y, colour); });
}

void TextWriter::RedrawShadowText(const char* text, int32_t x, int32_t y, int32_t colour, int32_t shadow) {
  int32_t n = Len(text);
  A_FONT* f = current_;
  // The extra pixel on each axis keeps the shadow's right and bottom edges inside the clip of a
  // full redraw.
  ForEachPass(x, y, x + TextWidth(f, n) + 1, y + FontGlyphSize(f) + 1,
              [&] { DrawShadowed(&BackSurface, f, text, n, x, y, colour, shadow); });
}

void TextWriter::RedrawNumber(int32_t value, int32_t x, int32_t y, int32_t colour) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", value);
  RedrawText(buf, x, y, colour);
}

int TextWriter::RedrawShadowWrappedTextInFont(const char* text, int32_t x, int32_t y, int32_t per_line,
                                              int32_t line_height, int32_t colour, int32_t shadow, A_FONT* font) {
  if (!text) text = "";
  int32_t glyph = FontGlyphSize(font);
  // The layout is made once and shared by all passes, since it does not depend on the clip.
  auto runs = LayoutWrappedText(text, x, y, glyph, per_line, line_height);
  int32_t h = WrapBlockHeight(Len(text), static_cast<int32_t>(runs.size()), glyph, line_height);
  int passes = ForEachPass(x, y, x + per_line * glyph / 2 + 1, y + h + 1,
                           [&] { DrawTextRuns(&BackSurface, font, text, runs, colour, shadow); });
  // Returns 0 when no dirty rectangle was active, so the result is the line count only if
  // something was drawn.
  return passes ? static_cast<int>(runs.size()) : 0;
}

int TextWriter::RedrawWrappedTextInFont(const char* text, int32_t x, int32_t y, int32_t per_line, int32_t line_height,
                                        int32_t colour, A_FONT* font) {
  // A shadow of -1 switches the shadow off, so plain and shadowed text share one path.
  return RedrawShadowWrappedTextInFont(text, x, y, per_line, line_height, colour, -1, font);
}

int TextWriter::RedrawWrappedText(const char* text, int32_t x, int32_t y, int32_t per_line, int32_t line_height,
                                  int32_t colour) {
  return RedrawWrappedTextInFont(text, x, y, per_line, line_height, colour, current_);
}

// ---- On a given surface -------------------------------------------------------------------------

void TextWriter::DrawTextOn(const char* text, int32_t x, int32_t y, int32_t colour, A_SURFACE* surface) {
  DrawBytes(surface, current_, text, Len(text), x, y, colour);
}

void TextWriter::DrawShadowTextOn(const char* text, int32_t x, int32_t y, int32_t colour, int32_t shadow,
                                  A_SURFACE* surface) {
  DrawShadowed(surface, current_, text, Len(text), x, y, colour, shadow);
}

int TextWriter::DrawShadowWrappedTextInFontOn(const char* text, int32_t x, int32_t y, int32_t per_line,
                                              int32_t line_height, int32_t colour, int32_t shadow, A_FONT* font,
                                              A_SURFACE* surface) {
  if (!text) text = "";
  auto runs = LayoutWrappedText(text, x, y, FontGlyphSize(font), per_line, line_height);
  DrawTextRuns(surface, font, text, runs, colour, shadow);
  // The line count comes from the layout alone, so it is returned even when a null surface or font
  // kept everything from being drawn.
  return static_cast<int>(runs.size());
}

int TextWriter::DrawShadowWrappedTextOn(const char* text, int32_t x, int32_t y, int32_t per_line, int32_t line_height,
                                        int32_t colour, int32_t shadow, A_SURFACE* surface) {
  return DrawShadowWrappedTextInFontOn(text, x, y, per_line, line_height, colour, shadow, current_, surface);
}

int TextWriter::DrawWrappedTextInFontOn(const char* text, int32_t x, int32_t y, int32_t per_line, int32_t line_height,
                                        int32_t colour, A_FONT* font, A_SURFACE* surface) {
  return DrawShadowWrappedTextInFontOn(text, x, y, per_line, line_height, colour, -1, font, surface);
}

void TextWriter::DrawShadowNumberRightOn(int32_t value, int32_t x, int32_t y, int32_t colour, int32_t shadow,
                                         A_SURFACE* surface, int32_t sign) {
  char buf[16];
  int32_t n = std::snprintf(buf, sizeof buf, "%d", value);
  int32_t half = FontGlyphSize(current_) / 2;
  // Aligned as in DrawNumberRight, with x at the last digit: 7 at glyph 16 puts the digit on x and
  // the plus on x - 8. No clip is set, so digits running left are cut only by the surface's own
  // clip.
  DrawShadowed(surface, current_, buf, n, x - half * (n - 1), y, colour, shadow);
  if (sign && value > 0) DrawShadowed(surface, current_, "+", 1, x - half * n, y, colour, shadow);
}

void TextWriter::DrawVerticalText(const char* text, int32_t x, int32_t y, int32_t row_height, int32_t colour,
                                  int32_t shadow, A_SURFACE* surface) {
  if (!text) return;
  int32_t pen = y;
  for (int32_t i = 0; text[i] != '\0';) {
    // A space takes half a row and draws nothing. With y 10 and row height 20, a character at 10
    // moves the pen to 30, a space to 40, and the next character is drawn at 40.
    if (text[i] == ' ') {
      pen += row_height / 2;
      ++i;
      continue;
    }
    // Two bytes make one character; a lone byte before the end is drawn by itself.
    int32_t n = text[i + 1] != '\0' ? 2 : 1;
    // Bytes are paired without testing for a lead byte, so two single-byte letters such as "AB"
    // share one row.
    DrawShadowed(surface, current_, text + i, n, x, pen, colour, shadow);
    pen += row_height;
    i += n;
  }
}

// ---- Message lines ------------------------------------------------------------------------------

void TextWriter::RedrawMessageLine(const MessageLine* line, int32_t x, int32_t y, const TextStyle* style) {
  if (!line || !style) return;
  // The argument positions are measured in the argument font here.
  auto runs = LayoutMessageLine(*line, x, y, FontGlyphSize(style->arg_font), 0, 0);
  int32_t grow = style->shadow != -1 ? 1 : 0;
  // The same 127-byte limit as in LayoutMessageLine, so the box and the runs agree on the length
  // even if the text has no terminator.
  int32_t n = static_cast<int32_t>(strnlen(line->text, MESSAGE_TEXT_SIZE - 1));
  ForEachPass(x, y, x + TextWidth(style->font, n) + grow, y + FontGlyphSize(style->font) + grow,
              [&] { DrawMessageRuns(&BackSurface, line, style, runs); });
}

void TextWriter::DrawMessageLineOn(const MessageLine* line, int32_t x, int32_t y, const TextStyle* style,
                                   A_SURFACE* surface) {
  if (!line || !style) return;
  // The zero per_line asks for a single line. Argument positions use the text font's glyph here:
  // an argument at byte 6 with glyph 16 starts 48 pixels right of x.
  DrawMessageRuns(surface, line, style, LayoutMessageLine(*line, x, y, FontGlyphSize(style->font), 0, 0));
}

void TextWriter::RedrawMessageLineWrapped(const MessageLine* line, int32_t x, int32_t y, const TextStyle* style,
                                          int32_t per_line, int32_t line_height) {
  if (!line || !style) return;
  auto runs = LayoutMessageLine(*line, x, y, FontGlyphSize(style->font), per_line, line_height);
  if (FullRedraw) {  // drawn once under the clip the caller set
    DrawMessageRuns(&BackSurface, line, style, runs);
    return;
  }
  // ForEachPass is not used because under a full redraw it would replace the caller's clip with a
  // box of its own. The drawing is the same in each pass.
  for (int32_t i = 0; i < ActiveDirtyRects.count && i < MAX_DIRTY_RECTS; ++i) {
    const auto& r = ActiveDirtyRects.rects[i];
    ClipBack(r.x1, r.y1, r.x2, r.y2);
    DrawMessageRuns(&BackSurface, line, style, runs);
  }
}

void TextWriter::DrawMessageLineWrappedOn(const MessageLine* line, int32_t x, int32_t y, const TextStyle* style,
                                          int32_t per_line, int32_t line_height, A_SURFACE* surface) {
  if (!line || !style) return;
  // When per_line is at least the text's length, the layout falls back to one line. The clip of
  // the surface is left as the caller set it.
  DrawMessageRuns(surface, line, style, LayoutMessageLine(*line, x, y, FontGlyphSize(style->font), per_line, line_height));
}
