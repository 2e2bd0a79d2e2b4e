// Board drawing: background window, ground tiles and overlays, and the map objects per kind, in
// the normal, walking, target-picking and city-area variants.
#include "board/map/map_draw.h"

#include <algorithm>
#include <vector>

#include "a_lib/a_pic.h"
#include "board/board_globals.h"
#include "board/map/board_map.h"
#include "board/map/board_pictures.h"
#include "board/events/building_events.h"
#include "board/game_state.h"
#include "board/map/map_objects.h"
#include "board/map/map_view.h"
#include "board/cards/method_flow.h"
#include "board/turn/walk.h"
#include "foundation/game_clock.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"

int32_t ViewPictureX = 0, ViewPictureY = 0;
uint32_t FrameTime = 0;
int32_t AnimCount8 = 0, AnimCount16 = 0;
uint32_t AnimCount8Time = 0, AnimCount16Time = 0;
const PictureSet* CityAreaPictureSet = nullptr;
void (*MapDrawTrace)(const MapDrawEvent&) = nullptr;

const int32_t BuildingStepX[4] = {32, 32, -32, -32};
const int32_t BuildingStepY[4] = {-16, 16, 16, -16};
const int32_t FlagOffsetX[3][4] = {{-19, -19, 82, 82}, {-19, -50, 113, 82}, {-19, -81, 145, 82}};
const int32_t FlagOffsetY[3][4] = {{-13, -13, -13, -13}, {-13, -29, -29, -13}, {-13, -45, -45, -13}};

namespace {

// The tile box the cull allows a ground picture.
constexpr int32_t kTileWidth = 80, kTileHeight = 40;
constexpr uint32_t kFlagStepMs = 100, kEffectStepMs = 60;
// Icons of a city's road marker stack upwards by this much.
constexpr int32_t kMarkerRise = 25;

// How one drawing puts its pictures down.
enum class Variant { Normal, Moving, Targets };
struct Pass {
  Variant variant = Variant::Normal;
  int dirtyMode = 0;
  A_SURFACE* surface = &BackSurface;  // the city area draws onto its own surface
  int32_t object = -1;
  int32_t cell = -1;
  int32_t shiftX = 0, shiftY = 0;  // the moving view's offset of everything but the walker
  bool traceOnly = false;          // the ground layer already holds these pictures
  bool collect = false;            // pictures are listed for the scene, drawn when all are known
};
Pass P;

// One picture of a frame as the scene lists it, placed on the board picture.
struct Placed {
  const PictureSet* set;
  const A_PIC_FRAME* f;
  const uint8_t* data;
  int32_t frame, x, y;  // the drawing position on the board picture
  MapLook look;
  uint32_t tint;
  MapPaint paint;
  int32_t object;
  A_RECT box;  // on the board picture
  bool operator==(const Placed& o) const {
    return set == o.set && f == o.f && data == o.data && frame == o.frame && x == o.x && y == o.y &&
           look == o.look && tint == o.tint && paint == o.paint && object == o.object && box.left == o.box.left &&
           box.top == o.box.top && box.right == o.box.right && box.bottom == o.box.bottom;
  }
  // Drawn the same way every frame until what it shows changes, inside the board picture: the
  // scene holds it.
  bool held;
};
std::vector<Placed> Listed;  // this frame's pictures while P.collect

A_RECT Intersect(const A_RECT& a, const A_RECT& b) {
  return A_RECT(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
}
bool Empty(const A_RECT& r) { return r.left >= r.right || r.top >= r.bottom; }
A_RECT ViewRect() { return A_RECT(BoardViewRect.left, BoardViewRect.top, BoardViewRect.right, BoardViewRect.bottom); }

void DrawLook(A_SURFACE* s, const A_PIC_FRAME* f, int32_t x, int32_t y, MapLook look, uint32_t tint) {
  switch (look) {
    case MapLook::Plain: f->draw_frame(s, x, y); break;
    case MapLook::Half: f->draw_frame_half(s, x, y); break;
    case MapLook::Tinted: f->draw_frame_tint(s, x, y, tint); break;
  }
}

// Every picture of the board goes through here. Under a full redraw (and in the walking view)
// pictures go straight onto the surface inside the view; in dirtyMode static pictures are drawn
// inside the active dirty rectangles and marked ones register their box for the next frame.
void Put(const PictureSet* set, int32_t frame, int32_t x, int32_t y, MapLook look = MapLook::Plain,
         uint32_t tint = 0, MapPaint paint = MapPaint::Static) {
  if (MapDrawTrace) MapDrawTrace({set, frame, x, y, look, tint, paint, P.object, P.cell});
  if (P.traceOnly) return;
  const A_PIC_FRAME* f = SetFrame(set, frame);
  if (!f || !f->data) return;
  A_SURFACE* s = P.surface;
  if (!s || s->discard_draws) return;  // nothing is shown: no clips to work out either
  if (P.collect) {
    const int32_t dx = ViewPictureX - BoardViewRect.left, dy = ViewPictureY - BoardViewRect.top;
    const A_RECT r = *f->get_rect(x + dx, y + dy);
    const bool held = paint == MapPaint::Static && look == MapLook::Plain && r.left >= 0 && r.top >= 0 &&
                      r.right <= BoardPicture.width && r.bottom <= BoardPicture.height;
    Listed.push_back(Placed{set, f, f->data, frame, x + dx, y + dy, look, tint, paint, P.object, r, held});
    return;
  }
  if (s != &BackSurface) {  // the city screen's surface keeps its own clip
    DrawLook(s, f, x, y, look, tint);
    return;
  }
  const A_RECT box = Intersect(*f->get_rect(x, y), ViewRect());
  if (Empty(box)) return;
  if (!P.dirtyMode || paint == MapPaint::Direct) {
    s->set_clip(&box);
    DrawLook(s, f, x, y, look, tint);
  } else if (paint == MapPaint::Marked) {
    s->set_clip(&box);
    DrawLook(s, f, x, y, look, tint);
    AddDirtyRect(box.left, box.top, box.right, box.bottom);
  } else {
    for (int32_t i = 0; i < ActiveDirtyRects.count; ++i) {
      const DirtyRect& d = ActiveDirtyRects.rects[i];
      const A_RECT clip = Intersect(box, A_RECT(d.x1, d.y1, d.x2, d.y2));
      if (Empty(clip)) continue;
      s->set_clip(&clip);
      DrawLook(s, f, x, y, look, tint);
    }
  }
  s->set_clip(nullptr);
}

// The board picture's window behind the view (from the ground layer when it holds the ground);
// with tint, darkened.
void TraceBackground(bool dark) {
  if (MapDrawTrace) MapDrawTrace({nullptr, -1, ViewPictureX, ViewPictureY, dark ? MapLook::Tinted : MapLook::Plain,
                                  DarkTint, MapPaint::Direct, -1, -1});
}

void DrawBackground(bool dark, bool everyFrame, A_SURFACE* picture = &BoardPicture) {
  TraceBackground(dark);
  if (picture->width <= 0) return;
  const int32_t w = BoardViewRect.right - BoardViewRect.left, h = BoardViewRect.bottom - BoardViewRect.top;
  auto blit = [&](const A_RECT& clip) {
    BackSurface.set_clip(&clip);
    if (dark)
      BackSurface.blit_tint(BoardViewRect.left, BoardViewRect.top, picture, ViewPictureX, ViewPictureY, w, h,
                            DarkTint, 0);
    else
      BackSurface.blit(BoardViewRect.left, BoardViewRect.top, picture, ViewPictureX, ViewPictureY, w, h);
  };
  if (FullRedraw || everyFrame) {
    blit(ViewRect());
  } else {
    for (int32_t i = 0; i < ActiveDirtyRects.count; ++i) {
      const DirtyRect& d = ActiveDirtyRects.rects[i];
      const A_RECT clip = Intersect(ViewRect(), A_RECT(d.x1, d.y1, d.x2, d.y2));
      if (!Empty(clip)) blit(clip);
    }
  }
  BackSurface.set_clip(nullptr);
}

void StartDrawing(int32_t cell) {
  const IsoPoint p = BoardCellToScreen(cell);
  ViewPictureX = p.x + BoardMap.originPictureX - BoardMap.cameraScreenX + BoardMap.viewLeft;
  ViewPictureY = p.y + BoardMap.originPictureY - BoardMap.cameraScreenY + BoardMap.viewTop;
  FrameTime = GameClock();
}

void AdvanceClocks(bool effects) {
  if (FrameTime - AnimCount8Time > kFlagStepMs) {
    AnimCount8 = (AnimCount8 + 1) % 8;
    AnimCount8Time = FrameTime;
  }
  if (effects && FrameTime - AnimCount16Time > kEffectStepMs) {
    AnimCount16 = (AnimCount16 + 1) % 16;
    AnimCount16Time = FrameTime;
  }
}

void AdvanceObjectAnimation(MapObjectRecord& o) {
  if (!o.animated || FrameTime - static_cast<uint32_t>(o.lastChange) <= static_cast<uint32_t>(o.interval)) return;
  ++o.animFrame;
  if (o.animFrame >= o.frameCount) o.animFrame = 0;
  o.lastChange = static_cast<int32_t>(FrameTime);
}

bool CellVisible(int32_t sx, int32_t sy) {
  return !(sx > BoardViewRect.right || sy > BoardViewRect.bottom || sx + kTileWidth < BoardViewRect.left ||
           sy + kTileHeight < BoardViewRect.top);
}

// The ground tile and the influence overlays of one cell, in drawing order: put(set, frame).
template <class PutPicture>
void ForGroundPictures(int32_t g, const int32_t (&frames)[4], PutPicture put) {
  const PictureSet* tile = &BoardPictures[PIC_GROUND];
  const PictureSet* fx = &BoardPictures[PIC_GROUNDEFFECT];
  if (g == 4 || g == 8 || g == 0) {
    put(tile, 0);
    if (g == 4) put(fx, frames[2]);
    if (g == 8) put(fx, frames[3]);
  } else {
    // A bit-1 or bit-2 overlay covers the whole diamond and replaces the tile.
    if (!(g & 1) && !(g & 2)) put(tile, 0);
    for (int b = 0; b < 4; ++b)
      if (g & (1 << b)) put(fx, frames[b]);
  }
}

void DrawGround(int32_t cell, int32_t sx, int32_t sy, MapLook look) {
  const CellState& s = CellStates[cell];
  P.cell = cell;
  ForGroundPictures(s.groundBits, s.groundFrame,
                    [&](const PictureSet* set, int32_t frame) { Put(set, frame, sx, sy, look, DarkTint); });
  P.cell = -1;
}

// ---- The ground layer --------------------------------------------------------------------------
// The plain and the walking drawings put the same ground under everything, frame after frame: the
// board picture with every cell's tile and influence overlays, most of them translucent. A copy of
// the board picture keeps that ground drawn in, redrawn only where a cell's ground changed, and the
// view takes its background from the copy in one blit. The ground is drawn in the order of the
// view's strips (rows of the screen from the top, each from the left), so overlapping edges blend
// as they would on the screen. The target pick (darkened, lit cells) draws the ground as before.

struct CellGround {
  int32_t bits;
  int32_t frames[4];
  bool operator==(const CellGround&) const = default;
};

struct GroundLayer {
  bool enabled = false;  // the stage's board picture is loaded (tests may set one up themselves)
  bool built = false;
  A_SURFACE surface;
  const uint8_t* source = nullptr;
  int32_t width = 0, height = 0;
  const MapCellRecord* cells = nullptr;
  const PictureSet* tileFrames = nullptr;
  const PictureSet* effectFrames = nullptr;
  std::vector<int32_t> order;      // the cells that hold ground, in drawing order
  std::vector<CellGround> ground;  // what is drawn in, per cell of `order`
  std::vector<A_RECT> box;         // where, on the board picture, per cell of `order`
  std::vector<int32_t> slot;       // per board cell, its place in `order` or -1
  // This frame: the places in `order` of the cells the view drew, and where the layer holds
  // ground the view leaves out (cells beyond its strips), in view coordinates.
  std::vector<int32_t> drawn;
  std::vector<uint8_t> seen;
  std::vector<A_RECT> foreign;
};
GroundLayer Layer;

// The scene: the ground layer with every held picture of the objects drawn in, in the drawing's
// order (see ComposeScene).
struct SceneLayer {
  bool built = false;
  A_SURFACE surface;
  std::vector<Placed> held;    // what is drawn in, in drawing order
  std::vector<A_RECT> stale;   // regions of the ground layer redrawn since
};
SceneLayer Scene;

A_RECT Union(const A_RECT& a, const A_RECT& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return A_RECT(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
}

CellGround GroundOf(int32_t cell) {
  const CellState& s = CellStates[cell];
  return CellGround{s.groundBits, {s.groundFrame[0], s.groundFrame[1], s.groundFrame[2], s.groundFrame[3]}};
}

// A cell's top-left drawing position on the board picture.
IsoPoint PicturePosition(int32_t cell) {
  const IsoPoint p = BoardCellToScreen(cell);
  return {p.x + BoardMap.originPictureX + BoardMap.viewLeft - BoardViewRect.left,
          p.y + BoardMap.originPictureY + BoardMap.viewTop - BoardViewRect.top};
}

A_RECT GroundBox(const CellGround& g, IsoPoint at) {
  A_RECT box(0, 0, 0, 0);
  ForGroundPictures(g.bits, g.frames, [&](const PictureSet* set, int32_t frame) {
    const A_PIC_FRAME* f = SetFrame(set, frame);
    if (!f || !f->data) return;
    const A_RECT r = *f->get_rect(at.x, at.y);
    box = Empty(box) ? r : A_RECT(std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                                  std::max(box.bottom, r.bottom));
  });
  return box;
}

// Draws the ground of every cell whose pictures meet `region` into the layer, inside it, over the
// board picture's pixels.
void RedrawLayer(const A_RECT& region) {
  const A_RECT r = Intersect(region, A_RECT(0, 0, Layer.width, Layer.height));
  if (Empty(r)) return;
  Layer.surface.set_clip(&r);
  Layer.surface.blit(r.left, r.top, &BoardPicture, r.left, r.top, r.right - r.left, r.bottom - r.top);
  void (*const trace)(const MapDrawEvent&) = MapDrawTrace;
  MapDrawTrace = nullptr;
  const Pass saved = P;
  P = Pass{};
  P.surface = &Layer.surface;
  for (size_t i = 0; i < Layer.order.size(); ++i) {
    if (Empty(Intersect(Layer.box[i], r))) continue;
    const IsoPoint at = PicturePosition(Layer.order[i]);
    DrawGround(Layer.order[i], at.x, at.y, MapLook::Plain);
  }
  P = saved;
  MapDrawTrace = trace;
  Layer.surface.set_clip(nullptr);
}

void BuildLayer() {
  if (Layer.surface.pixels) FreeSurface(&Layer.surface);
  CreateSurface(&Layer.surface, BoardPicture.width, BoardPicture.height);
  Layer.built = Layer.surface.pixels != nullptr;
  if (!Layer.built) return;
  Layer.surface.set_color_key(BoardPicture.color_key);  // blitted as the board picture is
  Layer.source = BoardPicture.pixels;
  Layer.width = BoardPicture.width;
  Layer.height = BoardPicture.height;
  Layer.cells = MapCells;
  Layer.tileFrames = &BoardPictures[PIC_GROUND];
  Layer.effectFrames = &BoardPictures[PIC_GROUNDEFFECT];
  Layer.order.clear();
  for (int32_t cell = 0; cell < BoardCellCount(); ++cell)
    if ((cell & (BoardMap.width - 1)) < BoardMap.columns && (cell >> BoardMap.widthShift) < BoardMap.rows &&
        CanHoldInfluence(cell))
      Layer.order.push_back(cell);
  auto rank = [](int32_t cell) {
    const int32_t column = cell & (BoardMap.width - 1), row = cell >> BoardMap.widthShift;
    return std::pair{column + row, column};
  };
  std::stable_sort(Layer.order.begin(), Layer.order.end(), [&](int32_t a, int32_t b) { return rank(a) < rank(b); });
  Layer.ground.clear();
  Layer.box.clear();
  Layer.slot.assign(size_t(BoardCellCount()), -1);
  for (int32_t cell : Layer.order) {
    Layer.slot[size_t(cell)] = int32_t(Layer.ground.size());
    Layer.ground.push_back(GroundOf(cell));
    Layer.box.push_back(GroundBox(Layer.ground.back(), PicturePosition(cell)));
  }
  Layer.seen.assign(Layer.order.size(), 0);
  RedrawLayer(A_RECT(0, 0, Layer.width, Layer.height));
  Scene.built = false;
}

// Brings the layer up to the cells' ground; false when the view draws its ground itself.
bool GroundLayerReady(int32_t cell) {
  if (!Layer.enabled || BoardPicture.width <= 0 || BoardPicture.bpp != 16 || !CellStates || !MapCells ||
      BoardMap.width <= 0)
    return false;
  // The layer is laid out for a view whose origin is the drawing's cell.
  const IsoPoint p = BoardCellToScreen(cell);
  if (p.x != ViewOriginX || p.y != ViewOriginY) return false;
  if (!Layer.built || Layer.source != BoardPicture.pixels || Layer.width != BoardPicture.width ||
      Layer.height != BoardPicture.height || Layer.cells != MapCells || !BoardPictures[PIC_GROUND].frames) {
    BuildLayer();
    return Layer.built;
  }
  for (size_t i = 0; i < Layer.order.size(); ++i) {
    const CellGround now = GroundOf(Layer.order[i]);
    if (now == Layer.ground[i]) continue;
    const IsoPoint at = PicturePosition(Layer.order[i]);
    const A_RECT after = GroundBox(now, at), region = Union(Layer.box[i], after);
    Layer.ground[i] = now;
    Layer.box[i] = after;
    RedrawLayer(region);
    // Many changes before the next full frame: the scene is redrawn whole.
    if (Scene.stale.size() < 64) Scene.stale.push_back(region);
    else Scene.stale.assign(1, A_RECT(0, 0, Layer.width, Layer.height));
  }
  return true;
}

// View coordinates of a rectangle on the board picture.
A_RECT OnView(const A_RECT& b) {
  const int32_t dx = ViewPictureX - BoardViewRect.left, dy = ViewPictureY - BoardViewRect.top;
  return A_RECT(b.left - dx, b.top - dy, b.right - dx, b.bottom - dy);
}

void DrawGroundStrips(int32_t from, int32_t cells, int32_t strips, bool targets, bool inLayer = false) {
  if (!CellStates || !MapCells) return;
  P.traceOnly = inLayer;
  Layer.drawn.clear();
  Layer.foreign.clear();
  WalkViewStrips(from, cells, strips, [&](int32_t cell) {
    const IsoPoint pos = CellScreenPosition(cell);
    const int32_t sx = pos.x - P.shiftX, sy = pos.y - P.shiftY;
    if (!CellVisible(sx, sy) || !CanHoldInfluence(cell)) return;
    const bool lit = !targets || (MethodPickMode == 0 && ReachArray && ReachArray[cell] != 0);
    DrawGround(cell, sx, sy, lit ? MapLook::Plain : MapLook::Tinted);
    if (inLayer && Layer.slot[size_t(cell)] >= 0) Layer.drawn.push_back(Layer.slot[size_t(cell)]);
  });
  P.traceOnly = false;
  if (!inLayer) return;
  // The layer holds every cell's ground; the view draws only its strips' cells.
  for (int32_t i : Layer.drawn) Layer.seen[size_t(i)] = 1;
  const A_RECT view = ViewRect();
  for (size_t i = 0; i < Layer.order.size(); ++i) {
    if (Layer.seen[i]) continue;
    const A_RECT r = Intersect(OnView(Layer.box[i]), view);
    if (!Empty(r)) Layer.foreign.push_back(r);
  }
  for (int32_t i : Layer.drawn) Layer.seen[size_t(i)] = 0;
}

// The ground the view shows inside clip (view coordinates): the layer's pixels, and where the
// layer holds ground the view leaves out, the board picture with the view's cells' ground.
void DrawViewGround(const A_RECT& clip) {
  const A_RECT view = ViewRect();
  const int32_t w = view.right - view.left, h = view.bottom - view.top;
  BackSurface.set_clip(&clip);
  BackSurface.blit(view.left, view.top, &Layer.surface, ViewPictureX, ViewPictureY, w, h);
  for (const A_RECT& f : Layer.foreign) {
    const A_RECT r = Intersect(f, clip);
    if (Empty(r)) continue;
    BackSurface.set_clip(&r);
    BackSurface.blit(view.left, view.top, &BoardPicture, ViewPictureX, ViewPictureY, w, h);
    for (int32_t i : Layer.drawn) {
      if (Empty(Intersect(OnView(Layer.box[size_t(i)]), r))) continue;
      const IsoPoint at = PicturePosition(Layer.order[size_t(i)]);
      const A_RECT b = OnView(A_RECT(at.x, at.y, at.x, at.y));
      const CellGround& g = Layer.ground[size_t(i)];
      ForGroundPictures(g.bits, g.frames, [&](const PictureSet* set, int32_t frame) {
        const A_PIC_FRAME* f = SetFrame(set, frame);
        if (f && f->data) f->draw_frame(&BackSurface, b.left, b.top);
      });
    }
  }
  BackSurface.set_clip(nullptr);
}

// Mends the view's ground where the layer holds more than the view draws (the plain drawing
// without the scene: the whole view, or only its dirty rectangles).
void MendViewGround() {
  if (Layer.foreign.empty()) return;
  if (P.dirtyMode == 0) {
    for (const A_RECT& f : Layer.foreign) DrawViewGround(f);
    return;
  }
  for (int32_t i = 0; i < ActiveDirtyRects.count; ++i) {
    const DirtyRect& d = ActiveDirtyRects.rects[i];
    for (const A_RECT& f : Layer.foreign) {
      const A_RECT clip = Intersect(f, A_RECT(d.x1, d.y1, d.x2, d.y2));
      if (!Empty(clip)) DrawViewGround(clip);
    }
  }
}

// ---- The scene -------------------------------------------------------------------------------
// Most of a full frame's pictures are the same every frame: cities, buildings, venues, signs and
// markers drawn plainly. The scene keeps them drawn into a copy of the ground layer; a full frame
// lists its pictures without drawing them (P.collect), mends the scene where the held ones changed,
// takes the view's window from it in one blit and then draws only the others (flags, pieces,
// highlighted and animated pictures). One of those is drawn over the window where no held picture
// comes after it on its box; elsewhere its box is drawn again as a whole, from the ground layer
// through every picture in order. Every pixel is the one the drawing in order gives.

bool IsOrdered(const std::vector<Placed>& v) {
  for (size_t i = 1; i < v.size(); ++i)
    if (v[i].object < v[i - 1].object) return false;
  return true;
}

// The regions of the board picture where the held pictures `now` differ from the scene's, per
// object; everything when the lists are not in object order.
std::vector<A_RECT> ChangedRegions(const std::vector<Placed>& now) {
  const std::vector<Placed>& was = Scene.held;
  if (!IsOrdered(was) || !IsOrdered(now)) return {A_RECT(0, 0, Layer.width, Layer.height)};
  std::vector<A_RECT> out;
  size_t i = 0, j = 0;
  while (i < was.size() || j < now.size()) {
    const int32_t object = i == was.size()   ? now[j].object
                           : j == now.size() ? was[i].object
                                             : std::min(was[i].object, now[j].object);
    size_t i2 = i, j2 = j;
    while (i2 < was.size() && was[i2].object == object) ++i2;
    while (j2 < now.size() && now[j2].object == object) ++j2;
    if (!std::equal(was.begin() + i, was.begin() + i2, now.begin() + j, now.begin() + j2)) {
      A_RECT r(0, 0, 0, 0);
      for (size_t k = i; k < i2; ++k) r = Union(r, was[k].box);
      for (size_t k = j; k < j2; ++k) r = Union(r, now[k].box);
      if (!Empty(r)) out.push_back(r);
    }
    i = i2, j = j2;
  }
  return out;
}

// Redraws `region` of the scene: the ground layer's pixels, then the held pictures over them.
void RedrawScene(const A_RECT& region, const std::vector<Placed>& held) {
  const A_RECT r = Intersect(region, A_RECT(0, 0, Layer.width, Layer.height));
  if (Empty(r)) return;
  A_SURFACE* s = &Scene.surface;
  s->set_clip(&r);
  s->blit(r.left, r.top, &Layer.surface, r.left, r.top, r.right - r.left, r.bottom - r.top);
  for (const Placed& p : held)
    if (!Empty(Intersect(p.box, r))) p.f->draw_frame(s, p.x, p.y);
  s->set_clip(nullptr);
}

// Brings the scene up to this frame's held pictures.
bool SceneReady(std::vector<Placed>& now) {
  if (!Scene.built || Scene.surface.width != Layer.width || Scene.surface.height != Layer.height) {
    if (Scene.surface.pixels) FreeSurface(&Scene.surface);
    CreateSurface(&Scene.surface, Layer.width, Layer.height);
    if (!Scene.surface.pixels) return false;
    Scene.surface.set_color_key(Layer.surface.color_key);
    Scene.stale.assign(1, A_RECT(0, 0, Layer.width, Layer.height));
    Scene.held.clear();
    Scene.built = true;
  }
  std::vector<A_RECT> regions = ChangedRegions(now);
  regions.insert(regions.end(), Scene.stale.begin(), Scene.stale.end());
  Scene.stale.clear();
  for (const A_RECT& r : regions) RedrawScene(r, now);
  Scene.held.swap(now);
  return true;
}

// Draws one listed picture onto the back buffer inside clip (in view coordinates).
void DrawListed(const Placed& p, const A_RECT& clip) {
  const A_RECT at = OnView(A_RECT(p.x, p.y, p.x, p.y));
  BackSurface.set_clip(&clip);
  DrawLook(&BackSurface, p.f, at.left, at.top, p.look, p.tint);
}

// The frame from the listed pictures: the scene's window, then what it does not hold.
void ComposeScene() {
  std::vector<Placed> held;
  for (const Placed& p : Listed)
    if (p.held) held.push_back(p);
  const A_RECT view = ViewRect();
  const int32_t w = view.right - view.left, h = view.bottom - view.top;
  auto onView = [&](const A_RECT& b) { return Intersect(OnView(b), view); };
  if (!SceneReady(held)) {  // no memory for the scene: everything drawn as listed
    DrawViewGround(view);
    for (const Placed& p : Listed)
      if (!Empty(onView(p.box))) DrawListed(p, onView(p.box));
    BackSurface.set_clip(nullptr);
    return;
  }
  BackSurface.set_clip(&view);
  BackSurface.blit(view.left, view.top, &Scene.surface, ViewPictureX, ViewPictureY, w, h);
  // The pictures the scene does not hold, in view; a held one after it on its box sends its box
  // to the regions drawn again, and so does a region it meets.
  struct Loose {
    size_t index;
    A_RECT box;  // in view coordinates
    bool again;
  };
  std::vector<Loose> loose;
  std::vector<size_t> heldInView;
  for (size_t i = 0; i < Listed.size(); ++i) {
    const A_RECT b = onView(Listed[i].box);
    if (Empty(b)) continue;
    if (Listed[i].held)
      heldInView.push_back(i);
    else
      loose.push_back(Loose{i, b, false});
  }
  std::vector<A_RECT> again = Layer.foreign;  // the scene's ground is not the view's there
  for (Loose& l : loose)
    for (size_t k : heldInView)
      if (k > l.index && !Empty(Intersect(onView(Listed[k].box), l.box))) {
        l.again = true;
        again.push_back(l.box);
        break;
      }
  for (bool grew = !again.empty(); grew;) {
    grew = false;
    for (Loose& l : loose) {
      if (l.again) continue;
      for (size_t r = 0; r < again.size() && !l.again; ++r) l.again = !Empty(Intersect(again[r], l.box));
      if (l.again) {
        again.push_back(l.box);
        grew = true;
      }
    }
  }
  for (const A_RECT& r : again) {
    DrawViewGround(r);
    for (const Placed& p : Listed) {
      const A_RECT clip = Intersect(onView(p.box), r);
      if (!Empty(clip)) DrawListed(p, clip);
    }
  }
  for (const Loose& l : loose)
    if (!l.again) DrawListed(Listed[l.index], l.box);
  BackSurface.set_clip(nullptr);
}

// Whether a full frame of the plain or walking drawing goes through the scene.
bool SceneFrame(bool layer) {
  return layer && P.dirtyMode == 0 && !BackSurface.discard_draws && BoardViewRect.right > BoardViewRect.left &&
         BoardViewRect.bottom > BoardViewRect.top;
}

// The look of a picture: dark when a target pick leaves it out, half when highlighted.
struct ObjectLook {
  bool dark = false;
  bool highlight = false;
  MapLook look() const { return dark ? MapLook::Tinted : (highlight ? MapLook::Half : MapLook::Plain); }
  // Static pictures turn into marked ones while half-blended.
  MapPaint paint(MapPaint normal) const { return highlight && !dark ? MapPaint::Marked : normal; }
};

int32_t CityLevel(int city) { return std::clamp(CityRecords[city].level, 0, 3); }

void DrawCity(int index, int32_t sx, int32_t sy, const ObjectLook& ol, bool hitFrames) {
  const MapObjectRecord& o = MapObjects[index];
  const int c = ObjectCityTable[index].city;
  if (c < 0 || c >= CITY_COUNT) return;
  const CitySiteRecord& site = CitySiteRecords[c];
  const int kind = std::clamp(site.cityKind, 0, 3);
  const int slots = std::clamp(site.slotCount, 0, BUILDING_SLOTS);
  const PictureSet* ground = &BoardPictures[PIC_MAP_GROUND];
  const int32_t base = o.frame + 24 * CityLevel(c);
  Put(ground, base, sx, sy, ol.look(), DarkTint, ol.paint(MapPaint::Static));
  // The farther building first.
  const bool lastFirst = kind == 0 || kind == 3;
  for (int n = 0; n < slots; ++n) {
    const int k = lastFirst ? slots - 1 - n : n;
    const int32_t b = CityRecords[c].buildings[k];
    if (b < 0) continue;
    const PictureSet* set = BuildingPictures(c, b, kind);
    const int32_t bx = sx + BuildingStepX[kind] * k, by = sy + BuildingStepY[kind] * k;
    if (hitFrames && P.dirtyMode && lastFirst && BuildingHitFlag && BuildingHitTable[c][k] &&
        BuildingPictureRecords[b].frameCount != 0)
      Put(set, BuildingHitCount, bx, by, MapLook::Plain, 0, MapPaint::Marked);
    else
      Put(set, 0, bx, by, ol.look(), DarkTint, ol.paint(MapPaint::Static));
  }
  Put(ground, base + 1, sx, sy, ol.look(), DarkTint, ol.paint(MapPaint::Static));
  const int32_t owner = CityRecords[c].owner;
  if (owner >= 0) {
    const int row = std::max(slots, 1) - 1;
    Put(&BoardPictures[PIC_MAP_FLAG], AnimCount8 + 8 * std::min(owner, 7), sx + FlagOffsetX[row][kind],
        sy + FlagOffsetY[row][kind], ol.look(), DarkTint, MapPaint::Marked);
  }
}

// A master's piece with its effect overlays; tint is PieceTint, DarkTint or unused.
void DrawPiece(int master, int32_t frame, int32_t sx, int32_t sy, bool dark) {
  const MasterRecord& m = MasterRecords[master];
  const MapLook fxLook = dark ? MapLook::Tinted : MapLook::Plain;
  auto effect = [&](int set, int32_t f) { Put(&BoardPictures[set], f, sx, sy, fxLook, DarkTint, MapPaint::Marked); };
  if (m.tollBoostDays > 0) effect(PIC_EFFECT48, AnimCount16);
  if (dark)
    Put(&PiecePictures[master], frame, sx, sy, MapLook::Tinted, DarkTint, MapPaint::Marked);
  else if (m.card22Days > 0)
    Put(&PiecePictures[master], frame, sx, sy, MapLook::Tinted, PieceTint, MapPaint::Marked);
  else
    Put(&PiecePictures[master], frame, sx, sy, MapLook::Plain, 0, MapPaint::Marked);
  if (m.immunityDays > 0) effect(PIC_EFFECT47, AnimCount16);
  if (m.passGainDays > 0)
    effect(PIC_EFFECT45, AnimCount16);
  else if (m.passLossDays > 0)
    effect(PIC_EFFECT46, AnimCount16);
  if (m.cardSitOutTurns != 0 || m.moveCancelled != 0) effect(PIC_EFFECT49, AnimCount16);
  if (m.tollBoostDays > 0) effect(PIC_EFFECT48, AnimCount16 + 16);
}

bool PieceShown(int master) {
  return master >= 0 && master < MASTER_COUNT && !MasterRecords[master].eliminated;
}

// The walk's progress and step deltas, or the slide's while one runs.
void WalkOffset(int32_t* p, int32_t* dx, int32_t* dy) {
  if (SlideState.linkActive || SlideState.warp) {
    *p = SlideState.progress;
    *dx = SlideState.stepX;
    *dy = SlideState.stepY;
  } else {
    *p = WalkState.progress;
    *dx = WalkState.stepX;
    *dy = WalkState.stepY;
  }
}

// Kinds shared by the board drawings: everything but cities and pieces.
void DrawSceneryObject(const MapObjectRecord& o, int32_t sx, int32_t sy, bool dark, bool highlight) {
  const MapLook look = dark ? MapLook::Tinted : MapLook::Plain;
  switch (o.kind) {
    case 1:
      if (ObjectPicturesLoaded)
        Put(&MapObjectPictures, o.frame, o.x - ViewPictureX + BoardViewRect.left, o.y - ViewPictureY + BoardViewRect.top,
            look, DarkTint);
      break;
    case kObjSign:
    case 6:
    case 7:
      Put(&BoardPictures[PIC_MAP_MAPOBJ], o.animFrame + o.frame, sx, sy, look, DarkTint, MapPaint::Marked);
      break;
    case kObjVenue: {
      const ObjectLook ol{dark, highlight};
      Put(&BoardPictures[PIC_MAP_PUBLIC], o.frame, sx, sy, ol.look(), DarkTint, ol.paint(MapPaint::Static));
      break;
    }
    case kObjRoadMarker: {
      if (dark || !CellStates || !BoardCellInMap(o.cell)) break;  // a target pick shows icons only for cells
      const CellState& s = CellStates[o.cell];
      for (int i = 0; i < std::min(s.markerCount, kMarkerListSlots); ++i)
        Put(&BoardPictures[PIC_GROUNDEFFECT], s.markerFrame[i], sx, sy - kMarkerRise * i);
      break;
    }
    case kObjGate:
      Put(&BoardPictures[PIC_MAP_MAPOBJ], o.animFrame + o.frame, sx, sy, look, DarkTint);
      break;
    default:
      break;
  }
}

void DrawObjectsAndAnimate(void (*draw)(int, int), int skip) {
  for (int i = 0; i < kMaxMapObjects && MapObjects[i].kind != kObjEnd; ++i) {
    if (i == skip) continue;
    P.object = i;
    draw(i, P.dirtyMode);
    P.object = -1;
    AdvanceObjectAnimation(MapObjects[i]);
  }
}

// Nothing reaches the back buffer (self-play without drawing) and nobody traces the drawing: a
// board drawing only moves on what the game sees of it (the view's origin and the frame time, set
// before this, the objects' animation frames and the clocks). True when it did so.
bool AnimateWithoutDrawing(bool effects) {
  if (!BackSurface.discard_draws || MapDrawTrace) return false;
  for (int i = 0; i < kMaxMapObjects && MapObjects[i].kind != kObjEnd; ++i) AdvanceObjectAnimation(MapObjects[i]);
  AdvanceClocks(effects);
  return true;
}

}  // namespace

void UseGroundLayer(bool use) {
  Layer.enabled = use;
  Layer.built = false;
  Layer.order.clear();
  Layer.ground.clear();
  if (Layer.surface.pixels) FreeSurface(&Layer.surface);
  Scene.built = false;
  Scene.held.clear();
  Scene.stale.clear();
  if (Scene.surface.pixels) FreeSurface(&Scene.surface);
}

const PictureSet* BuildingPictures(int city, int32_t kind, int cityKind) {
  if (kind < 0 || kind >= BUILDING_COUNT || cityKind < 0 || cityKind >= CITY_KINDS) return nullptr;
  BuildingPictureRecord& r = BuildingPictureRecords[kind];
  // A failed load is remembered as loaded with an empty set: one try per stage, not one per frame.
  if (!r.loaded[cityKind]) Cities.LoadCityBuildingPictures(city);
  return static_cast<const PictureSet*>(r.pictures[cityKind]);
}

// ---- The normal drawing ------------------------------------------------------------------------

void DrawMapObject(int index, int dirtyMode) {
  if (index < 0 || index >= kMaxMapObjects) return;
  const MapObjectRecord& o = MapObjects[index];
  const IsoPoint pos = CellScreenPosition(o.cell);
  int32_t sx = pos.x - P.shiftX, sy = pos.y - P.shiftY;
  const int saved = P.dirtyMode;
  P.dirtyMode = dirtyMode;
  const bool highlight = ObjectCityTable[index].highlight != 0;
  if (o.kind == kObjCity) {
    DrawCity(index, sx, sy, ObjectLook{false, highlight}, true);
  } else if (o.kind == kObjPiece) {
    const int m = o.frame;
    if (PieceShown(m)) {
      const int32_t facing = MasterRecords[m].facing;
      int32_t frame = o.animFrame + 8 * facing;
      // The walking view has already moved every other object by the walk's offset.
      if (TurnPhase == 2 && P.variant != Variant::Moving) {
        int32_t p, dx, dy;
        WalkOffset(&p, &dx, &dy);
        if (m != CurrentMaster) {
          sx -= p * dx;
          sy -= p * dy;
        } else {
          frame = 32 + 8 * facing + p;
        }
      }
      DrawPiece(m, frame, sx, sy, false);
    }
  } else {
    DrawSceneryObject(o, sx, sy, false, highlight);
  }
  P.dirtyMode = saved;
}

void DrawBoardMap(int32_t cell) {
  P = Pass{};
  P.dirtyMode = FullRedraw ? 0 : 1;
  StartDrawing(cell);
  if (AnimateWithoutDrawing(true)) return;
  const bool layer = GroundLayerReady(cell);
  const bool scene = SceneFrame(layer);
  if (scene)
    TraceBackground(false);
  else
    DrawBackground(false, false, layer ? &Layer.surface : &BoardPicture);
  DrawGroundStrips(cell, 0, 0, false, layer);
  if (layer && !scene) MendViewGround();
  Listed.clear();
  P.collect = scene;
  DrawObjectsAndAnimate(DrawMapObject, -1);
  P.collect = false;
  if (scene) ComposeScene();
  AdvanceClocks(true);
}

// ---- While a piece walks or slides -------------------------------------------------------------

void DrawMapObjectMoving(int index) {
  if (index < 0 || index >= kMaxMapObjects) return;
  const MapObjectRecord& o = MapObjects[index];
  if (o.kind != kObjPiece || o.frame != CurrentMaster) {
    DrawMapObject(index, 0);
    return;
  }
  const int m = o.frame;
  if (!PieceShown(m)) return;
  // The walker stays where the view follows it: no offset.
  const IsoPoint pos = CellScreenPosition(o.cell);
  const int32_t facing = MasterRecords[m].facing;
  int32_t p, dx, dy;
  WalkOffset(&p, &dx, &dy);
  int32_t frame;
  if (TurnPhase != 2) {
    frame = o.animFrame + 8 * facing;
  } else if (SlideState.linkActive) {
    frame = 128 + facing;
  } else if (SlideState.warp) {
    Put(&BoardPictures[PIC_MAP_MAPOBJ], o.animFrame + 8, pos.x, pos.y, MapLook::Plain, 0, MapPaint::Direct);
    frame = o.animFrame + 8 * facing;
  } else {
    const bool onFreeStep = IsFreeStepCell1(MasterRecords[m].cell) != 0;
    const bool change = p >= 4 && WalkState.freeStepChange;
    frame = (onFreeStep != change ? 96 : 32) + 8 * facing + p;
  }
  DrawPiece(m, frame, pos.x, pos.y, false);
}

void DrawBoardMapMoving(int32_t cell) {
  P = Pass{};
  P.variant = Variant::Moving;
  P.dirtyMode = 0;
  StartDrawing(cell);
  int32_t p, dx, dy;
  WalkOffset(&p, &dx, &dy);
  ViewPictureX += p * dx;
  ViewPictureY += p * dy;
  if (AnimateWithoutDrawing(true)) return;
  const bool layer = GroundLayerReady(cell);
  const bool scene = SceneFrame(layer);
  if (scene)
    TraceBackground(false);
  else
    DrawBackground(false, true, layer ? &Layer.surface : &BoardPicture);
  const bool sliding = SlideState.linkActive || SlideState.warp;
  P.shiftX = p * dx;
  P.shiftY = p * dy;
  if (sliding)
    DrawGroundStrips(SlideState.anchorCell, SlideState.stripCells, SlideState.stripCount, false, layer);
  else
    DrawGroundStrips(cell, 0, 0, false, layer);
  if (layer && !scene) MendViewGround();
  // The sliding piece is drawn last, over everything it passes.
  const int skip = sliding ? SlideState.pieceObject : -1;
  Listed.clear();
  P.collect = scene;
  DrawObjectsAndAnimate([](int i, int) { DrawMapObjectMoving(i); }, skip);
  if (skip >= 0 && skip < kMaxMapObjects && MapObjects[skip].kind != kObjEnd) {
    P.object = skip;
    DrawMapObjectMoving(skip);
    P.object = -1;
    AdvanceObjectAnimation(MapObjects[skip]);
  }
  P.collect = false;
  if (scene) ComposeScene();
  AdvanceClocks(true);
}

// ---- While a stratagem target is picked --------------------------------------------------------

void DrawMapObjectTargets(int index, int dirtyMode) {
  if (index < 0 || index >= kMaxMapObjects) return;
  const MapObjectRecord& o = MapObjects[index];
  const IsoPoint pos = CellScreenPosition(o.cell);
  const int saved = P.dirtyMode;
  P.dirtyMode = dirtyMode;
  const bool candidate = MethodPickHighlight[index] != 0;
  if (o.kind == kObjCity) {
    DrawCity(index, pos.x, pos.y, ObjectLook{!candidate, false}, false);
  } else if (o.kind == kObjPiece) {
    const int m = o.frame;
    if (PieceShown(m)) DrawPiece(m, o.animFrame + 8 * MasterRecords[m].facing, pos.x, pos.y, !candidate);
  } else if (o.kind == kObjRoadMarker) {
    if (MethodPickMode == 0) DrawSceneryObject(o, pos.x, pos.y, false, false);
  } else {
    DrawSceneryObject(o, pos.x, pos.y, true, false);
  }
  P.dirtyMode = saved;
}

void DrawBoardMapTargets(int32_t cell) {
  P = Pass{};
  P.variant = Variant::Targets;
  P.dirtyMode = FullRedraw ? 0 : 1;
  StartDrawing(cell);
  if (AnimateWithoutDrawing(false)) return;
  DrawBackground(true, false);
  DrawGroundStrips(cell, 0, 0, true);
  DrawObjectsAndAnimate(DrawMapObjectTargets, -1);
  AdvanceClocks(false);
}

// ---- The city screen's view of a city's surroundings -------------------------------------------

void DrawCityObjectOn(A_SURFACE* surface, int object) {
  if (!surface || object < 0 || object >= kMaxMapObjects || MapObjects[object].kind != kObjCity) return;
  const Pass saved = P;
  P.surface = surface;
  P.object = object;
  const IsoPoint pos = CellScreenPosition(MapObjects[object].cell);
  DrawCity(object, pos.x, pos.y, ObjectLook{MethodPickHighlight[object] == 0, false}, false);
  P = saved;
}

void DrawCityAreaMap(A_SURFACE* surface, int city) {
  if (!surface || city < 0 || city >= CITY_COUNT || !CellStates) return;
  P = Pass{};
  P.surface = surface;
  WalkViewStrips(CitySiteRecords[city].cell, 0, 0, [&](int32_t cell) {
    const IsoPoint pos = CellScreenPosition(cell);
    if (!CellVisible(pos.x, pos.y) || !CanHoldInfluence(cell)) return;
    P.cell = cell;
    Put(CityAreaPictureSet, ReachArray && ReachArray[cell] != 0 ? 15 : 16, pos.x, pos.y);
    P.cell = -1;
  });
  for (int i = 0; i < kMaxMapObjects && MapObjects[i].kind != kObjEnd; ++i)
    if (MapObjects[i].kind == kObjCity) DrawCityObjectOn(surface, i);
  P = Pass{};
}
