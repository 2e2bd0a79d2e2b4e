// The lobby's records: the own account and login, the user, friend and ignore lists, the rooms,
// ranking, shop and prices, the notice, the chat lines, the message box and the view state the
// game service's replies change. Receive threads change them only inside a handler holding
// LobbyLock; the UI thread holds it for each step that reads or changes them. Dirty flags are
// atomics a panel clears after drawing.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "netplay/lobby/lobby_wire.h"

// Item kinds of the lobby: 0 weapon, 1 trap, 2 stratagem card, 3 blueprint, 4 general, 5 the weapon
// carried by one of the user's generals.
constexpr int32_t LOBBY_ITEM_KINDS = 4;

struct UserListData {
  int16_t count;  // 0-100
  int16_t firstRow;
  UserEntry entries[USER_LIST_CAPACITY];
};

struct IgnoreListData {
  int16_t count;  // 0-50
  char nicknames[IGNORE_LIST_CAPACITY][NICKNAME_SIZE];
};

struct RoomListData {
  int16_t firstRow;  // -1 until the first list arrives
  int16_t count;     // -1 until then
  RoomEntry entries[ROOM_ENTRIES];
};

struct RankingTableData {
  int16_t firstRow;
  RankingRow rows[RANKING_ROWS];
};

struct ShopListsData {
  ShopEntry entries[LOBBY_ITEM_KINDS][SHOP_ENTRIES];
  int16_t tail;
};

struct GeneralsOnSaleData {
  GeneralOnSale entries[SHOP_ENTRIES];
  int16_t received;  // -1 until the list arrives
};

// The price the shop pays per item id, per kind 0-3: as many entries as the last reply carried.
struct PriceListData {
  int32_t count[LOBBY_ITEM_KINDS];
  ShopEntry entries[LOBBY_ITEM_KINDS][SHOP_ENTRIES];
};

struct ServerInfoData {
  char name[17];  // the reply's 16 bytes, terminated
  uint16_t usersOnline;
  uint16_t gamesRunning;
};

constexpr int32_t LOBBY_CHAT_LINES = 100;
struct LobbyChatListData {
  char lines[LOBBY_CHAT_LINES][64];
  uint8_t kinds[LOBBY_CHAT_LINES];
  int16_t count;
  int16_t firstShown;
};

struct LobbyMessageBoxData {
  int32_t open;
  char lines[5][32];
  int32_t texts[5];  // the lobby text number of each line, -1 for a formatted line
  int32_t lineCount;
};

// Which owned things go into the next online game: 0-23 generals, 24-43 weapons, 44-63 cards,
// 64-73 traps, 74-93 blueprints.
constexpr int32_t MARK_GENERALS = 0, MARK_WEAPONS = 24, MARK_METHODS = 44, MARK_TRAPS = 64, MARK_BLUEPRINTS = 74;

extern std::mutex LobbyLock;

extern LoginRecord OwnLogin;
extern AccountRecord OwnAccount;
extern UserListData UserList;
extern UserListData FriendList;
extern IgnoreListData IgnoreList;
extern RoomListData RoomList;
extern RankingTableData RankingTable;
extern ShopListsData ShopLists;
extern GeneralsOnSaleData GeneralsOnSale;
extern PriceListData PriceList;
extern NoticeRecord Notice;
extern ServerInfoData ServerInfo;
extern LobbyChatListData LobbyChatList;
extern LobbyMessageBoxData LobbyMessageBox;
extern uint8_t MarkTable[MARK_TABLE_SIZE];
extern ProfileRecord UserProfile;
extern int32_t ProfileKept;        // a profile reply has arrived
extern GameResultRecord GameResult;

// Dirty flags: 1 = the panel redraws (and clears it).
extern std::atomic<int32_t> ServerLineDirty, AccountPanelDirty, TopPanelDirty, MiddlePanelDirty, ChatPanelDirty;
extern std::atomic<int32_t> ProfileWindowOpen;

// View state (under LobbyLock).
extern int16_t LobbyLinkState;  // 0 connected, -1 lost
extern int32_t ReplyWaitTicks;
extern int32_t OwnRoomOpen;
extern int32_t InRoom;
extern int16_t InRoomNumber;
extern int32_t ItemsTabPage, ItemsTabSelection, SelectedGeneral, ChatPanelTab, MiddlePanelTab;
constexpr int32_t MIDDLE_TAB_ROOMS = 1;  // 0 the new-game page, 2 the shop
constexpr int32_t CHAT_TAB_FRIENDS = 1;
// The top panel's view; the shop's kind (the middle panel shows it, the items tab's kind buttons
// choose it too); the chat's kind (0-2 the public kinds, 3 private to the addressee; the user and
// ranking rows set it); the new-game page's settings, sent when the room is opened.
extern int16_t TopPanelTab;        // 0-6
extern int16_t ItemsKind;          // 0-3
extern int16_t RankingKind;        // 0-7
extern int16_t UserListPageStart;  // the first user of the page asked for
extern int16_t ShopKind;
extern uint8_t LobbyChatKind;
extern RoomSettings LobbyRoomSettings;

// Every record and the view back to their state on entering the lobby (own account and login
// excepted).
void ResetLobbyRecords();

// ---- Queries and small changes (caller holds LobbyLock) -------------------------------------------

int IsFriend(const char* nickname);
int IsIgnored(const char* nickname);
void SetUserStatus(const char* nickname, uint8_t status);
void AddLobbyChatLine(const char* sender, const char* text, uint8_t kind);
// A fixed text field of the wire (terminated or not) as a terminated text of at most outSize - 1
// bytes, cut at a character boundary.
void CopyFieldText(char* out, int32_t outSize, const char* field, size_t fieldSize);
// Lines are lobby text numbers; text -2 leaves a line empty.
void SetLobbyMessageLines(const int32_t* texts, int32_t n);
void OpenLobbyMessageBox(int32_t n);
// A lobby text line (the table is loaded with the lobby's resources; empty until then).
const char* LobbyText(int32_t n);
void SetLobbyTextTable(const char (*rows)[64], int32_t count);

// ---- Marks (caller holds LobbyLock) -----------------------------------------------------------------

// The MarkTable entry of own slot `slot` of a kind (0 weapons, 1 traps, 2 cards, 3 blueprints,
// 4 generals); -1 for any other kind or a slot outside its list.
int32_t MarkIndex(int32_t kind, int32_t slot);
// After slot `slot` of a kind was marked: the other slots holding the same thing lose their mark
// (generals by equal name, cards over all 20 slots, traps and blueprints by equal id; weapons and
// other kinds nothing).
void MarkExclusive(int32_t kind, int32_t slot);
// Of equal marked things the earliest stays marked (weapons excepted).
void UnmarkDuplicates();
// Nothing on the sale stall is marked.
void UnmarkStallItems();
// A right click on an own thing: its mark flips, then MarkExclusive and UnmarkStallItems.
void ToggleMark(int32_t kind, int32_t slot);
// Keeps the mark rules: nothing on the stall marked, of equal generals (by name) and equal card,
// trap or blueprint ids at most the earliest marked one stays marked; weapons may be marked twice.
void ApplyDuplicateMarkRule();
