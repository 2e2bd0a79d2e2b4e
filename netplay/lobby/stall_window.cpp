/*
 * Lets the user rearrange and price the four things on his sale stall, in a modal loop over the
 * lobby panels. RunStallWindow copies the account's stall into a StallWork, which presses, drops
 * and price edits then change; CommitStall writes it to OwnAccount when OK is released. A frame
 * draws the backdrop, the panels and the window, then handles the press or release, and last draws
 * the held picture on top. LobbyLock guards the account and DragState and is not recursive, so
 * DrawStallWindow, which takes it, must be called without it, while CommitStall expects it held.
 */
#include "netplay/lobby/stall_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "netplay/lobby/account_panel.h"
#include "netplay/lobby/lobby_data.h"
#include "netplay/lobby/lobby_input.h"
#include "netplay/lobby/lobby_kit.h"
#include "netplay/lobby/lobby_resources.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/lobby/lobby_utils.h"
#include "netplay/lobby/top_panel.h"

namespace {

constexpr int32_t kWhite = 0x7FFF;
constexpr int32_t kCell = 29;
// Frames of "csnet\CServer" and "csnet\CButton"; the window's top.
constexpr int32_t kStallWindow = 53, kStallOk = 38;
constexpr int32_t kStallTop = 100;

int32_t StallSlotX(int32_t j) { return 387 + 60 * (j % 2); }
int32_t StallSlotY(int32_t j) { return 262 + 52 * (j / 2); }
// The held thing lies on the window's slot j (strictly inside its cell).
bool OverStallSlot(int32_t j) {
  const int32_t x = StallSlotX(j), y = StallSlotY(j), cx = InputState.CursorX, cy = InputState.CursorY;
  // Strict on both sides, so a cell of 29 takes 28 pixels: slot 0 takes x 388 to 415.
  return cx > x && cx < x + kCell && cy > y && cy < y + kCell;
}
bool OverStallPrice(int32_t j) {
  const int32_t x = 372 + 60 * (j % 2), y = 295 + 52 * (j / 2);
  return MouseInRect(x, y, x + 56, y + 12);
}

void DrawStallWindow(const StallWork& work) {
  DrawPanelFrame(LobbyRes.server, kStallWindow, &BackSurface, 0, kStallTop);
  std::lock_guard<std::mutex> hold(LobbyLock);
  for (int32_t j = 0; j < 4; ++j) {
    const StallSlot& slot = work.slots[j];
    if (slot.kind == -1 || slot.index == -1) continue;
    DrawLobbyIcon(&BackSurface, GetOwnItemPicture(slot.kind, slot.index), StallSlotX(j), StallSlotY(j));
    char price[16];
    std::snprintf(price, sizeof price, "%u", static_cast<uint32_t>(std::max<int64_t>(work.prices[j], 0)));
    DrawTextRightAligned(price, StallSlotX(j) + 40, StallSlotY(j) + 33, kWhite, &BackSurface);
  }
}

// The OK button's look under the cursor; true when it was released over it.
bool StallOkButton() {
  A_PIC_FRAME* f = LobbyFrame(LobbyRes.button, kStallOk);
  if (!f) return false;
  const A_RECT box = *f->get_rect(0, kStallTop);
  const bool over = MouseInRect(box.left, box.top, box.right - 1, box.bottom - 1);
  int32_t shown = kStallOk;
  if (over && InputState.LeftButton == 1) {
    shown = kStallOk + 2;
    PlayLobbySound(0, 0);
  } else if (over) {
    shown = kStallOk + 1;
  }
  DrawPanelFrame(LobbyRes.button, shown, &BackSurface, 0, kStallTop);
  return over && InputState.LeftButton == 2;
}

// The window stays on screen behind the price field while it is edited.
const StallWork* ShownStall = nullptr;
// The backdrop that was current before a price edit. DrawStallBackdrop runs it first and draws the
// window over it; RunStallWindow puts it back after the edit.
LobbyBackdrop PanelsBackdrop = nullptr;
void DrawStallBackdrop() {
  if (PanelsBackdrop) PanelsBackdrop();
  if (ShownStall) DrawStallWindow(*ShownStall);
}

}  // namespace

StallWork StallWorkFromAccount() {
  StallWork w{};
  for (int32_t j = 0; j < 4; ++j) {
    w.slots[j] = OwnAccount.stall[j];
    w.prices[j] = OwnAccount.stallPrices[j];
  }
  return w;
}

bool DropOnStallSlot(StallWork& work, int32_t j, int16_t kind, int16_t index) {
  if (j < 0 || j >= 4) return false;
  for (int32_t k = 0; k < 4; ++k)
    if (k != j && work.slots[k].kind == kind && work.slots[k].index == index) return false;
  work.slots[j] = {kind, index};
  work.prices[j] = 0;
  return true;
}

void SetStallPriceText(StallWork& work, int32_t j, const char* text) {
  if (j < 0 || j >= 4 || !text || !text[0]) return;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 10);
  // strtoull also takes leading blanks and a sign, and would turn -5 into a huge value, so the
  // first character must be a digit. Trailing text is dropped, so 12ab gives 12.
  const bool number = end != text && text[0] >= '0' && text[0] <= '9';
  work.prices[j] = number ? static_cast<int64_t>(std::min<unsigned long long>(v, 999999999ULL)) : 0;
}

bool CommitStall(const StallWork& work) {
  StallSlot slots[4];
  uint32_t prices[4];
  for (int32_t j = 0; j < 4; ++j) {
    // A slot with either half at -1 is made wholly empty at price 0 before the comparison. This
    // keeps the -1 of a lifted slot from becoming 4294967295 in the unsigned price.
    const bool holds = work.slots[j].kind != -1 && work.slots[j].index != -1;
    slots[j] = holds ? work.slots[j] : StallSlot{-1, -1};
    prices[j] = holds && work.prices[j] > 0 ? static_cast<uint32_t>(work.prices[j]) : 0;
  }
  bool same = true;
  for (int32_t j = 0; j < 4; ++j)
    same = same && slots[j].kind == OwnAccount.stall[j].kind && slots[j].index == OwnAccount.stall[j].index &&
           prices[j] == OwnAccount.stallPrices[j];
  if (same) return false;
  std::copy(slots, slots + 4, OwnAccount.stall);
  std::copy(prices, prices + 4, OwnAccount.stallPrices);
  SendOwnProfile();
  return true;
}

void RunStallWindow() {
  StallWork work;
  {
    std::lock_guard<std::mutex> hold(LobbyLock);
    if (InRoom) {
      const int32_t lines[2] = {100, 101};
      SetLobbyMessageLines(lines, 2);
      return;
    }
    work = StallWorkFromAccount();
  }
  for (bool done = false; !done;) {
    PollLobbyInput();
    DrawLobbyBackdrop();
    {
      std::lock_guard<std::mutex> hold(LobbyLock);
      if (AccountPanelDirty.exchange(0)) DrawLobbyAccount();
      // PresentLobbyTopPanel(0) copies the panel without redrawing it, so a dirty one has to be
      // redrawn here first.
      if (TopPanelDirty.exchange(0)) DrawLobbyTopPanel();
    }
    DrawLobbyLeftPanel(0);
    PresentLobbyTopPanel(0);
    HandleGeneralsGrid(0);
    HandleItemsTab(0);
    DrawStallWindow(work);
    const bool ok = StallOkButton();
    const int32_t button = InputState.LeftButton;
    bool held;
    {
      // Read after the grid and the items tab have run, so a thing picked up there in this frame
      // already counts as held and the same press does not also lift one off the stall.
      std::lock_guard<std::mutex> hold(LobbyLock);
      held = DragState.icon.set != LobbyIconSet::kNone;
    }
    if (button == 1 && !held) {
      for (int32_t j = 0; j < 4; ++j) {
        const StallSlot slot = work.slots[j];
        if (slot.kind == -1 || slot.index == -1 || !OverStallSlot(j)) continue;
        std::lock_guard<std::mutex> hold(LobbyLock);
        if (slot.kind >= 0 && slot.kind < LOBBY_ITEM_KINDS) ShowItemsKindSlot(slot.kind, slot.index);
        if (slot.kind == 4) SelectedGeneral = slot.index;
        SelectLobbyItem(slot.kind, slot.index, 0);
        // Emptied at once, so the lifted thing can go to another slot without counting as a
        // duplicate there; released elsewhere, it stays off the stall.
        work.slots[j] = {-1, -1};
        work.prices[j] = -1;
        AccountPanelDirty.store(1);
        break;
      }
    }
    if (button == 2) {
      for (int32_t j = 0; j < 4 && !held; ++j) {
        if (work.slots[j].kind == -1 || !OverStallPrice(j)) continue;
        char text[16];
        std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(std::max<int64_t>(work.prices[j], 0)));
        const int32_t x = 372 + 60 * (j % 2), y = 295 + 52 * (j / 2);
        ShownStall = &work;
        PanelsBackdrop = CurrentLobbyBackdrop();
        SetLobbyBackdrop(DrawStallBackdrop);
        // Runs without LobbyLock, because the backdrop set above takes it to draw the window. Nine
        // characters are enough for the largest price, 999999999.
        RunLobbyTextEdit(text, sizeof text, 9, x, y, x + 56, y + 12, kWhite);
        SetLobbyBackdrop(PanelsBackdrop);
        // It points at a local of this function, so it must not stay set after the edit.
        ShownStall = nullptr;
        SetStallPriceText(work, j, text);
        break;
      }
      std::lock_guard<std::mutex> hold(LobbyLock);
      if (held) {
        for (int32_t j = 0; j < 4; ++j)
          if (OverStallSlot(j)) {
            DropOnStallSlot(work, j, DragState.kind, DragState.sourceIndex);
            break;
          }
      }
      if (ok) {
        CommitStall(work);
        done = true;
      }
      // A release ends the drag whether or not a slot took the thing.
      DragState = DragStateData{};
      AccountPanelDirty.store(1);
      TopPanelDirty.store(1);
    }
    if (!done) DrawHeldPicture();
    FullRedraw = 1;
    PresentFrame(nullptr, 0);
  }
  std::lock_guard<std::mutex> hold(LobbyLock);
  UnmarkStallItems();
  AccountPanelDirty.store(1);
  TopPanelDirty.store(1);
}
