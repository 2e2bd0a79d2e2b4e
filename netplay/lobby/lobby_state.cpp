// The lobby's records, their reset on entering the lobby, and the small queries and changes the
// handlers and panels share.
#include "netplay/lobby/lobby_state.h"

#include <algorithm>
#include <cstring>

#include "a_lib/a_util.h"

std::mutex LobbyLock;

LoginRecord OwnLogin{};
AccountRecord OwnAccount{};
UserListData UserList{};
UserListData FriendList{};
IgnoreListData IgnoreList{};
RoomListData RoomList{};
RankingTableData RankingTable{};
ShopListsData ShopLists{};
GeneralsOnSaleData GeneralsOnSale{};
PriceListData PriceList{};
NoticeRecord Notice{};
ServerInfoData ServerInfo{};
LobbyChatListData LobbyChatList{};
LobbyMessageBoxData LobbyMessageBox{};
uint8_t MarkTable[MARK_TABLE_SIZE];
ProfileRecord UserProfile{};
int32_t ProfileKept = 0;
GameResultRecord GameResult{};

std::atomic<int32_t> ServerLineDirty{0}, AccountPanelDirty{0}, TopPanelDirty{0}, MiddlePanelDirty{0},
    ChatPanelDirty{0};
std::atomic<int32_t> ProfileWindowOpen{0};

int16_t LobbyLinkState = 0;
int32_t ReplyWaitTicks = 0;
int32_t OwnRoomOpen = 0;
int32_t InRoom = 0;
int16_t InRoomNumber = -1;
int32_t ItemsTabPage = 0, ItemsTabSelection = 0, SelectedGeneral = 0, ChatPanelTab = 0, MiddlePanelTab = 0;
int16_t TopPanelTab = 0;
int16_t ItemsKind = 0;
int16_t RankingKind = 0;
int16_t UserListPageStart = 0;
int16_t ShopKind = 0;
uint8_t LobbyChatKind = 0;
RoomSettings LobbyRoomSettings{};

namespace {

// Points at the caller's rows without copying them, so they must stay valid while set; LobbyText
// hands out pointers into them.
const char (*TextRows)[64] = nullptr;
int32_t TextCount = 0;

void FillBytes(void* p, size_t n, uint8_t v) { std::memset(p, v, n); }

}  // namespace

// Takes no lock: the caller must hold LobbyLock. GameResult and the lobby text table are left as
// they are, along with the own account and login.
void ResetLobbyRecords() {
  UserList = UserListData{};
  FriendList = UserListData{};
  IgnoreList = IgnoreListData{};
  RoomList = RoomListData{};
  // With all bytes 0xFF a signed integer of any size reads as -1, so an entry not yet received
  // differs from one holding id 0.
  FillBytes(RoomList.entries, sizeof RoomList.entries, 0xFF);
  RoomList.firstRow = -1;
  RoomList.count = -1;
  RankingTable = RankingTableData{};
  // The fill covers the whole struct, so tail becomes -1 as well.
  FillBytes(&ShopLists, sizeof ShopLists, 0xFF);
  FillBytes(&GeneralsOnSale, sizeof GeneralsOnSale, 0xFF);
  GeneralsOnSale.received = -1;
  PriceList = PriceListData{};
  Notice = NoticeRecord{};
  Notice.lineCount = -1;
  ServerInfo = ServerInfoData{};
  LobbyChatList = LobbyChatListData{};
  LobbyMessageBox = LobbyMessageBoxData{};
  // Everything starts out marked; the mark rules and the user's clicks only take marks away or
  // flip them from there.
  std::memset(MarkTable, 1, sizeof MarkTable);
  UserProfile = ProfileRecord{};
  ProfileKept = 0;
  LobbyLinkState = 0;
  ReplyWaitTicks = 0;
  OwnRoomOpen = 0;
  InRoom = 0;
  InRoomNumber = -1;
  ItemsTabPage = ItemsTabSelection = SelectedGeneral = ChatPanelTab = MiddlePanelTab = 0;
  TopPanelTab = ItemsKind = RankingKind = UserListPageStart = ShopKind = 0;
  LobbyChatKind = 0;
  LobbyRoomSettings = RoomSettings{};  // a new visit starts the new-game page empty
  // Raised last, so that each panel redraws from the reset records. The release store makes the
  // writes above visible to a thread that reads the flag with acquire.
  for (auto* f : {&ServerLineDirty, &AccountPanelDirty, &TopPanelDirty, &MiddlePanelDirty, &ChatPanelDirty})
    f->store(1, std::memory_order_release);
  ProfileWindowOpen.store(0, std::memory_order_release);
}

int IsFriend(const char* nickname) {
  // The clamp keeps the search inside the array whatever count the record holds; a negative count
  // searches nothing.
  const int n = std::clamp<int>(FriendList.count, 0, USER_LIST_CAPACITY);
  for (int i = 0; i < n; ++i)
    if (SameNickname(FriendList.entries[i].nickname, nickname)) return 1;
  return 0;
}

int IsIgnored(const char* nickname) {
  const int n = std::clamp<int>(IgnoreList.count, 0, IGNORE_LIST_CAPACITY);
  for (int i = 0; i < n; ++i)
    if (SameNickname(IgnoreList.nicknames[i], nickname)) return 1;
  return 0;
}

void SetUserStatus(const char* nickname, uint8_t status) {
  // The same user can stand in both lists. The break leaves only the inner loop, so the friend
  // list is still searched after a hit in the user list.
  for (UserListData* list : {&UserList, &FriendList}) {
    const int n = std::clamp<int>(list->count, 0, USER_LIST_CAPACITY);
    for (int i = 0; i < n; ++i)
      if (SameNickname(list->entries[i].nickname, nickname)) {
        list->entries[i].status = status;
        break;
      }
  }
}

void AddLobbyChatLine(const char* sender, const char* text, uint8_t kind) {
  LobbyChatListData& c = LobbyChatList;
  if (c.count >= LOBBY_CHAT_LINES) {
    std::memmove(c.lines[0], c.lines[1], sizeof c.lines[0] * (LOBBY_CHAT_LINES - 1));
    std::memmove(c.kinds, c.kinds + 1, LOBBY_CHAT_LINES - 1);
    c.count = LOBBY_CHAT_LINES - 1;
  }
  // The row is 64 bytes: sender in 0-9, separator in 10-12, text from 13. The text takes at most
  // 41 bytes with its terminator, so it ends by byte 53.
  char* line = c.lines[c.count];
  std::memset(line, 0, 64);
  // The sender padded with spaces to ten bytes, a separator, then the text cut whole.
  std::memset(line, ' ', NICKNAME_SIZE);
  // A nickname may fill its field without a terminator, so its length is bounded and only its own
  // bytes are copied over the spaces.
  const size_t s = strnlen(sender, NICKNAME_SIZE);
  std::memcpy(line, sender, s);
  std::memcpy(line + 10, " > ", 3);
  char cut[41];
  const size_t t = strnlen(text, 40);
  std::memcpy(cut, text, t);
  cut[t] = 0;
  a_copy_cut(line + 13, 41, cut);
  c.kinds[c.count] = kind;
  ++c.count;
  // Scrolls to the newest five lines: with 100 lines the first shown is 95, with fewer than five
  // it is 0.
  c.firstShown = static_cast<int16_t>(c.count < 5 ? 0 : c.count - 5);
}

void CopyFieldText(char* out, int32_t outSize, const char* field, size_t fieldSize) {
  if (outSize <= 0) return;
  // The field may lack a terminator, which a_copy_cut is not told, so it goes through a terminated
  // copy first. Fields longer than 255 bytes are cut here.
  char whole[256];
  const size_t n = std::min(strnlen(field, fieldSize), sizeof whole - 1);
  std::memcpy(whole, field, n);
  whole[n] = 0;
  a_copy_cut(out, outSize, whole);
}

const char* LobbyText(int32_t n) {
  if (!TextRows || n < 0 || n >= TextCount) return "";
  return TextRows[n];
}

void SetLobbyTextTable(const char (*rows)[64], int32_t count) {
  TextRows = rows;
  // Null rows force the count to 0, whatever count was passed.
  TextCount = rows ? count : 0;
}

void SetLobbyMessageLines(const int32_t* texts, int32_t n) {
  LobbyMessageBoxData& m = LobbyMessageBox;
  n = std::clamp(n, 0, 5);
  std::memset(m.lines, 0, sizeof m.lines);
  // Marks all five lines empty first; the loop then fills the first n. A -2 among the given texts
  // also ends up empty, since LobbyText returns "" for a negative number.
  for (int32_t& t : m.texts) t = -2;
  for (int32_t i = 0; i < n; ++i) {
    m.texts[i] = texts[i];
    a_copy_cut(m.lines[i], sizeof m.lines[i], LobbyText(texts[i]));
  }
  m.lineCount = n;
  m.open = 1;
}

// Leaves lines and texts alone, so a caller that writes its own lines does so before opening the
// box.
void OpenLobbyMessageBox(int32_t n) {
  LobbyMessageBox.lineCount = std::clamp(n, 0, 5);
  LobbyMessageBox.open = 1;
}

// The stall goes first. Take card 7 in slots 2 and 5, both marked, with slot 2 on the stall: slot
// 2 loses its mark, the duplicate pass skips it, and slot 5 stays marked. In the other order slot
// 2 would clear slot 5 and then lose its own mark, leaving neither.
void ApplyDuplicateMarkRule() {
  UnmarkStallItems();
  UnmarkDuplicates();
}

// ---- Marks ----------------------------------------------------------------------------------------------

namespace {

constexpr int32_t kOwnGenerals = 24;

bool MarkedSlot(int32_t kind, int32_t slot) {
  const int32_t m = MarkIndex(kind, slot);
  return m >= 0 && MarkTable[m];
}

}  // namespace

// The table does not follow the order of the kinds: cards (kind 2) start at 44, before traps (kind
// 1) at 64. Kind 2, slot 5 gives 49; kind 1, slot 3 gives 67.
int32_t MarkIndex(int32_t kind, int32_t slot) {
  static constexpr int32_t kFirst[5] = {MARK_WEAPONS, MARK_TRAPS, MARK_METHODS, MARK_BLUEPRINTS, MARK_GENERALS};
  static constexpr int32_t kSize[5] = {20, 10, 20, 20, 24};
  if (kind < 0 || kind > 4 || slot < 0 || slot >= kSize[kind]) return -1;
  return kFirst[kind] + slot;
}

// Does nothing when the slot itself is unmarked, so clearing a mark never touches the other
// copies. An empty slot, portrait -1 or a negative id, has no equals.
void MarkExclusive(int32_t kind, int32_t slot) {
  if (kind < 1 || kind > 4 || !MarkedSlot(kind, slot)) return;
  const AccountRecord& a = OwnAccount;
  if (kind == 4) {
    if (a.generals[slot].portrait == -1) return;
    for (int32_t j = 0; j < kOwnGenerals; ++j)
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

// Looks only forward from each marked slot, so the earliest marked copy wins. With equal ids in
// slots 0, 1 and 2 and only 1 and 2 marked, slot 0 is skipped, slot 1 stays and slot 2 is cleared.
void UnmarkDuplicates() {
  const AccountRecord& a = OwnAccount;
  for (int32_t i = 0; i < kOwnGenerals; ++i) {
    if (!MarkTable[MARK_GENERALS + i] || a.generals[i].portrait == -1) continue;
    for (int32_t j = i + 1; j < kOwnGenerals; ++j)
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
    // An empty stall slot has index -1. A weapon carried by a general, kind 5, gets -1 from
    // MarkIndex and is skipped too.
    const int32_t m = s.index == -1 ? -1 : MarkIndex(s.kind, s.index);
    if (m >= 0) MarkTable[m] = 0;
  }
}

void ToggleMark(int32_t kind, int32_t slot) {
  const int32_t m = MarkIndex(kind, slot);
  if (m < 0) return;
  // The flip comes before MarkExclusive, which acts only on a slot that is already marked.
  MarkTable[m] = MarkTable[m] ? 0 : 1;
  MarkExclusive(kind, slot);
  UnmarkStallItems();
}
