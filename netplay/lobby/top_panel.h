// The lobby's top panel: seven tabs (the own profile, the owned items with their marks and pages,
// the quick phrases, the users online, the friends, a tab without content and the ranking); a click
// on a user picks the private-chat partner, a second click asks for his profile; and the profile
// window of another user with his sale stall, buying from it and the friend and ignore marks.
#pragma once

#include <cstdint>

#include "netplay/lobby/lobby_wire.h"

class A_SURFACE;

// The panel's view (TopPanelTab, ItemsKind, RankingKind, UserListPageStart) and the kinds it shares
// with the middle and chat panels are lobby state (lobby_state.h). A press on an own thing while
// the shop is shown asks for the trade dialog, the items tab's stall button for the stall window
// (lobby_kit.h).

// ---- Rules (caller holds LobbyLock) ----------------------------------------------------------------

// The own list slot the items tab's selection stands for on a page, -1 for none: cards count row 0
// as columns 0-9 and row 1 as 10-19, seven slots a page; the others 14 a page (traps one page).
int32_t ItemsSelectionSlot(int32_t kind, int32_t page, int32_t selection);
// The selection under the point (x, y), -1 when no cell that shows a slot lies there.
int32_t ItemsSelectionAt(int32_t kind, int32_t page, int32_t x, int32_t y);
// The items tab shows `kind` with own slot `slot` selected (its page turned to it).
void ShowItemsKindSlot(int32_t kind, int32_t slot);
// A click on a user's row: the own nickname does nothing, the current addressee gets his profile
// asked for, anyone else becomes the private addressee (and the next recent addressee).
void ClickUserRow(const char* nickname);
// The users tab's next page: 100 further, back to 0 once past the users online.
int32_t NextUserPage(int32_t start, int32_t usersOnline);

// The profile window's friend and ignore marks: as the lists had them and as the user set them.
struct ProfileMarks {
  int32_t wasFriend, wasIgnored, isFriend, isIgnored;
};
ProfileMarks ProfileMarksOf(const ProfileRecord& p);
// Setting one clears the other.
void ToggleProfileFriend(ProfileMarks& m);
void ToggleProfileIgnore(ProfileMarks& m);
// On closing: a changed friend mark sends request 2000 or 2001, a changed ignore mark 2005.
void SendProfileMarkChanges(const ProfileMarks& m, const char* nickname);
// The buy button of the shown profile's stall entry i: 0 the purchase was asked for (the entry is
// emptied here), else the lobby text of the message shown (80 too little money, 82 no free slot),
// -1 when the entry holds nothing.
int32_t BuyFromStall(int32_t i);

// ---- Drawing and input (UI thread) ------------------------------------------------------------------------

// Copies the panel to the screen with the list arrows; with input it redraws when flagged first and
// then takes the frame's input.
void PresentLobbyTopPanel(int withInput);
// The panel surface drawn again for the tab shown (caller holds LobbyLock).
void DrawLobbyTopPanel();
void HandleTopPanel(int withInput);
void HandleItemsTab(int withInput);
void ShowItemsTab();
// The modal profile window, while a profile is kept.
void RunProfileWindow();
// The information box of a stall entry at (x, y).
void DrawItemTooltip(int32_t x, int32_t y, const StallEntry& entry);
// A text in pieces of at most 14 bytes, cut at character boundaries, at most 4 lines `step` apart.
void DrawTextLines(const char* text, A_SURFACE* surface, int32_t x, int32_t y, int32_t colour, int32_t step);
// The pieces DrawTextLines draws (terminated, 15 bytes each); returns how many.
int32_t CutTextLines(const char* text, char (*lines)[15], int32_t maxLines);
// The row under the cursor of a 20-pixel-row list of the panel, -1 when none.
int32_t ListRowAt(int32_t rows, int32_t firstY);
int32_t ListRowAtPoint(int32_t rows, int32_t firstY, int32_t x, int32_t y);
