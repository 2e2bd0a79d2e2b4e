// The lobby's left panel: the server line, the own account and the generals grid.
#include "netplay/lobby/account_panel.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "a_lib/a_util.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/records.h"
#include "foundation/textwriter.h"
#include "netplay/lobby/lobby_data.h"
#include "netplay/lobby/lobby_input.h"
#include "netplay/lobby/lobby_resources.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/lobby/lobby_kit.h"
#include "netplay/lobby/lobby_utils.h"

namespace {

// Also the value HandleChatPanel's sibling panel uses for plain text; here it marks names, the
// nickname and the account's figures.
constexpr int32_t kWhite = 0x7FFF;
constexpr int32_t kGenerals = 24;
constexpr int32_t kPortraits = 175;  // portraits of "csnet\CFellow": p, p + 175 greyed, p + 350 large
constexpr int32_t kMiddleShopTab = 2;
// A cell is 29 pixels square on a 37-pixel pitch, so 8 pixels lie between neighbours and no point
// belongs to two cells.
constexpr int32_t kCell = 29;
// Frames of "csnet\CServer" and "csnet\CButton".
constexpr int32_t kLeftBackground = 0;
constexpr int32_t kOnStall = 100, kLevelDigits = 89, kSelection = 87;
// Lobby texts of the server line.
constexpr int32_t kTextLobby = 0, kTextServer = 111, kTextPeople = 112, kTextPlaying = 113, kTextGames = 114;

// Cells run six to a row, left to right and then down. Cell 7 is column 1 of row 1: x = 37 + 37 =
// 74, y = 247 + 37 = 284. Drawing and hit testing both go through these two functions, so they
// stay in step.
int32_t CellX(int32_t i) { return 37 + 37 * (i % 6); }
int32_t CellY(int32_t i) { return 247 + 37 * (i / 6); }
bool StrictlyIn(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return x > x1 && x < x2 && y > y1 && y < y2;
}
// The border pixels do not count: for the cell at x = 37 the cursor hits from 38 to 65.
bool OverCell(int32_t x, int32_t y) {
  return StrictlyIn(InputState.CursorX, InputState.CursorY, x, y, x + kCell, y + kCell);
}
// Portrait numbers index the picture sets directly, so a number from a received record passes here
// before it picks a frame.
bool ValidPortrait(int32_t p) { return p >= 0 && p < kPortraits; }
// Game records keep attributes negated; any word of a received record shows as its size.
int64_t Shown(int32_t v) { return v < 0 ? -static_cast<int64_t>(v) : v; }

// Thing `index` of a kind as the general it is (kind 4) or the general carrying it (kind 5).
GeneralRecord* OwnGeneral(int32_t i) { return i >= 0 && i < kGenerals ? &OwnAccount.generals[i] : nullptr; }

// The selected general's detail view (the panel's surface, caller holds LobbyLock).
void DrawGeneralDetail(A_SURFACE* s, const GeneralRecord& g, int32_t portrait, int32_t cell) {
  // The portrait comes as its own argument because a general being held has -1 in his record; the
  // caller then passes the number kept in DragState. The frame index advances by four per
  // portrait: portrait 3 draws frame 12.
  if (ValidPortrait(portrait)) DrawPanelFrame(LobbyRes.general, 4 * portrait, s, 5, 411);
  // The writer is shared, so the current font is kept here and put back once the name and the
  // skill are written.
  A_FONT* lobbyFont = Writer.CurrentFont();
  Writer.SetFont(&GameFont(FONT_YKAI13));
  char name[NICKNAME_SIZE + 1];
  FieldText(name, g.name, NICKNAME_SIZE);
  Writer.DrawTextOn(name, 27, 540, kWhite, s);
  const int32_t w = g.weapon;
  // One test guards the weapon's picture, its name and the WeaponRecords lookup below; an unarmed
  // general (-1) fails it and gets no bonuses.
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
  // At least two digits are written and the level stops at 99, which keeps to the two-digit space:
  // 7 gives "07", 120 gives "99".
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
  // The weapon's bonus is added to the size of the attribute, not to the stored word: a force
  // stored as -70 with a bonus of 5 shows 75. The sums are 64-bit, so large received values cannot
  // overflow.
  const int64_t values[6] = {Shown(g.maxHp) + (wr ? wr->hpBonus : 0),
                             Shown(g.force) + (wr ? wr->forceBonus : 0),
                             Shown(g.intelligence) + (wr ? wr->intelligenceBonus : 0),
                             Shown(g.troopSkill[0]) + (wr ? wr->troopBonus[0] : 0),
                             Shown(g.troopSkill[1]) + (wr ? wr->troopBonus[1] : 0),
                             Shown(g.troopSkill[2]) + (wr ? wr->troopBonus[2] : 0)};
  // The first three values fill the left column and the troop skills the right one, 26 pixels
  // apart. Value 4 lands at x = 230, y = 465 + 26 = 491. A negative bonus can pull a sum below
  // zero, which shows as 0.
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

}  // namespace

// ---- The panel --------------------------------------------------------------------------------------------

void DrawLobbyServerLine() {
  A_SURFACE* s = &LobbyRes.panels[kLeftPanel];
  if (!s->pixels) return;
  // The background frame covers more than this line, so the clip limits the redraw to the top
  // band. The three drawing functions own the bands 0-137, 137-235 and 235-600; without the clip
  // each would paint over the others.
  ClipTo(s, 0, 0, 270, 137);
  DrawPanelFrame(LobbyRes.server, kLeftBackground, s, 0, 0);
  char name[sizeof ServerInfo.name];
  FieldText(name, ServerInfo.name, sizeof ServerInfo.name - 1);
  // "<name> server, lobby <users> people, <games> games", all from the lobby's texts; short enough
  // for its box with a 10-byte name and three-digit counts.
  char line[160];
  std::snprintf(line, sizeof line, "%s%s %s%d%s %s%d%s", name, LobbyText(kTextServer), LobbyText(kTextLobby),
                int(ServerInfo.usersOnline), LobbyText(kTextPeople), LobbyText(kTextPlaying),
                int(ServerInfo.gamesRunning), LobbyText(kTextGames));
  DrawShadowTextCentered(line, 126, 120, 0x7FDA, 0x2D27, s);
  Unclip(s);
}

void DrawOwnedGenerals() {
  A_SURFACE* s = &LobbyRes.panels[kLeftPanel];
  if (!s->pixels) return;
  ClipTo(s, 0, 235, 270, 600);
  DrawPanelFrame(LobbyRes.server, kLeftBackground, s, 0, 0);
  // Taking a general sets his portrait to -1 but leaves the rest of his record in the slot. This
  // flag lets his details stay on view while he is held.
  const bool heldGeneral = DragState.icon.set != LobbyIconSet::kNone && DragState.kind == 4;
  for (int32_t i = 0; i < kGenerals; ++i) {
    const GeneralRecord& g = OwnAccount.generals[i];
    const int32_t x = CellX(i), y = CellY(i);
    if (g.portrait != -1) {
      // An unmarked general uses the greyed picture 175 frames further on: portrait 10 marked is
      // frame 10, unmarked frame 185.
      if (ValidPortrait(g.portrait))
        DrawPanelFrame(LobbyRes.fellow, MarkTable[MARK_GENERALS + i] ? g.portrait : g.portrait + kPortraits, s, x, y);
      if (IsOnStall(4, i)) DrawPanelFrame(LobbyRes.button, kOnStall, s, x, y);
      // A filled box goes under the level so that its digits stay readable on the portrait.
      s->fill_rect(x + 19, y + 20, 11, 10, 0x0420);
      char level[8];
      std::snprintf(level, sizeof level, "%.2d", static_cast<int>(std::min<int64_t>(Shown(g.level), 99)));
      DrawDigitStringPictures(s, &LobbyRes.button, level, x + 18, y + 18, kLevelDigits, 6);
    }
    if (i != SelectedGeneral) continue;
    // An occupied slot shows its own portrait. An emptied one shows details just when the held
    // general came from it, with the portrait number taken from DragState.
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
  // The grid is redrawn along with the account, so AccountPanelDirty covers both. It comes after
  // Unclip because it sets a clip of its own.
  DrawOwnedGenerals();
}

void DrawLobbyLeftPanel(int withInput) {
  if (withInput) {
    // The lock ends with this block: HandleGeneralsGrid takes LobbyLock itself, and a std::mutex
    // must not be locked twice by one thread.
    std::lock_guard<std::mutex> hold(LobbyLock);
    // The exchange reads and clears the flag in one step, so a change flagged after it is kept for
    // the next call.
    if (ServerLineDirty.exchange(0)) DrawLobbyServerLine();
    if (AccountPanelDirty.exchange(0)) DrawLobbyAccount();
  }
  const LobbyPanelPlace& at = kLobbyPanelPlaces[kLeftPanel];
  if (LobbyRes.panels[kLeftPanel].pixels)
    BackSurface.blit(at.x, at.y, &LobbyRes.panels[kLeftPanel], 0, 0, at.width, at.height);
  // The grid is handled after the copy to the screen, so a new selection shows from the next call
  // on.
  if (withInput) HandleGeneralsGrid(1);
}

void HandleGeneralsGrid(int withInput) {
  const int32_t cx = InputState.CursorX, cy = InputState.CursorY;
  const bool left = InputState.LeftButton == 1, rightReleased = InputState.RightButton == 2;
  if (cx > 270 || cy < 137 || !(left || rightReleased)) return;
  // Stays -1 unless a thing was picked up for trade; the dialog is then asked for below, after the
  // lock is released.
  int32_t tradeMode = -1;
  {
    std::lock_guard<std::mutex> hold(LobbyLock);
    // While one thing is held, no other can be picked or marked; SelectLobbyItem would overwrite
    // the held one.
    if (DragState.icon.set != LobbyIconSet::kNone) return;
    const GeneralRecord* selected = OwnGeneral(SelectedGeneral);
    // This is the weapon picture in the detail view, drawn at (207, 544).
    if (left && StrictlyIn(cx, cy, 208, 545, 245, 582)) {
      if (selected && selected->portrait != -1 && selected->weapon >= 0 && selected->weapon < WEAPON_COUNT) {
        // The weapon is selected without being taken (last argument 0), so it stays with its
        // general while the trade is asked for.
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
          // Outside the shop tab a press with input just selects. In the shop it also takes the
          // general out of his slot; without input he is selected but left in place.
          if (MiddlePanelTab == kMiddleShopTab || !withInput) {
            SelectLobbyItem(4, i, withInput);
            DrawOwnedGenerals();
            if (withInput && DragState.icon.set != LobbyIconSet::kNone) {
              // SelectLobbyItem sets no price for kind 4, so it is worked out here. His attributes
              // are still in the record although the portrait is gone, and the value is capped at
              // 9,000,000, which fits the price.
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
  if (tradeMode >= 0) AskLobbyWindow(LobbyWindow::kTrade, tradeMode);
}
