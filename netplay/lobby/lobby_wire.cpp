// Codecs of the lobby's wire records: one writer and one reader per record, field after field at
// the offsets the game service uses.
#include "netplay/lobby/lobby_wire.h"

namespace {

// N comes from the array type, so the whole field is copied, zero padding and all, and no caller
// can pass a wrong length; a plain char pointer does not compile here.
template <size_t N>
void Text(WireWriter& w, const char (&field)[N]) {
  w.bytes(field, N);
}
// Takes exactly N bytes and adds no terminator, so a field filled to its last byte comes out
// unterminated, and code that uses it as a string must bound its length. If the bytes run short
// the field is zeroed.
template <size_t N>
void Text(WireReader& r, char (&field)[N]) {
  r.bytes(field, N);
}

}  // namespace

// The order of the calls is the format: there are no tags or lengths, so swapping two lines here
// or in ReadGeneral shifts the meaning of what follows. One general takes 168 bytes wherever it is
// embedded.
void WriteGeneral(WireWriter& w, const GeneralRecord& g) {
  Text(w, g.name);
  // Twenty 32-bit values in wire order, 80 bytes in a row. The spare fields are sent as well, so
  // the values after them keep their offsets.
  for (int32_t v : {g.lord, g.portrait, g.fightFigure, g.personality, g.owner, g.place, g.skillLevel, g.weapon,
                    g.specialSkill, g.level, g.experience, g.freedCount, g.maxHp, g.hp, g.duelValue1, g.duelValue2,
                    g.force, g.spare1, g.intelligence, g.spare2})
    w.i32(v);
  for (int32_t v : g.troopSkill) w.i32(v);
  for (int32_t v : g.troopSpare) w.i32(v);
  w.i32(g.ownMethod);
  w.i32(g.ownWarMethod);
  for (int32_t v : g.specialAttack) w.i32(v);
  for (int32_t v : g.specialAttackChance) w.i32(v);
  for (int32_t v : g.troopValue) w.i32(v);
  w.bytes(g.affinity, sizeof g.affinity);
  w.u8(g.padding);
}

// Returns nothing: a short read is remembered in r, and the record reader that calls this reports
// it through r.ok(). The fields that were not read are then 0, so portrait can be 0 and not the -1
// of an empty slot; a failed record must be dropped, not inspected.
void ReadGeneral(WireReader& r, GeneralRecord& g) {
  Text(r, g.name);
  // Addresses are listed, since the elements of a braced list are constant copies and assigning to
  // them would not reach g. The order must match the list in WriteGeneral.
  for (int32_t* v : {&g.lord, &g.portrait, &g.fightFigure, &g.personality, &g.owner, &g.place, &g.skillLevel,
                     &g.weapon, &g.specialSkill, &g.level, &g.experience, &g.freedCount, &g.maxHp, &g.hp,
                     &g.duelValue1, &g.duelValue2, &g.force, &g.spare1, &g.intelligence, &g.spare2})
    *v = r.i32();
  for (int32_t& v : g.troopSkill) v = r.i32();
  for (int32_t& v : g.troopSpare) v = r.i32();
  g.ownMethod = r.i32();
  g.ownWarMethod = r.i32();
  for (int32_t& v : g.specialAttack) v = r.i32();
  for (int32_t& v : g.specialAttackChance) v = r.i32();
  for (int32_t& v : g.troopValue) v = r.i32();
  r.bytes(g.affinity, sizeof g.affinity);
  g.padding = r.u8();
}

void WriteLoginRecord(WireWriter& w, const LoginRecord& v) {
  Text(w, v.account);
  Text(w, v.password);
  w.i32(v.checkIp);
  w.i32(v.version);
}
bool ReadLoginRecord(WireReader& r, LoginRecord& v) {
  Text(r, v.account);
  Text(r, v.password);
  v.checkIp = r.i32();
  v.version = r.i32();
  return r.ok();
}

void WriteAccountForm(WireWriter& w, const AccountFormRecord& v) {
  Text(w, v.account);
  Text(w, v.password);
  Text(w, v.nickname);
  Text(w, v.freeText);
}
bool ReadAccountForm(WireReader& r, AccountFormRecord& v) {
  Text(r, v.account);
  Text(r, v.password);
  Text(r, v.nickname);
  Text(r, v.freeText);
  return r.ok();
}

// The fields up to money fill 22 bytes and the generals 24 * 168 = 4032, so the weapons start at
// offset 4054. The four item lists add 140 bytes, which puts gamesPlayed at 4194 and byte4198 at
// the offset in its name.
void WriteAccountRecord(WireWriter& w, const AccountRecord& v) {
  w.i32(v.userId);
  Text(w, v.nickname);
  w.u32(v.experience);
  w.u32(v.money);
  for (const GeneralRecord& g : v.generals) WriteGeneral(w, g);
  for (int16_t x : v.weapons) w.i16(x);
  for (int16_t x : v.methods) w.i16(x);
  for (int16_t x : v.traps) w.i16(x);
  for (int16_t x : v.blueprints) w.i16(x);
  w.i16(v.gamesPlayed);
  w.i16(v.gamesWon);
  w.u8(v.byte4198);
  w.u8(v.chatClass);
  Text(w, v.intro);
  for (const StallSlot& s : v.stall) {
    w.i16(s.kind);
    w.i16(s.index);
  }
  for (uint32_t p : v.stallPrices) w.u32(p);
  w.u8(v.byte4272);
}
bool ReadAccountRecord(WireReader& r, AccountRecord& v) {
  v.userId = r.i32();
  Text(r, v.nickname);
  v.experience = r.u32();
  v.money = r.u32();
  for (GeneralRecord& g : v.generals) ReadGeneral(r, g);
  for (int16_t& x : v.weapons) x = r.i16();
  for (int16_t& x : v.methods) x = r.i16();
  for (int16_t& x : v.traps) x = r.i16();
  for (int16_t& x : v.blueprints) x = r.i16();
  v.gamesPlayed = r.i16();
  v.gamesWon = r.i16();
  v.byte4198 = r.u8();
  v.chatClass = r.u8();
  Text(r, v.intro);
  for (StallSlot& s : v.stall) {
    s.kind = r.i16();
    s.index = r.i16();
  }
  for (uint32_t& p : v.stallPrices) p = r.u32();
  v.byte4272 = r.u8();
  return r.ok();
}

void WriteUserEntry(WireWriter& w, const UserEntry& v) {
  w.bytes(v.head, sizeof v.head);
  Text(w, v.nickname);
  w.u32(v.experience);
  w.u8(v.status);
  Text(w, v.intro);
  w.u8(v.number);
}
bool ReadUserEntry(WireReader& r, UserEntry& v) {
  r.bytes(v.head, sizeof v.head);
  Text(r, v.nickname);
  v.experience = r.u32();
  v.status = r.u8();
  Text(r, v.intro);
  v.number = r.u8();
  return r.ok();
}

// value22 and value28 are named after their offsets: 4 + 10 + 4 + 4 = 22, and three 16-bit values
// later 28. The intro ends at 70; four stall entries of 174 bytes and the prices follow: 70 + 696
// + 16 = 782.
void WriteProfileRecord(WireWriter& w, const ProfileRecord& v) {
  w.i32(v.head);
  Text(w, v.nickname);
  w.u32(v.experience);
  w.u32(v.money);
  w.i16(v.value22);
  w.i16(v.gamesPlayed);
  w.i16(v.gamesWon);
  w.i16(v.value28);
  Text(w, v.intro);
  for (const StallEntry& s : v.stall) {
    w.i16(s.kind);
    w.i16(s.index);
    w.i16(s.itemId);
    WriteGeneral(w, s.general);
  }
  for (uint32_t p : v.stallPrices) w.u32(p);
}
bool ReadProfileRecord(WireReader& r, ProfileRecord& v) {
  v.head = r.i32();
  Text(r, v.nickname);
  v.experience = r.u32();
  v.money = r.u32();
  v.value22 = r.i16();
  v.gamesPlayed = r.i16();
  v.gamesWon = r.i16();
  v.value28 = r.i16();
  Text(r, v.intro);
  for (StallEntry& s : v.stall) {
    s.kind = r.i16();
    s.index = r.i16();
    s.itemId = r.i16();
    ReadGeneral(r, s.general);
  }
  for (uint32_t& p : v.stallPrices) p = r.u32();
  // These two are not on the wire; clearing them gives the lobby a defined start value and removes
  // what an earlier use of v left behind.
  v.isFriend = 0;
  v.isIgnored = 0;
  return r.ok();
}

// The numbers in unread43 and unread85 are offsets. wagerText ends at 43, 38 bytes lead to
// wagerNumber at 81, and 85 + 116 puts the member ids at 201; 16 + 40 + 16 more bytes make 273.
void WriteRoomEntry(WireWriter& w, const RoomEntry& v) {
  w.i16(v.room);
  w.u8(v.players);
  w.u32(v.lowestExperience);
  w.u32(v.highestExperience);
  w.u8(v.mode);
  w.u8(v.mostGenerals);
  Text(w, v.host);
  w.i16(v.hostLevel);
  w.i16(v.wagerKind);
  w.i16(v.wagerWeapon);
  w.u32(v.wagerMoney);
  Text(w, v.wagerText);
  w.bytes(v.unread43, sizeof v.unread43);
  w.i32(v.wagerNumber);
  w.bytes(v.unread85, sizeof v.unread85);
  // The members are sent by column, four ids, then four names, then four experience values, and
  // not member by member. One index means the same member in all three.
  for (int32_t id : v.memberIds) w.i32(id);
  for (const auto& n : v.memberNames) Text(w, n);
  for (uint32_t e : v.memberExperience) w.u32(e);
}
bool ReadRoomEntry(WireReader& r, RoomEntry& v) {
  v.room = r.i16();
  v.players = r.u8();
  v.lowestExperience = r.u32();
  v.highestExperience = r.u32();
  v.mode = r.u8();
  v.mostGenerals = r.u8();
  Text(r, v.host);
  v.hostLevel = r.i16();
  v.wagerKind = r.i16();
  v.wagerWeapon = r.i16();
  v.wagerMoney = r.u32();
  Text(r, v.wagerText);
  r.bytes(v.unread43, sizeof v.unread43);
  v.wagerNumber = r.i32();
  r.bytes(v.unread85, sizeof v.unread85);
  for (int32_t& id : v.memberIds) id = r.i32();
  for (auto& n : v.memberNames) Text(r, n);
  for (uint32_t& e : v.memberExperience) e = r.u32();
  return r.ok();
}

void WriteRoomSettings(WireWriter& w, const RoomSettings& v) {
  w.i32(v.userId);
  w.i8(v.settingA);
  w.i8(v.settingB);
  for (int8_t c : v.settingsC) w.i8(c);
  Text(w, v.text);
}
bool ReadRoomSettings(WireReader& r, RoomSettings& v) {
  v.userId = r.i32();
  v.settingA = r.i8();
  v.settingB = r.i8();
  for (int8_t& c : v.settingsC) c = r.i8();
  Text(r, v.text);
  return r.ok();
}

void WriteRankingRow(WireWriter& w, const RankingRow& v) {
  Text(w, v.nickname);
  w.u32(v.experience);
  w.u32(v.money);
  w.i16(v.games);
  w.i16(v.wins);
  w.i32(v.further);
}
bool ReadRankingRow(WireReader& r, RankingRow& v) {
  Text(r, v.nickname);
  v.experience = r.u32();
  v.money = r.u32();
  v.games = r.i16();
  v.wins = r.i16();
  v.further = r.i32();
  return r.ok();
}

// Six bytes on the wire, with price directly after itemId at offset 2. In memory the compiler
// usually pads the struct to eight, so a plain memcpy of a ShopEntry would not match.
void WriteShopEntry(WireWriter& w, const ShopEntry& v) {
  w.i16(v.itemId);
  w.u32(v.price);
}
bool ReadShopEntry(WireReader& r, ShopEntry& v) {
  v.itemId = r.i16();
  v.price = r.u32();
  return r.ok();
}

void WriteGeneralOnSale(WireWriter& w, const GeneralOnSale& v) {
  WriteGeneral(w, v.general);
  w.u32(v.price);
}
bool ReadGeneralOnSale(WireReader& r, GeneralOnSale& v) {
  ReadGeneral(r, v.general);
  v.price = r.u32();
  return r.ok();
}

void WriteNoticeRecord(WireWriter& w, const NoticeRecord& v) {
  w.i16(v.lineCount);
  for (const auto& l : v.lines) Text(w, l);
}
// lineCount is stored as it arrives and does not steer the loop: five lines of 40 bytes are on the
// wire even when there is no notice.
bool ReadNoticeRecord(WireReader& r, NoticeRecord& v) {
  v.lineCount = r.i16();
  for (auto& l : v.lines) Text(r, l);
  return r.ok();
}

void WriteChatEntry(WireWriter& w, const ChatEntry& v) {
  Text(w, v.sender);
  Text(w, v.text);
  w.u8(v.kind);
}
bool ReadChatEntry(WireReader& r, ChatEntry& v) {
  Text(r, v.sender);
  Text(r, v.text);
  v.kind = r.u8();
  return r.ok();
}

// The addressee stands between sender and text, which makes a post ten bytes longer than a
// ChatEntry, 61 against 51; neither can be read with the other's codec.
void WriteChatPost(WireWriter& w, const ChatPost& v) {
  Text(w, v.sender);
  Text(w, v.addressee);
  Text(w, v.text);
  w.u8(v.kind);
}
bool ReadChatPost(WireReader& r, ChatPost& v) {
  Text(r, v.sender);
  Text(r, v.addressee);
  Text(r, v.text);
  v.kind = r.u8();
  return r.ok();
}

void WriteChatStatus(WireWriter& w, const ChatStatus& v) {
  w.i16(v.sequence);
  Text(w, v.nickname);
  w.u8(v.chatClass);
}
bool ReadChatStatus(WireReader& r, ChatStatus& v) {
  v.sequence = r.i16();
  Text(r, v.nickname);
  v.chatClass = r.u8();
  return r.ok();
}

void WriteGameResult(WireWriter& w, const GameResultRecord& v) {
  w.i32(v.userId);
  w.i16(v.room);
  for (int32_t s : v.score) w.i32(s);
  w.u8(v.ownMember);
  w.i16(v.cities);
}
bool ReadGameResult(WireReader& r, GameResultRecord& v) {
  v.userId = r.i32();
  v.room = r.i16();
  for (int32_t& s : v.score) s = r.i32();
  v.ownMember = r.u8();
  v.cities = r.i16();
  return r.ok();
}

// Nineteen bytes without padding, used inside both the hosted and the joined game; a change here
// moves the fields behind it in those two records.
void WriteMemberEntry(WireWriter& w, const MemberEntry& v) {
  w.i32(v.address);
  w.u8(v.role);
  w.i16(v.master);
  w.u32(v.experience);
  w.u32(v.money);
  w.i16(v.games);
  w.i16(v.wins);
}
bool ReadMemberEntry(WireReader& r, MemberEntry& v) {
  v.address = r.i32();
  v.role = r.u8();
  v.master = r.i16();
  v.experience = r.u32();
  v.money = r.u32();
  v.games = r.i16();
  v.wins = r.i16();
  return r.ok();
}

// memberCount does not shorten the record: all four member entries are written, 5 + 4 * 19 = 81
// bytes.
void WriteHostedGame(WireWriter& w, const HostedGame& v) {
  w.i16(v.room);
  w.u8(v.mode);
  w.u8(v.ownMember);
  w.u8(v.memberCount);
  for (const MemberEntry& m : v.members) WriteMemberEntry(w, m);
}
bool ReadHostedGame(WireReader& r, HostedGame& v) {
  v.room = r.i16();
  v.mode = r.u8();
  v.ownMember = r.u8();
  v.memberCount = r.u8();
  for (int i = 0; i < 4; ++i) {
    MemberEntry m{};
    ReadMemberEntry(r, m);
    v.members[i] = m;
  }
  return r.ok();
}

// 24 generals, then 20, 20, 10 and 20 item numbers: 4032 + 140 = 4172 bytes. WriteAccountRecord
// has the same sequence in its middle, so a change to one usually concerns the other.
void WriteAccountBlock(WireWriter& w, const AccountBlock& v) {
  for (int i = 0; i < 24; ++i) {
    const GeneralRecord g = v.generals[i];
    WriteGeneral(w, g);
  }
  for (int i = 0; i < 20; ++i) w.i16(v.weapons[i]);
  for (int i = 0; i < 20; ++i) w.i16(v.methods[i]);
  for (int i = 0; i < 10; ++i) w.i16(v.traps[i]);
  for (int i = 0; i < 20; ++i) w.i16(v.blueprints[i]);
}
bool ReadAccountBlock(WireReader& r, AccountBlock& v) {
  for (int i = 0; i < 24; ++i) {
    GeneralRecord g{};
    ReadGeneral(r, g);
    v.generals[i] = g;
  }
  for (int i = 0; i < 20; ++i) v.weapons[i] = r.i16();
  for (int i = 0; i < 20; ++i) v.methods[i] = r.i16();
  for (int i = 0; i < 10; ++i) v.traps[i] = r.i16();
  for (int i = 0; i < 20; ++i) v.blueprints[i] = r.i16();
  return r.ok();
}

// Four whole account blocks make up most of the record: 4 * 4172 = 16688 of its 16970 bytes. stage
// and map come after them, so a wrong size anywhere before shows up in these two last values.
void WriteJoinedGame(WireWriter& w, const JoinedGame& v) {
  w.i16(v.room);
  w.u32(v.lowestExperience);
  w.u32(v.highestExperience);
  w.u8(v.mode);
  w.u8(v.mostGenerals);
  w.bytes(v.host, sizeof v.host);
  w.i16(v.unread1);
  w.u8(v.ownMember);
  w.u8(v.memberCount);
  w.i16(v.wagerKind);
  w.i16(v.wagerWeapon);
  w.u32(v.wagerMoney);
  w.bytes(v.wagerText, sizeof v.wagerText);
  w.bytes(v.unread2, sizeof v.unread2);
  for (int i = 0; i < 4; ++i) {
    const MemberEntry m = v.members[i];
    WriteMemberEntry(w, m);
  }
  for (int i = 0; i < 4; ++i) {
    const AccountBlock& b = v.accounts[i];
    WriteAccountBlock(w, b);
  }
  w.i16(v.stage);
  w.i16(v.map);
}
// host, wagerText and unread2 are read by their sizeof, so their sizes in the struct are part of
// the format: the three must add up to 178 bytes for the record to come to JOINED_GAME_SIZE.
bool ReadJoinedGame(WireReader& r, JoinedGame& v) {
  v.room = r.i16();
  v.lowestExperience = r.u32();
  v.highestExperience = r.u32();
  v.mode = r.u8();
  v.mostGenerals = r.u8();
  r.bytes(v.host, sizeof v.host);
  v.unread1 = r.i16();
  v.ownMember = r.u8();
  v.memberCount = r.u8();
  v.wagerKind = r.i16();
  v.wagerWeapon = r.i16();
  v.wagerMoney = r.u32();
  r.bytes(v.wagerText, sizeof v.wagerText);
  r.bytes(v.unread2, sizeof v.unread2);
  for (int i = 0; i < 4; ++i) {
    MemberEntry m{};
    ReadMemberEntry(r, m);
    v.members[i] = m;
  }
  // After a short read the remaining blocks are still walked, but they yield zeros without
  // touching the buffer; r.ok() below settles the result.
  for (int i = 0; i < 4; ++i) ReadAccountBlock(r, v.accounts[i]);
  v.stage = r.i16();
  v.map = r.i16();
  return r.ok();
}
