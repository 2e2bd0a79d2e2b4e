// The text writer: every text of the game is drawn through it with the bitmap fonts. Widths and
// positions are counted in bytes: a byte is half a glyph wide, so a Big5 character is one glyph.
#pragma once

#include <cstdint>
#include <vector>

class A_FONT;
class A_SURFACE;

// ---- Fonts --------------------------------------------------------------------------------------

enum GameFontId {
  FONT_FIX16 = 0,
  FONT_MING12,
  FONT_YKAI13,
  FONT_POP16,
  FONT_MIDBLACK16,
  FONT_POP12,
  FONT_MIDBLACK14,
  FONT_POP14,
  GAME_FONT_COUNT
};
// The eight fonts in load order ("font\fix16_1" first); freed in reverse order.
extern const char* const GameFontNames[GAME_FONT_COUNT];
A_FONT& GameFont(int id);
// Glyph size of a font in pixels (0 for none).
int32_t FontGlyphSize(const A_FONT* font);

constexpr int32_t FONT_CACHE_SLOTS = 5120;

// ---- Styles and message lines -------------------------------------------------------------------

struct TextStyle {
  int32_t colour;
  int32_t shadow;       // -1: no shadow
  int32_t arg_colour;
  int32_t arg_shadow;   // -1: no shadow
  A_FONT* font;
  A_FONT* arg_font;
};

constexpr int MESSAGE_TEXT_SIZE = 128;
constexpr int MESSAGE_ARG_SIZE = 16;
constexpr int MESSAGE_FULL_SIZE = 256;
constexpr int MESSAGE_MAX_ARGS = 4;

struct MessageLine {
  char text[MESSAGE_TEXT_SIZE];   // arguments blanked with spaces
  int32_t arg_count;
  char args[10][MESSAGE_ARG_SIZE];
  int32_t arg_pos[10];            // byte offset of each argument in text
  char full[MESSAGE_FULL_SIZE];   // arguments filled in
};

// The popups' style and message; the styles set up at start-up (black text with red arguments
// for messages and events, white with black shadows for missions).
extern TextStyle PopupStyle;
extern MessageLine PopupMessage;
extern TextStyle MessageStyle;
extern TextStyle EventStyle;
extern TextStyle MissionStyle;

TextStyle* MakeTextStyle(TextStyle* style, int32_t colour, int32_t shadow, int32_t arg_colour, int32_t arg_shadow,
                         A_FONT* font, A_FONT* arg_font);

// Builds the line from a format whose "%s" are replaced by the arguments in order; a null
// argument ends the list. Arguments are cut to 15 bytes and the text to 127, always between
// characters; "%s" without an argument becomes empty. Returns the byte length of the text.
int BuildMessageLine(MessageLine* line, const char* format, const char* a1 = nullptr, const char* a2 = nullptr,
                     const char* a3 = nullptr, const char* a4 = nullptr);

// ---- Layout (pure) ------------------------------------------------------------------------------

// Where wrapped lines start: every per_line bytes, one byte earlier where a two-byte character
// would be cut in half. Always at least one line (also for an empty text).
std::vector<int32_t> WrapStarts(const char* text, int32_t length, int32_t per_line);
// Height of a wrapped block of the given line count, for clipping.
int32_t WrapBlockHeight(int32_t length, int32_t lines, int32_t glyph, int32_t line_height);

// One piece of drawing: bytes [offset, offset + length) of the line's text (source -1) or of an
// argument (0 to 3), drawn at (x, y).
struct TextRun {
  int32_t source;
  int32_t offset;
  int32_t length;
  int32_t x;
  int32_t y;
};

// The pieces of a message line, the blanked text first, then the arguments in order. glyph is
// the glyph size the argument positions are measured in; per_line <= 0 means one line.
std::vector<TextRun> LayoutMessageLine(const MessageLine& line, int32_t x, int32_t y, int32_t glyph,
                                       int32_t per_line, int32_t line_height);
// The pieces of a plain wrapped text.
std::vector<TextRun> LayoutWrappedText(const char* text, int32_t x, int32_t y, int32_t glyph, int32_t per_line,
                                       int32_t line_height);

// ---- The writer ---------------------------------------------------------------------------------

class TextWriter {
 public:
  TextWriter() = default;
  virtual ~TextWriter() = default;

  int LoadFont(const char* name, A_FONT* font);
  void FreeFont(A_FONT* font);
  void SetFont(A_FONT* font) { current_ = font; }
  A_FONT* CurrentFont() const { return current_; }
  // The current font's glyph size: the width of a two-byte character (a byte is half of it).
  int32_t GlyphSize() const { return FontGlyphSize(current_); }

  // On BackSurface, drawn at once.
  void DrawText(const char* text, int32_t x, int32_t y, int32_t colour, int32_t clip);
  void DrawShadowText(const char* text, int32_t x, int32_t y, int32_t colour, int32_t shadow, int32_t clip);
  void DrawNumber(int32_t value, int32_t x, int32_t y, int32_t colour, int32_t clip);
  void DrawNumberRight(int32_t value, int32_t x, int32_t y, int32_t colour, int32_t plus);
  int DrawWrappedText(const char* text, int32_t x, int32_t y, int32_t per_line, int32_t line_height, int32_t colour);
  void DrawTextMarked(const char* text, int32_t x, int32_t y, int32_t colour);

  // On BackSurface, once per active dirty rectangle (or once under a full redraw).
  void RedrawText(const char* text, int32_t x, int32_t y, int32_t colour);
  void RedrawShadowText(const char* text, int32_t x, int32_t y, int32_t colour, int32_t shadow);
  void RedrawNumber(int32_t value, int32_t x, int32_t y, int32_t colour);
  int RedrawWrappedText(const char* text, int32_t x, int32_t y, int32_t per_line, int32_t line_height, int32_t colour);
  int RedrawShadowWrappedTextInFont(const char* text, int32_t x, int32_t y, int32_t per_line, int32_t line_height,
                                    int32_t colour, int32_t shadow, A_FONT* font);
  int RedrawWrappedTextInFont(const char* text, int32_t x, int32_t y, int32_t per_line, int32_t line_height,
                              int32_t colour, A_FONT* font);

  // On a given surface, under its own clip.
  void DrawTextOn(const char* text, int32_t x, int32_t y, int32_t colour, A_SURFACE* surface);
  void DrawShadowTextOn(const char* text, int32_t x, int32_t y, int32_t colour, int32_t shadow, A_SURFACE* surface);
  int DrawShadowWrappedTextOn(const char* text, int32_t x, int32_t y, int32_t per_line, int32_t line_height,
                              int32_t colour, int32_t shadow, A_SURFACE* surface);
  int DrawWrappedTextInFontOn(const char* text, int32_t x, int32_t y, int32_t per_line, int32_t line_height,
                              int32_t colour, A_FONT* font, A_SURFACE* surface);
  int DrawShadowWrappedTextInFontOn(const char* text, int32_t x, int32_t y, int32_t per_line, int32_t line_height,
                                    int32_t colour, int32_t shadow, A_FONT* font, A_SURFACE* surface);
  void DrawShadowNumberRightOn(int32_t value, int32_t x, int32_t y, int32_t colour, int32_t shadow,
                               A_SURFACE* surface, int32_t sign);
  void DrawVerticalText(const char* text, int32_t x, int32_t y, int32_t row_height, int32_t colour, int32_t shadow,
                        A_SURFACE* surface);

  // Message lines.
  void RedrawMessageLine(const MessageLine* line, int32_t x, int32_t y, const TextStyle* style);
  void RedrawMessageLineWrapped(const MessageLine* line, int32_t x, int32_t y, const TextStyle* style,
                                int32_t per_line, int32_t line_height);
  void DrawMessageLineOn(const MessageLine* line, int32_t x, int32_t y, const TextStyle* style, A_SURFACE* surface);
  void DrawMessageLineWrappedOn(const MessageLine* line, int32_t x, int32_t y, const TextStyle* style,
                                int32_t per_line, int32_t line_height, A_SURFACE* surface);

 private:
  A_FONT* current_ = nullptr;
};

extern TextWriter Writer;

// Loads the eight fonts in order and makes "font\fix16_1" current; 0 when one is missing.
int LoadGameFonts();
void FreeGameFonts();
