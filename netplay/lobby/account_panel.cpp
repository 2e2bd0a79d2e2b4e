// The lobby's left panel, the mark rules, the own profile and the sale stall window.
#include "netplay/lobby/account_panel.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "a_lib/a_util.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/records.h"
#include "foundation/textwriter.h"
#include "netplay/lobby/lobby_data.h"
#include "netplay/lobby/lobby_input.h"
#include "netplay/lobby/lobby_loop.h"
#include "netplay/lobby/lobby_resources.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/lobby/lobby_utils.h"
#include "netplay/lobby/panel_draw.h"
#include "netplay/lobby/top_panel.h"
#include "netplay/service/service_client.h"

namespace {

constexpr int32_t kWhite = 0x7FFF;
constexpr int32_t kGenerals = 24;
constexpr int32_t kPortraits = 175;  // portraits of "csnet\CFellow": p, p + 175 greyed, p + 350 large
constexpr int32_t kMiddleShopTab = 2;
constexpr int32_t kCell = 29;
// Frames of "csnet\CServer" and "csnet\CButton".
constexpr int32_t kLeftBackground = 0, kStallWindow = 53;
constexpr int32_t kOnStall = 100, kLevelDigits = 89, kSelection = 87, kStallOk = 38;
// The stall window's places.
constexpr int32_t kStallTop = 100;

LobbyTradeDialog TradeDialog = nullptr;

int32_t CellX(int32_t i) { return 37 + 37 * (i % 6); }
int32_t CellY(int32_t i) { return 247 + 37 * (i / 6); }
int32_t StallSlotX(int32_t j) { return 387 + 60 * (j % 2); }
int32_t StallSlotY(int32_t j) { return 262 + 52 * (j / 2); }
bool StrictlyIn(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return x > x1 && x < x2 && y > y1 && y < y2;
}
bool OverCell(int32_t x, int32_t y) {
  return StrictlyIn(InputState.CursorX, InputState.CursorY, x, y, x + kCell, y + kCell);
}
bool ValidPortrait(int32_t p) { return p >= 0 && p < kPortraits; }
// Game records keep attributes negated; any word of a received record shows as its size.
int64_t Shown(int32_t v) { return v < 0 ? -static_cast<int64_t>(v) : v; }



// Thing `index` of a kind as the general it is (kind 4) or the general carrying it (kind 5).
GeneralRecord* OwnGeneral(int32_t i) { return i >= 0 && i < kGenerals ? &OwnAccount.generals[i] : nullptr; }

bool MarkedSlot(int32_t kind, int32_t slot) {
  const int32_t m = MarkIndex(kind, slot);
  return m >= 0 && MarkTable[m];
}

// The selected general's detail view (the panel's surface, caller holds LobbyLock).
void DrawGeneralDetail(A_SURFACE* s, const GeneralRecord& g, int32_t portrait, int32_t cell) {
  if (ValidPortrait(portrait)) DrawPanelFrame(LobbyRes.general, 4 * portrait, s, 5, 411);
  A_FONT* lobbyFont = Writer.CurrentFont();
  Writer.SetFont(&GameFont(FONT_YKAI13));
  char name[NICKNAME_SIZE + 1];
  FieldText(name, g.name, NICKNAME_SIZE);
  Writer.DrawTextOn(name, 27, 540, kWhite, s);
  const int32_t w = g.weapon;
  const bool armed = w >= 0 && w < WEAPON_COUNT;
  if (armed) {
    DrawPanelFrame(LobbyRes.weapon, w + WEAPON_COUNT, s, 207, 544);
    DrawLobbyVerticalText(GetItemName(0, w), 183, 544, 13, 0x6714, s);
  }
  if (IsSkillIndex(g.specialSkill)) {
    char skill[sizeof(SkillRecord::name) + 1];
    FieldText(skill, SkillRecords[g.specialSkill].name, sizeof(SkillRecord::name));
    Writer.DrawTextOn(skill, 229, 410, 0x7FDA, s);
  }
  Writer.SetFont(lobbyFont);
  if (cell >= 0) DrawPanelFrame(LobbyRes.button, kSelection, s, CellX(cell), CellY(cell));
  char text[24];
  std::snprintf(text, sizeof text, "%.2d", static_cast<int>(std::min<int64_t>(Shown(g.level), 99)));
  DrawDigitStringPictures(s, &LobbyRes.digits, text, 166, 412, 35, 8);
  const uint32_t experience = static_cast<uint32_t>(std::min<int64_t>(Shown(g.experience), UINT32_MAX));
  int32_t level = 0;
  int64_t next = 0;
  LevelFromExperience(experience, &level, &next);
  std::snprintf(text, sizeof text, "%u", experience);
  DrawDigitStringPictures(s, &LobbyRes.digits, text, 172, 436, 10, 9);
  std::snprintf(text, sizeof text, "%" PRId64, next);
  DrawDigitStringPictures(s, &LobbyRes.digits, text, 218, 436, 10, 9);
  const WeaponRecord* wr = armed ? &WeaponRecords[w] : nullptr;
  const int64_t values[6] = {Shown(g.maxHp) + (wr ? wr->hpBonus : 0),
                             Shown(g.force) + (wr ? wr->forceBonus : 0),
                             Shown(g.intelligence) + (wr ? wr->intelligenceBonus : 0),
                             Shown(g.troopSkill[0]) + (wr ? wr->troopBonus[0] : 0),
                             Shown(g.troopSkill[1]) + (wr ? wr->troopBonus[1] : 0),
                             Shown(g.troopSkill[2]) + (wr ? wr->troopBonus[2] : 0)};
  for (int32_t k = 0; k < 6; ++k) {
    std::snprintf(text, sizeof text, "%" PRId64, std::max<int64_t>(0, values[k]));
    DrawDigitStringPictures(s, &LobbyRes.digits, text, k < 3 ? 134 : 230, 465 + 26 * (k % 3), 10, 8);
  }
}

void ClipTo(A_SURFACE* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const A_RECT r(x1, y1, x2, y2);
  s->set_clip(&r);
}
void Unclip(A_SURFACE* s) { ClipTo(s, 0, 0, s->width, s->height); }

void DrawServerLine() {
  A_SURFACE* s = &LobbyRes.panels[kLeftPanel];
  if (!s->pixels) return;
  ClipTo(s, 0, 0, 270, 137);
  DrawPanelFrame(LobbyRes.server, kLeftBackground, s, 0, 0);
  char name[sizeof ServerInfo.name];
  FieldText(name, ServerInfo.name, sizeof ServerInfo.name - 1);
  char line[96];
  std::snprintf(line, sizeof line, "%s server %d %s %d Games", name, int(ServerInfo.usersOnline), LobbyText(0),
                int(ServerInfo.gamesRunning));
  DrawShadowTextCentered(line, 126, 120, 0x7FDA, 0x2D27, s);
  Unclip(s);
}

// The held thing lies on the stall window's slot j.
bool OverStallSlot(int32_t j) { return OverCell(StallSlotX(j), StallSlotY(j)); }
bool OverStallPrice(int32_t j) {
  const int32_t x = 372 + 60 * (j % 2), y = 295 + 52 * (j / 2);
  return MouseInRect(x, y, x + 56, y + 12);
}

}  // namespace

// ---- Marks ----------------------------------------------------------------------------------------------

int32_t MarkIndex(int32_t kind, int32_t slot) {
  static constexpr int32_t kFirst[5] = {MARK_WEAPONS, MARK_TRAPS, MARK_METHODS, MARK_BLUEPRINTS, MARK_GENERALS};
  static constexpr int32_t kSize[5] = {20, 10, 20, 20, 24};
  if (kind < 0 || kind > 4 || slot < 0 || slot >= kSize[kind]) return -1;
  return kFirst[kind] + slot;
}

void MarkExclusive(int32_t kind, int32_t slot) {
  if (kind < 1 || kind > 4 || !MarkedSlot(kind, slot)) return;
  const AccountRecord& a = OwnAccount;
  if (kind == 4) {
    if (a.generals[slot].portrait == -1) return;
    for (int32_t j = 0; j < kGenerals; ++j)
      if (j != slot && a.generals[j].portrait != -1 && SameNickname(a.generals[j].name, a.generals[slot].name))
        MarkTable[MARK_GENERALS + j] = 0;
    return;
  }
  const int16_t* list = kind == 1 ? a.traps : kind == 2 ? a.methods : a.blueprints;
  const int32_t n = kind == 1 ? 10 : 20;
  if (list[slot] < 0) return;
  for (int32_t j = 0; j < n; ++j)
    if (j != slot && list[j] == list[slot]) MarkTable[MarkIndex(kind, j)] = 0;
}

void UnmarkDuplicates() {
  const AccountRecord& a = OwnAccount;
  for (int32_t i = 0; i < kGenerals; ++i) {
    if (!MarkTable[MARK_GENERALS + i] || a.generals[i].portrait == -1) continue;
    for (int32_t j = i + 1; j < kGenerals; ++j)
      if (a.generals[j].portrait != -1 && SameNickname(a.generals[i].name, a.generals[j].name))
        MarkTable[MARK_GENERALS + j] = 0;
  }
  auto ids = [](const int16_t* list, int32_t n, int32_t mark) {
    for (int32_t i = 0; i < n; ++i) {
      if (!MarkTable[mark + i] || list[i] < 0) continue;
      for (int32_t j = i + 1; j < n; ++j)
        if (list[j] == list[i]) MarkTable[mark + j] = 0;
    }
  };
  ids(a.methods, 20, MARK_METHODS);
  ids(a.traps, 10, MARK_TRAPS);
  ids(a.blueprints, 20, MARK_BLUEPRINTS);
}

void UnmarkStallItems() {
  for (const StallSlot& s : OwnAccount.stall) {
    const int32_t m = s.index == -1 ? -1 : MarkIndex(s.kind, s.index);
    if (m >= 0) MarkTable[m] = 0;
  }
}

void ToggleMark(int32_t kind, int32_t slot) {
  const int32_t m = MarkIndex(kind, slot);
  if (m < 0) return;
  MarkTable[m] = MarkTable[m] ? 0 : 1;
  MarkExclusive(kind, slot);
  UnmarkStallItems();
}

// ---- The profile and the stall --------------------------------------------------------------------------

void SendOwnProfile() {
  for (int32_t i = 0; i < 4; ++i)
    if (OwnAccount.stall[i].kind != -1 && OwnAccount.stall[i].index != -1 && OwnAccount.stallPrices[i] == 0)
      OwnAccount.stallPrices[i] = 1;
  SendProfile(OwnAccount);
  UnmarkStallItems();
  TopPanelDirty.store(1);
  AccountPanelDirty.store(1);
}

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
  const bool number = end != text && text[0] >= '0' && text[0] <= '9';
  work.prices[j] = number ? static_cast<int64_t>(std::min<unsigned long long>(v, 999999999ULL)) : 0;
}

bool CommitStall(const StallWork& work) {
  StallSlot slots[4];
  uint32_t prices[4];
  for (int32_t j = 0; j < 4; ++j) {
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

// ---- The panel --------------------------------------------------------------------------------------------

void DrawLobbyIcon(A_SURFACE* surface, const LobbyIcon& icon, int32_t x, int32_t y) {
  switch (icon.set) {
    case LobbyIconSet::kPortrait:
      if (ValidPortrait(icon.frame)) DrawPanelFrame(LobbyRes.fellow, icon.frame, surface, x, y);
      break;
    case LobbyIconSet::kWeapon:
      if (icon.frame >= 0 && icon.frame < WEAPON_COUNT) DrawPanelFrame(LobbyRes.weapon, icon.frame, surface, x, y);
      break;
    case LobbyIconSet::kTrap:
      if (icon.frame >= 0 && icon.frame < TRAP_COUNT) DrawPanelFrame(LobbyRes.trap, icon.frame, surface, x, y);
      break;
    case LobbyIconSet::kMethod:
      if (icon.frame >= 0 && icon.frame < METHOD_COUNT + WAR_METHOD_COUNT)
        DrawPanelFrame(LobbyRes.method, icon.frame, surface, x, y);
      break;
    case LobbyIconSet::kBlueprint:
      if (icon.frame >= 0 && icon.frame < BUILDING_COUNT) DrawPanelFrame(LobbyRes.blueprint, icon.frame, surface, x, y);
      break;
    default:
      break;
  }
}

void DrawHeldPicture() {
  LobbyIcon icon;
  {
    std::lock_guard<std::mutex> hold(LobbyLock);
    icon = DragState.icon;
  }
  DrawLobbyIcon(&BackSurface, icon, InputState.CursorX - 14, InputState.CursorY - 14);
}

void DrawOwnedGenerals() {
  A_SURFACE* s = &LobbyRes.panels[kLeftPanel];
  if (!s->pixels) return;
  ClipTo(s, 0, 235, 270, 600);
  DrawPanelFrame(LobbyRes.server, kLeftBackground, s, 0, 0);
  const bool heldGeneral = DragState.icon.set != LobbyIconSet::kNone && DragState.kind == 4;
  for (int32_t i = 0; i < kGenerals; ++i) {
    const GeneralRecord& g = OwnAccount.generals[i];
    const int32_t x = CellX(i), y = CellY(i);
    if (g.portrait != -1) {
      if (ValidPortrait(g.portrait))
        DrawPanelFrame(LobbyRes.fellow, MarkTable[MARK_GENERALS + i] ? g.portrait : g.portrait + kPortraits, s, x, y);
      if (IsOnStall(4, i)) DrawPanelFrame(LobbyRes.button, kOnStall, s, x, y);
      s->fill_rect(x + 19, y + 20, 11, 10, 0x0420);
      char level[8];
      std::snprintf(level, sizeof level, "%.2d", static_cast<int>(std::min<int64_t>(Shown(g.level), 99)));
      DrawDigitStringPictures(s, &LobbyRes.button, level, x + 18, y + 18, kLevelDigits, 6);
    }
    if (i != SelectedGeneral) continue;
    if (g.portrait != -1) DrawGeneralDetail(s, g, g.portrait, i);
    else if (heldGeneral && DragState.sourceIndex == i) DrawGeneralDetail(s, g, DragState.itemId, i);
  }
  Unclip(s);
}

void DrawLobbyAccount() {
  A_SURFACE* s = &LobbyRes.panels[kLeftPanel];
  if (!s->pixels) return;
  ClipTo(s, 0, 137, 270, 235);
  DrawPanelFrame(LobbyRes.server, kLeftBackground, s, 0, 0);
  char nick[NICKNAME_SIZE + 1];
  FieldText(nick, OwnAccount.nickname, NICKNAME_SIZE);
  DrawTextCentered(nick, 129, 149, kWhite, s);
  int32_t level = 0;
  int64_t next = 0;
  LevelFromExperience(OwnAccount.experience, &level, &next);
  char line[64];
  std::snprintf(line, sizeof line, "%d    %7u/%7" PRId64, level, OwnAccount.experience, next);
  Writer.DrawShadowTextOn(line, 84, 182, kWhite, 0, s);
  std::snprintf(line, sizeof line, "%u", OwnAccount.money);
  Writer.DrawShadowTextOn(line, 84, 208, kWhite, 0, s);
  Unclip(s);
  DrawOwnedGenerals();
}

void DrawLobbyLeftPanel(int withInput) {
  if (withInput) {
    std::lock_guard<std::mutex> hold(LobbyLock);
    if (ServerLineDirty.exchange(0)) DrawServerLine();
    if (AccountPanelDirty.exchange(0)) DrawLobbyAccount();
  }
  const LobbyPanelPlace& at = kLobbyPanelPlaces[kLeftPanel];
  if (LobbyRes.panels[kLeftPanel].pixels)
    BackSurface.blit(at.x, at.y, &LobbyRes.panels[kLeftPanel], 0, 0, at.width, at.height);
  if (withInput) HandleGeneralsGrid(1);
}

void HandleGeneralsGrid(int withInput) {
  const int32_t cx = InputState.CursorX, cy = InputState.CursorY;
  const bool left = InputState.LeftButton == 1, rightReleased = InputState.RightButton == 2;
  if (cx > 270 || cy < 137 || !(left || rightReleased)) return;
  int32_t tradeMode = -1;
  {
    std::lock_guard<std::mutex> hold(LobbyLock);
    if (DragState.icon.set != LobbyIconSet::kNone) return;
    const GeneralRecord* selected = OwnGeneral(SelectedGeneral);
    if (left && StrictlyIn(cx, cy, 208, 545, 245, 582)) {
      if (selected && selected->portrait != -1 && selected->weapon >= 0 && selected->weapon < WEAPON_COUNT) {
        SelectLobbyItem(5, SelectedGeneral, 0);
        if (withInput && DragState.icon.set != LobbyIconSet::kNone) tradeMode = 1;
      }
    } else {
      for (int32_t i = 0; i < kGenerals; ++i) {
        if (OwnAccount.generals[i].portrait == -1 || !OverCell(CellX(i), CellY(i))) continue;
        if (left) {
          PlayLobbySound(47, 0);
          SelectedGeneral = i;
          AccountPanelDirty.store(1);
          if (MiddlePanelTab == kMiddleShopTab || !withInput) {
            SelectLobbyItem(4, i, withInput);
            DrawOwnedGenerals();
            if (withInput && DragState.icon.set != LobbyIconSet::kNone) {
              DragState.price = static_cast<uint32_t>(GeneralMarketValue(OwnAccount.generals[i]));
              tradeMode = 1;
            }
          }
        } else if (withInput) {
          SelectedGeneral = i;
          AccountPanelDirty.store(1);
          ToggleMark(4, i);
        }
        break;
      }
    }
  }
  if (tradeMode >= 0) RunLobbyTrade(tradeMode);
}

void SetLobbyTradeDialog(LobbyTradeDialog dialog) { TradeDialog = dialog; }

void RunLobbyTrade(int32_t mode) {
  if (TradeDialog) {
    TradeDialog(mode);
    return;
  }
  std::lock_guard<std::mutex> hold(LobbyLock);
  StoreSelectedItem();
  AccountPanelDirty.store(1);
  TopPanelDirty.store(1);
}

// ---- The sale stall window ---------------------------------------------------------------------------------

namespace {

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
void DrawStallBackdrop() {
  DrawLobbyPanels(0);
  if (ShownStall) DrawStallWindow(*ShownStall);
}

}  // namespace

void RunStallWindow(int withInput) {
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
  (void)withInput;  // the window takes the mouse itself; the panels below it do not
  for (bool done = false; !done;) {
    PollLobbyInput();
    DrawLobbyPanels(0);
    {
      std::lock_guard<std::mutex> hold(LobbyLock);
      if (AccountPanelDirty.exchange(0)) DrawLobbyAccount();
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
        SetLobbyBackdrop(DrawStallBackdrop);
        RunLobbyTextEdit(text, sizeof text, 9, x, y, x + 56, y + 12, kWhite);
        SetLobbyBackdrop([] { DrawLobbyPanels(0); });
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
