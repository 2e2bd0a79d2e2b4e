// The lobby's records as they travel to and from the game service: little-endian, packed, each
// field at a fixed offset. Every record has an explicit codec (one reader and one writer of
// bytes), so nothing is ever laid over a receive buffer; a short read is sticky and the caller
// checks once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/records.h"
#include "netplay/net_game.h"

// ---- Bounded little-endian reader and writer ------------------------------------------------------

class WireReader {
 public:
  // Null data counts as zero bytes whatever size says. The reader only borrows the buffer, which
  // must outlive it.
  WireReader(const void* data, size_t size) : p_(static_cast<const uint8_t*>(data)), n_(data ? size : 0) {}
  bool ok() const { return ok_; }
  size_t at() const { return at_; }
  // Gives 0 after a failure, so a loop that runs while bytes are left also ends on broken input.
  size_t left() const { return ok_ ? n_ - at_ : 0; }
  // An offset equal to the size is allowed and leaves nothing to read. Going back is allowed too,
  // but does not clear an earlier failure: reads at the new place still give zeros.
  void seek(size_t offset) {
    if (offset > n_) ok_ = false;
    else at_ = offset;
  }
  void skip(size_t k) { take(k); }
  // The 0 of a short read can't be told from a real zero byte except through ok().
  uint8_t u8() {
    const uint8_t* q = take(1);
    return q ? q[0] : 0;
  }
  int8_t i8() { return static_cast<int8_t>(u8()); }
  uint16_t u16() {
    const uint8_t* q = take(2);
    return q ? static_cast<uint16_t>(q[0] | (q[1] << 8)) : 0;
  }
  // The same 16 bits seen as signed: bytes FF FF give 65535 from u16 and -1 here, the mark of an
  // empty slot in several records.
  int16_t i16() { return static_cast<int16_t>(u16()); }
  uint32_t u32() {
    const uint8_t* q = take(4);
    // Each byte is widened to unsigned before the shift, because a byte of 0x80 or more shifted by
    // 24 would not fit a signed int. Bytes 78 56 34 12 give 0x12345678.
    return q ? static_cast<uint32_t>(q[0]) | (static_cast<uint32_t>(q[1]) << 8) | (static_cast<uint32_t>(q[2]) << 16) |
                   (static_cast<uint32_t>(q[3]) << 24)
             : 0;
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  // All or nothing: when fewer than k bytes are left, none is copied and out is zeroed, so the
  // caller's buffer does not keep old contents.
  void bytes(void* out, size_t k) {
    const uint8_t* q = take(k);
    if (q) std::memcpy(out, q, k);
    else std::memset(out, 0, k);
  }

 private:
  // The reads and skip all go through here, which is why one failure blocks those that follow.
  const uint8_t* take(size_t k) {
    // Written as a subtraction since at_ + k could wrap for a huge k; at_ never exceeds n_, so n_
    // - at_ can't. With 10 bytes, at_ 8 and k 4, the test 4 > 2 fails the read and at_ stays at 8.
    if (!ok_ || k > n_ - at_) {
      ok_ = false;
      return nullptr;
    }
    const uint8_t* q = p_ + at_;
    at_ += k;
    return q;
  }
  const uint8_t* p_;
  size_t n_;
  size_t at_ = 0;
  bool ok_ = true;
};

// Appends to a buffer it owns, so unlike the reader it has no position and no failed state; the
// order of the calls is the layout.
class WireWriter {
 public:
  const std::vector<uint8_t>& data() const { return out_; }
  // Gives write access to bytes already appended. Pointers into the vector become invalid when a
  // later append makes it grow.
  std::vector<uint8_t>& data() { return out_; }
  size_t size() const { return out_.size(); }
  void u8(uint8_t v) { out_.push_back(v); }
  void i8(int8_t v) { u8(static_cast<uint8_t>(v)); }
  void u16(uint16_t v) {
    // Low byte first, fixed by the shifts and not by the machine: 0x1234 goes out as 34 12. u32
    // builds on this with its low half first.
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  // p must not point into this writer's own data, because the insertion may move it.
  void bytes(const void* p, size_t k) {
    const auto* q = static_cast<const uint8_t*>(p);
    out_.insert(out_.end(), q, q + k);
  }
  void fill(uint8_t v, size_t k) { out_.insert(out_.end(), k, v); }

 private:
  std::vector<uint8_t> out_;
};

// ---- Sizes on the wire ------------------------------------------------------------------------------

constexpr int32_t NICKNAME_SIZE = 10;
// The sizes are sums of field widths on the wire, not sizeof of the structs, which the compiler
// may pad: LoginRecord gives 8 + 16 + 4 + 4 = 32. Whoever changes a codec has to change its
// constant too, as nothing here ties the two together.
constexpr int32_t LOGIN_RECORD_SIZE = 32;
constexpr int32_t ACCOUNT_FORM_SIZE = 98;
constexpr int32_t ACCOUNT_RECORD_SIZE = 4273;
// 8 bytes more than ACCOUNT_RECORD_SIZE.
constexpr int32_t LOGIN_REPLY_SIZE = 4281;
constexpr int32_t GENERAL_RECORD_SIZE = 168;
constexpr int32_t USER_ENTRY_SIZE = 64;
constexpr int32_t PROFILE_RECORD_SIZE = 782;
// Three 16-bit values and a general: 3 * 2 + 168.
constexpr int32_t STALL_ENTRY_SIZE = 174;
constexpr int32_t ROOM_ENTRY_SIZE = 273;
constexpr int32_t ROOM_SETTINGS_SIZE = 26;
constexpr int32_t RANKING_ROW_SIZE = 26;
constexpr int32_t RANKING_ROWS = 20;
constexpr int32_t SHOP_ENTRY_SIZE = 6;
constexpr int32_t SHOP_ENTRIES = 28;
constexpr int32_t GENERAL_ON_SALE_SIZE = 172;
constexpr int32_t NOTICE_RECORD_SIZE = 202;
constexpr int32_t MEMBER_ENTRY_SIZE = 19;
constexpr int32_t HOSTED_GAME_SIZE = 81;
constexpr int32_t JOINED_GAME_SIZE = 16970;
constexpr int32_t ACCOUNT_BLOCK_SIZE = 4172;
constexpr int32_t CHAT_ENTRY_SIZE = 51;
constexpr int32_t CHAT_POST_SIZE = 61;
constexpr int32_t CHAT_STATUS_SIZE = 13;
constexpr int32_t MARK_TABLE_SIZE = 94;
constexpr int32_t GAME_RESULT_SIZE = 25;
constexpr int32_t MESSAGE_HEADER_SIZE = 8;
constexpr int32_t ROOM_ENTRIES = 18;
constexpr int32_t USER_LIST_CAPACITY = 100;
constexpr int32_t IGNORE_LIST_CAPACITY = 50;

// ---- Records ------------------------------------------------------------------------------------------

struct LoginRecord {
  // Eight and sixteen bytes are also the longest name and password that can be typed; a full field
  // has no terminating zero.
  char account[8];
  char password[16];
  int32_t checkIp;
  int32_t version;
};

struct AccountFormRecord {
  char account[8];
  char password[16];
  char nickname[10];
  char freeText[64];
};

struct StallSlot {
  int16_t kind;   // -1 empty
  int16_t index;  // list position (kinds 0-3) or general slot (kinds 4 and 5)
};

struct AccountRecord {
  // The fields follow the wire's order but not its offsets: experience starts at 14 on the wire,
  // while in memory it is usually aligned to 16. Only the codec may move this struct to or from
  // bytes.
  int32_t userId;
  char nickname[10];
  uint32_t experience;
  uint32_t money;
  GeneralRecord generals[24];  // a slot is empty when its portrait is -1
  int16_t weapons[20];
  int16_t methods[20];  // slots 0-9 first-group cards, 10-19 second-group cards
  int16_t traps[10];
  int16_t blueprints[20];
  int16_t gamesPlayed;
  int16_t gamesWon;
  uint8_t byte4198;  // not read, kept for the record's round trip
  uint8_t chatClass;
  char intro[40];
  StallSlot stall[4];
  uint32_t stallPrices[4];
  uint8_t byte4272;  // not read
};

struct UserEntry {
  uint8_t head[8];  // not read
  char nickname[10];
  uint32_t experience;
  uint8_t status;
  char intro[40];
  uint8_t number;
};

struct StallEntry {
  // A StallSlot points into the account's own lists; this entry carries the item number and the
  // general itself, so a profile can show the stall without those lists.
  int16_t kind;  // -1 empty
  int16_t index;
  int16_t itemId;
  GeneralRecord general;
};

struct ProfileRecord {
  int32_t head;
  char nickname[10];
  uint32_t experience;
  uint32_t money;
  int16_t value22;
  int16_t gamesPlayed;
  int16_t gamesWon;
  int16_t value28;
  char intro[40];
  StallEntry stall[4];
  uint32_t stallPrices[4];
  int32_t isFriend;   // added by the lobby, not on the wire
  int32_t isIgnored;  // likewise
};

struct RoomEntry {
  int16_t room;  // -1 empty entry
  uint8_t players;
  uint32_t lowestExperience;
  uint32_t highestExperience;
  uint8_t mode;
  uint8_t mostGenerals;
  char host[10];
  int16_t hostLevel;
  int16_t wagerKind;
  int16_t wagerWeapon;
  uint32_t wagerMoney;
  char wagerText[10];
  uint8_t unread43[38];
  int32_t wagerNumber;
  uint8_t unread85[116];
  int32_t memberIds[4];  // -1 free
  char memberNames[4][10];
  uint32_t memberExperience[4];
};

struct RoomSettings {
  int32_t userId;
  int8_t settingA;
  int8_t settingB;
  int8_t settingsC[4];
  char text[16];
};

struct RankingRow {
  char nickname[10];
  uint32_t experience;
  uint32_t money;
  int16_t games;
  int16_t wins;
  int32_t further;
};

struct ShopEntry {
  int16_t itemId;  // -1 none
  uint32_t price;
};

struct GeneralOnSale {
  GeneralRecord general;  // portrait -1: none
  uint32_t price;
};

struct NoticeRecord {
  int16_t lineCount;  // -1 until a notice arrives
  char lines[5][40];
};

struct ChatEntry {
  char sender[10];
  char text[40];
  uint8_t kind;
};

struct ChatPost {
  char sender[10];
  char addressee[10];
  char text[40];
  uint8_t kind;
};

struct ChatStatus {
  int16_t sequence;
  char nickname[10];
  uint8_t chatClass;
};

struct GameResultRecord {
  int32_t userId;
  int16_t room;
  int32_t score[4];
  uint8_t ownMember;
  int16_t cities;
};

// ---- Codecs: Read* returns false (leaving the output undefined) when the bytes run short ----------

void WriteGeneral(WireWriter& w, const GeneralRecord& g);
void ReadGeneral(WireReader& r, GeneralRecord& g);

void WriteLoginRecord(WireWriter& w, const LoginRecord& v);
// A reader starts at the position r has now and leaves it behind the record, so records can be
// read one after another; bytes left over at the end are not an error here.
bool ReadLoginRecord(WireReader& r, LoginRecord& v);
void WriteAccountForm(WireWriter& w, const AccountFormRecord& v);
bool ReadAccountForm(WireReader& r, AccountFormRecord& v);
void WriteAccountRecord(WireWriter& w, const AccountRecord& v);
bool ReadAccountRecord(WireReader& r, AccountRecord& v);
void WriteUserEntry(WireWriter& w, const UserEntry& v);
bool ReadUserEntry(WireReader& r, UserEntry& v);
void WriteProfileRecord(WireWriter& w, const ProfileRecord& v);
bool ReadProfileRecord(WireReader& r, ProfileRecord& v);
void WriteRoomEntry(WireWriter& w, const RoomEntry& v);
bool ReadRoomEntry(WireReader& r, RoomEntry& v);
void WriteRoomSettings(WireWriter& w, const RoomSettings& v);
bool ReadRoomSettings(WireReader& r, RoomSettings& v);
void WriteRankingRow(WireWriter& w, const RankingRow& v);
bool ReadRankingRow(WireReader& r, RankingRow& v);
void WriteShopEntry(WireWriter& w, const ShopEntry& v);
bool ReadShopEntry(WireReader& r, ShopEntry& v);
void WriteGeneralOnSale(WireWriter& w, const GeneralOnSale& v);
bool ReadGeneralOnSale(WireReader& r, GeneralOnSale& v);
void WriteNoticeRecord(WireWriter& w, const NoticeRecord& v);
bool ReadNoticeRecord(WireReader& r, NoticeRecord& v);
void WriteChatEntry(WireWriter& w, const ChatEntry& v);
bool ReadChatEntry(WireReader& r, ChatEntry& v);
void WriteChatPost(WireWriter& w, const ChatPost& v);
bool ReadChatPost(WireReader& r, ChatPost& v);
void WriteChatStatus(WireWriter& w, const ChatStatus& v);
bool ReadChatStatus(WireReader& r, ChatStatus& v);
void WriteGameResult(WireWriter& w, const GameResultRecord& v);
bool ReadGameResult(WireReader& r, GameResultRecord& v);
void WriteMemberEntry(WireWriter& w, const MemberEntry& v);
bool ReadMemberEntry(WireReader& r, MemberEntry& v);
void WriteHostedGame(WireWriter& w, const HostedGame& v);
bool ReadHostedGame(WireReader& r, HostedGame& v);
void WriteAccountBlock(WireWriter& w, const AccountBlock& v);
bool ReadAccountBlock(WireReader& r, AccountBlock& v);
void WriteJoinedGame(WireWriter& w, const JoinedGame& v);
bool ReadJoinedGame(WireReader& r, JoinedGame& v);

// Two nicknames are equal when all ten bytes are.
inline bool SameNickname(const char* a, const char* b) { return std::memcmp(a, b, NICKNAME_SIZE) == 0; }
// True when a text field holds a terminating zero inside its size.
inline bool TerminatedIn(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }
