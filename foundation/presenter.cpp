#include "foundation/presenter.h"

#include <algorithm>

#include "a_lib/a_pic.h"
#include "foundation/input_poll.h"
#include "platform/platform.h"
#include "platform/window.h"

DirtyRectList PendingDirtyRects;
DirtyRectList ActiveDirtyRects;
int32_t FullRedraw = 0;
int32_t CursorVisible = 0;
int32_t CursorFrame = 0;
uint64_t PresentedFrames = 0;

namespace {

// Steps 2 to 4 of the registration rule: the first entry that overlaps or touches the rectangle
// takes it in; otherwise it is appended while there is room. 0 when absorbed, 1 otherwise.
int register_rect(DirtyRectList& list, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  for (int32_t i = 0; i < list.count; ++i) {
    DirtyRect& e = list.rects[i];
    if (x2 >= e.x1 && y2 >= e.y1 && e.x2 >= x1 && e.y2 >= y1) {
      e.x1 = std::min(e.x1, x1);
      e.y1 = std::min(e.y1, y1);
      e.x2 = std::max(e.x2, x2);
      e.y2 = std::max(e.y2, y2);
      return 0;
    }
  }
  if (list.count < MAX_DIRTY_RECTS) list.rects[list.count++] = DirtyRect{x1, y1, x2, y2};
  return 1;
}

A_RECT screen_clamped(const A_RECT& r) {
  return A_RECT(std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, SCREEN_WIDTH),
                std::min(r.bottom, SCREEN_HEIGHT));
}

void set_clip(int32_t l, int32_t t, int32_t r, int32_t b) { BackSurface.set_clip(a_make_rect(l, t, r, b)); }

// The redraw rule: once with the clip at the item's box under FullRedraw, else once per active
// rectangle with the clip at that rectangle.
template <class Draw>
void redraw_in(const A_RECT& box, Draw draw) {
  if (FullRedraw) {
    BackSurface.set_clip(&box);
    draw();
    return;
  }
  for (int32_t i = 0; i < ActiveDirtyRects.count; ++i) {
    const DirtyRect& r = ActiveDirtyRects.rects[i];
    set_clip(r.x1, r.y1, r.x2, r.y2);
    draw();
  }
}

A_RECT box_at(int32_t x, int32_t y, int32_t w, int32_t h) { return A_RECT(x, y, x + w, y + h); }

enum class Look { Plain, Tinted, Half };

void draw_look(const A_PIC_FRAME* f, int32_t x, int32_t y, Look look, uint32_t tint) {
  switch (look) {
    case Look::Plain:
      f->draw_frame(&BackSurface, x, y);
      break;
    case Look::Tinted:
      f->draw_frame_tint(&BackSurface, x, y, tint);
      break;
    case Look::Half:
      f->draw_frame_half(&BackSurface, x, y);
      break;
  }
}

void draw_marked(const A_PIC_FRAME* f, int32_t x, int32_t y, Look look, uint32_t tint) {
  if (!f) return;
  A_RECT box = *f->get_rect(x, y);
  BackSurface.set_clip(&box);
  draw_look(f, x, y, look, tint);
  if (FullRedraw) return;
  A_RECT r = screen_clamped(box);
  AddDirtyRect(r.left, r.top, r.right, r.bottom);
}

// The digit (and sign) frames of a number with their x positions, in drawing order.
struct NumberPiece {
  const A_PIC_FRAME* frame;
  int32_t x;
};
int32_t number_pieces(const PictureSet* set, int32_t value, int32_t x, int32_t first, int32_t step, int32_t sign,
                      bool from_left, NumberPiece out[11]) {
  int32_t digits[10];
  int32_t n = NumberDigits(value, digits);
  int32_t count = 0;
  A_PIC_FRAME* sign_frame = sign ? SetFrame(set, first + (value < 0 ? 11 : 10)) : nullptr;
  if (from_left) {
    if (sign) {
      if (sign_frame) out[count++] = {sign_frame, x};
      x += step;
    }
    for (int32_t i = 0; i < n; ++i)
      if (A_PIC_FRAME* f = SetFrame(set, first + digits[i])) out[count++] = {f, x + step * i};
  } else {
    for (int32_t i = 0; i < n; ++i)
      if (A_PIC_FRAME* f = SetFrame(set, first + digits[n - 1 - i])) out[count++] = {f, x + step * i};
    if (sign_frame) out[count++] = {sign_frame, x + step * n};
  }
  return count;
}

void redraw_number(const PictureSet* set, int32_t value, int32_t x, int32_t y, int32_t first, int32_t step,
                   int32_t sign, bool from_left) {
  NumberPiece pieces[11];
  int32_t n = number_pieces(set, value, x, first, step, sign, from_left, pieces);
  if (FullRedraw) {
    for (int32_t i = 0; i < n; ++i) {
      BackSurface.set_clip(pieces[i].frame->get_rect(pieces[i].x, y));
      pieces[i].frame->draw_frame(&BackSurface, pieces[i].x, y);
    }
    return;
  }
  for (int32_t k = 0; k < ActiveDirtyRects.count; ++k) {
    const DirtyRect& r = ActiveDirtyRects.rects[k];
    set_clip(r.x1, r.y1, r.x2, r.y2);
    for (int32_t i = 0; i < n; ++i) pieces[i].frame->draw_frame(&BackSurface, pieces[i].x, y);
  }
}

int32_t redraw_bar(const PictureSet* set, int32_t frame, int32_t x, int32_t y, int32_t value, int32_t max,
                   bool from_right) {
  A_PIC_FRAME* f = SetFrame(set, frame);
  if (!f) return 0;
  int32_t width = ValueBarLength(f->width, value, max);
  if (width == 0) return 0;
  int32_t left = from_right ? x + f->width - width : x;
  int32_t right = from_right ? x + f->width : x + width;
  if (FullRedraw) {
    A_RECT saved = BackSurface.clip;
    set_clip(left, y, right, y + f->height);
    f->draw_frame(&BackSurface, x, y);
    BackSurface.set_clip(&saved);
    return width;
  }
  for (int32_t i = 0; i < ActiveDirtyRects.count; ++i) {
    const DirtyRect& r = ActiveDirtyRects.rects[i];
    if (from_right)
      set_clip(std::max(r.x1, left), r.y1, r.x2, r.y2);
    else
      set_clip(r.x1, r.y1, std::min(right, r.x2), r.y2);
    f->draw_frame(&BackSurface, x, y);
  }
  return width;
}

// Copies 16-bit pixels as they are, whatever the surfaces' colour keys.
void copy_box(A_SURFACE* to, int32_t x, int32_t y, const A_SURFACE* from, int32_t sx, int32_t sy, int32_t w,
              int32_t h) {
  to->blit_with(x, y, from, sx, sy, w, h, a_row::copy16, A_ROW_CONTEXT());
}

void invalidate_box(int32_t x, int32_t y, int32_t w, int32_t h) {
  A_RECT r(x, y, x + w, y + h);
  InvalidateWindowRect(&r);
}

// The next active list: the pending rectangles merged until no two overlap or touch.
void rotate_lists() {
  if (PendingDirtyRects.count == 0) {
    ActiveDirtyRects.count = 0;
  } else {
    for (;;) {
      ActiveDirtyRects.count = 0;
      int32_t absorbed = 0;
      for (int32_t i = 0; i < PendingDirtyRects.count; ++i) {
        const DirtyRect& p = PendingDirtyRects.rects[i];
        if (MergeIntoActive(p.x1, p.y1, p.x2, p.y2) == 0) ++absorbed;
      }
      if (absorbed == 0) break;
      PendingDirtyRects = ActiveDirtyRects;
    }
  }
  PendingDirtyRects.count = 0;
}

// The box in which the window shows the cursor since the last present (empty: none).
DirtyRect painted_cursor{};
const A_PIC_FRAME* painted_cursor_frame = nullptr;  // the picture it showed there

// Frame pacing: a present waits until the next frame is due, so a screen that waits for a click
// presents about 60 frames a second instead of as many as the processor allows. The clock is read
// without stepping it (the headless clock moves on every ordinary read), and at least a
// millisecond is given back after every frame, as before pacing.
uint32_t next_frame_due = 0;
bool paced_before = false;

void pace_frame() {
  const uint32_t now = plat::ticks_peek();
  const int32_t ahead = static_cast<int32_t>(next_frame_due - now);
  if (!paced_before || ahead <= 0 || ahead > static_cast<int32_t>(kFrameIntervalMs)) {
    // The first frame, a frame that came late, or a clock that jumped: start the rhythm anew.
    paced_before = true;
    next_frame_due = now + kFrameIntervalMs;
    plat::sleep_ms(1);
    return;
  }
  next_frame_due += kFrameIntervalMs;
  plat::sleep_ms(static_cast<uint32_t>(ahead));
}

void present(const A_PIC_FRAME* cursor) {
  ++PresentedFrames;
  const bool with_cursor = CursorVisible && cursor;
  // The cursor is drawn under its own clip; the screen's clip comes back afterwards, so whatever a
  // screen draws after a present is clipped as it was before it.
  const A_RECT screen_clip = BackSurface.clip;
  if (FullRedraw) {
    if (with_cursor) {
      BackSurface.set_clip(cursor->get_rect(InputState.CursorX, InputState.CursorY));
      cursor->draw_frame(&BackSurface, InputState.CursorX, InputState.CursorY);
      BackSurface.set_clip(&screen_clip);
    }
    PaintWindow();
    painted_cursor = DirtyRect{};  // the whole window was painted
    painted_cursor_frame = nullptr;
    FullRedraw = 0;
    PendingDirtyRects.count = 0;
    ActiveDirtyRects.count = 1;
    ActiveDirtyRects.rects[0] = DirtyRect{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    pace_frame();
    return;
  }

  // The box the window last showed the cursor in is painted again from the back buffer, which
  // holds no cursor: a pointer that hid (or jumped between polls) leaves no picture behind. A
  // cursor that stayed where it was, in the same picture, over pixels nothing redrew, is already
  // on the window as it should be: then neither box is painted again, and an idle screen sends
  // nothing to the display.
  const DirtyRect last = painted_cursor;
  int32_t bx = 0, by = 0;
  if (with_cursor) {
    const int32_t fx = cursor->x_offset, fy = cursor->y_offset;
    // A hot spot left of or above the screen edge moves the cursor in, for the hit tests too.
    if (InputState.CursorX + fx < 0) InputState.CursorX -= fx;
    if (InputState.CursorY + fy < 0) InputState.CursorY -= fy;
    bx = InputState.CursorX + fx;
    by = InputState.CursorY + fy;
  }
  const DirtyRect now_box = with_cursor ? DirtyRect{bx, by, bx + CURSOR_BACKUP_WIDTH, by + CURSOR_BACKUP_HEIGHT}
                                        : DirtyRect{};
  bool cursor_unchanged = with_cursor && now_box == last && cursor == painted_cursor_frame &&
                          InputState.PrevCursorX == InputState.CursorX && InputState.PrevCursorY == InputState.CursorY;
  for (int32_t i = 0; cursor_unchanged && i < ActiveDirtyRects.count; ++i) {
    const DirtyRect& r = ActiveDirtyRects.rects[i];
    if (r.x1 < now_box.x2 && now_box.x1 < r.x2 && r.y1 < now_box.y2 && now_box.y1 < r.y2) cursor_unchanged = false;
  }
  if (last.x2 > last.x1 && !cursor_unchanged) invalidate_box(last.x1, last.y1, last.x2 - last.x1, last.y2 - last.y1);
  painted_cursor = DirtyRect{};
  painted_cursor_frame = with_cursor ? cursor : nullptr;
  if (with_cursor) {
    const int32_t fx = cursor->x_offset, fy = cursor->y_offset;
    if (!CursorBackup.pixels) CreateSurface(&CursorBackup, CURSOR_BACKUP_WIDTH, CURSOR_BACKUP_HEIGHT);
    CursorBackup.set_clip(nullptr);
    copy_box(&CursorBackup, 0, 0, &BackSurface, bx, by, CURSOR_BACKUP_WIDTH, CURSOR_BACKUP_HEIGHT);
    BackSurface.set_clip(cursor->get_rect(InputState.CursorX, InputState.CursorY));
    cursor->draw_frame(&BackSurface, InputState.CursorX, InputState.CursorY);
    if (InputState.PrevCursorX != InputState.CursorX || InputState.PrevCursorY != InputState.CursorY)
      invalidate_box(InputState.PrevCursorX + fx, InputState.PrevCursorY + fy, CURSOR_BACKUP_WIDTH,
                     CURSOR_BACKUP_HEIGHT);
    if (!cursor_unchanged) invalidate_box(bx, by, CURSOR_BACKUP_WIDTH, CURSOR_BACKUP_HEIGHT);
    painted_cursor = DirtyRect{bx, by, bx + CURSOR_BACKUP_WIDTH, by + CURSOR_BACKUP_HEIGHT};
  }
  for (int32_t i = 0; i < ActiveDirtyRects.count; ++i) {
    const DirtyRect& r = ActiveDirtyRects.rects[i];
    invalidate_box(r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
  }
  if (plat::Window* w = plat::main_window(); w && BackSurface.pixels && BackSurface.bpp == 16 && !BackSurface.discard_draws)
    plat::paint(w, reinterpret_cast<const uint16_t*>(BackSurface.pixels), BackSurface.stride, BackSurface.width,
                BackSurface.height);
  // The clip is still the cursor's box: only the pixels the cursor covered go back.
  if (with_cursor) {
    copy_box(&BackSurface, bx, by, &CursorBackup, 0, 0, CURSOR_BACKUP_WIDTH, CURSOR_BACKUP_HEIGHT);
    BackSurface.set_clip(&screen_clip);
  }
  rotate_lists();
  pace_frame();
}

}  // namespace

int AddDirtyRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x2 < 1 || y2 < 1 || x1 > SCREEN_WIDTH || y1 > SCREEN_HEIGHT || x1 >= x2 || y1 >= y2) return 0;
  register_rect(PendingDirtyRects, x1, y1, x2, y2);
  return 1;
}

int MergeIntoActive(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 >= x2 || y1 >= y2) return 0;
  return register_rect(ActiveDirtyRects, x1, y1, x2, y2);
}

void ClearDirtyRects() {
  PendingDirtyRects.count = 0;
  ActiveDirtyRects.count = 0;
}

void PresentFrame(const PictureSet* cursorSet, int32_t cursorFrame) { present(SetFrame(cursorSet, cursorFrame)); }

bool FrameDue() {
  return !paced_before || static_cast<int32_t>(next_frame_due - plat::ticks_peek()) <= 0;
}

void PresentFrameWithCursor(const A_PIC_FRAME* cursor) { present(cursor); }

void RedrawSurface(const A_SURFACE* surface, int32_t x, int32_t y) {
  redraw_in(box_at(x, y, surface->width, surface->height),
            [&] { BackSurface.blit(x, y, surface, 0, 0, surface->width, surface->height); });
}

void RedrawSurfaceTinted(const A_SURFACE* surface, int32_t x, int32_t y, uint32_t tint) {
  redraw_in(box_at(x, y, surface->width, surface->height),
            [&] { BackSurface.blit_tint(x, y, surface, 0, 0, surface->width, surface->height, tint, 0); });
}

void RedrawSurfaceHalf(const A_SURFACE* surface, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (w == 0) w = surface->width;
  if (h == 0) h = surface->height;
  redraw_in(box_at(x, y, w, h), [&] { BackSurface.blit_half(x, y, surface, 0, 0, w, h); });
}

void RedrawFrameObject(const A_PIC_FRAME* frame, int32_t x, int32_t y) {
  if (!frame) return;
  redraw_in(*frame->get_rect(x, y), [&] { frame->draw_frame(&BackSurface, x, y); });
}

void RedrawFrame(const PictureSet* set, int32_t frame, int32_t x, int32_t y) {
  RedrawFrameObject(SetFrame(set, frame), x, y);
}

void RedrawFrameTinted(const PictureSet* set, int32_t frame, int32_t x, int32_t y, uint32_t tint) {
  const A_PIC_FRAME* f = SetFrame(set, frame);
  if (!f) return;
  redraw_in(*f->get_rect(x, y), [&] { f->draw_frame_tint(&BackSurface, x, y, tint); });
}

void RedrawSpriteNumber(const PictureSet* set, int32_t value, int32_t x, int32_t y, int32_t firstDigit, int32_t step,
                        int32_t withSign) {
  redraw_number(set, value, x, y, firstDigit, step, withSign, false);
}

void RedrawSpriteNumberFromLeft(const PictureSet* set, int32_t value, int32_t x, int32_t y, int32_t firstDigit,
                                int32_t step, int32_t withSign) {
  redraw_number(set, value, x, y, firstDigit, step, withSign, true);
}

int32_t RedrawValueBar(const PictureSet* set, int32_t frame, int32_t x, int32_t y, int32_t value, int32_t max) {
  return redraw_bar(set, frame, x, y, value, max, false);
}

int32_t RedrawValueBarFromRight(const PictureSet* set, int32_t frame, int32_t x, int32_t y, int32_t value,
                                int32_t max) {
  return redraw_bar(set, frame, x, y, value, max, true);
}

void DrawFrameMarked(const PictureSet* set, int32_t frame, int32_t x, int32_t y) {
  draw_marked(SetFrame(set, frame), x, y, Look::Plain, 0);
}

void DrawFrameTintedMarked(const PictureSet* set, int32_t frame, int32_t x, int32_t y, uint32_t tint) {
  draw_marked(SetFrame(set, frame), x, y, Look::Tinted, tint);
}

void DrawFrameHalfMarked(const PictureSet* set, int32_t frame, int32_t x, int32_t y) {
  draw_marked(SetFrame(set, frame), x, y, Look::Half, 0);
}

void DrawFrameObjectMarked(const A_PIC_FRAME* frame, int32_t x, int32_t y) {
  draw_marked(frame, x, y, Look::Plain, 0);
}

void DrawFrameClippedMarked(const PictureSet* set, int32_t frame, int32_t x, int32_t y, const A_RECT* area) {
  const A_PIC_FRAME* f = SetFrame(set, frame);
  if (!f) return;
  A_RECT box = *f->get_rect(x, y);
  A_RECT limit = area ? A_RECT(area->left, area->top, area->right + 1, area->bottom + 1)
                      : A_RECT(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  BackSurface.set_clip(area ? &limit : &box);
  f->draw_frame(&BackSurface, x, y);
  AddDirtyRect(std::max(box.left, limit.left), std::max(box.top, limit.top), std::min(box.right, limit.right),
               std::min(box.bottom, limit.bottom));
}

void MarkFrameDirty(const PictureSet* set, int32_t frame, int32_t x, int32_t y) {
  const A_PIC_FRAME* f = SetFrame(set, frame);
  if (!f || f->width <= 0 || f->height <= 0) return;
  register_rect(PendingDirtyRects, x, y, x + f->width, y + f->height);
}

void MarkSurfaceDirty(const A_SURFACE* surface, int32_t x, int32_t y) {
  if (surface->width <= 0 || surface->height <= 0) return;
  register_rect(PendingDirtyRects, x, y, x + surface->width, y + surface->height);
}
