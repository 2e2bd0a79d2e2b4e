// Shared by the three game-service fuzz targets: the lobby's records at their start, and honest
// replies of the service (as the test game service sends them) for the seed corpora.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "netplay/lobby/lobby_handlers.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/net_game.h"
#include "fuzz/fuzz_support.h"
#include "netplay/service/service_client.h"

namespace lobbyfuzz {

// Stands in for the connection while an input runs: nothing is kept of the bytes, and each call
// returns 1.
inline int NoSend(const uint8_t*, int32_t) { return 1; }

inline AccountRecord StartAccount() {
  AccountRecord a;
  std::memset(&a, 0, sizeof a);
  a.userId = 101;
  std::strcpy(a.nickname, "Alice");
  a.money = 1000;
  // The memset left 0 in these slots, so the -1 is written after it. Entries that hold something
  // are set after the loops, which would overwrite them; generals[0] gets a portrait but keeps
  // weapon -1.
  for (GeneralRecord& g : a.generals) g.portrait = g.weapon = -1;
  a.generals[0].portrait = 1;
  std::strcpy(a.generals[0].name, "First");
  for (int i = 0; i < 20; ++i) a.weapons[i] = a.methods[i] = a.blueprints[i] = -1;
  for (int16_t& t : a.traps) t = -1;
  a.weapons[0] = 5;
  for (StallSlot& s : a.stall) s = {-1, -1};
  return a;
}

// Every record as the lobby starts, replies going to the handlers, requests going nowhere.
inline void Start() {
  // Held only until Start returns. The mutex is not recursive, so Feed must not hold it if a
  // receive procedure is to take it again.
  std::lock_guard<std::mutex> g(LobbyLock);
  ResetLobbyRecords();
  OwnAccount = StartAccount();
  SetClientHandlerTable(LobbyHandlerTable);
  SetLobbySendHook(NoSend);
  // The same id and nickname as in StartAccount; change them together.
  SetClientIdentity(101, "Alice", 0);
}

inline void Finish() {
  SetLobbySendHook(nullptr);
  SetClientHandlerTable(nullptr);
  // Deleting null does nothing, so this also serves runs in which no reply made a game. Clearing
  // the pointers keeps the next Finish from deleting the same record twice.
  delete HostedGameRecord;
  HostedGameRecord = nullptr;
  delete JoinedGameRecord;
  JoinedGameRecord = nullptr;
}

// One input: its parts handed in turn to a receive procedure, as its connection's thread would; a
// part counts as accepted when nothing dropped it.
inline void Feed(const uint8_t* data, size_t size, size_t most, void (*receive)(int32_t, const char*)) {
  lrfuzz::setup();
  // Runs once per input, not per part, so a later reply meets the records that earlier ones left.
  Start();
  for (std::string_view part : lrfuzz::parts(data, size, most)) {
    if (part.empty()) continue;
    // Gives the part its own buffer; with a pointer into data, a read past the part's end would
    // run on into the rest of the input.
    std::string copy(part);
    // Either counter can record the drop, so their sum is compared: 4 before and 4 after is
    // accepted, 5 after is not.
    const int32_t before = LobbyDroppedReplies() + ClientDroppedReplies();
    receive(static_cast<int32_t>(copy.size()), copy.data());
    if (LobbyDroppedReplies() + ClientDroppedReplies() == before) lrfuzz::accepted();
  }
  Finish();
  lrfuzz::forget();
}

// T is deduced from both arguments, so a record paired with another type's writer does not
// compile.
template <typename T>
std::string Bytes(const T& v, void (*write)(WireWriter&, const T&)) {
  WireWriter w;
  write(w, v);
  return std::string(w.data().begin(), w.data().end());
}

// Four 32-bit words, 16 bytes, the second of them 0: Header(24, 0, 7) gives 24, 0, 0, 7.
inline std::string Header(int32_t type, int32_t a, int32_t b) {
  WireWriter w;
  w.i32(type);
  w.i32(0);
  w.i32(a);
  w.i32(b);
  return std::string(w.data().begin(), w.data().end());
}

// strcpy checks no length, so nick must fit the field with its terminator.
inline UserEntry User(const char* nick) {
  UserEntry u{};
  std::strcpy(u.nickname, nick);
  std::strcpy(u.intro, "hello");
  return u;
}

inline RoomEntry Room(int16_t number) {
  RoomEntry r;
  std::memset(&r, 0, sizeof r);
  r.room = number;
  r.players = 2;
  std::strcpy(r.host, "Alice");
  for (int32_t& m : r.memberIds) m = -1;
  r.memberIds[0] = 101;
  return r;
}

inline ChatEntry Line(const char* sender, const char* text, uint8_t kind) {
  ChatEntry c{};
  std::strcpy(c.sender, sender);
  std::strcpy(c.text, text);
  c.kind = kind;
  return c;
}

// Lobby replies of every kind the handlers take.
inline std::vector<std::string> LobbyReplies() {
  std::vector<std::string> out;
  out.push_back(Header(0, 0, 0) + Bytes(StartAccount(), WriteAccountRecord));
  {
    // Header does not fit here: two 16-bit values follow the first two words, 12 bytes in all.
    // Both are 2, matching the two users written.
    WireWriter w;
    w.i32(2);
    w.i32(0);
    w.i16(2);
    w.i16(2);
    WriteUserEntry(w, User("Alice"));
    WriteUserEntry(w, User("Bob"));
    out.emplace_back(w.data().begin(), w.data().end());
  }
  {
    WireWriter w;
    w.i32(3);
    w.i32(0);
    w.i32(1);
    WriteUserEntry(w, User("Bob"));
    out.emplace_back(w.data().begin(), w.data().end());
  }
  std::string rooms;
  for (int i = 0; i < ROOM_ENTRIES; ++i) {
    RoomEntry r = Room(static_cast<int16_t>(i + 1));
    // Rooms 1 and 2 are real; in the rest every byte is 0xFF, so the room number and member ids
    // read -1.
    if (i >= 2) std::memset(&r, 0xFF, sizeof r);
    rooms += Bytes(r, WriteRoomEntry);
  }
  out.push_back(Header(9, 0, 0) + rooms);
  // With a body, the last header word repeats the room's number, 7 here and 1 below; the third
  // form is a header alone.
  out.push_back(Header(24, 0, 7) + Bytes(Room(7), WriteRoomEntry));
  out.push_back(Header(24, 3, 1) + Bytes(Room(1), WriteRoomEntry));
  out.push_back(Header(24, 1, 2));
  std::string shop;
  for (int i = 0; i < SHOP_ENTRIES; ++i) shop += Bytes(ShopEntry{static_cast<int16_t>(i), 100}, WriteShopEntry);
  out.push_back(Header(11, 0, 0) + shop);
  // Reuses the first 12 bytes of the table built above, so they keep the layout of WriteShopEntry.
  out.push_back(Header(20, 2, 1) + shop.substr(0, 12));
  // The length is given because a plain literal would end at its first zero byte, leaving one byte
  // of these four.
  out.push_back(Header(21, 1, -100) + std::string("\x01\x00\x03\x00", 4));
  out.push_back(Header(21, 0, 40) + std::string("\x00\x00\x05\x00", 4));
  out.push_back(Header(23, 1, 5) + std::string("\x00\x00\x00\x00", 4));
  out.push_back(Header(16, 1, 0) + Bytes(User("Carl"), WriteUserEntry));
  out.push_back(Header(17, 1, 0) + std::string("Eve\0\0\0\0\0\0\0", 10));
  out.push_back(Header(14, 0, 0) + Bytes(User("Dan"), WriteUserEntry));
  NoticeRecord n{};
  n.lineCount = 1;
  std::strcpy(n.lines[0], "notice");
  out.push_back(Header(25, 0, 0) + Bytes(n, WriteNoticeRecord));
  HostedGame h{};
  h.memberCount = 1;
  // All four slots are filled, with masters 1 to 4, while memberCount stays 1; only slot 0 has
  // role 0.
  for (int i = 0; i < 4; ++i) {
    MemberEntry m{};
    m.master = static_cast<int16_t>(i + 1);
    m.role = i ? 1 : 0;
    h.members[i] = m;
  }
  out.push_back(Header(7, 0, 0) + Bytes(h, WriteHostedGame));
  out.push_back(Header(26, 1, 0));
  out.push_back(Header(19, 1, 0));
  return out;
}

inline std::string ChatReply(const std::vector<ChatEntry>& lines, int16_t sequence) {
  WireWriter w;
  w.i32(1002);
  w.i32(0);
  // The count is narrowed to 16 bits, so lines must hold no more than 32767 entries.
  w.i16(static_cast<int16_t>(lines.size()));
  w.i16(sequence);
  for (const ChatEntry& c : lines) WriteChatEntry(w, c);
  w.i32(3);
  w.i32(1);
  // The array's unused tail is zero-filled, so all 16 bytes written below are defined.
  char name[16] = "TestService";
  w.bytes(name, 16);
  return std::string(w.data().begin(), w.data().end());
}

// Unlike the lobby replies, this has no type word in front: two 32-bit values, then the account.
inline std::string LoginReply() {
  WireWriter w;
  w.u32(0x0100007F);
  w.u32(0x0100007F);
  WriteAccountRecord(w, StartAccount());
  return std::string(w.data().begin(), w.data().end());
}

}  // namespace lobbyfuzz
