/*
 * Carries out a trade by drag and drop: the screen is redrawn with the held picture until the left
 * button is released, then the mode and the drop point select selling, equipping, unequipping or
 * buying. The held thing is read from DragState, which is shared under LobbyLock. Each drop copies
 * it under the lock, asks its question with the lock released, and locks again to change lobby
 * state. The account itself is changed here only by a sale, which empties the slot; the other
 * outcomes just send a request.
 */
#include "netplay/lobby/trade_dialog.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "a_lib/a_util.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "netplay/lobby/lobby_data.h"
#include "netplay/lobby/lobby_input.h"
#include "netplay/lobby/lobby_kit.h"
#include "netplay/lobby/lobby_resources.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/service/service_client.h"

namespace {

// Lobby text lines.
constexpr int32_t kTextBuy = 78, kTextSell = 79, kTextNoMoney = 80, kTextMoney = 81, kTextNoRoom = 82;
constexpr int32_t kSoundTrade = 43, kSoundNoRoom = 55;

// The comparisons are strict, so the borders belong to no panel: a drop at (300, 190) is over
// neither the top nor the middle one.
bool OverTopPanel(int32_t x, int32_t y) { return x > 270 && y < 190; }
bool OverMiddlePanel(int32_t x, int32_t y) { return x > 270 && y > 190 && y < 380; }
bool OverLeftPanel(int32_t x, int32_t y) { return x < 270 && y > 137; }
bool OverWeaponBox(int32_t x, int32_t y) { return x >= 208 && x <= 245 && y >= 545 && y <= 582; }

// Takes LobbyLock itself, so a caller that already holds it must call SetLobbyMessageLines
// directly, as the mutex can't be locked twice by one thread.
void Message(int32_t text) {
  std::lock_guard<std::mutex> hold(LobbyLock);
  SetLobbyMessageLines(&text, 1);
}

// Asks: the question, the thing's name, its price.
bool Ask(int32_t question, const char* name, uint32_t price) {
  char lines[3][32] = {};
  a_copy_cut(lines[0], sizeof lines[0], LobbyText(question));
  a_copy_cut(lines[1], sizeof lines[1], name);
  char amount[48];
  std::snprintf(amount, sizeof amount, "%u %s", unsigned(price), LobbyText(kTextMoney));
  a_copy_cut(lines[2], sizeof lines[2], amount);
  return RunLobbyMessageBoxLines(lines, 3) != 0;
}

// The name of an own thing: a general's (his slot) or the item's.
void OwnThingName(char* out, int32_t size, int32_t kind, int32_t index, int32_t id) {
  // A general is named from his own record; a slot outside 0-23 falls back to the name looked up
  // by id.
  if (kind == 4 && index >= 0 && index < 24) CopyFieldText(out, size, OwnAccount.generals[index].name, NICKNAME_SIZE);
  else a_copy_cut(out, size, GetItemName(kind, id));
}

// Empties the own slot a sold thing came from: it stays out until the service's result.
void TakeOut(int32_t kind, int32_t index) {
  AccountRecord& a = OwnAccount;
  switch (kind) {
    case 0: if (index >= 0 && index < 20) a.weapons[index] = -1; break;
    case 1: if (index >= 0 && index < 10) a.traps[index] = -1; break;
    case 2: if (index >= 0 && index < 20) a.methods[index] = -1; break;
    case 3: if (index >= 0 && index < 20) a.blueprints[index] = -1; break;
    case 4: if (index >= 0 && index < 24) a.generals[index].portrait = -1; break;
    // Kind 5 is the weapon a general carries: only that is cleared, and the general stays.
    case 5: if (index >= 0 && index < 24) a.generals[index].weapon = -1; break;
    default: break;
  }
}

void DropOwnThing(int32_t x, int32_t y) {
  DragStateData held;
  char name[32];
  {
    std::lock_guard<std::mutex> hold(LobbyLock);
    held = DragState;
    OwnThingName(name, sizeof name, held.kind, held.sourceIndex, held.itemId);
  }
  if (held.itemId >= 0 && OverMiddlePanel(x, y) && Ask(kTextSell, name, held.price)) {
    PlayLobbySound(kSoundTrade, 1);
    std::lock_guard<std::mutex> hold(LobbyLock);
    TakeOut(held.kind, held.sourceIndex);
    DragState.itemId = -1;  // sold: nothing to put back
    RequestSellItem(OwnAccount.userId, held.kind, held.sourceIndex);
  }
  std::lock_guard<std::mutex> hold(LobbyLock);
  // Read before StoreSelectedItem runs: a sale has set DragState.itemId to -1 while the copy still
  // has the old id.
  const bool sold = DragState.itemId < 0 && held.itemId >= 0;
  StoreSelectedItem();
  TopPanelDirty.store(1);
  AccountPanelDirty.store(1);
  if (sold || held.itemId < 0) return;
  const int32_t general = SelectedGeneral;
  // The selected general must exist and carry no weapon. Weapon slot 7 dropped for general 3 sends
  // {0, 7} to {5, 3}, each pair being kind and slot.
  if (held.kind == 0 && OverWeaponBox(x, y) && general >= 0 && general < 24 &&
      OwnAccount.generals[general].portrait != -1 && OwnAccount.generals[general].weapon == -1) {
    RequestEquipItem(OwnAccount.userId, {0, held.sourceIndex}, {5, int16_t(general)});
  } else if (held.kind == 5 && OverTopPanel(x, y)) {
    const int32_t slot = FindFreeItemSlot(5);
    if (slot >= 0) RequestEquipItem(OwnAccount.userId, {5, held.sourceIndex}, {0, int16_t(slot)});
    else SetLobbyMessageLines(&kTextNoRoom, 1);
  }
}

void DropBought(int32_t mode, int32_t x, int32_t y) {
  DragStateData held;
  char name[32];
  bool room, enough;
  {
    std::lock_guard<std::mutex> hold(LobbyLock);
    held = DragState;
    DragState.icon = {};
    const bool there = mode == TRADE_SHOP_ITEM ? OverTopPanel(x, y) : OverLeftPanel(x, y);
    // The range check also protects the index into GeneralsOnSale.entries below.
    if (!there || held.sourceIndex < 0 || held.sourceIndex >= SHOP_ENTRIES) return;
    const int32_t kind = mode == TRADE_SHOP_ITEM ? held.kind : 4;
    if (mode == TRADE_SHOP_ITEM) a_copy_cut(name, sizeof name, GetItemName(kind, held.itemId));
    else CopyFieldText(name, sizeof name, GeneralsOnSale.entries[held.sourceIndex].general.name, NICKNAME_SIZE);
    room = HasFreeItemSlot(kind, held.itemId) != 0;
    // Exactly the price is enough: 500 buys a thing that costs 500.
    enough = OwnAccount.money >= held.price;
  }
  // Room is tested before money, so when both are lacking only the message about room appears.
  if (!room) {
    PlayLobbySound(kSoundNoRoom, 0);
    return Message(kTextNoRoom);
  }
  if (!enough) return Message(kTextNoMoney);
  if (!Ask(kTextBuy, name, held.price)) return;
  PlayLobbySound(kSoundTrade, 1);
  RequestBuyItem(ClientOwnUserId(), mode == TRADE_SHOP_ITEM ? held.kind : 4, held.sourceIndex);
}

}  // namespace

// Call without LobbyLock held, since both drop paths lock it themselves. The held picture is
// cleared at the end whatever the outcome.
void TradeDrop(int32_t mode, int32_t x, int32_t y) {
  if (mode == TRADE_OWN_THING) DropOwnThing(x, y);
  else if (mode == TRADE_SHOP_ITEM || mode == TRADE_GENERAL_ON_SALE) DropBought(mode, x, y);
  std::lock_guard<std::mutex> hold(LobbyLock);
  DragState.icon = {};
}

void RunTradeDialog(int32_t mode) {
  // Ends with the release of the button that picked the thing up.
  for (;;) {
    PollLobbyInput();
    // Tested right after polling, so the drop uses the cursor position of the same poll that saw
    // the release. A button already up drops at once, with no frame drawn.
    if (InputState.LeftButton != 1) break;
    DrawLobbyBackdrop();
    DrawHeldPicture();
    FullRedraw = 1;
    PresentFrame(nullptr, 0);
  }
  TradeDrop(mode, InputState.CursorX, InputState.CursorY);
}
