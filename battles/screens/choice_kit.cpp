/*
 * Sets up and tears down the pictures and surfaces that a set-up screen draws with, runs one
 * ChoiceMember through a ChoiceFrame, and shades pool rows in place. The two slot functions move a
 * general between the caller's hand and slot, and both report the result only by changing those
 * two references.
 */
#include "battles/screens/choice_kit.h"

#include <algorithm>

#include "a_lib/a_pic.h"

ChoiceResources::ChoiceResources(const char* screenSet, int32_t panelW, int32_t panelH) {
  LoadPictureSet(&screen, screenSet, -1, 0);
  LoadPictureSet(&genList, "interface\\citygenlist", 35, 1);
  LoadPictureSet(&portraits, "man\\general", -1, 0);
  CreateSurface(&pool, CHOICE_POOL_W, CHOICE_POOL_H);
  for (A_SURFACE& p : panels) CreateSurface(&p, panelW, panelH);
}

ChoiceResources::~ChoiceResources() {
  for (A_SURFACE& p : panels) FreeSurface(&p);
  FreeSurface(&pool);
  for (PictureSet* s : {&portraits, &genList, &screen})
    if (s->frames) FreePictureSet(s);
}

int32_t RunChoiceScreen(ChoiceMember& member, ChoiceResources& res) {
  ChoiceFrame frame(member);
  frame.SetHeldCardPictures(&res.genList, 0, nullptr);  // frame 35 loaded alone
  return frame.Run();
}

void ShadeChoiceRow(A_SURFACE* s, int32_t y, int32_t h, bool red) {
  constexpr uint16_t kRed = 0x7C00;
  for (int32_t r = std::max(0, y); r < std::min(s->height, y + h); ++r) {
    auto* px = reinterpret_cast<uint16_t*>(s->row(r));
    for (int32_t c = 0; c < s->width; ++c) {
      if (px[c] == SURFACE_COLOUR_KEY) continue;
      // The mask removes the bits that the shift pushes from one 5-bit channel into the next:
      // 0x7FFF becomes 0x3DEF. Red then adds 0x3C00, which cannot overflow its halved channel.
      const uint16_t half = static_cast<uint16_t>((px[c] >> 1) & 0x3DEF);
      px[c] = red ? static_cast<uint16_t>(half + ((kRed >> 1) & 0x3DEF)) : half;
    }
  }
}

bool TakeOrPutChoiceSlot(HeldItem& held, int32_t& slot) {
  if (held.kind == HeldItem::None) {
    if (slot == -1) return false;
    held = HeldItem{HeldItem::General, slot, HeldItem::Slot, 0};
    slot = -1;
    return true;
  }
  const int32_t former = slot;
  slot = held.id;
  // A swapped-out general is held with no home, so PutBackChoiceSlot empties the hand without
  // refilling the slot.
  held = former == -1 ? HeldItem{} : HeldItem{HeldItem::General, former, HeldItem::Nowhere, -1};
  return true;
}

void PutBackChoiceSlot(HeldItem& held, int32_t& slot) {
  if (held.from == HeldItem::Slot && slot == -1) slot = held.id;
  held = HeldItem{};
}
