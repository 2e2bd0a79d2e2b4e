/*
 * Draws the lobby's middle panel (new game, room list or shop) and turns the mouse on it into
 * setting changes and server requests. PresentLobbyMiddlePanel redraws the panel's own surface
 * only when MiddlePanelDirty was set, blits it to the back surface, then runs the shown tab's
 * handler. Handlers test the cursor in screen coordinates and put hover and pressed pictures
 * straight on the back surface, over the blit. Lists, settings and tab are shared under LobbyLock,
 * a plain mutex: functions that lock must not be called with it held, and it is released before
 * any box, choice list or text edit that waits for the player.
 */
#include "netplay/lobby/room_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "a_lib/a_util.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/textwriter.h"
#include "netplay/lobby/lobby_data.h"
#include "netplay/lobby/lobby_input.h"
#include "netplay/lobby/lobby_kit.h"
#include "netplay/lobby/lobby_resources.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/lobby/lobby_utils.h"
#include "netplay/service/service_client.h"

// ShopSelection is a cell of the shown page (0 to 13) or -1, not a list slot: cell 3 on page 1 is
// slot 3 + 14 = 17.
int32_t ShopPage = 0, ShopSelection = -1;

namespace {

// Added to a panel position to get the screen position for hit tests. Frames that sit at (0, 0) on
// the screen are drawn on the panel at minus this origin, so both land on the same spot.
constexpr int32_t kPanelX = 270, kPanelY = 190;
constexpr int32_t kRowsShown = 6;
// Two rows of seven. The second page starts at slot 14, so each shop list must hold 28 entries.
constexpr int32_t kShopCells = 14;
// Colours are 15-bit, five bits each for red, green and blue: 0x7C00 sets just the red bits.
constexpr int32_t kWhite = 0x7FFF, kInk = 0, kRed = 0x7C00, kHostColour = 0x2ED8, kMemberColour = 0x4B2C;
// Game modes named by the lobby texts.
constexpr int32_t kGameModes = 4;
// How many lobby texts each setting can pick from. A stored value outside its range draws nothing
// and shows as an empty current choice in the list.
constexpr int32_t kSettingAChoices = 4, kSettingBChoices = 4, kSettingCChoices = 8;

// Frames of "csnet\CServer".
constexpr int32_t kPanelBack = 8, kTabFirst = 29, kCreate = 41, kCreateHeld = 42, kCreateCancel = 45,
                  kCreateCancelOver = 46, kCreateCancelHeld = 47, kArrowDownHeld = 49, kArrowUpHeld = 51,
                  kThumb = 52, kGeneralsShop = 66;
// Frames of "csnet\CButton".
constexpr int32_t kHostSlot = 47, kMemberSlot = 48, kJoin = 44, kOwnRoomJoin = 101, kKindFirst = 15,
                  kKindShown = 20, kKindHeld = 25, kPageFirst = 34, kPageSecond = 36, kPageHeld = 35,
                  kPageSecondHeld = 37, kSelection = 87;

// Lobby text lines.
constexpr int32_t kTextSettingA = 1, kTextSettingC = 21, kTextSettingB = 29, kTextMode = 83, kTextMoney = 81,
                  kTextJoinAsk = 92, kTextLeaveAsk = 98, kTextShopInRoom1 = 100, kTextShopInRoom2 = 101;

int32_t PreviousTab = 0;

A_SURFACE& Panel() { return LobbyRes.panels[kMiddlePanel]; }

void DrawOn(const char* text, int32_t x, int32_t y, int32_t colour) {
  Writer.DrawTextOn(text, x, y, colour, &Panel());
}

void FrameOn(A_PIC& set, int32_t frame, int32_t x, int32_t y) {
  if (A_PIC_FRAME* f = LobbyFrame(set, frame)) f->draw_frame(&Panel(), x, y);
}

// Lasts only until the panel is blitted over it again, so hover and pressed pictures must be drawn
// anew on each pass.
void FrameOnScreen(A_PIC& set, int32_t frame, int32_t x, int32_t y) {
  if (A_PIC_FRAME* f = LobbyFrame(set, frame)) f->draw_frame(&BackSurface, x, y);
}

// The screen box of a frame drawn at (x, y); false when the set lacks the frame.
bool FrameBox(A_PIC& set, int32_t frame, int32_t x, int32_t y, A_RECT& box) {
  A_PIC_FRAME* f = LobbyFrame(set, frame);
  if (!f) return false;
  box = *f->get_rect(x, y);
  // An empty rectangle counts as a missing frame, which sends FrameBoxOr to its fallback size.
  return box.right > box.left && box.bottom > box.top;
}

// The same, or a box of w x h at (x, y) while the set has no picture for it.
A_RECT FrameBoxOr(A_PIC& set, int32_t frame, int32_t x, int32_t y, int32_t w, int32_t h) {
  A_RECT box{};
  // Replaces the whole box, since a failed FrameBox may already have written an empty rectangle
  // into it.
  if (!FrameBox(set, frame, x, y, box)) box = {x, y, x + w, y + h};
  return box;
}

// Right and bottom of a box lie one past its last pixel (x + w, y + h), hence the - 1 for the
// test.
bool CursorIn(const A_RECT& box) { return MouseInRect(box.left, box.top, box.right - 1, box.bottom - 1); }

// "%s(%d)": a nickname of the wire and a level.
void NameAndLevel(char* out, int32_t size, const char* nickname, int32_t level) {
  // The wire field may fill all its bytes without a terminator, so the copy needs one byte more.
  char name[NICKNAME_SIZE + 1];
  CopyFieldText(name, sizeof name, nickname, NICKNAME_SIZE);
  char line[40];
  std::snprintf(line, sizeof line, "%s(%d)", name, int(level));
  a_copy_cut(out, size, line);
}

// Maps a visible row to its entry: with firstRow 3, row 2 is entry 5. Null for an empty or
// unloaded list, a row outside the six shown, one past the end, or an entry whose room is -1. The
// result points into the shared list and is not a copy.
const RoomEntry* ShownRoom(int32_t row) {
  if (RoomList.count <= 0) return nullptr;
  const int32_t at = RoomList.firstRow + row;
  // The received count is capped at the table size, so a larger one cannot lead past the entries.
  if (row < 0 || row >= kRowsShown || at < 0 || at >= std::min<int32_t>(RoomList.count, ROOM_ENTRIES)) return nullptr;
  const RoomEntry& e = RoomList.entries[at];
  return e.room == -1 ? nullptr : &e;
}

// Bounds the seat count before it is used as an index: Players - 2 is then 0 to 2, the number of
// member cells in the row and the position of the join button after them.
int32_t Players(const RoomEntry& e) { return std::clamp<int32_t>(e.players, 2, 4); }

bool IsOwnRoom(const RoomEntry& e) { return InRoom && InRoomNumber == e.room; }

// ---- Drawing ---------------------------------------------------------------------------------------

void DrawNewGamePage() {
  const RoomSettings& s = LobbyRoomSettings;
  // With the player's room open, the cancel picture covers the create button; HandleNewGamePage
  // then also ignores clicks on the settings.
  if (OwnRoomOpen) FrameOn(LobbyRes.server, kCreateCancel, -kPanelX, -kPanelY);
  if (s.settingA >= 0 && s.settingA < kSettingAChoices) DrawOn(LobbyText(kTextSettingA + s.settingA), 32, 73, kInk);
  if (s.settingB >= 0 && s.settingB < kSettingBChoices) DrawOn(LobbyText(kTextSettingB + s.settingB), 134, 73, kInk);
  for (int32_t i = 0; i < 4; ++i)
    if (s.settingsC[i] >= 0 && s.settingsC[i] < kSettingCChoices)
      DrawOn(LobbyText(kTextSettingC + s.settingsC[i]), 266, 73 + 26 * i, kInk);
  char text[sizeof s.text + 1];
  CopyFieldText(text, sizeof text, s.text, sizeof s.text);
  DrawOn(text, 391, 64, kInk);
}

// The stake's kind selects which wager fields count: a weapon id, a sum of money, or a text with a
// number. The other fields are not read.
void DrawWager(const RoomEntry& e, int32_t y) {
  char line[48] = {};
  switch (e.wagerKind) {
    case 0: a_copy_cut(line, sizeof line, GetItemName(0, e.wagerWeapon)); break;
    case 1: {
      char money[40];
      std::snprintf(money, sizeof money, "%u%s", unsigned(e.wagerMoney), LobbyText(kTextMoney));
      a_copy_cut(line, sizeof line, money);
      break;
    }
    case 2: {
      char stake[sizeof e.wagerText + 1];
      CopyFieldText(stake, sizeof stake, e.wagerText, sizeof e.wagerText);
      std::snprintf(line, sizeof line, "%s(%d)", stake, int(e.wagerNumber));
      break;
    }
    default: break;  // a kind the lobby does not know shows nothing
  }
  DrawOn(line, 426, y + 5, kInk);
}

void DrawRoomRow(const RoomEntry& e, int32_t y) {
  char line[64];
  // An unknown mode prints as an empty text instead of reading a lobby line that belongs to
  // something else.
  const char* mode = e.mode < kGameModes ? LobbyText(kTextMode + e.mode) : "";
  // One space between the fields: with wider gaps the general limit runs under the host's box.
  std::snprintf(line, sizeof line, "%2d~%2d %s %.2d", int(LevelFromExperience(e.lowestExperience)),
                int(LevelFromExperience(e.highestExperience) - 1), mode, int(e.mostGenerals));
  // The host's cell first: the row's limit ends right at its edge.
  FrameOn(LobbyRes.button, kHostSlot, 120, y);
  DrawOn(line, 20, y + 5, kInk);
  char name[32];
  char host[NICKNAME_SIZE + 1];
  CopyFieldText(host, sizeof host, e.host, NICKNAME_SIZE);
  std::snprintf(name, sizeof name, "%s(%.2d)", host, int(e.hostLevel));
  DrawOn(name, 125, y + 5, kHostColour);
  DrawWager(e, y);
  int32_t j = 0;
  // A room for four gets two member cells, at x 209 and 298, and the join button at 387. A cell
  // with no member (id -1) is drawn empty, and j ends as the button's column, matching
  // JoinButtonX.
  for (; j < Players(e) - 2; ++j) {
    FrameOn(LobbyRes.button, kMemberSlot, 209 + 89 * j, y);
    if (e.memberIds[j] != -1) {
      char member[NICKNAME_SIZE + 1];
      CopyFieldText(member, sizeof member, e.memberNames[j], NICKNAME_SIZE);
      std::snprintf(name, sizeof name, "%s(%d)", member, int(LevelFromExperience(e.memberExperience[j])));
      DrawOn(name, 214 + 89 * j, y + 5, kMemberColour);
    }
  }
  FrameOn(LobbyRes.button, IsOwnRoom(e) ? kOwnRoomJoin : kJoin, 209 + 89 * j, y);
}

void DrawRoomList() {
  // A negative count means the list has not arrived yet, so not even the scroll thumb is drawn. An
  // empty list (0) still shows the thumb.
  if (RoomList.count < 0) return;
  for (int32_t k = 0; k < kRowsShown; ++k)
    if (const RoomEntry* e = ShownRoom(k)) DrawRoomRow(*e, 54 + 20 * k);
  FrameOn(LobbyRes.server, kThumb, 498, 70 + ScrollThumbOffset(RoomList.firstRow, RoomList.count, kRowsShown, 79));
}

// Cell 9 is column 2 of row 1: x = 28 + 100 = 128, y = 68 + 57 = 125. ShopCellUnderCursor repeats
// this grid in screen coordinates, so the two must change together.
int32_t CellX(int32_t i) { return 28 + 50 * (i % 7); }
int32_t CellY(int32_t i) { return 68 + 57 * (i / 7); }

void DrawIconOn(const LobbyIcon& icon, int large, int32_t x, int32_t y) {
  if (A_PIC_FRAME* f = LobbyIconFrame(icon, large)) f->draw_frame(&Panel(), x, y);
}

// Text lines of `width` bytes from (x, y), `step` apart, cut at character boundaries.
void DrawWrapped(const char* text, int32_t x, int32_t y, int32_t width, int32_t step, int32_t lines) {
  for (int32_t k = 0; k < lines && *text; ++k) {
    char line[64];
    // One byte more than the width leaves room for the terminator. A two-byte character that would
    // straddle the edge is left whole for the next line, and n tells how far to advance.
    const int32_t n = a_copy_cut(line, std::min<int32_t>(width + 1, sizeof line), text);
    // When no whole character fits, text would never advance and the remaining lines would be
    // drawn blank.
    if (n <= 0) break;
    DrawOn(line, x, y + step * k, kWhite);
    text += n;
  }
}

void DrawWeaponBonuses(int32_t id) {
  if (id < 0 || id >= WEAPON_COUNT) return;
  const WeaponRecord& w = WeaponRecords[id];
  // Max HP, force, intelligence and the three troop skills (Big5 labels).
  static const char* const kLabels[6] = {"\xC5\xE9\xA4\x4F", "\xAA\x5A\xA4\x4F", "\xB4\xBC\xA4\x4F",
                                         "\xA8\x42\xA7\x4C", "\xA4\x7D\xA7\x4C", "\xC3\x4D\xA7\x4C"};
  const int32_t bonus[6] = {w.hpBonus, w.forceBonus, w.intelligenceBonus, w.troopBonus[0], w.troopBonus[1],
                            w.troopBonus[2]};
  int32_t k = 0;
  for (int32_t b = 0; b < 6; ++b) {
    // Zero bonuses take no line; k counts the lines drawn. With only the second and fifth set,
    // they appear at y 62 and 76 without a gap.
    if (!bonus[b]) continue;
    char plus[16];
    std::snprintf(plus, sizeof plus, "+%d", int(bonus[b]));
    DrawOn(kLabels[b], 450, 62 + 14 * k, kRed);
    DrawOn(plus, 479, 62 + 14 * k, kRed);
    ++k;
  }
}

// Changes the writer's font for the name and again for the rest, then puts back the caller's font,
// as the writer is shared with the other drawing code.
void DrawSelectedItem(int32_t kind, int32_t id) {
  A_FONT* before = Writer.CurrentFont();
  Writer.SetFont(&GameFont(FONT_YKAI13));
  DrawOn(GetItemName(kind, id), 409, 42, kWhite);
  Writer.SetFont(&GameFont(FONT_POP14));
  DrawIconOn(GetItemPicture(kind, id), 1, 406, 65);
  DrawWrapped(GetItemDescription(kind, id), 405, 110, 16, 14, 5);
  if (kind == 0) DrawWeaponBonuses(id);
  Writer.SetFont(before);
}

// The detail column of a general on sale: the large face, the name; beside the column's labels
// (level, max HP, force, intelligence; the skill at the foot) their values, and the three troop
// skills under the face.
void DrawSelectedGeneral(const GeneralRecord& g) {
  DrawIconOn(GetItemPicture(4, g.portrait), 1, 406, 64);
  A_FONT* before = Writer.CurrentFont();
  Writer.SetFont(&GameFont(FONT_YKAI13));
  char name[NICKNAME_SIZE + 1];
  CopyFieldText(name, sizeof name, g.name, NICKNAME_SIZE);
  DrawOn(name, 409, 42, kWhite);
  // A skill number outside the table leaves the skill's place blank.
  if (g.specialSkill >= 0 && g.specialSkill < SKILL_COUNT) {
    char skill[sizeof SkillRecords[0].name + 1];
    CopyFieldText(skill, sizeof skill, SkillRecords[g.specialSkill].name, sizeof SkillRecords[0].name);
    DrawOn(skill, 479, 150, kWhite);
  }
  Writer.SetFont(before);
  // Digits are drawn without a sign and with at most three places: -5 gives 5, 1500 gives 999.
  // Widening to 64 bits first lets the lowest 32-bit value be negated without overflow.
  auto value = [](int32_t v) { return int32_t(std::min<int64_t>(v < 0 ? -int64_t(v) : v, 999)); };
  const int32_t right[4] = {value(g.level), value(g.maxHp), value(g.force), value(g.intelligence)};
  for (int32_t r = 0; r < 4; ++r) DrawNumberPictures(&Panel(), &LobbyRes.digits, right[r], 479, 41 + 22 * r, 10, 8, 0);
  for (int32_t k = 0; k < 3; ++k)
    DrawNumberPictures(&Panel(), &LobbyRes.digits, value(g.troopSkill[k]), 425, 113 + 16 * k, 10, 8, 0);
}

void DrawShop() {
  FrameOn(LobbyRes.button, kKindShown + std::clamp<int32_t>(ShopKind, 0, 4), -kPanelX, -kPanelY);
  FrameOn(LobbyRes.button, ShopPage ? kPageSecond : kPageFirst, -kPanelX, -kPanelY);
  const int32_t page = ShopPage ? 1 : 0;
  // Kinds below LOBBY_ITEM_KINDS come from ShopLists and end at the return below. Other kinds fall
  // through to the generals, which have a list and a background of their own.
  if (ShopKind >= 0 && ShopKind < LOBBY_ITEM_KINDS) {
    for (int32_t i = 0; i < kShopCells; ++i) {
      const ShopEntry& e = ShopLists.entries[ShopKind][i + kShopCells * page];
      // An empty slot leaves a hole in the grid; later entries do not move up, so a cell's number
      // always gives its slot directly.
      if (e.itemId == -1) continue;
      DrawIconOn(GetItemPicture(ShopKind, e.itemId), 0, CellX(i), CellY(i));
      char price[16];
      std::snprintf(price, sizeof price, "%u", unsigned(e.price));
      DrawTextCentered(price, 62 + 50 * (i % 7), 103 + 57 * (i / 7), kWhite, &Panel());
    }
    // Drawn after the cells so that the selection frame lies over the icon. An empty slot gets
    // neither frame nor details.
    if (ShopSelection >= 0 && ShopSelection < kShopCells) {
      const ShopEntry& e = ShopLists.entries[ShopKind][ShopSelection + kShopCells * page];
      if (e.itemId != -1) {
        FrameOn(LobbyRes.button, kSelection, CellX(ShopSelection), CellY(ShopSelection));
        DrawSelectedItem(ShopKind, e.itemId);
      }
    }
    return;
  }
  FrameOn(LobbyRes.server, kGeneralsShop, 0, 0);
  for (int32_t i = 0; i < kShopCells; ++i) {
    const GeneralOnSale& s = GeneralsOnSale.entries[i + kShopCells * page];
    if (s.general.portrait == -1) continue;
    DrawIconOn(GetItemPicture(4, s.general.portrait), 0, CellX(i), CellY(i));
    char price[16];
    std::snprintf(price, sizeof price, "%u", unsigned(s.price));
    DrawTextCentered(price, 62 + 50 * (i % 7), 103 + 57 * (i / 7), kWhite, &Panel());
  }
  if (ShopSelection >= 0 && ShopSelection < kShopCells) {
    const GeneralOnSale& s = GeneralsOnSale.entries[ShopSelection + kShopCells * page];
    if (s.general.portrait != -1) {
      FrameOn(LobbyRes.button, kSelection, CellX(ShopSelection), CellY(ShopSelection));
      DrawSelectedGeneral(s.general);
    }
  }
}

// ---- Input -----------------------------------------------------------------------------------------

// A choice list of `count` lobby texts from `first` under the box; the index chosen (0-based), or
// -1 when none was.
int32_t ChooseText(int32_t current, int32_t first, int32_t count, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Entry 0 repeats the current choice and the choices follow from 1, so nine entries are just
  // enough for the longest list, the eight texts of setting C.
  char texts[9][40] = {};
  a_copy_cut(texts[0], sizeof texts[0], current >= 0 && current < count ? LobbyText(first + current) : "");
  for (int32_t i = 0; i < count; ++i) a_copy_cut(texts[i + 1], sizeof texts[i + 1], LobbyText(first + i));
  const int r = RunLobbyChoiceList(texts, count + 1, x1, y1, x2, y2, 1);
  // Entry 0 is the current value, so result 3 means choice 2. Picking entry 0, or nothing, gives
  // -1 and the caller keeps its value.
  return r >= 1 && r <= count ? r - 1 : -1;
}

void HandleNewGamePage() {
  const int32_t cx = InputState.CursorX, cy = InputState.CursorY;
  bool open;
  RoomSettings s;
  {
    std::lock_guard<std::mutex> hold(LobbyLock);
    open = OwnRoomOpen != 0;
    // Edits go to this copy because the text edit and choice lists run without the lock; the
    // changed fields are stored at the end.
    s = LobbyRoomSettings;
  }
  A_RECT create{};
  const bool overCreate = FrameBox(LobbyRes.server, kCreate, 0, 0, create) && CursorIn(create);
  if (overCreate) FrameOnScreen(LobbyRes.server, open ? kCreateCancelOver : kCreate, 0, 0);
  if (InputState.LeftButton == 1) {
    if (overCreate) {
      FrameOnScreen(LobbyRes.server, open ? kCreateCancelHeld : kCreateHeld, 0, 0);
      // A press on the button only shows it held; the request goes out when LeftButton reaches 2
      // with the cursor still on it.
      return;
    }
    if (open) return;
    int32_t changed = 0;
    if (cx >= 662 && cx <= 768 && cy >= 253 && cy <= 266) {
      char text[sizeof s.text + 1];
      CopyFieldText(text, sizeof text, s.text, sizeof s.text);
      // The edit is limited to one byte less than the field, so the stored text keeps its
      // terminator.
      RunLobbyTextEdit(text, sizeof text, sizeof s.text - 1, 661, 252, 769, 267, kWhite);
      // The whole field is copied into the shared settings later; clearing it first keeps the tail
      // of a longer old text out of them.
      std::memset(s.text, 0, sizeof s.text);
      a_copy_cut(s.text, sizeof s.text, text);
      changed = 1;
    } else if (cx >= 378 && cx <= 391 && cy >= 263 && cy <= 274) {
      const int32_t v = ChooseText(s.settingA, kTextSettingA, kSettingAChoices, 297, 261, 376, 275);
      if (v >= 0) s.settingA = int8_t(v);
      changed = 1;
    } else if (cx >= 482 && cx <= 495 && cy >= 263 && cy <= 274) {
      const int32_t v = ChooseText(s.settingB, kTextSettingB, kSettingBChoices, 401, 261, 480, 275);
      if (v >= 0) s.settingB = int8_t(v);
      changed = 1;
    } else {
      for (int32_t i = 0; i < 4; ++i)
        if (cx >= 587 && cx <= 600 && cy >= 262 + 26 * i && cy <= 275 + 26 * i) {
          const int32_t v =
              ChooseText(s.settingsC[i], kTextSettingC, kSettingCChoices, 530, 261 + 26 * i, 587, 275 + 26 * i);
          // Locked only after the choice list has closed. ChooseSettingC writes the shared
          // settings itself and may reset another slot, so s is read afresh instead of being
          // written back over them.
          std::lock_guard<std::mutex> hold(LobbyLock);
          if (v >= 0) ChooseSettingC(i, int8_t(v));
          s = LobbyRoomSettings;
          changed = 1;
        }
    }
    if (changed) {
      std::lock_guard<std::mutex> hold(LobbyLock);
      // Only the text and settings A and B are stored here; the C slots were already stored by
      // ChooseSettingC.
      std::memcpy(LobbyRoomSettings.text, s.text, sizeof s.text);
      LobbyRoomSettings.settingA = s.settingA;
      LobbyRoomSettings.settingB = s.settingB;
      MiddlePanelDirty.store(1);
    }
    return;
  }
  // PressCreateButton takes LobbyLock itself, so it is called with the lock free.
  if (InputState.LeftButton == 2 && overCreate) PressCreateButton();
}

// The row whose join button is under the cursor, -1 none.
int32_t JoinRowUnderCursor() {
  for (int32_t k = 0; k < kRowsShown; ++k) {
    const RoomEntry* e = ShownRoom(k);
    if (!e) continue;
    // Rooms with more seats have their button further right, so the box is worked out per row.
    // While the picture is missing, an area of 86 x 20 keeps the button usable.
    if (CursorIn(FrameBoxOr(LobbyRes.button, kJoin, JoinButtonX(Players(*e)), RoomRowY(k), 86, 20))) return k;
  }
  return -1;
}

void HandleRoomList() {
  int32_t row;
  bool own = false;
  {
    std::lock_guard<std::mutex> hold(LobbyLock);
    if (RoomList.count < 0) return;
    // Keys and the scroll input add up to one movement, which ScrollPosition applies to the first
    // row.
    const int32_t delta = ScrollLobbyListByKeys(RoomList.count, kRowsShown) + LobbyInput.scroll;
    if (delta) {
      RoomList.firstRow = int16_t(ScrollPosition(RoomList.firstRow, RoomList.count, kRowsShown, delta));
      MiddlePanelDirty.store(1);
    }
    // Looked up after scrolling, so the row under the cursor belongs to the new position of the
    // list.
    row = JoinRowUnderCursor();
    if (row >= 0) own = IsOwnRoom(*ShownRoom(row));
  }
  const int32_t x = row >= 0 ? JoinButtonX(Players(*ShownRoom(row))) : 0;
  if (row >= 0) FrameOnScreen(LobbyRes.button, own ? 102 : 45, x, RoomRowY(row));
  if (InputState.LeftButton == 1) {
    const int32_t cx = InputState.CursorX, cy = InputState.CursorY;
    std::lock_guard<std::mutex> hold(LobbyLock);
    // A 32-bit copy, because ScrollBarHit writes through a pointer to int32_t while firstRow has
    // 16 bits. Comparing the two afterwards shows whether a redraw is needed.
    int32_t first = RoomList.firstRow;
    if (cx >= 769 && cx <= 781 && cy >= 246 && cy <= 258) {
      FrameOnScreen(LobbyRes.server, kArrowUpHeld, 768, 245);
      first = ScrollPosition(first, RoomList.count, kRowsShown, -1);
    } else if (cx >= 769 && cx <= 781 && cy >= 353 && cy <= 365) {
      FrameOnScreen(LobbyRes.server, kArrowDownHeld, 768, 352);
      first = ScrollPosition(first, RoomList.count, kRowsShown, 1);
    } else {
      ScrollBarHit(770, 260, 782, 353, &first, RoomList.count, kRowsShown);
    }
    if (first != RoomList.firstRow) {
      RoomList.firstRow = int16_t(first);
      MiddlePanelDirty.store(1);
    }
    if (row >= 0) {
      FrameOnScreen(LobbyRes.button, own ? 103 : 46, x, RoomRowY(row));
      PlayLobbySound(0, 0);
    }
    return;
  }
  // Passes the row, not the entry: PressJoinButton locks and looks it up again.
  if (InputState.LeftButton == 2 && row >= 0) PressJoinButton(row);
}

int32_t ShopCellUnderCursor() {
  const int32_t cx = InputState.CursorX, cy = InputState.CursorY;
  for (int32_t i = 0; i < kShopCells; ++i) {
    const int32_t c = i % 7, r = i / 7;
    // The hit box starts one pixel inside the icon's corner and is 29 pixels square; the gaps
    // between cells give -1. Cell 0 is drawn at screen x 270 + 28 = 298 and hit from 299.
    if (cx >= 299 + 50 * c && cx <= 327 + 50 * c && cy >= 259 + 57 * r && cy <= 287 + 57 * r) return i;
  }
  return -1;
}

// The kind button (0-4) under the cursor, -1 none.
int32_t KindButtonUnderCursor() {
  for (int32_t i = 0; i < 5; ++i) {
    A_RECT box{};
    // A kind whose picture is missing has no box and cannot be chosen.
    if (FrameBox(LobbyRes.button, kKindFirst + i, 0, 0, box) && CursorIn(box)) return i;
  }
  return -1;
}

// Switches the kind and asks the server only for what has not been loaded. It takes LobbyLock
// itself, and choosing the kind already shown does nothing.
void ChooseShopKind(int32_t kind) {
  std::lock_guard<std::mutex> hold(LobbyLock);
  if (kind == ShopKind) return;
  ShopKind = int16_t(kind);
  ShopSelection = -1;
  MiddlePanelDirty.store(1);
  const int32_t id = OwnAccount.userId;
  // Generals carry their price in their own list, so this kind needs no price list and leaves the
  // top panel as it is.
  if (kind == 4) {
    if (GeneralsOnSale.received == -1) RequestShopList(id, 4);
    return;
  }
  // A first slot of -1 counts as not loaded, so a list that is still empty is requested again each
  // time its kind is chosen.
  if (ShopLists.entries[kind][0].itemId == -1) RequestShopList(id, kind);
  if (PriceList.count[kind] <= 0) RequestPriceList(id, kind);
  TopPanelDirty.store(1);
}

void HandleShop() {
  {
    std::lock_guard<std::mutex> hold(LobbyLock);
    if (LobbyInput.scroll) {
      // There are just two pages, so scrolling in either direction flips to the other one.
      ShopPage = ShopPage ? 0 : 1;
      MiddlePanelDirty.store(1);
      PlayLobbySound(0, 1);
    }
    const int32_t cell = ShopCellUnderCursor();
    // The selection follows the cursor without a click; leaving the cells sets it to -1 and
    // removes the details.
    if (cell != ShopSelection) {
      ShopSelection = cell;
      MiddlePanelDirty.store(1);
    }
  }
  const int32_t kind = KindButtonUnderCursor();
  A_RECT page{};
  const bool overPage = FrameBox(LobbyRes.button, kPageFirst, 0, 0, page) && CursorIn(page);
  if (kind >= 0) FrameOnScreen(LobbyRes.button, (InputState.LeftButton == 1 ? kKindHeld : kKindShown) + kind, 0, 0);
  if (overPage && InputState.LeftButton == 1) FrameOnScreen(LobbyRes.button, ShopPage ? kPageSecondHeld : kPageHeld, 0, 0);
  if (InputState.LeftButton == 1 && kind < 0 && !overPage) {
    int32_t mode = -1;
    {
      std::lock_guard<std::mutex> hold(LobbyLock);
      const int32_t slot = ShopSelection + kShopCells * (ShopPage ? 1 : 0);
      if (ShopSelection < 0 || ShopSelection >= kShopCells) return;
      // Clears the previous drag before the slot is checked: a press on an empty slot leaves
      // nothing carried, while a press outside the cells returns earlier and keeps the old state.
      DragState = DragStateData{};
      if (ShopKind >= 0 && ShopKind < LOBBY_ITEM_KINDS) {
        const ShopEntry& e = ShopLists.entries[ShopKind][slot];
        if (e.itemId == -1) return;
        DragState = {GetItemPicture(ShopKind, e.itemId), int16_t(ShopKind), int16_t(slot), e.itemId, e.price};
        PlayLobbyActionSound(ShopKind, 1);
        mode = TRADE_SHOP_ITEM;
      } else {
        const GeneralOnSale& s = GeneralsOnSale.entries[slot];
        if (s.general.portrait == -1) return;
        // The drag record holds 16-bit ids, so a larger portrait number is limited instead of
        // wrapping to another one.
        const int16_t portrait = int16_t(std::clamp<int32_t>(s.general.portrait, -1, INT16_MAX));
        DragState = {GetItemPicture(4, portrait), 4, int16_t(slot), portrait, s.price};
        mode = TRADE_GENERAL_ON_SALE;
      }
      if (!LobbyIconFrame(DragState.icon, 0)) mode = -1;  // nothing to carry
    }
    // Asked for only after the lock's scope has ended; mode is still -1 when the icon has no
    // picture to drag.
    if (mode >= 0) AskLobbyWindow(LobbyWindow::kTrade, mode);
    return;
  }
  // Kind and page buttons act at this later button state, whereas dragging an item starts at state
  // 1.
  if (InputState.LeftButton == 2) {
    if (kind >= 0) ChooseShopKind(kind);
    if (overPage) {
      std::lock_guard<std::mutex> hold(LobbyLock);
      ShopPage = ShopPage ? 0 : 1;
      MiddlePanelDirty.store(1);
    }
  }
}

void HandleTabs() {
  if (InputState.LeftButton != 2) return;
  for (int32_t i = 0; i < 3; ++i) {
    // The fallback box is the tab's place on the panel moved to the screen: 270 + 19 = 289 and 190
    // + 8 = 198, with tabs 58 apart.
    if (!CursorIn(FrameBoxOr(LobbyRes.server, kTabFirst + i, 289 + 58 * i, 198, 56, 24))) continue;
    std::lock_guard<std::mutex> hold(LobbyLock);
    // The shop stays closed while the player is in a room: the click only puts up two message
    // lines and the current tab remains.
    if (i == MIDDLE_TAB_SHOP && InRoom) {
      const int32_t lines[2] = {kTextShopInRoom1, kTextShopInRoom2};
      SetLobbyMessageLines(lines, 2);
      return;
    }
    PreviousTab = MiddlePanelTab;
    MiddlePanelTab = i;
    if (PreviousTab != i) {
      MiddlePanelDirty.store(1);
      PlayLobbySound(0, 0);
    }
    // The room list is fetched on a visit to the tab only while none has arrived (count below 0);
    // a loaded list is not refreshed here.
    if (i == MIDDLE_TAB_ROOMS && RoomList.count < 0) RequestRoomList();
    return;
  }
}

void HandleMiddlePanel() {
  const int32_t cx = InputState.CursorX, cy = InputState.CursorY;
  if (cx < kPanelX || cy < kPanelY || cy > 380) return;
  int32_t tab;
  {
    std::lock_guard<std::mutex> hold(LobbyLock);
    // Copied under the lock and used after it, because the handlers lock for themselves and would
    // block on a lock already held.
    tab = MiddlePanelTab;
  }
  if (tab == MIDDLE_TAB_NEW_GAME) HandleNewGamePage();
  else if (tab == MIDDLE_TAB_ROOMS) HandleRoomList();
  else if (tab == MIDDLE_TAB_SHOP) HandleShop();
  // Comes after the page's handler, so a click that changes the tab reaches the new page's handler
  // only on the next pass.
  HandleTabs();
}

}  // namespace

// Screen x of the join button: 479 for two players, 568 for three, 657 for four. Has to agree with
// the column DrawRoomRow draws it in.
int32_t JoinButtonX(int32_t players) { return kPanelX + 209 + 89 * std::max(std::clamp(players, 2, 4) - 2, 0); }

int32_t RoomRowY(int32_t row) { return kPanelY + 54 + 20 * row; }

// Returns 0 when the player may join, else the number of message lines (2 or 3) written to texts,
// which stays untouched on 0. The first failing check decides the message. It reads only its
// arguments, so the caller must keep them stable, as PressJoinButton does with the lock.
int32_t CheckRoomJoin(const AccountRecord& own, const uint8_t* marks, const RoomEntry& room, int inRoom,
                      int32_t texts[3]) {
  auto refuse = [&](std::initializer_list<int32_t> lines) {
    std::copy(lines.begin(), lines.end(), texts);
    return int32_t(lines.size());
  };
  const int32_t level = LevelFromExperience(own.experience);
  int32_t marked = 0;
  for (int32_t i = 0; i < 24; ++i) {
    // Only generals that exist and are marked count; marks holds one byte per general slot from
    // MARK_GENERALS on.
    if (own.generals[i].portrait == -1 || !marks[MARK_GENERALS + i]) continue;
    ++marked;
    // One marked general above the player's own level is enough to refuse, before the room is
    // looked at.
    if (own.generals[i].level > level) return refuse({87, 108, 109});
  }
  if (inRoom) return refuse({87, 95});
  const int32_t weapons = int32_t(std::count_if(std::begin(own.weapons), std::end(own.weapons),
                                                [](int16_t w) { return w != -1; }));
  if (weapons > 10) return refuse({87, 102, 103});
  // Together with the next check this allows 6 up to the room's limit, both included. In a room
  // with a limit of 8, nine marked generals get this message and five get the next one.
  if (marked > room.mostGenerals) return refuse({87, 88, 89});
  if (marked < 6) return refuse({87, 105, 106});
  // Both experience limits are inclusive: a value equal to either one is accepted.
  if (own.experience < room.lowestExperience) return refuse({87, 90});
  if (own.experience > room.highestExperience) return refuse({87, 91});
  return 0;
}

// Joins the row's room, or leaves it when it is the player's own. Everything needed is copied
// under the lock first, as the list may change or scroll while the question is on screen.
void PressJoinButton(int32_t row) {
  RoomEntry room;
  int32_t texts[3];
  int32_t refused;
  bool own;
  uint8_t marks[MARK_TABLE_SIZE];
  {
    std::lock_guard<std::mutex> hold(LobbyLock);
    const RoomEntry* e = ShownRoom(row);
    if (!e) return;
    room = *e;
    own = IsOwnRoom(room);
    std::memcpy(marks, MarkTable, sizeof marks);
    // Leaving is not subject to the joining rules. When a joiner is refused, the reason is shown
    // and no question is asked.
    refused = own ? 0 : CheckRoomJoin(OwnAccount, MarkTable, room, InRoom, texts);
    if (refused) {
      SetLobbyMessageLines(texts, refused);
      return;
    }
  }
  char lines[2][32] = {};
  a_copy_cut(lines[0], sizeof lines[0], LobbyText(own ? kTextLeaveAsk : kTextJoinAsk));
  NameAndLevel(lines[1], sizeof lines[1], room.host, room.hostLevel);
  if (!RunLobbyMessageBoxLines(lines, 2)) return;
  if (own) SendRoomFlag(ClientOwnUserId(), 1);
  else RequestJoinGame(ClientOwnUserId(), room.room, marks);
}

// Asks to close the open room or to create one, without a question. OwnRoomOpen is not changed
// here, so the button's picture turns only once that flag is set elsewhere.
void PressCreateButton() {
  std::lock_guard<std::mutex> hold(LobbyLock);
  if (OwnRoomOpen) {
    SendRoomFlag(OwnAccount.userId, 0);
    PlayLobbySound(2, 1);
  } else {
    // The settings record is itself the request, so the player's id has to be filled in before it
    // is sent.
    LobbyRoomSettings.userId = OwnAccount.userId;
    RequestCreateGame(LobbyRoomSettings);
    PlayLobbySound(0, 1);
  }
  MiddlePanelDirty.store(1);
}

// Keeps a choice from standing in two slots: with {3, 5, 0, 0}, choosing 3 for slot 2 gives {0, 5,
// 3, 0}. Only 0 may repeat. The caller holds LobbyLock, as this does not lock.
void ChooseSettingC(int32_t slot, int8_t value) {
  if (slot < 0 || slot >= 4) return;
  for (int32_t i = 0; i < 4; ++i)
    if (i != slot && LobbyRoomSettings.settingsC[i] == value) LobbyRoomSettings.settingsC[i] = 0;
  LobbyRoomSettings.settingsC[slot] = value;
}

// Redraws the whole panel from shared state without locking, so the caller holds LobbyLock. Each
// layer covers the one before: background, the tab's page, the raised tab, then the contents.
void DrawLobbyMiddlePanel() {
  A_SURFACE& p = Panel();
  if (!p.pixels) return;
  const int32_t tab = std::clamp(MiddlePanelTab, 0, 2);
  FrameOn(LobbyRes.server, kPanelBack, 0, 0);
  FrameOn(LobbyRes.server, kPanelBack + tab, 0, 0);
  FrameOn(LobbyRes.server, kTabFirst + tab, 19 + 58 * tab, 8);
  if (tab == MIDDLE_TAB_NEW_GAME) DrawNewGamePage();
  else if (tab == MIDDLE_TAB_ROOMS) DrawRoomList();
  else DrawShop();
}

void PresentLobbyMiddlePanel(int withInput) {
  // The flag is cleared before drawing, so a change marked during the redraw brings another one.
  // Without input the flag is left set and the last picture is shown again until a call with
  // input.
  if (withInput && MiddlePanelDirty.exchange(0)) {
    std::lock_guard<std::mutex> hold(LobbyLock);
    DrawLobbyMiddlePanel();
  }
  const LobbyPanelPlace& at = kLobbyPanelPlaces[kMiddlePanel];
  if (Panel().pixels) BackSurface.blit(at.x, at.y, &Panel(), 0, 0, at.width, at.height);
  // Runs after the blit, which would otherwise cover the hover and pressed pictures.
  if (withInput) HandleMiddlePanel();
}

void ShowShopTab() {
  std::lock_guard<std::mutex> hold(LobbyLock);
  // The same rule as a click on the shop tab, but without the message.
  if (InRoom) return;
  if (MiddlePanelTab != MIDDLE_TAB_SHOP) {
    PreviousTab = MiddlePanelTab;
    MiddlePanelTab = MIDDLE_TAB_SHOP;
    MiddlePanelDirty.store(1);
    PlayLobbySound(0, 0);
  }
}
