// The lobby's reply handlers: checks first, then the update under LobbyLock.
#include "netplay/lobby/lobby_handlers.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "a_lib/a_util.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/service/service_client.h"

// Turns numbered lobby replies into changes of the shared lobby state. LobbyHandlerTable is the
// way in: the entry number picks a handler, which gets the payload, its size and two numbers a and
// b whose meaning depends on the entry. Handlers with a payload decode it into a local copy and
// check it before touching shared data, so a malformed reply goes to Drop and leaves the old state
// whole. The update then runs under LobbyLock, and dirty flags tell the panels what to redraw.
// LobbyLock is a plain std::mutex, so the helpers called during an update rely on the lock already
// held and must not take it again.
const char LOBBY_ADMIN_NICKNAME[10] = {'\xA8', '\x74', '\xB2', '\xCE', '\xBA', '\xDE', '\xB2', '\x7A', '\xAD', '\xFB'};

namespace {

// Relaxed order is enough because the number is only a tally: no other data is published through
// it.
std::atomic<int32_t> Dropped{0};

// Returns false so that it can end a check. The void handlers wrap the call in void(...) to log
// and leave in one statement. Only the size and the two numbers are logged, never payload bytes.
bool Drop(const char* handler, const char* why, int32_t size, int32_t a, int32_t b) {
  Dropped.fetch_add(1, std::memory_order_relaxed);
  a_log("[lobby] %s dropped: %s (size %d, a %d, b %d)", handler, why, size, a, b);
  return false;
}

// The release store makes the writes before it visible to a thread that reads the flag with
// acquire order, so raise a flag after changing the data it announces.
void Raise(std::atomic<int32_t>& flag) { flag.store(1, std::memory_order_release); }

// The lines are given as text numbers, not strings, in display order. The handlers call this with
// LobbyLock held.
void Message(std::initializer_list<int32_t> texts) {
  SetLobbyMessageLines(texts.begin(), static_cast<int32_t>(texts.size()));
}

// Item id ranges per lobby kind; card slots 0-9 hold first-group ids, 10-19 second-group ids.
bool WeaponId(int32_t id) { return id >= 0 && id < WEAPON_COUNT; }
bool TrapId(int32_t id) { return id >= 0 && id < TRAP_COUNT; }
bool BlueprintId(int32_t id) { return id >= 0 && id < BUILDING_COUNT; }
// The slot decides which group is legal: id 39 fits slot 9 but not slot 10, and id 40 the reverse.
// -1 fails in both, so callers test for an empty slot first.
bool CardIdForSlot(int32_t slot, int32_t id) { return slot < 10 ? id >= 0 && id < 40 : id >= 40 && id <= 78; }
// Slots per kind: 20 weapons, 10 traps, 20 cards, 20 blueprints, and 24 for kind 5, whose slot is
// that of the general carrying the weapon. Kind 4 and unknown kinds give 0, so a range test
// against the result refuses every slot.
int32_t ListSize(int32_t kind) { return kind == 1 ? 10 : kind >= 0 && kind <= 3 ? 20 : kind == 5 ? 24 : 0; }
bool ItemIdFits(int32_t kind, int32_t slot, int32_t id) {
  switch (kind) {
    case 0:
    case 5: return WeaponId(id);
    case 1: return TrapId(id);
    case 2: return CardIdForSlot(slot, id);
    case 3: return BlueprintId(id);
    default: return false;
  }
}
template <size_t N>
bool ListOk(const int16_t (&list)[N], bool (*fits)(int32_t)) {
  // -1 marks an empty slot and may stand anywhere in the list, since lists are not packed.
  for (int16_t v : list)
    if (v != -1 && !fits(v)) return false;
  return true;
}
// Text fields may be full to their last byte (no terminator): every reader takes them bounded.
bool GeneralOk(const GeneralRecord& g) { return g.portrait >= -1 && (g.weapon == -1 || WeaponId(g.weapon)); }
// Kind -1 is an unused stall slot and its index is ignored. Otherwise the index must lie inside
// the list the kind names. Generals need their own 24 here because ListSize answers 0 for kind 4.
bool StallOk(const StallSlot& s) {
  if (s.kind == -1) return true;
  if (s.kind < 0 || s.kind > 5) return false;
  const int32_t n = s.kind == 4 ? 24 : ListSize(s.kind);
  return s.index >= 0 && s.index < n;
}

}  // namespace

bool AccountRecordOk(const AccountRecord& a) {
  // A general's slot is empty when its portrait is -1, and then its other fields are not looked
  // at.
  for (const GeneralRecord& g : a.generals)
    if (g.portrait != -1 && !GeneralOk(g)) return false;
  // Cards can't go through ListOk because their legal ids depend on the slot number.
  for (int i = 0; i < 20; ++i)
    if (a.methods[i] != -1 && !CardIdForSlot(i, a.methods[i])) return false;
  for (const StallSlot& s : a.stall)
    if (!StallOk(s)) return false;
  return ListOk(a.weapons, WeaponId) && ListOk(a.traps, TrapId) && ListOk(a.blueprints, BlueprintId);
}

namespace {

bool RoomOk(const RoomEntry& r) {
  if (r.room == -1) return true;
  // The limit of four players also bounds the walk over memberIds in OnRoomChanged, so it must
  // hold before a record gets there.
  return r.room >= 0 && r.players >= 2 && r.players <= 4;
}

// Gives null for kinds 4 and 5, which live in the generals array. Callers must deal with those
// kinds before indexing the result.
int16_t* ItemList(int32_t kind) {
  switch (kind) {
    case 0: return OwnAccount.weapons;
    case 1: return OwnAccount.traps;
    case 2: return OwnAccount.methods;
    case 3: return OwnAccount.blueprints;
    default: return nullptr;
  }
}

// The sum is made in 64 bits and clamped, so money neither wraps below zero nor past the 32-bit
// top: 100 with an amount of -300 gives -200 and is stored as 0.
uint32_t AddMoney(uint32_t money, int64_t amount) {
  const int64_t v = static_cast<int64_t>(money) + amount;
  return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, std::numeric_limits<uint32_t>::max()));
}

// Reads a list of `count` records of `each` bytes that must fill the payload exactly.
template <typename T>
bool ReadList(const uint8_t* data, int32_t size, int32_t count, int32_t each, int32_t capacity,
              bool (*read)(WireReader&, T&), T* out) {
  // The count is bounded before it is multiplied, so a huge or negative count can't overflow into
  // a matching size.
  if (count < 0 || count > capacity || size != count * each) return false;
  WireReader r(data, static_cast<size_t>(size));
  for (int32_t i = 0; i < count; ++i)
    if (!read(r, out[i])) return false;
  // Catches a record reader that consumed more or less than `each` bytes. On failure `out` may be
  // partly filled, which is why callers pass a staging array and not the live list.
  return r.ok() && r.left() == 0;
}

// ---- Entries ---------------------------------------------------------------------------------------

void OnOwnAccount(const uint8_t* data, int32_t size, int32_t a, int32_t b) {
  if (size != ACCOUNT_RECORD_SIZE) return void(Drop("own account", "size", size, a, b));
  auto staged = std::make_unique<AccountRecord>();
  WireReader r(data, size);
  if (!ReadAccountRecord(r, *staged) || !AccountRecordOk(*staged)) return void(Drop("own account", "record", size, a, b));
  std::lock_guard<std::mutex> g(LobbyLock);
  OwnAccount = *staged;
  Raise(TopPanelDirty);
  Raise(AccountPanelDirty);
}

void OnUserProfile(const uint8_t* data, int32_t size, int32_t a, int32_t b) {
  if (size != PROFILE_RECORD_SIZE) return void(Drop("profile", "size", size, a, b));
  auto staged = std::make_unique<ProfileRecord>();
  WireReader r(data, size);
  if (!ReadProfileRecord(r, *staged)) return void(Drop("profile", "record", size, a, b));
  // Kinds 4 and 5 are shown through the general stored in the entry, so only for them is that
  // general checked.
  for (const StallEntry& s : staged->stall)
    if (s.kind != -1 && (s.kind < 0 || s.kind > 5 || (s.kind >= 4 && !GeneralOk(s.general))))
      return void(Drop("profile", "stall", size, a, b));
  std::lock_guard<std::mutex> g(LobbyLock);
  UserProfile = *staged;
  // These two flags come from the local lists, not from the reply, and must be set after the
  // assignment, which would overwrite them.
  UserProfile.isFriend = IsFriend(UserProfile.nickname);
  UserProfile.isIgnored = IsIgnored(UserProfile.nickname);
  ProfileKept = 1;
  // Stored last, so a reader that sees the window open with acquire order also sees the finished
  // profile.
  ProfileWindowOpen.store(1, std::memory_order_release);
}

void ReplaceUserList(UserListData& list, const char* name, const uint8_t* data, int32_t size, int32_t count,
                     int32_t a, int32_t b) {
  auto staged = std::make_unique<UserListData>();
  // The count and records are checked before the lock is taken. A refused reply leaves the old
  // list and its scroll position alone.
  if (!ReadList<UserEntry>(data, size, count, USER_ENTRY_SIZE, USER_LIST_CAPACITY, ReadUserEntry, staged->entries))
    return void(Drop(name, "count or size", size, a, b));
  staged->count = static_cast<int16_t>(count);
  staged->firstRow = 0;
  std::lock_guard<std::mutex> g(LobbyLock);
  list = *staged;
  // The address tells the two callers apart. Only the general user list carries the online total
  // in b and ends the wait for a reply; for the friend list b is used in the drop log alone.
  if (&list == &UserList) {
    ServerInfo.usersOnline = static_cast<uint16_t>(b);
    ReplyWaitTicks = 0;
    Raise(AccountPanelDirty);
  }
  Raise(TopPanelDirty);
}

void OnUserList(const uint8_t* data, int32_t size, int32_t a, int32_t b) {
  // The range is checked here because ReplaceUserList narrows b to 16 bits, where 65,536 would
  // become 0.
  if (b < 0 || b > 0xFFFF) return void(Drop("user list", "users online", size, a, b));
  ReplaceUserList(UserList, "user list", data, size, a, a, b);
}

void OnFriendList(const uint8_t* data, int32_t size, int32_t a, int32_t b) {
  ReplaceUserList(FriendList, "friend list", data, size, a, a, b);
}

void OnChatBatch(const uint8_t* data, int32_t size, int32_t a, int32_t b) {
  if (a < 0 || a > 1000 || size != a * CHAT_ENTRY_SIZE) return void(Drop("chat batch", "count or size", size, a, b));
  // An empty batch still gets one element, so the pointer is valid; the loop below then does
  // nothing.
  auto staged = std::make_unique<ChatEntry[]>(static_cast<size_t>(a > 0 ? a : 1));
  if (!ReadList<ChatEntry>(data, size, a, CHAT_ENTRY_SIZE, 1000, ReadChatEntry, staged.get()))
    return void(Drop("chat batch", "record", size, a, b));
  std::lock_guard<std::mutex> g(LobbyLock);
  for (int32_t i = 0; i < a; ++i) {
    const ChatEntry& e = staged[i];
    // The 40-byte field may have no terminator, so it is copied into 41 bytes and closed before
    // being used as a string.
    char text[41];
    std::memcpy(text, e.text, 40);
    text[40] = 0;
    switch (e.kind) {
      // Kind 4 is a status change and not a line of chat: the first text byte is the sender's new
      // status, 0 to 2. A bad status skips this entry only, and the rest of the batch still runs.
      case 4: {
        const uint8_t status = static_cast<uint8_t>(e.text[0]);
        if (status > 2) {
          Drop("chat status", "status", size, a, status);
          continue;
        }
        SetUserStatus(e.sender, status);
        Raise(TopPanelDirty);
        break;
      }
      // Kind 5 replaces the whole notice with this one line. Clearing the record first removes
      // lines left by a longer notice.
      case 5:
        Notice = NoticeRecord{};
        Notice.lineCount = 1;
        a_copy_cut(Notice.lines[0], sizeof Notice.lines[0], text);
        Raise(ChatPanelDirty);
        break;
      // Kind 6 empties the shop: every row is marked with -1 in the field that readers test for an
      // empty row. For kind 1 only the first 10 rows are reset, the others get all SHOP_ENTRIES.
      case 6:
        for (int k = 0; k < LOBBY_ITEM_KINDS; ++k)
          for (int j = 0; j < (k == 1 ? 10 : SHOP_ENTRIES); ++j) ShopLists.entries[k][j].itemId = -1;
        for (GeneralOnSale& s : GeneralsOnSale.entries) s.general.portrait = -1;
        Raise(MiddlePanelDirty);
        break;
      default: {
        uint8_t kind = e.kind;
        bool shown;
        // Tested first, so lines under this nickname show even if the user ignores it or has the
        // friends tab open. Their kind is replaced by 7 whatever was sent.
        if (SameNickname(e.sender, LOBBY_ADMIN_NICKNAME)) {
          kind = 7;
          shown = true;
        } else if (kind == 3) {
          shown = !IsIgnored(e.sender);
        } else {
          shown = !IsIgnored(e.sender) && (ChatPanelTab != CHAT_TAB_FRIENDS || IsFriend(e.sender));
        }
        if (shown) {
          char sender[11];
          std::memcpy(sender, e.sender, 10);
          sender[10] = 0;
          AddLobbyChatLine(sender, text, kind);
          Raise(ChatPanelDirty);
        }
      }
    }
  }
}

void OnServerInfo(const uint8_t* data, int32_t size, int32_t a, int32_t b) {
  if (size != 16) return void(Drop("server info", "size", size, a, b));
  // Both totals are stored in 16 bits, so larger numbers are refused rather than cut.
  if (a < 0 || a > 0xFFFF || b < 0 || b > 0xFFFF) return void(Drop("server info", "numbers", size, a, b));
  std::lock_guard<std::mutex> g(LobbyLock);
  // The whole 16-byte name, cut at a character boundary.
  CopyFieldText(ServerInfo.name, sizeof ServerInfo.name, reinterpret_cast<const char*>(data), 16);
  ServerInfo.usersOnline = static_cast<uint16_t>(a);
  ServerInfo.gamesRunning = static_cast<uint16_t>(b);
  Raise(ServerLineDirty);
}

void OnRankingPage(const uint8_t* data, int32_t size, int32_t a, int32_t b) {
  RankingTableData staged{};
  // A page has a fixed number of rows, so RANKING_ROWS is both count and capacity, and a shorter
  // page is refused.
  if (!ReadList<RankingRow>(data, size, RANKING_ROWS, RANKING_ROW_SIZE, RANKING_ROWS, ReadRankingRow, staged.rows))
    return void(Drop("ranking", "size", size, a, b));
  std::lock_guard<std::mutex> g(LobbyLock);
  RankingTable = staged;
  Raise(TopPanelDirty);
}

void OnHostedGame(const uint8_t* data, int32_t size, int32_t a, int32_t b) {
  if (size != HOSTED_GAME_SIZE) return void(Drop("hosted game", "size", size, a, b));
  HostedGame staged{};
  WireReader r(data, size);
  if (!ReadHostedGame(r, staged)) return void(Drop("hosted game", "record", size, a, b));
  // The count arrives one short and the masters counted from 1.
  const int32_t count = staged.memberCount + 1;
  // ownMember is checked against the corrected count, so it can't point past the members present.
  // A stored count of 1 means two members, and ownMember may then be 0 or 1.
  if (count < 1 || count > 4 || staged.ownMember >= count) return void(Drop("hosted game", "members", size, a, b));
  // Only the members present are checked and shifted to masters counted from 0, so 5 becomes 4 and
  // 1 becomes 0. Entries past the count stay as they arrived and must not be read.
  for (int32_t i = 0; i < count; ++i) {
    MemberEntry m = staged.members[i];
    if (m.role > 1 || m.master < 1 || m.master > MASTER_COUNT) return void(Drop("hosted game", "member", size, a, b));
    m.master = static_cast<int16_t>(m.master - 1);
    staged.members[i] = m;
  }
  staged.memberCount = static_cast<uint8_t>(count);
  std::lock_guard<std::mutex> g(LobbyLock);
  // Allocated for the first valid reply and overwritten in place by later ones, so this handler
  // never swaps the object under a holder of the pointer.
  if (!HostedGameRecord) HostedGameRecord = new HostedGame{};
  *HostedGameRecord = staged;
}

// Applies to one player's block the slot rules AccountRecordOk applies to the user's own record,
// apart from the stall.
bool BlockOk(const AccountBlock& blk) {
  for (int i = 0; i < 24; ++i) {
    const GeneralRecord gr = blk.generals[i];
    if (gr.portrait != -1 && !GeneralOk(gr)) return false;
  }
  for (int i = 0; i < 20; ++i) {
    const int16_t w = blk.weapons[i], m = blk.methods[i], p = blk.blueprints[i];
    if ((w != -1 && !WeaponId(w)) || (m != -1 && !CardIdForSlot(i, m)) || (p != -1 && !BlueprintId(p))) return false;
  }
  for (int i = 0; i < 10; ++i) {
    const int16_t t = blk.traps[i];
    if (t != -1 && !TrapId(t)) return false;
  }
  return true;
}

void OnJoinedGame(const uint8_t* data, int32_t size, int32_t a, int32_t b) {
  if (size != JOINED_GAME_SIZE) return void(Drop("joined game", "size", size, a, b));
  auto staged = std::make_unique<JoinedGame>();
  WireReader r(data, size);
  if (!ReadJoinedGame(r, *staged)) return void(Drop("joined game", "record", size, a, b));
  uint8_t kinds[4];
  // JoinedMemberKinds fills `kinds` and refuses inconsistent records. It must run first, because
  // the loop below uses its answer to choose which entries to check.
  if (!JoinedMemberKinds(*staged, kinds) || staged->mostGenerals > 24) return void(Drop("joined game", "members", size, a, b));
  for (int i = 0; i < 4; ++i) {
    if (kinds[i] == JOINED_UNUSED) continue;  // an entry no player or computer stands on is not read
    const MemberEntry m = staged->members[i];
    // Masters already count from 0 here and -1 is allowed, unlike in OnHostedGame, so no shift is
    // made.
    if (m.master < -1 || m.master >= MASTER_COUNT) return void(Drop("joined game", "member", size, a, b));
    if (!BlockOk(staged->accounts[i])) return void(Drop("joined game", "account block", size, a, b));
  }
  std::lock_guard<std::mutex> g(LobbyLock);
  if (!JoinedGameRecord) JoinedGameRecord = new JoinedGame{};
  *JoinedGameRecord = *staged;
}

void OnRoomList(const uint8_t* data, int32_t size, int32_t a, int32_t b) {
  auto staged = std::make_unique<RoomListData>();
  if (!ReadList<RoomEntry>(data, size, ROOM_ENTRIES, ROOM_ENTRY_SIZE, ROOM_ENTRIES, ReadRoomEntry, staged->entries))
    return void(Drop("room list", "size", size, a, b));
  for (const RoomEntry& e : staged->entries)
    if (!RoomOk(e)) return void(Drop("room list", "room", size, a, b));
  // The reply holds every row, free ones included, so count is the number of rows and not of open
  // rooms. The open ones are counted separately for the log.
  staged->count = ROOM_ENTRIES;
  staged->firstRow = 0;
  const auto rooms = std::count_if(std::begin(staged->entries), std::end(staged->entries),
                                   [](const RoomEntry& e) { return e.room != -1; });
  {
    std::lock_guard<std::mutex> g(LobbyLock);
    RoomList = *staged;
    // The list is stored whatever tab is open, but the panel is redrawn only when it is showing
    // rooms.
    if (MiddlePanelTab == MIDDLE_TAB_ROOMS) Raise(MiddlePanelDirty);
  }
  a_log("[lobby] room list: %d rooms", int(rooms));
}

void OnGeneralsOnSale(const uint8_t* data, int32_t size, int32_t a, int32_t b) {
  auto staged = std::make_unique<GeneralsOnSaleData>();
  if (!ReadList<GeneralOnSale>(data, size, SHOP_ENTRIES, GENERAL_ON_SALE_SIZE, SHOP_ENTRIES, ReadGeneralOnSale,
                               staged->entries))
    return void(Drop("generals on sale", "size", size, a, b));
  for (const GeneralOnSale& s : staged->entries)
    if (s.general.portrait != -1 && !GeneralOk(s.general)) return void(Drop("generals on sale", "general", size, a, b));
  staged->received = 0;
  std::lock_guard<std::mutex> g(LobbyLock);
  GeneralsOnSale = *staged;
  Raise(MiddlePanelDirty);
}

void OnShopList(const uint8_t* data, int32_t size, int32_t a, int32_t b) {
  if (a < 0 || a >= LOBBY_ITEM_KINDS) return void(Drop("shop list", "kind", size, a, b));
  ShopEntry staged[SHOP_ENTRIES];
  if (!ReadList<ShopEntry>(data, size, SHOP_ENTRIES, SHOP_ENTRY_SIZE, SHOP_ENTRIES, ReadShopEntry, staged))
    return void(Drop("shop list", "size", size, a, b));
  // A shop row has no card group of its own, so for cards a slot of the matching group is made up
  // from the id: 52 is checked as slot 10 and passes, 39 as slot 0. An id of 79 is checked as slot
  // 10 and refused.
  for (int i = 0; i < SHOP_ENTRIES; ++i)
    if (staged[i].itemId != -1 && !ItemIdFits(a, a == 2 ? (staged[i].itemId >= 40 ? 10 : 0) : i, staged[i].itemId))
      return void(Drop("shop list", "item", size, a, b));
  std::lock_guard<std::mutex> g(LobbyLock);
  std::memcpy(ShopLists.entries[a], staged, sizeof staged);
  Raise(MiddlePanelDirty);
}

void OnUnused(const uint8_t*, int32_t size, int32_t a, int32_t b) { Drop("entry 12", "not used", size, a, b); }

void OnLobbyDisconnected(const uint8_t*, int32_t, int32_t, int32_t) {
  std::lock_guard<std::mutex> g(LobbyLock);
  LobbyLinkState = -1;
}

void OnUserEntered(const uint8_t* data, int32_t size, int32_t a, int32_t b) {
  UserEntry e{};
  WireReader r(data, size);
  if (size != USER_ENTRY_SIZE || !ReadUserEntry(r, e)) return void(Drop("user entered", "record", size, a, b));
  std::lock_guard<std::mutex> g(LobbyLock);
  // Makes room at the top by moving all rows down one; the last row falls off. The ranges overlap,
  // hence memmove.
  std::memmove(&UserList.entries[1], &UserList.entries[0], sizeof(UserEntry) * (USER_LIST_CAPACITY - 1));
  UserList.entries[0] = e;
  UserList.firstRow = 0;
  Raise(TopPanelDirty);
}

void OnIgnoreList(const uint8_t* data, int32_t size, int32_t a, int32_t b) {
  if (a < 0 || a > IGNORE_LIST_CAPACITY || size != a * NICKNAME_SIZE) return void(Drop("ignore list", "count or size", size, a, b));
  std::lock_guard<std::mutex> g(LobbyLock);
  IgnoreList = IgnoreListData{};
  // An empty list is legal and clears the old one. The copy is skipped then because the payload
  // pointer need not be valid.
  if (a > 0) std::memcpy(IgnoreList.nicknames, data, static_cast<size_t>(size));
  IgnoreList.count = static_cast<int16_t>(a);
}

void OnFriendChanged(const uint8_t* data, int32_t size, int32_t a, int32_t b) {
  UserEntry e{};
  WireReader r(data, size);
  if (size != USER_ENTRY_SIZE || !ReadUserEntry(r, e)) return void(Drop("friend change", "record", size, a, b));
  if (a != 1 && a != 2 && a != -1 && a != -2) return void(Drop("friend change", "result", size, a, b));
  std::lock_guard<std::mutex> g(LobbyLock);
  UserListData& f = FriendList;
  // Clamped so that a stored count outside the array can't lead to an index outside it.
  const int n = std::clamp<int>(f.count, 0, USER_LIST_CAPACITY);
  if (a == 1) {
    if (n >= USER_LIST_CAPACITY) Message({43, 37});
    else {
      f.entries[n] = e;
      f.count = static_cast<int16_t>(n + 1);
    }
  } else if (a == 2) {
    // Packs the list in place and keeps its order: removing the second of three moves the third to
    // row 1, clears row 2 and leaves a count of 2. The scroll position is then pulled back if it
    // lies past the new end.
    int kept = 0;
    for (int i = 0; i < n; ++i)
      if (!SameNickname(f.entries[i].nickname, e.nickname)) f.entries[kept++] = f.entries[i];
    for (int i = kept; i < n; ++i) f.entries[i] = UserEntry{};
    f.count = static_cast<int16_t>(kept);
    f.firstRow = static_cast<int16_t>(std::min<int>(f.firstRow, kept));
  } else {
    Message({a == -1 ? 40 : 39, 37});
  }
  Raise(TopPanelDirty);
}

void OnIgnoreChanged(const uint8_t* data, int32_t size, int32_t a, int32_t b) {
  if (size != NICKNAME_SIZE) return void(Drop("ignore change", "size", size, a, b));
  if (a != 1 && a != 2 && a != -1 && a != -2) return void(Drop("ignore change", "result", size, a, b));
  std::lock_guard<std::mutex> g(LobbyLock);
  IgnoreListData& l = IgnoreList;
  const int n = std::clamp<int>(l.count, 0, IGNORE_LIST_CAPACITY);
  const char* name = reinterpret_cast<const char*>(data);
  if (a == 1) {
    if (n >= IGNORE_LIST_CAPACITY) Message({44, 37});
    else {
      std::memcpy(l.nicknames[n], name, NICKNAME_SIZE);
      l.count = static_cast<int16_t>(n + 1);
    }
  } else if (a == 2) {
    int kept = 0;
    for (int i = 0; i < n; ++i)
      if (!SameNickname(l.nicknames[i], name)) std::memmove(l.nicknames[kept++], l.nicknames[i], NICKNAME_SIZE);
    for (int i = kept; i < n; ++i) std::memset(l.nicknames[i], 0, NICKNAME_SIZE);
    l.count = static_cast<int16_t>(kept);
  } else {
    Message({a == -1 ? 42 : 41, 37});
  }
  Raise(TopPanelDirty);
}

void OnRequestResult18(const uint8_t*, int32_t, int32_t a, int32_t) {
  // Only zero needs action: the own record is then asked for again and a message is shown.
  if (a != 0) return;
  std::lock_guard<std::mutex> g(LobbyLock);
  RequestOwnAccount(OwnAccount.userId);
  Message({45, 37});
}

void OnRequestResult19(const uint8_t*, int32_t, int32_t a, int32_t) {
  std::lock_guard<std::mutex> g(LobbyLock);
  // A non-zero result marks the own room as closed. Zero leaves OwnRoomOpen as it was and only
  // shows the message.
  if (a != 0) OwnRoomOpen = 0;
  else Message({46, 37});
}

void OnPriceLists(const uint8_t* data, int32_t size, int32_t a, int32_t b) {
  // The numbers are the other way round from OnShopList: here b is the kind and a the count.
  if (b < 0 || b >= LOBBY_ITEM_KINDS) return void(Drop("price list", "kind", size, a, b));
  ShopEntry staged[SHOP_ENTRIES];
  if (!ReadList<ShopEntry>(data, size, a, SHOP_ENTRY_SIZE, SHOP_ENTRIES, ReadShopEntry, staged))
    return void(Drop("price list", "count or size", size, a, b));
  std::lock_guard<std::mutex> g(LobbyLock);
  PriceList.count[b] = a;
  // Clears the full list first, so a shorter one leaves no old prices behind its last row.
  std::memset(PriceList.entries[b], 0, sizeof PriceList.entries[b]);
  std::copy(staged, staged + a, PriceList.entries[b]);
  Raise(TopPanelDirty);
}

// Empties every stall slot offering {kind, slot} and sends the profile again when one was.
void ClearStall(int16_t kind, int32_t slot) {
  // Runs with LobbyLock held, after the slot itself has been emptied, so the profile it sends no
  // longer holds the item. One send covers all matching stall slots.
  bool changed = false;
  for (int i = 0; i < 4; ++i)
    if (OwnAccount.stall[i].kind == kind && OwnAccount.stall[i].index == slot) {
      OwnAccount.stall[i] = {-1, -1};
      OwnAccount.stallPrices[i] = 0;
      changed = true;
    }
  if (changed) SendProfile(OwnAccount);
}

void OnItemTradeResult(const uint8_t* data, int32_t size, int32_t a, int32_t b) {
  if (size != 4) return void(Drop("item trade", "size", size, a, b));
  WireReader r(data, size);
  const int16_t kind = r.i16();
  const int16_t item = r.i16();
  if (kind < 0 || kind > 5 || kind == 4) return void(Drop("item trade", "kind", size, a, b));
  const bool slotOk = a >= 0 && a < ListSize(kind);
  // b is either one of these two codes or an amount of money, so the codes must be told apart
  // before its sign is read.
  const bool refused = b == TRADE_REFUSED, failed = b == TRADE_FAILED;
  // A failed trade and a refusal with a of -1 touch no slot, so slot and item are not checked for
  // them. A refusal with a slot puts the item back and needs both valid.
  if (!failed && !(refused && a == -1)) {
    if (!slotOk) return void(Drop("item trade", "slot", size, a, b));
    // An amount of zero or more is a sale, a negative one a purchase. A sale only empties the
    // slot, so the item id is not needed.
    const bool sale = !refused && b >= 0;
    if (!sale && !ItemIdFits(kind, a, item)) return void(Drop("item trade", "item", size, a, b));
    // Past this check a purchase can't have kind 5, for which ItemList would return null.
    if (!refused && b < 0 && kind == 5) return void(Drop("item trade", "purchase of a carried weapon", size, a, b));
  }
  std::lock_guard<std::mutex> g(LobbyLock);
  if (refused) {
    if (a != -1) {
      if (kind == 5) OwnAccount.generals[a].weapon = item;
      else ItemList(kind)[a] = item;
      Message({37, 96});
    } else {
      Message({37, 97});
    }
  } else if (failed) {
    Message({37, 80});
  } else if (b >= 0) {
    if (kind == 5) OwnAccount.generals[a].weapon = -1;
    else ItemList(kind)[a] = -1;
    ClearStall(kind, a);
    OwnAccount.money = AddMoney(OwnAccount.money, b);
  } else {
    ItemList(kind)[a] = item;
    OwnAccount.money = AddMoney(OwnAccount.money, b);
    // Opens the page that shows the new item. Cards split at 7 within each group of ten, other
    // kinds at 14: weapon slot 16 gives page 1, selection 2; card slot 8 gives page 1, selection
    // 1; card slot 12 stays on page 0 with selection 12.
    const int32_t split = kind == 2 ? (a % 10 >= 7 ? 7 : -1) : (a >= 14 ? 14 : -1);
    ItemsTabPage = split > 0 ? 1 : 0;
    ItemsTabSelection = split > 0 ? a - split : a;
  }
  ApplyDuplicateMarkRule();
  Raise(AccountPanelDirty);
  Raise(TopPanelDirty);
}

void OnGeneralTradeResult(const uint8_t* data, int32_t size, int32_t a, int32_t b) {
  if (size != GENERAL_RECORD_SIZE) return void(Drop("general trade", "size", size, a, b));
  GeneralRecord gr{};
  WireReader r(data, size);
  ReadGeneral(r, gr);
  const bool refused = b == TRADE_REFUSED, failed = b == TRADE_FAILED;
  if (!failed && !(refused && a == -1)) {
    if (a < 0 || a >= 24) return void(Drop("general trade", "slot", size, a, b));
    // Here only an amount above zero is a sale. Zero counts as a purchase, unlike in
    // OnItemTradeResult, and so needs a valid general.
    const bool sale = !refused && b > 0;
    if (!sale && !GeneralOk(gr)) return void(Drop("general trade", "general", size, a, b));
  }
  std::lock_guard<std::mutex> g(LobbyLock);
  if (refused) {
    if (a != -1) {
      OwnAccount.generals[a] = gr;
      Message({37, 96});
    } else {
      Message({37, 97});
    }
  } else if (failed) {
    Message({37, 80});
  } else if (b > 0) {
    // The portrait alone marks the slot empty; the rest of the record stays behind and must not be
    // read.
    OwnAccount.generals[a].portrait = -1;
    ClearStall(4, a);
    OwnAccount.money = AddMoney(OwnAccount.money, b);
  } else {
    OwnAccount.generals[a] = gr;
    OwnAccount.money = AddMoney(OwnAccount.money, b);
    SelectedGeneral = a;
  }
  ApplyDuplicateMarkRule();
  Raise(AccountPanelDirty);
  Raise(TopPanelDirty);
}

void OnEquipResult(const uint8_t* data, int32_t size, int32_t a, int32_t b) {
  if (size != 4) return void(Drop("equip", "size", size, a, b));
  if (a == -1) return;
  WireReader r(data, size);
  r.i16();  // the source's kind: the destination kind says which way the weapon goes
  const int16_t source = r.i16();
  // The two directions swap the ranges: towards a general (5) a is one of 24 generals and source
  // one of 20 weapon slots, back to the list (0) it is the other way round.
  if (b == 5) {
    if (a < 0 || a >= 24 || source < 0 || source >= 20) return void(Drop("equip", "slot", size, a, b));
  } else if (b == 0) {
    if (a < 0 || a >= 20 || source < 0 || source >= 24) return void(Drop("equip", "slot", size, a, b));
  } else {
    return void(Drop("equip", "kind", size, a, b));
  }
  std::lock_guard<std::mutex> g(LobbyLock);
  if (b == 5) {
    // The weapon is copied before its source is cleared. With a 3 and source 12, weapon slot 12
    // moves to general 3 and then becomes -1.
    OwnAccount.generals[a].weapon = OwnAccount.weapons[source];
    OwnAccount.weapons[source] = -1;
  } else {
    OwnAccount.weapons[a] = static_cast<int16_t>(OwnAccount.generals[source].weapon);
    OwnAccount.generals[source].weapon = -1;
  }
  Raise(AccountPanelDirty);
  Raise(TopPanelDirty);
}

int FindRoom(int32_t number) {
  // A list not yet received has a negative count, which is clamped to 0 and so finds nothing.
  const int n = std::clamp<int>(RoomList.count, 0, ROOM_ENTRIES);
  for (int i = 0; i < n; ++i)
    if (RoomList.entries[i].room == number) return i;
  return -1;
}

void OnRoomChanged(const uint8_t* data, int32_t size, int32_t a, int32_t b) {
  if (a < -1 || a > 3) return void(Drop("room change", "kind", size, a, b));
  RoomEntry e{};
  // Only these three kinds carry a record. For -1 and 1 the payload is not read, and b alone says
  // what happened.
  if (a == 0 || a == 2 || a == 3) {
    WireReader r(data, size);
    if (size != ROOM_ENTRY_SIZE || !ReadRoomEntry(r, e) || e.room < 0 || !RoomOk(e))
      return void(Drop("room change", "record", size, a, b));
  }
  std::lock_guard<std::mutex> g(LobbyLock);
  if (a == -1) {
    if (b == -3) Message({87});
    else if (b == -2) Message({87, 93});
  } else if (a == 0) {
    // Into the first free entry; a full list (or none received yet) has no room for it.
    int free = -1;
    for (int i = 0; RoomList.count >= 0 && i < ROOM_ENTRIES && free < 0; ++i)
      if (RoomList.entries[i].room == -1) free = i;
    if (free < 0) {
      Drop("room change", "no free entry", size, a, b);
    } else {
      RoomList.entries[free] = e;
      RoomList.count = static_cast<int16_t>(std::min<int>(RoomList.count + 1, ROOM_ENTRIES));
    }
  } else if (a == 1) {
    const int at = FindRoom(b);
    if (at >= 0) {
      // Closes the gap so later rooms keep their order. Filling the freed last row with 0xFF makes
      // its room number -1, the mark of a free entry.
      std::move(&RoomList.entries[at + 1], &RoomList.entries[ROOM_ENTRIES], &RoomList.entries[at]);
      std::memset(&RoomList.entries[ROOM_ENTRIES - 1], 0xFF, sizeof(RoomEntry));
      RoomList.count = static_cast<int16_t>(std::max(RoomList.count - 1, 0));
    }
  } else if (a == 2) {
    const int at = FindRoom(b);
    if (at >= 0) {
      // Moves the room to the top: from row 3, rows 0 to 2 shift to 1 to 3 and the new record
      // takes row 0. Rows below it stay put, and moving backward keeps the overlap from
      // overwriting unread rows.
      std::move_backward(&RoomList.entries[0], &RoomList.entries[at], &RoomList.entries[at + 1]);
      RoomList.entries[0] = e;
    }
    // Not tied to finding the row, so the user's own state is updated even when the room is
    // missing from the list.
    if (InRoom && InRoomNumber == b) {
      InRoom = 0;
      LobbyMessageBoxData& m = LobbyMessageBox;
      const int32_t left[1] = {94};
      SetLobbyMessageLines(left, 1);
      char host[11];
      std::memcpy(host, e.host, 10);
      host[10] = 0;
      char line[40];
      // At most 10 name bytes, two brackets, 11 characters of number and the terminator make 24,
      // which fits the 40-byte line.
      std::snprintf(line, sizeof line, "%s(%d)", host, e.hostLevel);
      a_copy_cut(m.lines[1], sizeof m.lines[1], line);
      // The second line is literal text, so its text number is set to -1. This comes after
      // SetLobbyMessageLines, which was given only the first line.
      m.texts[1] = -1;
      OpenLobbyMessageBox(2);
    }
  } else {
    const int at = FindRoom(b);
    if (at >= 0) RoomList.entries[at] = e;
    // Membership is cleared for this room and then set again if the user's id is still among its
    // players. An update of another room changes it only when that room lists the user.
    if (InRoom && InRoomNumber == e.room) InRoom = 0;
    for (int i = 0; i < e.players; ++i)
      if (e.memberIds[i] == OwnAccount.userId) {
        InRoom = 1;
        InRoomNumber = e.room;
      }
  }
  Raise(MiddlePanelDirty);
}

void OnNotice(const uint8_t* data, int32_t size, int32_t a, int32_t b) {
  NoticeRecord staged{};
  WireReader r(data, size);
  if (size != NOTICE_RECORD_SIZE || !ReadNoticeRecord(r, staged)) return void(Drop("notice", "size", size, a, b));
  // Bounds the count before the notice is stored, so code that walks the lines can rely on 0 to 5.
  if (staged.lineCount < 0 || staged.lineCount > 5) return void(Drop("notice", "line count", size, a, b));
  std::lock_guard<std::mutex> g(LobbyLock);
  Notice = staged;
}

void OnRoomOpened(const uint8_t*, int32_t, int32_t a, int32_t) {
  std::lock_guard<std::mutex> g(LobbyLock);
  OwnRoomOpen = a;
  Raise(MiddlePanelDirty);
}

}  // namespace

// The position is the reply's entry number, so the order must not change and an unused entry keeps
// its place: OnUnused sits at 12, OnRequestResult18 at 18.
const LobbyHandler LobbyHandlerTable[LOBBY_HANDLER_COUNT] = {
    OnOwnAccount,      OnUserProfile,      OnUserList,        OnFriendList,      OnChatBatch,
    OnServerInfo,      OnRankingPage,      OnHostedGame,      OnJoinedGame,      OnRoomList,
    OnGeneralsOnSale,  OnShopList,         OnUnused,          OnLobbyDisconnected, OnUserEntered,
    OnIgnoreList,      OnFriendChanged,    OnIgnoreChanged,   OnRequestResult18, OnRequestResult19,
    OnPriceLists,      OnItemTradeResult,  OnGeneralTradeResult, OnEquipResult,  OnRoomChanged,
    OnNotice,          OnRoomOpened,
};

int32_t LobbyDroppedReplies() { return Dropped.load(std::memory_order_relaxed); }
