// Pixel-exact picking on the board view.
#include "board/map/map_pick.h"

#include <algorithm>

#include "a_lib/a_pic.h"
#include "board/board_globals.h"
#include "board/map/board_map.h"
#include "board/map/board_pictures.h"
#include "board/map/map_draw.h"
#include "board/map/map_view.h"
#include "foundation/picture_helpers.h"
#include "foundation/records.h"

namespace {

// BeginPick sets these three and PickPixel and Hits read them, so a test belongs to the latest
// BeginPick; a second pick started in between would move the point under the first.
int32_t PickX = 0, PickY = 0;
bool PickReady = false;

// Clears the scratch surface and clips it to the one pixel under the point.
void BeginPick(int32_t x, int32_t y) {
  // PickPixel checks nothing itself, so depth and bounds are settled here. A point at x =
  // ScreenCopy.width is refused, and every Hits that follows returns false.
  PickReady = ScreenCopy.pixels && ScreenCopy.bpp == 16 && x >= 0 && y >= 0 && x < ScreenCopy.width &&
              y < ScreenCopy.height;
  if (!PickReady) return;
  PickX = x;
  PickY = y;
  // The last pick left its one-pixel clip on the surface, so that is lifted before the clear. The
  // clear also wipes any screen kept in ScreenCopy, which its user must draw again after a pick.
  ScreenCopy.set_clip(nullptr);
  ScreenCopy.clear();
  const A_RECT one(x, y, x + 1, y + 1);
  ScreenCopy.set_clip(&one);
}

uint16_t& PickPixel() { return reinterpret_cast<uint16_t*>(ScreenCopy.row(PickY))[PickX]; }

// Draws one candidate; a hit when the pixel is no longer empty. The pixel is emptied again so every
// candidate is tested alone.
bool Hits(const PictureSet* set, int32_t frame, int32_t x, int32_t y) {
  if (!PickReady) return false;
  const A_PIC_FRAME* f = SetFrame(set, frame);
  if (!f || !f->data) return false;
  f->draw_frame(&ScreenCopy, x, y);
  // Empty means the value 0, so a picture pixel that is itself 0 counts as a gap and lets the
  // point fall through to what lies behind.
  if (PickPixel() == 0) return false;
  PickPixel() = 0;
  return true;
}

void SetCityTarget(int city) {
  MethodUseState.targetCity = city;
  MethodUseState.unusedWord = MethodUseState.targetVenue = -1;
  MethodUseState.targetCell = MethodUseState.targetMaster = -1;
}

// Back part, buildings from the last slot down, front part: 1 when any of them hits.
bool CityHits(int index) {
  const int c = ObjectCityTable[index].city;
  if (c < 0 || c >= CITY_COUNT) return false;
  const CitySiteRecord& site = CitySiteRecords[c];
  const int kind = std::clamp(site.cityKind, 0, 3);
  const PictureSet* ground = &BoardPictures[PIC_MAP_GROUND];
  // Each city level lies 24 frames further on, with the front part right after the back. An object
  // frame of 2 at level 2 gives 50 for the back and 51 for the front.
  const int32_t base = MapObjects[index].frame + 24 * std::clamp(CityRecords[c].level, 0, 3);
  const IsoPoint pos = CellScreenPosition(MapObjects[index].cell);
  bool hit = Hits(ground, base, pos.x, pos.y);
  for (int k = std::clamp(site.slotCount, 0, BUILDING_SLOTS) - 1; k >= 0; --k) {
    const int32_t b = CityRecords[c].buildings[k];
    // An empty slot is skipped but still counts in the offset: the building in slot 2 stands two
    // steps from the corner whether or not slot 1 is built.
    if (b < 0) continue;
    hit |= Hits(BuildingPictures(c, b, kind), 0, pos.x + BuildingStepX[kind] * k, pos.y + BuildingStepY[kind] * k);
  }
  hit |= Hits(ground, base + 1, pos.x, pos.y);
  return hit;
}

}  // namespace

// The point parameters are not read: the pixel tested is the one the last BeginPick stored, so
// that call must come first.
void PickObjectPixel(int index, int32_t, int32_t) {
  if (index < 0 || index >= kMaxMapObjects) return;
  const MapObjectRecord& o = MapObjects[index];
  if (o.kind == kObjCity) {
    if (CityHits(index)) SetCityTarget(ObjectCityTable[index].city);
  } else if (o.kind == kObjVenue) {
    const IsoPoint pos = CellScreenPosition(o.cell);
    if (Hits(&BoardPictures[PIC_MAP_PUBLIC], o.frame, pos.x, pos.y)) {
      // A venue owns four consecutive frames, so frames 8 to 11 all name venue 2.
      MethodUseState.targetVenue = o.frame / 4;
      MethodUseState.targetCity = MethodUseState.unusedWord = -1;
      MethodUseState.targetCell = MethodUseState.targetMaster = -1;
    }
  }
}

void PickMapObjectAtCursor(int32_t x, int32_t y) {
  ResetMethodTargets();
  MethodUseState.targetMaster = -1;
  BeginPick(x, y);
  if (!PickReady || !MapCells) return;
  WalkViewStrips(BoardMap.cameraCell, 0, 0, [&](int32_t cell) {
    if (!CanHoldInfluence(cell)) return;
    const IsoPoint pos = CellScreenPosition(cell);
    if (!Hits(&BoardPictures[PIC_GROUND], 0, pos.x, pos.y)) return;
    MethodUseState.targetCity = MethodUseState.unusedWord = MethodUseState.targetVenue = -1;
    MethodUseState.targetMaster = -1;
    MethodUseState.targetCell = cell;
  });
  // Objects are tested after the ground, so a city or venue that colours the pixel replaces the
  // cell chosen above.
  for (int i = 0; i < kMaxMapObjects && MapObjects[i].kind != kObjEnd; ++i) PickObjectPixel(i, x, y);
}

int PickMasterPieceAt(int32_t x, int32_t y) {
  BeginPick(x, y);
  MethodUseState.targetMaster = -1;
  for (int i = 0; PickReady && i < kMaxMapObjects && MapObjects[i].kind != kObjEnd; ++i) {
    const MapObjectRecord& o = MapObjects[i];
    const int m = o.frame;
    if (o.kind != kObjPiece || m < 0 || m >= MASTER_COUNT || MasterRecords[m].eliminated) continue;
    const IsoPoint pos = CellScreenPosition(o.cell);
    // A piece has eight frames for each facing: facing 2 with animation frame 3 draws frame 19.
    if (Hits(&PiecePictures[m], o.animFrame + 8 * MasterRecords[m].facing, pos.x, pos.y))
      MethodUseState.targetMaster = m;
  }
  return MethodUseState.targetMaster != -1;
}

int PickCityAt(int32_t x, int32_t y) {
  BeginPick(x, y);
  // Only the city is reset here; the other targets change only when a city is hit, through
  // SetCityTarget.
  MethodUseState.targetCity = -1;
  for (int i = 0; PickReady && i < kMaxMapObjects && MapObjects[i].kind != kObjEnd; ++i)
    if (MapObjects[i].kind == kObjCity && CityHits(i)) SetCityTarget(ObjectCityTable[i].city);
  return MethodUseState.targetCity != -1;
}
