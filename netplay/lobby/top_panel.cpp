// The lobby's top panel and the profile window.
#include "netplay/lobby/top_panel.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "a_lib/a_util.h"
#include "board/turn/board_chat.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/records.h"
#include "foundation/textwriter.h"
#include "netplay/lobby/lobby_data.h"
#include "netplay/lobby/lobby_input.h"
#include "netplay/lobby/lobby_kit.h"
#include "netplay/lobby/lobby_resources.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/lobby/lobby_utils.h"
#include "netplay/service/service_client.h"

namespace {

constexpr int32_t kWhite = 0x7FFF, kBlack = 0, kRed = 0x7C00;
constexpr int32_t kPanelX = 270;
// Must equal MIDDLE_TAB_SHOP of room_panel.h, since it is compared with MiddlePanelTab and stored
// in it.
constexpr int32_t kMiddleShopTab = 2;
// Portraits per block of the fellow set. The tooltip takes its picture from the third block:
// portrait 10 is frame 10 + 2 * 175 = 360.
constexpr int32_t kPortraits = 175;
// Tabs.
constexpr int16_t kProfileTab = 0, kItemsTab = 1, kPhrasesTab = 2, kUsersTab = 3, kFriendsTab = 4, kRankingTab = 6;
// Frames of "csnet\CServer".
constexpr int32_t kTopBackground = 1, kActiveTab = 15, kDownArrow = 48, kDownHeld = 49, kUpArrow = 50, kUpHeld = 51,
                  kThumb = 52, kProfileWindow = 54, kItemTip = 67, kGeneralTip = 68;
// Frames of "csnet\CButton".
constexpr int32_t kKindButton = 0, kPageFirst = 30, kPageSecond = 32, kNextPage = 41, kFriendButton = 49,
                  kBuyButton = 55, kRankButton = 58, kLossHeads = 82, kCloseButton = 84, kSelection = 87,
                  kMarked = 88, kOnStall = 100;
// Lobby texts.
constexpr int32_t kStatusText = 33, kNoMoney = 80, kNoSlot = 82;

A_SURFACE* Panel() { return &LobbyRes.panels[kTopPanel]; }


// The box of a frame that carries its own place, drawn at (x, y).
bool OverFrame(A_PIC& set, int32_t frame, int32_t x = 0, int32_t y = 0) {
  A_PIC_FRAME* f = LobbyFrame(set, frame);
  if (!f) return false;
  const A_RECT box = *f->get_rect(x, y);
  return MouseInRect(box.left, box.top, box.right - 1, box.bottom - 1);
}

// A button of the back buffer: `idle` under the cursor shows `hover`, held `held`; true when it
// was released over it this frame.
bool Button(A_PIC& set, int32_t hit, int32_t hover, int32_t held, int32_t x = 0, int32_t y = 0) {
  // Draws nothing while the cursor is elsewhere, so the idle look must already be on the screen.
  // The drawing goes to the back buffer, over the copied panel, and needs no redraw of the panel
  // when the cursor leaves.
  if (!OverFrame(set, hit, x, y)) return false;
  DrawPanelFrame(set, InputState.LeftButton == 1 ? held : hover, &BackSurface, x, y);
  return InputState.LeftButton == 2;
}


// Places are relative to the panel surface, not the screen: a screen x is 270 more.
void Text(const char* text, int32_t x, int32_t y, int32_t colour = kBlack) { Writer.DrawTextOn(text, x, y, colour, Panel()); }

template <typename... A>
void Textf(int32_t x, int32_t y, int32_t colour, const char* format, A... args) {
  // Longer lines are cut at 95 characters by snprintf.
  char line[96];
  std::snprintf(line, sizeof line, format, args...);
  Text(line, x, y, colour);
}

// A fraction, not a percentage: 3 of 12 gives 0.25. No games, or a part that is zero or negative,
// gives 0 and so avoids a division by zero.
double Rate(int32_t part, int32_t whole) { return whole > 0 && part > 0 ? double(part) / whole : 0.0; }

// Entries in the user's own list of a kind: 10 for kind 1, 20 for kinds 0, 2 and 3. An unknown
// kind gives 0, which makes the slot checks built on it refuse every slot.
int32_t OwnListSize(int32_t kind) { return kind == 1 ? 10 : kind >= 0 && kind <= 3 ? 20 : 0; }

// The large picture of an item (its frame + the set's icon count), range-checked.
void DrawLargeItem(A_SURFACE* s, int32_t kind, int32_t id, int32_t x, int32_t y) {
  switch (kind) {
    case 0:
    case 5:
      if (id >= 0 && id < WEAPON_COUNT) DrawPanelFrame(LobbyRes.weapon, id + WEAPON_COUNT, s, x, y);
      break;
    case 1:
      if (id >= 0 && id < TRAP_COUNT) DrawPanelFrame(LobbyRes.trap, id + TRAP_COUNT, s, x, y);
      break;
    case 2:
      // Methods and war methods share one id range and one picture set, so the large pictures
      // start after both counts together.
      if (id >= 0 && id < METHOD_COUNT + WAR_METHOD_COUNT)
        DrawPanelFrame(LobbyRes.method, id + METHOD_COUNT + WAR_METHOD_COUNT, s, x, y);
      break;
    case 3:
      if (id >= 0 && id < BUILDING_COUNT) DrawPanelFrame(LobbyRes.blueprint, id + BUILDING_COUNT, s, x, y);
      break;
    default:
      break;
  }
}

// A weapon's bonus lines: the name of each bonus kind it has and the bonus in red.
void DrawBonusLines(A_SURFACE* s, int32_t weapon, int32_t nameX, int32_t valueX, int32_t y) {
  if (weapon < 0 || weapon >= WEAPON_COUNT) return;
  const WeaponRecord& w = WeaponRecords[weapon];
  // A bonus kind b indexes this array and the names from StrIniTable[44] on alike, so both must
  // keep the same order: kind 1 is the force bonus with the name at 45.
  const int32_t values[6] = {w.hpBonus, w.forceBonus, w.intelligenceBonus, w.troopBonus[0], w.troopBonus[1],
                             w.troopBonus[2]};
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t b = w.cardBonusKinds[k];
    // A kind outside 0 to 5 means no bonus in this place. Its line stays blank, because the height
    // comes from k and not from the number of lines drawn.
    if (b < 0 || b > 5) continue;
    char name[STR_INI_SIZE + 1];
    FieldText(name, StrIniTable[44 + b], STR_INI_SIZE);
    Writer.DrawTextOn(name, nameX, y + 14 * k, kWhite, s);
    char value[16];
    std::snprintf(value, sizeof value, "+%d", values[b]);
    Writer.DrawTextOn(value, valueX, y + 14 * k, kRed, s);
  }
}

void DigitText(A_SURFACE* s, const char* text, int32_t x, int32_t y) {
  DrawDigitStringPictures(s, &LobbyRes.digits, text, x, y, 10, 8);
}
void DigitNumber(A_SURFACE* s, int64_t v, int32_t x, int32_t y) {
  // The longest 64-bit value takes 20 characters with its sign, so 24 bytes hold it and the
  // terminator.
  char text[24];
  std::snprintf(text, sizeof text, "%" PRId64, v);
  DigitText(s, text, x, y);
}

// ---- The tabs' drawing ----------------------------------------------------------------------------------

void DrawProfileTab() {
  // The account's text fields have a fixed size and may fill it without a terminator, so FieldText
  // copies them into a buffer one byte larger before they are drawn.
  char nick[NICKNAME_SIZE + 1];
  FieldText(nick, OwnAccount.nickname, NICKNAME_SIZE);
  Text(nick, 83, 40);
  int32_t level = 0;
  int64_t next = 0;
  LevelFromExperience(OwnAccount.experience, &level, &next);
  Textf(83, 61, kBlack, "%d    %7u/%7" PRId64, level, OwnAccount.experience, next);
  Textf(86, 81, kBlack, "%u", OwnAccount.money);
  // A portrait of -1 marks a free place among the generals, so the count is of the places in use.
  const auto owned = std::count_if(std::begin(OwnAccount.generals), std::end(OwnAccount.generals),
                                   [](const GeneralRecord& g) { return g.portrait != -1; });
  Textf(86, 102, kBlack, "%d", int(owned));
  Textf(83, 121, kBlack, "%d", int(OwnAccount.gamesPlayed));
  Textf(176, 121, kBlack, "%d", int(OwnAccount.gamesWon));
  Textf(263, 121, kBlack, "%.2f", Rate(OwnAccount.gamesWon, OwnAccount.gamesPlayed));
  char intro[sizeof OwnAccount.intro + 1];
  FieldText(intro, OwnAccount.intro, sizeof OwnAccount.intro);
  Text(intro, 86, 141);
  for (int32_t i = 0; i < 4; ++i) {
    const StallSlot& slot = OwnAccount.stall[i];
    if (slot.kind == -1 || slot.index == -1) continue;
    const int32_t x = i % 2 ? 465 : 405, y = 71 + 52 * (i / 2);
    DrawLobbyIcon(Panel(), GetOwnItemPicture(slot.kind, slot.index), x, y);
    char price[16];
    std::snprintf(price, sizeof price, "%u", OwnAccount.stallPrices[i]);
    DrawTextRightAligned(price, x + 40, 104 + 52 * (i / 2), kWhite, Panel());
  }
}

// The cell of a selection number, the reverse of the numbering in ItemsSelectionAt. Kind 2 counts
// ten to a row although seven are shown, so selection 12 is row 1, column 2; for the other kinds
// that cell is selection 9.
void CellOf(int32_t kind, int32_t selection, int32_t& c, int32_t& r) {
  if (kind == 2) {
    r = selection >= 10 ? 1 : 0;
    c = selection % 10;
  } else {
    r = selection / 7;
    c = selection % 7;
  }
}

void DrawOwnItems(A_SURFACE* s) {
  const int32_t kind = std::clamp<int32_t>(ItemsKind, 0, 3);
  // Button frames carry their place on the screen. Drawn on the panel surface they must be moved
  // left by the panel's own x, 270.
  DrawPanelFrame(LobbyRes.button, kKindButton + 5 + kind, s, -kPanelX, 0);
  DrawPanelFrame(LobbyRes.button, ItemsTabPage ? kPageSecond : kPageFirst, s, -kPanelX, 0);
  const int16_t* list = OwnItemList(kind);
  // While a thing is dragged its list entry may be empty; the held picture is then drawn in the
  // cell it came from, so that the cell does not look vacant.
  const bool heldHere = DragState.icon.set != LobbyIconSet::kNone && DragState.kind == kind;
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 0; c < 7; ++c) {
      const int32_t selection = kind == 2 ? 10 * r + c : 7 * r + c;
      const int32_t slot = ItemsSelectionSlot(kind, ItemsTabPage, selection);
      if (slot < 0) continue;
      const int32_t x = 28 + 50 * c, y = 70 + 57 * r;
      if (list[slot] == -1) {
        if (heldHere && DragState.sourceIndex == slot) DrawLobbyIcon(s, DragState.icon, x, y);
        continue;
      }
      DrawLobbyIcon(s, GetItemPicture(kind, list[slot]), x, y);
      char price[16];
      std::snprintf(price, sizeof price, "%u", GetItemPrice(kind, list[slot]));
      DrawTextCentered(price, 62 + 50 * c, 105 + 56 * r, kWhite, s);
      // One badge per cell: a marked item that is also on the stall shows the mark.
      if (MarkTable[MarkIndex(kind, slot)]) DrawPanelFrame(LobbyRes.button, kMarked, s, x, y);
      else if (IsOnStall(kind, slot)) DrawPanelFrame(LobbyRes.button, kOnStall, s, x, y);
    }
  const int32_t slot = ItemsSelectionSlot(kind, ItemsTabPage, ItemsTabSelection);
  // Nothing is under the cursor, or the cell is empty. The return comes before the font is
  // changed, so there is no font to put back.
  if (slot < 0 || list[slot] == -1) return;
  const int32_t id = list[slot];
  // The writer's font is shared by the lobby's drawing, so the one in use is kept here and set
  // again at the end.
  A_FONT* lobbyFont = Writer.CurrentFont();
  Writer.SetFont(&GameFont(FONT_YKAI13));
  Writer.DrawTextOn(GetItemName(kind, id), 409, 44, kWhite, s);
  Writer.SetFont(&GameFont(FONT_POP14));
  int32_t c = 0, r = 0;
  CellOf(kind, ItemsTabSelection, c, r);
  DrawPanelFrame(LobbyRes.button, kSelection, s, 28 + 50 * c, 70 + 57 * r);
  DrawLargeItem(s, kind, id, 406, 65);
  DrawTextLines(GetItemDescription(kind, id), s, 405, 111, kWhite, 14);
  if (kind == 0) DrawBonusLines(s, id, 450, 479, 63);
  Writer.SetFont(lobbyFont);
}

void DrawPhrasesTab() {
  char text[41];
  // Text 1 stands below text 0, and text 2 at the right of text 0. HandlePhrasesTab places its
  // edit fields in the same arrangement.
  const int32_t places[3][2] = {{22, 61}, {22, 78}, {266, 61}};
  for (int32_t k = 0; k < 3; ++k) {
    FieldText(text, LobbyPhrases.userTexts[k], sizeof LobbyPhrases.userTexts[k]);
    Text(text, places[k][0], places[k][1], kWhite);
  }
  for (int32_t c = 0; c < 4; ++c)
    for (int32_t r = 0; r < 3; ++r) {
      char phrase[17];
      // Phrases run down the columns, three in each: phrase 7 is column 2, row 1. HandlePhrasesTab
      // uses the same index, so the two must change together.
      FieldText(phrase, QuickPhrases[3 * c + r], sizeof QuickPhrases[0]);
      Text(phrase, 40 + 124 * c, 121 + 19 * r);
    }
}

void DrawUserRows(const UserListData& list, int32_t top) {
  // The stored count and first row are clamped before use, so the entries read stay inside the
  // array. An empty list gives first row 0 and draws no rows, just the thumb.
  const int32_t count = std::clamp<int32_t>(list.count, 0, USER_LIST_CAPACITY);
  const int32_t first = std::clamp<int32_t>(list.firstRow, 0, std::max(0, count - 1));
  for (int32_t k = 0; k < 6 && first + k < count; ++k) {
    const UserEntry& u = list.entries[first + k];
    const int32_t y = top + 20 * k;
    char nick[NICKNAME_SIZE + 1];
    FieldText(nick, u.nickname, NICKNAME_SIZE);
    Text(nick, 23, y);
    Textf(98, y, kBlack, "%d", LevelFromExperience(u.experience));
    Textf(130, y, kBlack, "%d", int(u.number));
    // Statuses 0 to 2 take lobby texts 33 to 35; a higher one leaves the column blank.
    if (u.status <= 2) Text(LobbyText(kStatusText + u.status), 200, y);
    char intro[sizeof u.intro + 1];
    FieldText(intro, u.intro, sizeof u.intro);
    Text(intro, 258, y);
  }
  DrawPanelFrame(LobbyRes.server, kThumb, Panel(), 498, 72 + ScrollThumbOffset(first, count, 6, 78));
}

void DrawRankingTab() {
  const int32_t kind = std::clamp<int32_t>(RankingKind, 0, 7);
  DrawPanelFrame(LobbyRes.button, kRankButton + 8 + kind, Panel(), -kPanelX, 0);
  if (kind >= 6) {
    DrawPanelFrame(LobbyRes.button, kLossHeads, Panel(), -kPanelX, 0);
    DrawPanelFrame(LobbyRes.button, kLossHeads + 1, Panel(), -kPanelX, 0);
  }
  // The last first row still leaves five rows to read, so first + k stays below RANKING_ROWS.
  const int32_t first = std::clamp<int32_t>(RankingTable.firstRow, 0, RANKING_ROWS - 5);
  for (int32_t k = 0; k < 5; ++k) {
    const RankingRow& row = RankingTable.rows[first + k];
    char nick[NICKNAME_SIZE + 1];
    FieldText(nick, row.nickname, NICKNAME_SIZE);
    // A row without a nickname is unused. It is skipped but keeps its height, and the rank numbers
    // of later rows still follow their position.
    if (!nick[0]) continue;
    const int32_t y = 82 + 20 * k;
    const int32_t lost = int32_t(row.games) - row.wins;
    const int32_t shown = kind <= 4 ? row.wins : lost;
    Textf(32, y, kBlack, "%d", first + k + 1);
    Text(nick, 80, y);
    Textf(179, y, kBlack, "%d", LevelFromExperience(row.experience));
    Textf(211, y, kBlack, "%u", row.money);
    Textf(279, y, kBlack, "%d", shown);
    Textf(316, y, kBlack, "%.2f", Rate(shown, row.games));
    Textf(354, y, kBlack, "+%u", static_cast<uint32_t>(row.further));
    Textf(429, y, kBlack, "%d", int(row.games));
  }
  DrawPanelFrame(LobbyRes.server, kThumb, Panel(), 498, 80 + ScrollThumbOffset(first, RANKING_ROWS, 5, 70));
}

// The list a tab scrolls and its first row, or null.
UserListData* ShownList() {
  // Returns a pointer into shared lobby state, so the caller must hold LobbyLock while using it.
  if (TopPanelTab == kUsersTab) return &UserList;
  if (TopPanelTab == kFriendsTab) return &FriendList;
  return nullptr;
}

void Scroll(int16_t& first, int32_t count, int32_t visible, int32_t delta) {
  // The panel is marked dirty only when the position really changes, so scrolling against an end
  // of the list costs no redraw.
  const int32_t next = ScrollPosition(first, count, visible, delta);
  if (next != first) TopPanelDirty.store(1);
  first = static_cast<int16_t>(next);
}

// The arrows and the bar of a list: held arrows move it a row, the bar puts it where pointed.
void ListArrowsAndBar(int16_t& first, int32_t count, int32_t visible, int32_t upY, int32_t barTop) {
  // Called while the left button is held. Coordinates are the screen's, and the down arrow has the
  // same place in both kinds of list, while the up arrow and the bar come from the caller.
  const int32_t cx = InputState.CursorX, cy = InputState.CursorY;
  if (cx >= 769 && cx <= 781 && cy >= upY + 1 && cy <= upY + 13) {
    DrawPanelFrame(LobbyRes.server, kUpHeld, &BackSurface, 768, upY);
    Scroll(first, count, visible, -1);
  } else if (cx >= 769 && cx <= 781 && cy >= 164 && cy <= 176) {
    DrawPanelFrame(LobbyRes.server, kDownHeld, &BackSurface, 768, 163);
    Scroll(first, count, visible, 1);
  } else {
    int32_t p = first;
    // The bar gives an absolute row in p, and Scroll wants a step, so the difference is passed:
    // from row 4 to row 9 is a step of 5.
    if (ScrollBarHit(barTop == 72 ? 770 : 768, barTop, 782, 163, &p, count, visible)) Scroll(first, count, visible, p - first);
  }
}

}  // namespace

// ---- Rules ----------------------------------------------------------------------------------------------

int32_t ItemsSelectionSlot(int32_t kind, int32_t page, int32_t selection) {
  // Turns a cell of the shown page into an index of the own list, or -1 when the cell has no
  // entry. A selection of -1 is refused too, so callers can pass the cell under the cursor
  // unchecked.
  if (selection < 0 || kind < 0 || kind > 3 || page < 0 || page > 1) return -1;
  if (kind == 2) {
    const int32_t c = selection % 10, r = selection / 10;
    // Kind 2 has rows of ten. Page 0 shows columns 0 to 6 and page 1 the remaining three, so on
    // page 1 selection 11 (row 1, column 1) is slot 10 + 1 + 7 = 18.
    if (r > 1 || c > 6 || (page == 1 && c > 2)) return -1;
    return 10 * r + c + 7 * page;
  }
  if (selection >= 14) return -1;
  const int32_t slot = selection + 14 * page;
  // The other kinds run on, 14 to a page: selection 3 of page 1 is slot 17. Page 1 ends at
  // selection 5 for a list of 20, and kind 1, with its 10 entries, has nothing on page 1.
  return slot < OwnListSize(kind) ? slot : -1;
}

// Takes screen coordinates. The gaps between cells belong to none, and a cell without a list entry
// on this page gives -1. The point (360, 140) lies in column 1, row 1, which is selection 11 for
// kind 2 and 8 otherwise.
int32_t ItemsSelectionAt(int32_t kind, int32_t page, int32_t x, int32_t y) {
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 0; c < 7; ++c) {
      if (!(x > 299 + 50 * c && x < 327 + 50 * c && y > 71 + 57 * r && y < 99 + 57 * r)) continue;
      const int32_t selection = kind == 2 ? 10 * r + c : 7 * r + c;
      return ItemsSelectionSlot(kind, page, selection) >= 0 ? selection : -1;
    }
  return -1;
}

// Opens the items tab on the page and cell of a list slot, undoing ItemsSelectionSlot. It changes
// shared state without locking, so the caller holds LobbyLock. A kind or slot out of range changes
// nothing.
void ShowItemsKindSlot(int32_t kind, int32_t slot) {
  if (kind < 0 || kind > 3 || slot < 0 || slot >= OwnListSize(kind)) return;
  ItemsKind = static_cast<int16_t>(kind);
  if (kind == 2) {
    ItemsTabPage = slot % 10 >= 7 ? 1 : 0;
    // Taking 7 off moves the column and leaves the row: slot 18 becomes selection 11 of page 1.
    ItemsTabSelection = slot - 7 * ItemsTabPage;
  } else {
    ItemsTabPage = slot >= 14 ? 1 : 0;
    ItemsTabSelection = slot - 14 * ItemsTabPage;
  }
  // A count of 0 means that the prices have not arrived yet, so they are asked for.
  if (PriceList.count[kind] == 0) RequestPriceList(ClientOwnUserId(), kind);
  TopPanelTab = kItemsTab;
  TopPanelDirty.store(1);
}

// The first click on a name makes that user the chat addressee; a click on the name that is
// already the addressee asks for the profile. The caller holds LobbyLock, as the addressee and the
// phrases are shared.
void ClickUserRow(const char* nickname) {
  char nick[NICKNAME_SIZE] = {};
  // The name may fill its field without a terminator, so at most NICKNAME_SIZE bytes are read;
  // shorter names are padded with zeros.
  std::memcpy(nick, nickname, strnlen(nickname, NICKNAME_SIZE));
  if (!nick[0] || SameNickname(nick, OwnAccount.nickname)) return;
  char addressee[NICKNAME_SIZE] = {};
  std::memcpy(addressee, LobbyChatAddressee, strnlen(LobbyChatAddressee, NICKNAME_SIZE));
  if (SameNickname(nick, addressee)) {
    RequestUserProfile(nick);
    return;
  }
  // One byte longer than the field, so a name of full length is terminated when a_copy_cut reads
  // it.
  char shown[NICKNAME_SIZE + 1] = {};
  std::memcpy(shown, nick, NICKNAME_SIZE);
  std::memset(LobbyChatAddressee, 0, sizeof LobbyChatAddressee);
  a_copy_cut(LobbyChatAddressee, sizeof LobbyChatAddressee, shown);
  // The last three addressees are kept in a ring: after slot 2 the next name replaces slot 0. The
  // clamp keeps a bad stored position inside the array.
  const int32_t slot = std::clamp(NextAddresseeSlot, 0, 2);
  std::memcpy(LobbyPhrases.addressees[slot], nick, NICKNAME_SIZE);
  NextAddresseeSlot = (slot + 1) % 3;
  LobbyChatKind = 3;
  ChatPanelDirty.store(1);
}

int32_t NextUserPage(int32_t start, int32_t usersOnline) {
  // Pages start 100 users apart and wrap at the end. With 250 users online the starts are 0, 100,
  // 200 and then 0 again; with exactly 100 online the start stays 0.
  const int32_t next = start + 100;
  return next >= usersOnline ? 0 : next;
}

ProfileMarks ProfileMarksOf(const ProfileRecord& p) {
  const int32_t f = IsFriend(p.nickname), i = IsIgnored(p.nickname);
  // The marks are stored twice, as the state being edited and as the state at opening, which
  // SendProfileMarkChanges compares later.
  return {f, i, f, i};
}

void ToggleProfileFriend(ProfileMarks& m) {
  m.isFriend = !m.isFriend;
  // Friend and ignored exclude each other. Taking the friend mark off again does not bring the
  // ignore mark back: an ignored user toggled to friend and back ends with neither mark.
  if (m.isFriend) m.isIgnored = 0;
}

void ToggleProfileIgnore(ProfileMarks& m) {
  m.isIgnored = !m.isIgnored;
  if (m.isIgnored) m.isFriend = 0;
}

void SendProfileMarkChanges(const ProfileMarks& m, const char* nickname) {
  char nick[NICKNAME_SIZE + 1] = {};
  // A fixed field of the profile, or a shorter terminated name: never read past either.
  std::memcpy(nick, nickname, strnlen(nickname, NICKNAME_SIZE));
  const int32_t id = ClientOwnUserId();
  // Only a difference from the state at opening is sent, so a mark toggled twice costs no request.
  // A friend who becomes ignored causes two requests, the removal first and then the ignore.
  if (m.isFriend != m.wasFriend) {
    if (m.isFriend) RequestAddFriend(id, nick);
    else RequestRemoveFriend(id, nick);
  }
  if (m.isIgnored != m.wasIgnored) RequestSetIgnore(id, m.isIgnored, nick);
}

// Returns 0 when the purchase was requested, -1 when there is nothing to buy, else the number of
// the refusal text, which is also put in the message box. The caller holds LobbyLock.
int32_t BuyFromStall(int32_t i) {
  if (i < 0 || i >= 4 || !ProfileKept) return -1;
  StallEntry& e = UserProfile.stall[i];
  if (e.kind < 0 || e.kind > 5) return -1;
  // What counts as the id depends on the kind: the portrait for a general (4), the weapon carried
  // in the general record for kind 5, and the item id for the rest.
  const int32_t id = e.kind == 4 ? e.general.portrait : e.kind == 5 ? e.general.weapon : e.itemId;
  if (!HasFreeItemSlot(e.kind, id)) {
    const int32_t line[1] = {kNoSlot};
    SetLobbyMessageLines(line, 1);
    return kNoSlot;
  }
  // Having exactly the price is enough. A full list is reported before missing money when both
  // apply.
  if (OwnAccount.money < UserProfile.stallPrices[i]) {
    const int32_t line[1] = {kNoMoney};
    SetLobbyMessageLines(line, 1);
    return kNoMoney;
  }
  char seller[NICKNAME_SIZE + 1] = {};
  std::memcpy(seller, UserProfile.nickname, NICKNAME_SIZE);
  RequestBuyUserItem(ClientOwnUserId(), i, seller);
  // The entry is emptied in the kept profile at once, so it leaves the window and a second press
  // cannot request it again.
  e.kind = -1;
  return 0;
}

// ---- Drawing and input -------------------------------------------------------------------------------------

void DrawLobbyTopPanel() {
  A_SURFACE* s = Panel();
  // The caller holds LobbyLock, since the tabs read the account and the lists without locking.
  // With no surface there is nothing to draw on.
  if (!s->pixels) return;
  const int32_t tab = std::clamp<int32_t>(TopPanelTab, 0, 6);
  DrawPanelFrame(LobbyRes.server, kTopBackground, s, 0, 0);
  DrawPanelFrame(LobbyRes.server, kTopBackground + tab, s, 0, 0);
  // The tab's own place is 11 + 72 * tab on the panel. HandleTopPanel tests the same frames at 281
  // + 72 * i, which is this plus the panel's 270.
  DrawPanelFrame(LobbyRes.server, kActiveTab + tab, s, 11 + 72 * tab, 0);
  switch (tab) {
    case kProfileTab: DrawProfileTab(); break;
    case kItemsTab: DrawOwnItems(s); break;
    case kPhrasesTab: DrawPhrasesTab(); break;
    case kUsersTab:
      DrawPanelFrame(LobbyRes.button, kNextPage, s, -kPanelX, 0);
      DrawUserRows(UserList, 62);
      break;
    case kFriendsTab: DrawUserRows(FriendList, 59); break;
    case kRankingTab: DrawRankingTab(); break;
    default: break;
  }
}

void PresentLobbyTopPanel(int withInput) {
  if (withInput) {
    // The lock ends with this block. HandleTopPanel below takes it again, and holding it across
    // that call would lock a non-recursive mutex twice.
    std::lock_guard<std::mutex> hold(LobbyLock);
    if (TopPanelDirty.exchange(0)) DrawLobbyTopPanel();
  }
  const LobbyPanelPlace& at = kLobbyPanelPlaces[kTopPanel];
  if (Panel()->pixels) BackSurface.blit(at.x, at.y, Panel(), 0, 0, at.width, at.height);
  int16_t tab;
  {
    std::lock_guard<std::mutex> hold(LobbyLock);
    tab = TopPanelTab;
  }
  // The arrows go straight to the back buffer after the panel is copied and before input is
  // handled, so the held look drawn by ListArrowsAndBar comes out on top.
  if (tab >= kUsersTab && tab <= 5) DrawPanelFrame(LobbyRes.server, kUpArrow, &BackSurface, 768, 56);
  if (tab == kRankingTab) DrawPanelFrame(LobbyRes.server, kUpArrow, &BackSurface, 768, 64);
  if (tab >= kUsersTab) DrawPanelFrame(LobbyRes.server, kDownArrow, &BackSurface, 768, 163);
  if (withInput) HandleTopPanel(1);
}

// Takes LobbyLock itself, so it must not be called with the lock held. The panel is redrawn at
// once even when the tab was already open; the sound is played only on a change.
void ShowItemsTab() {
  std::lock_guard<std::mutex> hold(LobbyLock);
  if (TopPanelTab != kItemsTab) {
    TopPanelTab = kItemsTab;
    TopPanelDirty.store(1);
    PlayLobbySound(0, 0);
  }
  DrawLobbyTopPanel();
}

namespace {

// A text field of the panel edited in place; true when confirmed.
bool EditField(char* field, int32_t size, int32_t maximum, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // The edit works on a local copy, because the edit loop runs without the lock. A cancelled edit
  // leaves the field as it was.
  char text[64] = {};
  {
    std::lock_guard<std::mutex> hold(LobbyLock);  // the own account may be replaced meanwhile
    std::memcpy(text, field, std::min<size_t>(size_t(size), sizeof text - 1));
  }
  if (!RunLobbyTextEdit(text, std::min<int32_t>(size + 1, int32_t(sizeof text)), maximum, x1, y1, x2, y2, kWhite)) return false;
  std::lock_guard<std::mutex> hold(LobbyLock);
  // The whole field is cleared first, so no end of a longer old text remains behind a shorter new
  // one. A text that fills the field leaves no terminator, and readers must allow for that.
  std::memset(field, 0, size_t(size));
  std::memcpy(field, text, strnlen(text, size_t(size)));
  TopPanelDirty.store(1);
  return true;
}

void HandlePhrasesTab() {
  if (InputState.LeftButton != 1) return;
  struct Field {
    int32_t x1, y1, x2, y2, text;
  };
  // The last number is the index in userTexts, so the field at the top right edits text 2. These
  // are screen places.
  static constexpr Field kTexts[3] = {{288, 61, 532, 74, 0}, {536, 61, 780, 74, 2}, {288, 78, 532, 91, 1}};
  for (const Field& f : kTexts)
    if (MouseInRect(f.x1, f.y1, f.x2, f.y2)) {
      EditField(LobbyPhrases.userTexts[f.text], 40, 39, f.x1 - 1, f.y1 - 1, f.x2 + 1, f.y2 + 1);
      return;
    }
  for (int32_t c = 0; c < 4; ++c)
    for (int32_t r = 0; r < 3; ++r) {
      const int32_t x1 = 307 + 123 * c, y1 = 120 + 19 * r;
      if (MouseInRect(x1, y1, x1 + 102, y1 + 15)) {
        EditField(QuickPhrases[3 * c + r], 16, 16, x1, y1, x1 + 102, y1 + 15);
        return;
      }
    }
}

void HandleUserLists() {
  // A lock that can be released early, because the request for the next page is sent without it.
  std::unique_lock<std::mutex> hold(LobbyLock);
  UserListData* list = ShownList();
  if (!list) return;
  const int32_t count = std::clamp<int32_t>(list->count, 0, USER_LIST_CAPACITY);
  int32_t delta = ScrollLobbyListByKeys(count, 6);
  // The wheel counts only when the keys gave no movement in this frame.
  if (!delta) delta = LobbyInput.scroll;
  if (delta) Scroll(list->firstRow, count, 6, delta);
  const bool users = TopPanelTab == kUsersTab;
  bool nextPage = false;
  if (users) nextPage = Button(LobbyRes.button, kNextPage, kNextPage + 1, kNextPage + 2);
  if (InputState.LeftButton == 1) ListArrowsAndBar(list->firstRow, count, 6, 56, 72);
  if (InputState.LeftButton != 2) return;
  if (nextPage) {
    UserListPageStart = static_cast<int16_t>(NextUserPage(UserListPageStart, ServerInfo.usersOnline));
    ReplyWaitTicks = 1;
    // Copied while the lock is still held, since the shared value must not be read after the
    // unlock.
    const int32_t start = UserListPageStart;
    hold.unlock();
    RequestUserList(start);
    return;
  }
  const int32_t row = ListRowAt(6, 57);
  const int32_t at = std::clamp<int32_t>(list->firstRow, 0, USER_LIST_CAPACITY) + row;
  // Row -1 means that the cursor is on no row, and a row beyond the count is blank; neither is a
  // click on a user.
  if (row >= 0 && at < count) ClickUserRow(list->entries[at].nickname);
}

void HandleRankingTab() {
  std::lock_guard<std::mutex> hold(LobbyLock);
  for (int32_t i = 0; i < 8; ++i)
    if (Button(LobbyRes.button, kRankButton + i, kRankButton + 8 + i, kRankButton + 16 + i) && i != RankingKind) {
      RankingKind = static_cast<int16_t>(i);
      RequestRankingPage(i);
      TopPanelDirty.store(1);
    }
  int32_t delta = ScrollLobbyListByKeys(RANKING_ROWS, 5);
  if (!delta) delta = LobbyInput.scroll;
  if (delta) Scroll(RankingTable.firstRow, RANKING_ROWS, 5, delta);
  if (InputState.LeftButton == 1) ListArrowsAndBar(RankingTable.firstRow, RANKING_ROWS, 5, 64, 78);
  if (InputState.LeftButton != 2) return;
  const int32_t row = ListRowAt(5, 77);
  const int32_t at = std::clamp<int32_t>(RankingTable.firstRow, 0, RANKING_ROWS) + row;
  if (row >= 0 && at < RANKING_ROWS && RankingTable.rows[at].nickname[0]) ClickUserRow(RankingTable.rows[at].nickname);
}

}  // namespace

void HandleTopPanel(int withInput) {
  const int32_t cx = InputState.CursorX, cy = InputState.CursorY;
  // Ignores the cursor left of the panel or below it, before any tab is asked. The lock is then
  // taken just long enough to read the tab, as the handlers lock for themselves.
  if (cx < kPanelX || cy > 190) return;
  int16_t tab;
  {
    std::lock_guard<std::mutex> hold(LobbyLock);
    tab = TopPanelTab;
  }
  if (tab == kProfileTab && InputState.LeftButton == 1 && MouseInRect(355, 141, 632, 152)) {
    // EditField locks for itself, so the lock is taken again only for sending, once the new text
    // has been confirmed.
    if (EditField(OwnAccount.intro, sizeof OwnAccount.intro, 39, 354, 140, 633, 153)) {
      std::lock_guard<std::mutex> hold(LobbyLock);
      SendOwnProfile();
    }
  } else if (tab == kItemsTab) {
    HandleItemsTab(withInput);
  } else if (tab == kPhrasesTab) {
    HandlePhrasesTab();
  } else if (tab == kUsersTab || tab == kFriendsTab) {
    HandleUserLists();
  } else if (tab == kRankingTab) {
    HandleRankingTab();
  }
  if (InputState.LeftButton != 2) return;
  for (int32_t i = 0; i < 7; ++i) {
    if (!OverFrame(LobbyRes.server, kActiveTab + i, 281 + 72 * i, 0)) continue;
    std::unique_lock<std::mutex> hold(LobbyLock);
    if (TopPanelTab == i) break;
    TopPanelTab = static_cast<int16_t>(i);
    // The user list is asked for when its tab is opened with nothing in it; a list already there
    // is shown as it is.
    const bool askUsers = i == kUsersTab && UserList.count <= 0;
    const int32_t start = UserListPageStart;
    TopPanelDirty.store(1);
    hold.unlock();
    if (askUsers) RequestUserList(start);
    PlayLobbySound(0, 0);
    break;
  }
}

// With withInput 0, as the stall window calls it, a press still picks a thing up, but no trade or
// stall window is asked for and the right button marks nothing.
void HandleItemsTab(int withInput) {
  const int32_t cx = InputState.CursorX, cy = InputState.CursorY;
  if (cx < kPanelX || cy > 190) return;
  bool trade = false, stall = false;
  {
    std::lock_guard<std::mutex> hold(LobbyLock);
    // While something is held the tab takes no input, so the selection stays on the cell it came
    // from.
    if (DragState.icon.set != LobbyIconSet::kNone) return;
    const int32_t kind = std::clamp<int32_t>(ItemsKind, 0, 3);
    if (LobbyInput.scroll != 0) {
      if (kind != 1 && ((LobbyInput.scroll < 0 && ItemsTabPage == 0) || (LobbyInput.scroll > 0 && ItemsTabPage == 1))) {
        ItemsTabPage = 1 - ItemsTabPage;
        TopPanelDirty.store(1);
        PlayLobbySound(0, 1);
      }
      return;
    }
    const int32_t selection = ItemsSelectionAt(kind, ItemsTabPage, cx, cy);
    if (selection != ItemsTabSelection) {
      // The selection follows the cursor without a press and becomes -1 off the cells; the redraw
      // then shows or removes the item's description.
      ItemsTabSelection = selection;
      TopPanelDirty.store(1);
    }
    int32_t released = -1;
    for (int32_t i = 0; i < 5; ++i)
      if (Button(LobbyRes.button, kKindButton + i, kKindButton + 5 + i, kKindButton + 10 + i)) released = i;
    // The box of the first page's frame is used for both pages.
    const bool pageButton = OverFrame(LobbyRes.button, kPageFirst);
    const int32_t slot = ItemsSelectionSlot(kind, ItemsTabPage, selection);
    const int16_t* list = OwnItemList(kind);
    if (InputState.LeftButton == 1) {
      if (pageButton) DrawPanelFrame(LobbyRes.button, ItemsTabPage ? kPageSecond + 1 : kPageFirst + 1, &BackSurface, 0, 0);
      if (slot >= 0 && list[slot] != -1) {
        if (!InRoom && MiddlePanelTab != kMiddleShopTab) {
          MiddlePanelTab = kMiddleShopTab;
          MiddlePanelDirty.store(1);
          PlayLobbySound(0, 0);
        }
        // With input, a thing is picked up only while the shop is shown, so in a room with another
        // middle tab open the press does nothing. The stall window is free of this condition.
        if (!withInput || MiddlePanelTab == kMiddleShopTab) {
          SelectLobbyItem(kind, slot, withInput);
          PlayLobbyActionSound(kind, 1);
          DrawLobbyTopPanel();
          trade = withInput && DragState.icon.set != LobbyIconSet::kNone;
        }
      }
    } else if (InputState.LeftButton == 2) {
      if (released >= 0 && released < 4 && released != kind) {
        PlayLobbySound(0, 0);
        ItemsKind = static_cast<int16_t>(released);
        TopPanelDirty.store(1);
        if (PriceList.count[released] == 0) RequestPriceList(ClientOwnUserId(), released);
        // An item id of -1 in the first entry means that this kind's shop list is not there yet.
        // The shop is then switched to the same kind as the items tab.
        if (ShopLists.entries[released][0].itemId == -1) RequestShopList(ClientOwnUserId(), released);
        ShopKind = static_cast<int16_t>(released);
        MiddlePanelDirty.store(1);
        // Kind 1 has ten entries, which fit on one page, so page 1 would show nothing.
        if (released == 1) ItemsTabPage = 0;
      } else if (released == 4) {
        PlayLobbySound(0, 0);
        stall = withInput != 0;
      } else if (pageButton && kind != 1) {
        ItemsTabPage = 1 - ItemsTabPage;
        TopPanelDirty.store(1);
      }
    } else if (InputState.RightButton == 2 && withInput && slot >= 0 && list[slot] != -1) {
      ToggleMark(kind, slot);
      TopPanelDirty.store(1);
    }
  }
  // The windows are asked for after the lock has been released; inside it only the wish is noted.
  if (trade) AskLobbyWindow(LobbyWindow::kTrade, 1);
  if (stall) AskLobbyWindow(LobbyWindow::kStall);
}

// ---- The profile window --------------------------------------------------------------------------------------

void DrawItemTooltip(int32_t x, int32_t y, const StallEntry& e) {
  A_SURFACE* s = &BackSurface;
  A_FONT* lobbyFont = Writer.CurrentFont();
  if (e.kind == 4) {
    const GeneralRecord& g = e.general;
    DrawPanelFrame(LobbyRes.server, kGeneralTip, s, x, y);
    if (g.portrait >= 0 && g.portrait < kPortraits) DrawPanelFrame(LobbyRes.fellow, g.portrait + 2 * kPortraits, s, x + 12, y + 28);
    Writer.SetFont(&GameFont(FONT_YKAI13));
    char name[NICKNAME_SIZE + 1];
    FieldText(name, g.name, NICKNAME_SIZE);
    Writer.DrawTextOn(name, x + 12, y + 7, kWhite, s);
    // Widened to 64 bits before abs, because the lowest 32-bit value has no positive counterpart
    // in 32 bits. The level is capped at two digits.
    DigitNumber(s, std::min<int64_t>(std::abs(int64_t(g.level)), 99), x + 87, y + 27);
    if (IsSkillIndex(g.specialSkill)) {
      char skill[sizeof(SkillRecord::name) + 1];
      FieldText(skill, SkillRecords[g.specialSkill].name, sizeof(SkillRecord::name));
      Writer.DrawTextOn(skill, x + 82, y + 47, kWhite, s);
    }
    const int32_t values[6] = {g.maxHp, g.force, g.intelligence, g.troopSkill[0], g.troopSkill[1], g.troopSkill[2]};
    // Three rows in two columns: value 4, the second troop skill, lies at x + 82, y + 97.
    for (int32_t k = 0; k < 6; ++k) DigitNumber(s, std::abs(int64_t(values[k])), x + (k < 3 ? 28 : 82), y + 75 + 22 * (k % 3));
    Writer.SetFont(lobbyFont);
    return;
  }
  // Kind 5 is a weapon held in the general record, so it is shown as kind 0 with the id taken from
  // there.
  const int32_t kind = e.kind == 5 ? 0 : e.kind;
  const int32_t id = e.kind == 5 ? e.general.weapon : e.itemId;
  DrawPanelFrame(LobbyRes.server, kItemTip, s, x, y);
  Writer.SetFont(&GameFont(FONT_YKAI13));
  Writer.DrawTextOn(GetItemName(kind, id), x + 12, y + 7, kWhite, s);
  Writer.SetFont(&GameFont(FONT_POP14));
  DrawLargeItem(s, kind, id, x + 12, y + 28);
  DrawTextLines(GetItemDescription(kind, id), s, x + 10, y + 73, kWhite, 14);
  if (kind == 0) DrawBonusLines(s, id, x + 58, x + 87, y + 25);
  Writer.SetFont(lobbyFont);
}

// Cuts text into lines of at most 14 bytes and returns their number. Null gives no lines, and text
// beyond maxLines is dropped.
int32_t CutTextLines(const char* text, char (*lines)[15], int32_t maxLines) {
  int32_t n = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
  while (*p && n < maxLines) {
    size_t len = 0;
    while (p[len]) {
      // A two-byte character is taken whole or left for the next line: after 13 single bytes it
      // would reach 15, so the line ends at 13. A lead byte with nothing after it counts as 0 and
      // ends the line.
      const size_t step = a_is_lead(p[len]) ? (p[len + 1] ? 2 : 0) : 1;
      if (step == 0 || len + step > 14) break;
      len += step;
    }
    if (len == 0) break;  // a lone lead byte at the end
    std::memcpy(lines[n], p, len);
    lines[n][len] = 0;
    ++n;
    p += len;
  }
  return n;
}

void DrawTextLines(const char* text, A_SURFACE* surface, int32_t x, int32_t y, int32_t colour, int32_t step) {
  // At most four lines are drawn; the rest of a longer text is not shown.
  char lines[4][15];
  const int32_t n = CutTextLines(text, lines, 4);
  for (int32_t k = 0; k < n; ++k) Writer.DrawTextOn(lines[k], x, y + step * k, colour, surface);
}

int32_t ListRowAtPoint(int32_t rows, int32_t firstY, int32_t x, int32_t y) {
  if (x <= 287 || x >= 652) return -1;
  for (int32_t row = 0; row < rows; ++row)
    if (y > firstY + 20 * row && y < firstY + 20 * (row + 1)) return row;
  return -1;
}

int32_t ListRowAt(int32_t rows, int32_t firstY) {
  return ListRowAtPoint(rows, firstY, InputState.CursorX, InputState.CursorY);
}

void RunProfileWindow() {
  ProfileRecord profile;
  ProfileMarks marks;
  {
    std::lock_guard<std::mutex> hold(LobbyLock);
    if (!ProfileKept) return;
    UserProfile.isFriend = IsFriend(UserProfile.nickname);
    UserProfile.isIgnored = IsIgnored(UserProfile.nickname);
    // Only the first 35 bytes of the introduction are shown, cut whole.
    char intro[36];
    a_copy_cut(intro, sizeof intro, UserProfile.intro);
    std::memset(UserProfile.intro, 0, sizeof UserProfile.intro);
    std::memcpy(UserProfile.intro, intro, std::strlen(intro));
    // Taken from the current friend and ignore lists when the window opens; this is the state that
    // the changes are measured against on closing.
    marks = ProfileMarksOf(UserProfile);
  }
  A_FONT* before = Writer.CurrentFont();
  for (bool done = false; !done;) {
    PollLobbyInput();
    DrawLobbyBackdrop();
    {
      std::lock_guard<std::mutex> hold(LobbyLock);
      // Copied anew each frame, so an entry that BuyFromStall has emptied is gone from the next
      // one, and the drawing below can run without the lock.
      profile = UserProfile;
    }
    A_SURFACE* s = &BackSurface;
    DrawPanelFrame(LobbyRes.server, kProfileWindow, s, 0, 0);
    char nick[NICKNAME_SIZE + 1];
    FieldText(nick, profile.nickname, NICKNAME_SIZE);
    DrawTextCentered(nick, 480, 143, kWhite, s);
    int32_t level = 0;
    int64_t next = 0;
    LevelFromExperience(profile.experience, &level, &next);
    DigitNumber(s, level, 401, 171);
    DigitNumber(s, profile.experience, 500, 171);
    DigitNumber(s, next, 546, 171);
    DigitNumber(s, profile.money, 428, 191);
    DigitNumber(s, profile.value22, 428, 211);
    DigitNumber(s, profile.gamesPlayed, 400, 231);
    DigitNumber(s, profile.gamesWon, 477, 231);
    char rate[16];
    std::snprintf(rate, sizeof rate, "%.2f", Rate(profile.gamesWon, profile.gamesPlayed));
    DigitText(s, rate, 558, 231);
    char intro[sizeof profile.intro + 1];
    FieldText(intro, profile.intro, sizeof profile.intro);
    Writer.DrawTextOn(intro, 374, 269, kWhite, s);
    if (marks.isIgnored) Writer.DrawTextOn("X", 374, 291, kBlack, s);
    // Three looks for each state: 49 to 51 for a user who is not a friend, 52 to 54 for a friend.
    const int32_t friendBase = marks.isFriend ? kFriendButton + 3 : kFriendButton;
    const bool overFriend = OverFrame(LobbyRes.button, friendBase);
    const bool held = InputState.LeftButton == 1, released = InputState.LeftButton == 2;
    DrawPanelFrame(LobbyRes.button, overFriend ? friendBase + (held ? 2 : 1) : friendBase, s, 0, 0);
    const bool overClose = OverFrame(LobbyRes.button, kCloseButton);
    DrawPanelFrame(LobbyRes.button, overClose ? kCloseButton + (held ? 2 : 1) : kCloseButton, s, 0, 0);
    int32_t buy = -1;
    const StallEntry* tip = nullptr;
    for (int32_t i = 0; i < 4; ++i) {
      const StallEntry& e = profile.stall[i];
      if (e.kind < 0 || e.kind > 5) continue;
      const int32_t x = 382 + 105 * (i % 2), y = 332 + 43 * (i / 2);
      DrawLobbyIcon(s, GetSlotPicture(e), x, y);
      char price[16];
      std::snprintf(price, sizeof price, "%u", profile.stallPrices[i]);
      DrawTextRightAligned(price, 474 + 105 * (i % 2), 330 + 43 * (i / 2), kWhite, s);
      // Only remembered here and drawn after the loop, because icons drawn later would cover the
      // tooltip. It points into the local copy, which stays unchanged for the rest of the frame.
      if (MouseInRect(x, y, x + 28, y + 28)) tip = &profile.stall[i];
      const int32_t bx = 425 + 105 * (i % 2), by = 345 + 42 * (i / 2);
      if (OverFrame(LobbyRes.button, kBuyButton, bx, by)) {
        DrawPanelFrame(LobbyRes.button, held ? kBuyButton + 1 : kBuyButton, s, bx, by);
        if (released) buy = i;
      }
    }
    if (tip) DrawItemTooltip(InputState.CursorX - 143, InputState.CursorY - 122, *tip);
    if (released) {
      if (overFriend) ToggleProfileFriend(marks);
      if (MouseInRect(372, 292, 383, 303)) ToggleProfileIgnore(marks);
      if (buy >= 0) {
        std::lock_guard<std::mutex> hold(LobbyLock);
        BuyFromStall(buy);
        // The redraw is asked for whether the purchase was requested or refused.
        AccountPanelDirty.store(1);
        TopPanelDirty.store(1);
      }
      if (overClose) done = true;
    }
    FullRedraw = 1;
    PresentFrame(nullptr, 0);
    bool boxOpen;
    {
      std::lock_guard<std::mutex> hold(LobbyLock);
      // A refused purchase opens the message box. The flag is read under the lock, but the box is
      // shown after the lock has been released.
      boxOpen = LobbyMessageBox.open != 0;
    }
    if (boxOpen) ShowLobbyMessageBox();
  }
  // Friend and ignore changes are sent once, on closing. The name comes from the local copy, as
  // the shared profile is cleared just below.
  SendProfileMarkChanges(marks, profile.nickname);
  std::lock_guard<std::mutex> hold(LobbyLock);
  UserProfile = ProfileRecord{};
  // Without a kept profile BuyFromStall returns -1 and this window does not open.
  ProfileKept = 0;
  ProfileWindowOpen.store(0);
  Writer.SetFont(before);
}
