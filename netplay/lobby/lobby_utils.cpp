// Levels, scroll arithmetic, digit pictures and aligned texts of the lobby.
#include "netplay/lobby/lobby_utils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "a_lib/a_pic.h"
#include "foundation/input_poll.h"
#include "foundation/textwriter.h"
#include "platform/input.h"

int32_t LobbyKeysActive = 0;

namespace {

// Borrowed, not owned: the set must outlive its use here. While null, DrawDigitStringPictures
// leaves decimal points out but still advances past them.
const A_PIC* ButtonPictures = nullptr;

// Floor of the square root, for v of 0 or more. The floating-point root may round to a neighbour,
// so the two loops step it down or up until r * r <= v < (r + 1) * (r + 1).
int64_t IntegerSqrt(int64_t v) {
  int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
  while (r > 0 && r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// A missing set or a frame outside it draws nothing, so the digit routines need no checks of their
// own.
void DrawFrame(A_SURFACE* surface, const A_PIC* set, int32_t frame, int32_t x, int32_t y) {
  if (!set || frame < 0 || frame >= set->count) return;
  const_cast<A_PIC*>(set)->get_frame(frame)->draw_frame(surface, x, y);
}

int32_t TextLength(const char* text) { return text ? static_cast<int32_t>(std::strlen(text)) : 0; }

}  // namespace

// Level l begins at 50 x l x (l - 1), and the root solves that for l. Experience 0 gives root 50,
// level 1, next 100. At 299 the root is 249 and the level 2; at 300 it is 250 and the level 3. The
// next threshold needs 64 bits: the largest experience gives level 9268, whose next is 4295254600,
// past 32 bits.
void LevelFromExperience(uint32_t experience, int32_t* level, int64_t* next) {
  const int64_t root = IntegerSqrt(200 * static_cast<int64_t>(experience) + 2500);
  const int32_t l = static_cast<int32_t>((root + 50) / 100);
  if (level) *level = l;
  if (next) *next = 50 * static_cast<int64_t>(l) * (l + 1);
}

int32_t LevelFromExperience(uint32_t experience) {
  int32_t level = 0;
  LevelFromExperience(experience, &level, nullptr);
  return level;
}

// The sum is taken in 64 bits, so a large delta cannot wrap. With 100 rows and 10 visible,
// position 85 plus 10 gives 95, held to 90.
int32_t ScrollPosition(int32_t position, int32_t count, int32_t visible, int32_t delta) {
  const int64_t v = static_cast<int64_t>(position) + delta;
  if (v < 0 || count <= visible) return 0;
  return static_cast<int32_t>(std::min<int64_t>(v, count - visible));
}

int ScrollBarHitAt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cursorX, int32_t cursorY,
                   int32_t* position, int32_t count, int32_t visible) {
  if (!(cursorX > x1 && cursorX < x2 && cursorY > y1 && cursorY < y2)) return 0;
  const int64_t height = std::max(y2 - y1, 1);
  // For a bar from y 100 to 300 and 50 rows with 10 visible, a cursor at 200 gives 100 x 50 / 200
  // = 25; at 299 it gives 49, held to 40.
  int64_t p = static_cast<int64_t>(cursorY - y1) * count / height;
  if (p < 0 || count <= visible) p = 0;
  else p = std::min<int64_t>(p, count - visible);
  *position = static_cast<int32_t>(p);
  return 1;
}

int ScrollBarHit(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* position, int32_t count, int32_t visible) {
  return ScrollBarHitAt(x1, y1, x2, y2, InputState.CursorX, InputState.CursorY, position, count, visible);
}

// The last position gives the full length: with 50 rows, 10 visible and 200 pixels, position 20
// gives 100 and position 40 gives 200. A position past the last is not held back.
int32_t ScrollThumbOffset(int32_t position, int32_t count, int32_t visible, int32_t length) {
  if (position <= 0 || count <= visible) return 0;
  return static_cast<int32_t>(static_cast<int64_t>(length) * position / (count - visible));
}

int32_t ScrollDeltaForKeys(bool (*down)(int key), int32_t total, int32_t page) {
  if (down(plat::key::Up)) return -1;
  if (down(plat::key::Down)) return 1;
  if (down(plat::key::PageUp)) return -page;
  if (down(plat::key::PageDown)) return page;
  // Home and End move by the whole total and rely on the caller to bring the result into range, as
  // ScrollPosition does.
  if (down(plat::key::Home)) return -total;
  if (down(plat::key::End)) return total;
  return 0;
}

int32_t ScrollLobbyListByKeys(int32_t total, int32_t page) {
  if (!LobbyKeysActive) return 0;
  return ScrollDeltaForKeys([](int k) { return plat::key_down(k); }, total, page);
}

// Zero comes after nine in this picture order: with first 0, "10.5" draws frames 0, 9, 10 and 4.
void DrawDigitPictures(A_SURFACE* surface, const A_PIC* set, const char* text, int32_t x, int32_t y, int32_t step,
                       int32_t first) {
  for (int32_t i = 0; text && text[i]; ++i, x += step) {
    const char c = text[i];
    if (c >= '1' && c <= '9') DrawFrame(surface, set, first + (c - '1'), x, y);
    else if (c == '0') DrawFrame(surface, set, first + 9, x, y);
    else if (c == '.') DrawFrame(surface, set, first + 10, x, y);
  }
}

void DrawNumberPictures(A_SURFACE* surface, const A_PIC* set, int32_t value, int32_t x, int32_t y, int32_t first,
                        int32_t step, int32_t withSign) {
  if (withSign) {
    DrawFrame(surface, set, first + (value >= 0 ? 10 : 11), x, y);
    x += step;
  }
  char digits[16];
  // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
  // bits.
  const long long v = value < 0 ? -static_cast<long long>(value) : value;
  std::snprintf(digits, sizeof digits, "%lld", v);
  for (int32_t i = 0; digits[i]; ++i, x += step) DrawFrame(surface, set, first + (digits[i] - '0'), x, y);
}

void SetLobbyButtonPictures(const A_PIC* set) { ButtonPictures = set; }

void DrawDigitStringPictures(A_SURFACE* surface, const A_PIC* set, const char* text, int32_t x, int32_t y,
                             int32_t first, int32_t step) {
  for (int32_t i = 0; text && text[i]; ++i, x += step) {
    const char c = text[i];
    if (c >= '0' && c <= '9') DrawFrame(surface, set, first + (c - '0'), x, y);
    else if (c == '.') DrawFrame(surface, ButtonPictures, 99, x, y + 5);
  }
}

// Each byte counts as half a glyph, so a two-byte character takes a full one. Four bytes at glyph
// 12 measure 24 pixels: ending at x 100 they start at 76, centred on it at 88. A null text has
// length 0 and starts at x.
int32_t RightAlignedStart(const char* text, int32_t x, int32_t glyph) { return x - TextLength(text) * (glyph / 2); }
int32_t CenteredStart(const char* text, int32_t x, int32_t glyph) { return x - TextLength(text) * (glyph / 2) / 2; }

void DrawTextRightAligned(const char* text, int32_t x, int32_t y, int32_t colour, A_SURFACE* surface) {
  Writer.DrawTextOn(text, RightAlignedStart(text, x, Writer.GlyphSize()), y, colour, surface);
}

void DrawTextCentered(const char* text, int32_t x, int32_t y, int32_t colour, A_SURFACE* surface) {
  Writer.DrawTextOn(text, CenteredStart(text, x, Writer.GlyphSize()), y, colour, surface);
}

void DrawShadowTextCentered(const char* text, int32_t x, int32_t y, int32_t colour, int32_t shadow,
                            A_SURFACE* surface) {
  Writer.DrawShadowTextOn(text, CenteredStart(text, x, Writer.GlyphSize()), y, colour, shadow, surface);
}

void DrawLobbyVerticalText(const char* text, int32_t x, int32_t y, int32_t step, int32_t colour, A_SURFACE* surface) {
  // Read as unsigned, because with a signed char the test for 0x80 and above would never hold.
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  for (int32_t i = 0, k = 0; p && p[i]; ++k) {
    char one[3] = {};
    if (p[i] >= 0x80 && !p[i + 1]) break;  // a lead byte without its pair ends the text
    const int32_t n = p[i] >= 0x80 ? 2 : 1;
    std::memcpy(one, p + i, static_cast<size_t>(n));
    Writer.DrawTextOn(one, x, y + k * step, colour, surface);
    i += n;
  }
}
