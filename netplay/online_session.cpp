// The online session and its match screen: see online_session.h.
#include "netplay/online_session.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "a_lib/a_font.h"
#include "a_lib/a_pic.h"
#include "a_lib/a_util.h"
#include "board/game_state.h"
#include "board/map/board_map.h"
#include "board/map/map_overview.h"
#include "board/screens/free_map_info.h"
#include "board/screens/screens.h"
#include "foundation/input_poll.h"
#include "foundation/picture_helpers.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/stage_data.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "netplay/b_net.h"
#include "netplay/lobby/lobby_loop.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/lobby/lobby_utils.h"
#include "netplay/net_end.h"
#include "netplay/net_internal.h"
#include "platform/platform.h"

// While this hook is set, outgoing packets go to it instead of the bridge, game messages are not
// handed on and a direct member's address is not compared, so the packet procedures can be driven
// without a live connection.
SessionSendHook SessionSendTap = nullptr;
// Without a screen no pictures are loaded and no input is polled; the loop then presses ready
// itself.
bool SessionWithoutScreen = false;

namespace {

// ---- Layout of the match screen ------------------------------------------------------------------

constexpr int32_t kBackHosted = 0, kBackJoined = 13, kTimeBar = 1, kNotReady = 2, kReady = 3, kReadyButton = 4,
                  kMasterPictures = 6, kMasterSeven = 22;
// The bar's right edge doubles as the deadline: it grows by kBarStep a tick, and at kBarEnd the
// match either starts without the missing ready marks or fails.
constexpr int32_t kBarStart = 92, kBarEnd = 362, kBarStep = 6, kBarTop = 545, kBarBottom = 565;
constexpr int32_t kKeepAliveEvery = 6;  // bar steps (12 s)
constexpr uint64_t kBarTickMs = 2000;   // 45 steps: 90 s
constexpr int32_t kPanelTop = 22, kPanelStep = 145;
constexpr int32_t kDigitFirst = 10, kDigitStep = 9;
constexpr int32_t kNameColour = 0x7FE0, kValueColour = 0x7FFF, kMapColour = 0x7F18, kNoticeColour = 0x6B5A;
constexpr int32_t kMapPictureBase = 60;
constexpr int32_t kConnectTries = 9, kJoinTries = 10, kReconnectTries = 10;
constexpr uint64_t kGreetDelayMs = 1000;
// Fixed sizes of two blocks in the session file; the bytes their fields do not fill stay zero.
constexpr int32_t kMapTextBytes = 2676, kStateBytes = 67;

// The known maps: the free maps the room records name.
bool KnownMap(int32_t map) { return map >= 0 && map < kFreeMapCount; }

// A connection that has just come in, and the real time in milliseconds at which the match
// screen's loop tells it what was gathered so far.
struct PendingGreeting {
  int32_t connection;
  uint64_t due;
};

// The session; the fields below the mutex change only under it.
struct SessionData {
  std::mutex mutex;
  // Goes from gathering to waiting once the records and a known map are in, and to started once
  // all are ready or the bar has run out. Before the start it can turn to failed instead.
  int16_t state = SESSION_GATHERING;
  // Indexed by member, not by seat, as are memberConnection and SessionSeats. The two differ when
  // a computer's side sits between players: with members player, computer, player, member 2 has
  // seat 1.
  int32_t ready[4] = {};
  int16_t ownMember = 0, memberCount = 0, serverMember = 0;
  uint8_t mode = 0;
  bool hosted = true;
  bool server = false;
  // While this is false the receive procedures throw away whatever arrives.
  bool open = false;
  // Stage, map and target start at -1, which stands for not known yet.
  SessionMapBlock map{-1, -1, 0, -1};
  // Set by the receive procedure when the server is lost, then taken and cleared by the match
  // screen's loop, which does the rejoining.
  int32_t reconnect = 0;
  bool redraw = true;
  bool connected = false;
  // Filled on the server when a member's record is accepted; -1 while no connection speaks for
  // him.
  int32_t memberConnection[4] = {-1, -1, -1, -1};
  int32_t dropped = 0;
  std::vector<PendingGreeting> greetings;
  int32_t textsMap = -1;  // the map whose texts and values the panels show (UI thread)
  int32_t computerCities = 0;
};
SessionData S;

// What the panels show of the map, loaded on the UI thread.
struct MapPanelData {
  char size[20], castle[8], neutral[8];
  char notices[4][260];
  int32_t noticeCount;
  int32_t target;
  int32_t values[16][5];  // per master: cash, soldiers, fame, generals, cities
} MapPanel;

// Pictures of the match screen.
struct MatchPictures {
  A_PIC match, digits, faces, freeview;
  A_FONT font;
  A_FONT* fontBefore = nullptr;
  bool fontLoaded = false;
  A_SURFACE panel;
  bool loaded = false;
} Pics;

// Sends collected under the mutex and sent after it is released: a send may wait for a slow peer.
struct Outbox {
  struct Item {
    int32_t target;  // -1 the server (client side), -2 every client, else one connection
    int32_t except;
    std::vector<char> bytes;
  };
  std::vector<Item> items;
  void Add(int32_t target, const void* data, int32_t size, int32_t except = -1) {
    const char* p = static_cast<const char*>(data);
    items.push_back({target, except, std::vector<char>(p, p + size)});
  }
};

// Turns target -1 into the server's number. It does not know -2: Flush spreads such a packet over
// the clients first. Call it with the session's mutex free, as the send may wait.
void SendNow(int32_t target, const void* data, int32_t size) {
  if (SessionSendTap) {
    SessionSendTap(target, data, size);
    return;
  }
  std::lock_guard g(BNet.SendLock());
  BNet.BridgeSend(target == -1 ? BNet.ServerNumber() : target, data, size, 0);
}

// The client list is read at sending time, so a client that came after the packet was queued gets
// it too. With the hook set, a packet for all clients is handed over once, with target -2.
void Flush(Outbox& out) {
  for (const Outbox::Item& it : out.items) {
    const int32_t size = static_cast<int32_t>(it.bytes.size());
    if (it.target != -2) {
      SendNow(it.target, it.bytes.data(), size);
      continue;
    }
    BridgeClientEntry clients[BRIDGE_MAX_CLIENTS + 13];
    const int32_t n = SessionSendTap ? 0 : BNet.Clients(clients);
    if (SessionSendTap) SessionSendTap(-2, it.bytes.data(), size);
    for (int32_t i = 0; i < n; ++i)
      if (clients[i].number != it.except) SendNow(clients[i].number, it.bytes.data(), size);
  }
  out.items.clear();
}

// To every client (server) or to the server (client).
void AddToOthers(Outbox& out, const void* data, int32_t size) { out.Add(S.server ? -2 : -1, data, size); }

// Needs the mutex, as it counts in S. A case returns this call's void result, which rejects the
// packet and leaves before the redraw mark is set.
void Drop(const char* why, int32_t size, int32_t connection) {
  ++S.dropped;
  a_log("[session] dropped a packet of %d bytes from connection %d: %s", size, connection, why);
}

// The members that play on a machine of their own (a joined record's computer side has none).
bool HasMachine(int32_t member) {
  // The range test comes first because the number may come straight from a packet and would
  // otherwise index past kinds.
  return member >= 0 && member < S.memberCount && SessionRoomInfo.kinds[member] == JOINED_PLAYER;
}
// The members whose records the session gathers: the players and a joined record's computer side.
bool InPlay(int32_t member) { return SessionRoomInfo.kinds[member & 3] != JOINED_UNUSED; }

// A received SeatRecord's own checks (the sender's right to it is checked by the caller).
const char* RecordFault(const SeatRecord& r) {
  // This test must stay first: the master test below indexes the room's members with the number it
  // has checked.
  if (!HasMachine(r.member)) return "member index";
  if (r.member == S.ownMember) return "names this machine's member";
  if (r.master != SessionRoomInfo.members[r.member].master) return "master differs from the room's";
  return nullptr;
}

// Whether the connection may speak for the member: its address (direct) or connection number
// (bridge) is the member's, and no other connection speaks for him.
bool ConnectionIsMember(int32_t connection, int32_t member) {
  // Indexes without a range test, so RecordFault must have accepted the member before.
  const MemberEntry& m = SessionRoomInfo.members[member];
  if (IsDirectAddress(static_cast<uint32_t>(m.address))) {
    if (!SessionSendTap) {
      BridgeClientEntry clients[BRIDGE_MAX_CLIENTS + 13];
      const int32_t n = BNet.Clients(clients);
      bool match = false;
      for (int32_t i = 0; i < n; ++i) match = match || (clients[i].number == connection && clients[i].address == m.address);
      if (!match) return false;
    }
  } else if (connection != BridgeConnectionNumber(member, SessionRoomInfo.room)) {
    return false;
  }
  // Copies on one machine share an address, so the address alone would fit several members; a
  // member already bound stays with his connection until it ends.
  return S.memberConnection[member] == -1 || S.memberConnection[member] == connection;
}

// Gives -1 for a connection whose record has not been accepted yet. Unbound members hold -1
// themselves, so a connection of -1 must not match them.
int32_t MemberOfConnection(int32_t connection) {
  for (int32_t i = 0; i < 4; ++i)
    if (S.memberConnection[i] == connection && connection != -1) return i;
  return -1;
}

// Brings a newcomer up to date with the records, ready marks and map known by now. His own record
// is left out, because a client drops a record that names its own member.
void QueueGreeting(Outbox& out, int32_t connection) {
  const int32_t newcomer = MemberOfConnection(connection);
  for (int32_t i = 0; i < S.memberCount; ++i)
    if (SessionSeats[i].member != -1 && i != newcomer) out.Add(connection, &SessionSeats[i], sizeof(SeatRecord));
  for (int32_t i = 0; i < S.memberCount; ++i)
    if (S.ready[i]) {
      const SessionReadyPacket p{static_cast<uint8_t>(i), 1};
      out.Add(connection, &p, sizeof p);
    }
  // In a joined game each machine reads the map from its own room record, so the greeting carries
  // it for a hosted game alone.
  if (S.hosted) out.Add(connection, &S.map, sizeof S.map);
}

bool AllRecordsPresent() {
  for (int32_t i = 0; i < S.memberCount; ++i)
    if (InPlay(i) && SessionSeats[i].member == -1) return false;
  return true;
}

// A joined record's computer side does not hold this up: OpenSessionRecords fills in its record
// and its ready mark.
bool AllReady() {
  for (int32_t i = 0; i < S.memberCount; ++i)
    if (InPlay(i) && !S.ready[i]) return false;
  return true;
}

// ---- Receive procedures (transport thread) -------------------------------------------------------

// Session packets are shorter than a game message's header; a game message, or anything once the
// game has started, belongs to the game layer.
bool ForTheGame(int32_t size) { return size >= 52 || (size < 0 && S.state == SESSION_STARTED); }

// Handles one packet or event with the mutex held and queues the answers in out. The length alone
// tells the kind: -2 is a new connection, -1 a lost one, 5 a ready mark, 8 a question for the map
// and 26 a member's record.
void ServerPacket(int32_t connection, int32_t size, const char* data, Outbox& out) {
  if (size == -2) {
    // Only noted here; the match screen's loop builds the greeting when it is due, from what is
    // known at that moment.
    S.greetings.push_back({connection, plat::real_ms() + kGreetDelayMs});
    S.redraw = true;
    return;
  }
  if (size == -1) {
    const int32_t member = MemberOfConnection(connection);
    if (member >= 0) {
      // Record, ready mark and connection are all cleared, so that the member can come back on a
      // new connection; with the old one still bound, ConnectionIsMember would refuse him.
      SessionSeats[member].member = -1;
      S.ready[member] = 0;
      S.memberConnection[member] = -1;
      if (MemberSeat[member] >= 0) UnbindSeat(MemberSeat[member]);
      a_log("[session] member %d left the match screen", member);
    }
    S.redraw = true;
    return;
  }
  switch (size) {
    case 1:
      return;  // keep-alive
    case 5: {
      SessionReadyPacket p;
      std::memcpy(&p, data, sizeof p);
      const int32_t member = MemberOfConnection(connection);
      // The mark counts only for the member bound to this connection, so one that comes before the
      // member's record is dropped.
      if (member < 0 || p.member != member) return Drop("ready for a member not behind the connection", size, connection);
      // A packet can set the mark but not take it back.
      if (p.ready == 0) return;
      S.ready[member] = 1;
      out.Add(-2, &p, sizeof p);
      break;
    }
    case 8:
      // The client's block is not read: its arrival is the question, and the server's own block is
      // the answer.
      out.Add(connection, &S.map, sizeof S.map);
      break;
    case 26: {
      SeatRecord r;
      std::memcpy(&r, data, sizeof r);
      if (const char* fault = RecordFault(r)) return Drop(fault, size, connection);
      if (!ConnectionIsMember(connection, r.member)) return Drop("record from another member's connection", size, connection);
      // One record per connection: a second is refused until the loss of the connection has
      // cleared the first.
      if (S.memberConnection[r.member] == connection && SessionSeats[r.member].member != -1)
        return Drop("the member's record came before", size, connection);
      // The newcomer gets the server's record at once. The later greeting brings it again, which
      // does no harm, as a client overwrites what it has.
      out.Add(connection, &SessionSeats[S.ownMember], sizeof(SeatRecord));
      SessionSeats[r.member] = r;
      S.memberConnection[r.member] = connection;
      if (MemberSeat[r.member] >= 0 && !SessionSendTap) BindSeatConnection(MemberSeat[r.member], connection);
      // The other clients learn of the newcomer; he is left out, since his machine would drop a
      // record naming its own member.
      out.Add(-2, &r, sizeof r, connection);
      break;
    }
    default:
      return Drop("no session packet has this length", size, connection);
  }
  S.redraw = true;
}

// Stores what the server says, with the mutex held, and answers nothing.
void ClientPacket(int32_t size, const char* data) {
  if (size == -1) {
    a_log("[session] server offline...");
    // Only a flag is left here, because RejoinServer pauses and sends, and neither may happen
    // while the mutex is held.
    S.reconnect = 1;
    S.redraw = true;
    return;
  }
  switch (size) {
    case 1:
      return;
    case 5: {
      SessionReadyPacket p;
      std::memcpy(&p, data, sizeof p);
      if (!HasMachine(p.member)) return Drop("ready for no member", size, -1);
      if (p.ready != 0) S.ready[p.member] = 1;
      break;
    }
    case 8: {
      SessionMapBlock b;
      std::memcpy(&b, data, sizeof b);
      if (!KnownMap(b.map) || b.variant < 0 || b.variant > 15) return Drop("unknown map", size, -1);
      // The first known map stands: the server may send it again, for instance in a greeting after
      // a reconnect, but cannot change it.
      if (S.map.map != -1 && S.map.map != b.map) return Drop("the map was chosen before", size, -1);
      S.map.map = b.map;
      S.map.variant = b.variant;
      break;
    }
    case 26: {
      SeatRecord r;
      std::memcpy(&r, data, sizeof r);
      if (const char* fault = RecordFault(r)) return Drop(fault, size, -1);
      // There is no test for an earlier record as on the server, since records do come twice, in
      // the answer and in the greeting.
      SessionSeats[r.member] = r;
      break;
    }
    default:
      return Drop("no session packet has this length", size, -1);
  }
  S.redraw = true;
}

// ---- Map texts and values (UI thread) -------------------------------------------------------------

void LoadMapPanel(int32_t map) {
  // Cleared first, so an unknown map leaves empty texts and a target of -1.
  MapPanel = MapPanelData{};
  MapPanel.target = -1;
  if (!KnownMap(map)) return;
  LoadMapInfo(map);
  LoadMapWinLines(map);
  LoadMapNotices(map);
  a_copy_cut(MapPanel.size, sizeof MapPanel.size, MapSizeText);
  a_copy_cut(MapPanel.castle, sizeof MapPanel.castle, MapCastleText);
  a_copy_cut(MapPanel.neutral, sizeof MapPanel.neutral, MapNeutralText);
  MapPanel.noticeCount = std::min<int32_t>(MapNoticeCount, 4);
  for (int32_t k = 0; k < MapPanel.noticeCount; ++k)
    a_copy_cut(MapPanel.notices[k], sizeof MapPanel.notices[k], MapNotices[k].text);
  // The variant picks the win line whose parameter becomes the target. If the map has fewer lines,
  // say two for variant 2, the target stays -1.
  const int32_t variant = std::clamp<int32_t>(S.map.variant, 0, kMapWinLines - 1);
  if (variant < MapWinLineCount) MapPanel.target = MapWinLines[variant].parameter;
  // The stage's masters as the game will start them: the board map first (the cities' places
  // depend on its width), then the stage's generals, cities and masters.
  const int32_t stage = map + kFreeStageBase;
  LoadBoardMapFile(stage, map);
  ApplyStageMasterValues(stage);
  for (int32_t m = 0; m < MASTER_COUNT; ++m) {
    MapPanel.values[m][0] = Masters.GetCash(m);
    MapPanel.values[m][1] = Masters.GetTotalSoldiers(m);
    MapPanel.values[m][2] = Masters.GetFame(m);
    MapPanel.values[m][3] = Masters.CountGenerals(m, 0);
    MapPanel.values[m][4] = Masters.CountCities(m);
  }
  if (!S.hosted) {
    char path[64];
    // The stage number is padded to four digits: stage 52 would read stage\0052npccity.txt.
    // Without such a file the count stays 0.
    std::snprintf(path, sizeof path, "stage\\%.4dnpccity.txt", S.map.stage);
    TextFileHandle h;
    S.computerCities = 0;
    if (TextReader.OpenTextFile(path, h, ".txt")) {
      // One line is not counted as a city: 11 lines give 10 cities, and an empty file gives 0
      // rather than -1.
      S.computerCities = std::max(0, h.lineCount - 1);
      TextReader.CloseTextFile(h);
    }
  }
}

// ---- Drawing (UI thread, under the mutex) --------------------------------------------------------

A_PIC_FRAME* Frame(A_PIC& set, int32_t i) { return i >= 0 && i < set.count ? set.get_frame(i) : nullptr; }

// A frame number outside the set draws nothing.
void DrawAt(A_SURFACE* s, A_PIC& set, int32_t i, int32_t x, int32_t y) {
  if (A_PIC_FRAME* f = Frame(set, i)) f->draw_frame(s, x, y);
}

// Frame 13 is the account game's background, so master 7's picture lies behind the others.
int32_t MasterPictureFrame(int32_t master) { return master == 7 ? kMasterSeven : kMasterPictures + master; }

void Text(const char* t, int32_t x, int32_t y, int32_t colour) { Writer.DrawTextOn(t, x, y, colour, &Pics.panel); }

// Paints the whole panel surface anew. The ready button and the time bar are not on it: the loop
// draws them over the copied panel each frame, so this runs only when something shown here has
// changed.
void RedrawPanels() {
  A_SURFACE* s = &Pics.panel;
  s->set_clip(nullptr);
  s->clear();
  DrawAt(s, Pics.match, S.hosted ? kBackHosted : kBackJoined, 0, 0);
  for (int32_t i = 0; i < S.memberCount; ++i) {
    const SeatRecord& r = SessionSeats[i];
    if (r.member == -1) continue;
    // Rows go by member, so an absent one leaves a gap: member 2 starts at 22 + 145 x 2 = 312.
    const int32_t y = kPanelTop + kPanelStep * i;
    // The number also indexes MapPanel.values below, so one outside the table falls back to master
    // 0.
    const int32_t master = IsMasterIndex(r.master) ? r.master : 0;
    DrawAt(s, Pics.match, MasterPictureFrame(master), 443, y);
    // Each master's face lies three frames after the one before: master 2 takes frame 2 x 3 + 26 =
    // 32.
    DrawAt(s, Pics.faces, master * 3 + 26, 447, y + 97);
    char field[sizeof r.nickname + 1] = {}, nick[sizeof field];
    std::memcpy(field, r.nickname, sizeof r.nickname);  // it may fill all ten bytes
    a_copy_cut(nick, sizeof nick, field);
    int32_t level = 0;
    int64_t next = 0;
    LevelFromExperience(r.experience, &level, &next);
    char line[64];
    std::snprintf(line, sizeof line, "%s(%2d)", nick, level);
    Text(line, 625, y + 6, kNameColour);
    std::snprintf(line, sizeof line, "%u/%lld", r.experience, static_cast<long long>(next));
    Text(line, 675, y + 30, kValueColour);
    std::snprintf(line, sizeof line, "%u", r.money);
    Text(line, 675, y + 50, kValueColour);
    std::snprintf(line, sizeof line, "%d", r.games);
    Text(line, 675, y + 70, kValueColour);
    std::snprintf(line, sizeof line, "%d", r.wins);
    Text(line, 675, y + 90, kValueColour);
    // A share of 1, not a percentage: 1 win in 4 games shows 0.25. The test on games keeps a new
    // player from dividing by zero.
    const double rate = r.games > 0 && r.wins > 0 ? static_cast<double>(r.wins) / r.games : 0.0;
    std::snprintf(line, sizeof line, "%.2f", rate);
    Text(line, 675, y + 110, kValueColour);
    int32_t values[5];
    if (S.hosted) {
      std::copy(MapPanel.values[master], MapPanel.values[master] + 5, values);
    } else {
      // In a joined game all sides show these same figures, in the order of MapPanel.values; just
      // the city count comes from the stage.
      const int32_t fixed[5] = {20000, 7500, 50, 100, S.computerCities};
      std::copy(fixed, fixed + 5, values);
    }
    for (int32_t k = 0; k < 5; ++k)
      DrawNumberPictures(s, &Pics.digits, std::max(0, values[k]), 578, y + 30 + 20 * k, kDigitFirst, kDigitStep, 0);
    DrawAt(s, Pics.match, S.ready[i] ? kReady : kNotReady, 748, y - 5);
  }
  if (KnownMap(S.map.map)) {
    DrawAt(s, Pics.freeview, S.map.map + kMapPictureBase, 86, 188);
    Text(MapPanel.size, 150, 252, kMapColour);
    Text(MapPanel.castle, 150, 280, kMapColour);
    Text(MapPanel.neutral, 150, 308, kMapColour);
    for (int32_t k = 0; k < MapPanel.noticeCount; ++k) Text(MapPanel.notices[k], 60, 360 + 22 * k, kNoticeColour);
  }
}

// ---- Set-up ---------------------------------------------------------------------------------------

const char* Setting(const char* name) {
  // An empty setting counts as not set.
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// The whole bar's time: 90 s, or LR_NET_GATHER_LIMIT milliseconds (tests).
uint64_t BarTickMs() {
  const uint64_t limit = NetWaitMs("LR_NET_GATHER_LIMIT", kBarTickMs * ((kBarEnd - kBarStart) / kBarStep));
  // The limit is spread over the bar's 45 steps: 9000 ms gives 200 ms a step. The floor of 1 keeps
  // a limit under 45 ms from giving 0.
  return std::max<uint64_t>(1, limit / ((kBarEnd - kBarStart) / kBarStep));
}

// A real pause (the other machines take real time), also where the game's clock is virtual.
void WaitMs(uint64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The hosted record's map: from the pair of the game mode (or of the member count).
int32_t ChooseHostedMap() {
  // A known map named by the settings wins. Otherwise the mode, or failing that the member count
  // less one, picks a pair and chance picks one of its two maps: mode 2 gives map 2 or 3, and four
  // members without a mode give 6 or 7.
  if (KnownMap(SessionRoomInfo.configuredMap)) return SessionRoomInfo.configuredMap;
  int32_t b = S.mode != 0 ? S.mode : S.memberCount - 1;
  if (b < 1 || b > 3) b = std::clamp<int32_t>(S.memberCount - 1, 1, 3);
  static const int32_t pairs[3][2] = {{0, 1}, {2, 3}, {6, 7}};
  return pairs[b - 1][RandomBelow(100) < 50 ? 0 : 1];
}

// One attempt to connect: the server opens its port, while a client joins, with several tries, and
// introduces itself. Call it with the mutex free, as it pauses and sends.
int ConnectOnce() {
  BridgePair pairs[4];
  FillBridgePairs(pairs);
  const int32_t own = S.ownMember;
  const int32_t ownNumber = BridgeConnectionNumber(own, SessionRoomInfo.room);
  if (S.server) {
    BNet.ReadBridgeConfig(pairs, own, own);
    const int ok = BNet.BridgeConnect(ownNumber, NetBindAddress(), SessionPort(), SessionServerReceive, 1000000, 1024000);
    if (!ok) a_log("[session] the game's server could not open port %u", static_cast<unsigned>(SessionPort()));
    return ok;
  }
  // Gives the server time to open its port before the first join.
  WaitMs(NetWaitMs("LR_NET_JOIN_WAIT", 2000));
  BNet.ReadBridgeConfig(pairs, own, S.serverMember);
  const uint32_t address = static_cast<uint32_t>(SessionRoomInfo.members[S.serverMember].address);
  for (int32_t t = 0; t < kJoinTries; ++t) {
    if (BNet.BridgeJoin(ownNumber, address, SessionPort(), SessionClientReceive, 1000000, 1024000)) {
      SeatRecord own;
      SessionMapBlock map;
      {
        // Copied under the mutex and sent after it is released, because the transport may already
        // be delivering packets into the session.
        std::lock_guard g(S.mutex);
        own = SessionSeats[S.ownMember];
        map = S.map;
      }
      // The server binds the connection to the member by this record; without it the member's
      // ready mark would be dropped. The map block after it asks for the server's map.
      SendNow(-1, &own, sizeof own);
      SendNow(-1, &map, sizeof map);
      return 1;
    }
    WaitMs(NetWaitMs("LR_NET_JOIN_RETRY", 1000));
  }
  a_log("[session] the game's server (port %u) took none of %d joins", static_cast<unsigned>(SessionPort()), kJoinTries);
  return 0;
}

// Gives 0 when one of the two sets the screen cannot do without is missing, which ends the start.
// The other sets are not tested, and without its own font the screen keeps the current one.
int LoadMatchPictures() {
  if (SessionWithoutScreen) return 1;
  if (!Pics.match.load_pic("csnet\\CMatch")) {
    plat::message_box("Warnning", "Cannot found CMatch.");
    return 0;
  }
  if (!Pics.digits.load_pic("interface\\digital")) {
    plat::message_box("Warnning", "Cannot found digital.");
    return 0;
  }
  Pics.faces.load_pic("interface\\mainframe");
  Pics.freeview.load_pic("interface\\freeview");
  CreateSurface(&Pics.panel, 800, 600);
  Pics.panel.set_color_key(-1);
  Pics.fontBefore = Writer.CurrentFont();
  Pics.fontLoaded = Writer.LoadFont("csnet\\fter12_1", &Pics.font) != 0;
  if (Pics.fontLoaded) Writer.SetFont(&Pics.font);
  Pics.loaded = true;
  return 1;
}

// Also runs after a load that stopped half way, so the font and the panel are freed by their own
// marks and not by loaded.
void FreeMatchPictures() {
  if (Pics.fontLoaded) {
    // The writer must not keep a pointer to a font that is about to be freed. If another font has
    // been set meanwhile, that one stays.
    if (Writer.CurrentFont() == &Pics.font) Writer.SetFont(Pics.fontBefore);
    Writer.FreeFont(&Pics.font);
    Pics.fontLoaded = false;
  }
  Pics.fontBefore = nullptr;
  Pics.match.free();
  Pics.digits.free();
  Pics.faces.free();
  Pics.freeview.free();
  if (Pics.panel.pixels) FreeSurface(&Pics.panel);
  Pics.loaded = false;
}

// The session file: the records, the session's state, the map texts and the room record.
void WriteSessionFile() {
  // Runs with the mutex held. The file is put together in memory first, from raw copies of the
  // structures, so changing one of them changes the file's layout.
  std::vector<char> bytes;
  auto put = [&bytes](const void* p, size_t n) {
    const char* c = static_cast<const char*>(p);
    bytes.insert(bytes.end(), c, c + n);
  };
  put(SessionSeats, sizeof SessionSeats);
  char state[kStateBytes] = {};
  size_t at = 0;
  // Nothing here tests for the end of the block: the fields together must stay within kStateBytes.
  auto field = [&state, &at](const void* p, size_t n) {
    std::memcpy(state + at, p, n);
    at += n;
  };
  field(&S.state, 2);
  field(&S.ownMember, 2);
  field(&S.memberCount, 2);
  field(&S.serverMember, 2);
  field(&S.mode, 1);
  field(&S.map, sizeof S.map);
  field(S.ready, sizeof S.ready);
  put(state, sizeof state);
  char texts[kMapTextBytes] = {};
  // One copy takes the size, castle, neutral and notice texts together, 20 + 8 + 8 + 4 x 260 =
  // 1076 bytes. That relies on their standing first in MapPanelData, in this order.
  std::memcpy(texts, &MapPanel, std::min<size_t>(sizeof texts, sizeof MapPanel.size + sizeof MapPanel.castle +
                                                                  sizeof MapPanel.neutral + sizeof MapPanel.notices));
  put(texts, sizeof texts);
  const int32_t cities = S.computerCities;
  put(&cities, 4);
  if (HostedGameRecord) put(HostedGameRecord, sizeof(HostedGame));
  else if (JoinedGameRecord) put(JoinedGameRecord, sizeof(JoinedGame));
  const std::string path = plat::resolve_write(SessionFileName());
  // Written under another name and renamed when complete, so that a failed write leaves no half
  // file under the real name.
  const std::string part = path + ".part";
  FILE* f = std::fopen(part.c_str(), "wb");
  if (!f) return;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing is part of the test, since buffered bytes may fail to reach the disk only then.
  if (std::fclose(f) == 0 && ok) std::rename(part.c_str(), path.c_str());
  else std::remove(part.c_str());
}

void DeleteSessionFile() {
  const std::string path = plat::resolve_write(SessionFileName());
  if (!path.empty()) std::remove(path.c_str());
}

// This machine's player presses ready by himself when every seat plays by itself (a headless run).
bool PressesReadyAlone() {
  const char* v = Setting("LR_COMPUTER_SEATS");
  return v && std::atoi(v) == 1;
}

// The reconnect of a client whose server went off line, with no lock held. 1 when joined again.
int RejoinServer() {
  // The old connection is shut down before a new one is tried.
  BNet.Shutdown();
  const uint32_t address = static_cast<uint32_t>(SessionRoomInfo.members[S.serverMember].address);
  const int32_t ownNumber = BridgeConnectionNumber(S.ownMember, SessionRoomInfo.room);
  for (int32_t t = 0; t < kReconnectTries; ++t) {
    if (BNet.BridgeJoin(ownNumber, address, SessionPort(), SessionClientReceive, 1000000, 1024000)) {
      SeatRecord own;
      {
        std::lock_guard g(S.mutex);
        own = SessionSeats[S.ownMember];
      }
      // The server forgets a member when his connection ends, so the record must go again to bind
      // the new one.
      SendNow(-1, &own, sizeof own);
      return 1;
    }
    WaitMs(10);
  }
  return 0;
}

// The match screen until the game starts (1) or the session fails (-1).
int RunMatchScreen() {
  const uint64_t tickMs = BarTickMs();
  uint64_t nextTick = plat::real_ms() + tickMs;
  int32_t bar = kBarStart, ticks = 0;
  bool forced = false;
  // A test room named by settings has nobody to press ready either: its copies meet at once.
  const bool autoReady = PressesReadyAlone() || SessionWithoutScreen || NetGameConfigured();
  const bool screen = !SessionWithoutScreen;
  ResetInput();
  FullRedraw = 1;
  CursorVisible = 1;
  // Each round first deals with a lost server and a newly known map, with the mutex free. Then,
  // holding it, the round queues due greetings, draws, takes the ready press, and moves the bar
  // and the state. What it queued is sent after the mutex is released.
  for (;;) {
    int32_t reconnect;
    {
      std::lock_guard g(S.mutex);
      // Read and cleared under one lock, so a loss reported during the rejoin is kept for the next
      // round.
      reconnect = S.reconnect;
      S.reconnect = 0;
    }
    if (reconnect && !S.server && !RejoinServer()) {
      std::lock_guard g(S.mutex);
      S.state = SESSION_FAILED;
    }
    if (S.server && !SessionSendTap && !BNet.IsRunning()) BNet.BridgeReconnect();
    // The map's texts and values once the map is known.
    int32_t map;
    {
      std::lock_guard g(S.mutex);
      map = S.map.map;
    }
    if (map != S.textsMap && KnownMap(map)) {
      // Loading reads files and so runs with the mutex free. The map is marked as done even
      // without a screen, because the move to waiting depends on that mark.
      if (!SessionWithoutScreen) LoadMapPanel(map);
      std::lock_guard g(S.mutex);
      S.textsMap = map;
      S.redraw = true;
    }
    if (screen) PollInput();
    Outbox out;
    bool failed = false, started = false;
    {
      std::lock_guard g(S.mutex);
      const uint64_t now = plat::real_ms();
      // The index moves on only when nothing is erased, as erasing shifts the next greeting into
      // the same place.
      for (size_t i = 0; i < S.greetings.size();) {
        if (S.greetings[i].due > now) {
          ++i;
          continue;
        }
        QueueGreeting(out, S.greetings[i].connection);
        S.greetings.erase(S.greetings.begin() + static_cast<long>(i));
      }
      if (S.redraw && screen) RedrawPanels();
      S.redraw = false;
      if (screen) {
        BackSurface.set_clip(nullptr);
        BackSurface.blit(0, 0, &Pics.panel, 0, 0, 800, 600);
      }
      if (!S.ready[S.ownMember]) {
        if (screen) DrawAt(&BackSurface, Pics.match, kReadyButton, 0, 0);
        // The loop presses by itself only after the records are in; a player may click before
        // that.
        bool press = autoReady && S.state == SESSION_WAITING;
        if (A_PIC_FRAME* f = screen ? Frame(Pics.match, kReadyButton) : nullptr) {
          const A_RECT box = *f->get_rect(0, 0);
          press = press || (InputState.LeftButton == 2 && MouseInRect(box.left, box.top, box.right - 1, box.bottom - 1));
        }
        if (press) {
          S.ready[S.ownMember] = 1;
          const SessionReadyPacket p{static_cast<uint8_t>(S.ownMember), 1};
          // From the server this reaches the clients directly; from a client it goes to the
          // server, which passes it on.
          AddToOthers(out, &p, sizeof p);
          S.redraw = true;
        }
      }
      if (now >= nextTick) {
        // Counted from now and not from the missed time, so a round held up by loading moves the
        // bar by one step, not by several.
        nextTick = now + tickMs;
        if (++ticks % kKeepAliveEvery == 0) {
          const char alive = 0;
          AddToOthers(out, &alive, 1);
        }
        bar = std::min(bar + kBarStep, kBarEnd);
        if (bar >= kBarEnd) {
          forced = true;
          // A missing record or map fails the session at the bar's end; a missing ready mark does
          // not, as forced stands in for it.
          if (!AllRecordsPresent() || !KnownMap(S.map.map)) {
            a_log("[session] Client or Server is not ready error...");
            S.state = SESSION_FAILED;
          }
        }
      }
      if (screen) {
        // The whole bar picture is drawn each time, and the clip's right edge lets just the
        // elapsed part show.
        A_RECT clip(0, kBarTop, bar, kBarBottom);
        BackSurface.set_clip(&clip);
        DrawAt(&BackSurface, Pics.match, kTimeBar, 0, 0);
        BackSurface.set_clip(nullptr);
      }
      if (S.state == SESSION_FAILED) {
        failed = true;
      } else {
        // The map's panel must have been dealt with too, because the target and the file's texts
        // are taken from MapPanel at the start.
        if (S.state == SESSION_GATHERING && AllRecordsPresent() && KnownMap(S.map.map) && S.textsMap == S.map.map)
          S.state = SESSION_WAITING;
        // Tested right after the move to waiting, so both steps can happen in one round.
        if (S.state == SESSION_WAITING && (AllReady() || forced)) {
          // From here on the receive procedures hand connection events to the game layer and
          // ignore session packets.
          S.state = SESSION_STARTED;
          started = true;
          if (S.hosted) S.map.target = static_cast<int16_t>(MapPanel.target);
          // Still under the mutex, so no packet can alter the records between the start and the
          // file.
          WriteSessionFile();
        }
      }
    }
    // Also done in the last round: a ready mark set in the very round that starts the game must
    // still reach the others.
    Flush(out);
    if (failed) {
      a_log("[session] connection error....");
      return -1;
    }
    if (started) {
      if (screen) ShowLoadingScreen();
      return 1;
    }
    if (!screen) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    FullRedraw = 1;
    PresentFrame(&CursorPictures, 0);
    // The screen waits on other machines: a few real milliseconds a frame, also where the clock is
    // virtual (a headless run would otherwise spin through its virtual time while it waits).
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

// Reads S without locking, because WriteSessionFile calls it with the mutex held and a std::mutex
// cannot be locked twice by one thread.
const char* SessionFileName() { return S.hosted ? "stnet_game.tmp" : "comnet_game.tmp"; }

// Copied under one lock, so the values belong to the same moment.
SessionView SessionSnapshot() {
  std::lock_guard g(S.mutex);
  SessionView v{};
  v.state = S.state;
  v.ownMember = S.ownMember;
  v.memberCount = S.memberCount;
  v.serverMember = S.serverMember;
  std::memcpy(v.seats, SessionSeats, sizeof v.seats);
  std::memcpy(v.ready, S.ready, sizeof v.ready);
  v.map = S.map;
  v.reconnect = S.reconnect;
  std::memcpy(v.memberConnection, S.memberConnection, sizeof v.memberConnection);
  v.dropped = S.dropped;
  return v;
}

// Decides under the mutex whose packet it is, then sends and calls the game layer with the mutex
// free.
void SessionServerReceive(int32_t connection, int32_t size, char* data) {
  Outbox out;
  bool game;
  {
    std::lock_guard g(S.mutex);
    if (!S.open) return;
    // A packet of 52 bytes or more is the game's at any time. A lost connection, -1, is the
    // session's until the start and the game's after it.
    game = ForTheGame(size);
    // A session packet still under way when the game started (a late greeting) has done its work.
    if (!game && S.state != SESSION_STARTED) ServerPacket(connection, size, data, out);
  }
  Flush(out);
  if (game && !SessionSendTap) NetServerReceive(connection, size, data);
}

// As on the server's side, but without an outbox, since ClientPacket queues nothing.
void SessionClientReceive(int32_t size, char* data) {
  {
    std::lock_guard g(S.mutex);
    if (!S.open) return;
    if (!ForTheGame(size)) {
      if (S.state != SESSION_STARTED) ClientPacket(size, data);
      return;
    }
  }
  if (!SessionSendTap) NetClientReceive(size, data);
}

int OpenSessionRecords() {
  if (!HostedGameRecord && !JoinedGameRecord) return 0;
  // Must come first: the lines below read the member list and kinds it fills in.
  TakeRoomMembers();
  std::lock_guard g(S.mutex);
  S.state = SESSION_GATHERING;
  S.hosted = HostedGameRecord != nullptr;
  S.ownMember = static_cast<int16_t>(SessionRoomInfo.ownMember);
  S.memberCount = static_cast<int16_t>(SessionRoomInfo.memberCount);
  S.serverMember = static_cast<int16_t>(SessionServerMember);
  S.mode = S.hosted ? HostedGameRecord->mode : JoinedGameRecord->mode;
  S.server = SessionRoomInfo.members[S.ownMember].role == 0;
  // TakeRoomMembers names the lowest player with role 0. A machine whose own role is 0 takes
  // itself as the server, even if a lower member has that role too.
  if (S.server) S.serverMember = S.ownMember;
  S.reconnect = 0;
  S.redraw = true;
  S.connected = false;
  S.dropped = 0;
  S.greetings.clear();
  S.textsMap = -1;
  S.computerCities = 0;
  for (int32_t i = 0; i < 4; ++i) {
    S.ready[i] = 0;
    S.memberConnection[i] = -1;
    SessionSeats[i] = SeatRecord{};
    // Set by hand, as -1 is what the tests for a missing record look for.
    SessionSeats[i].member = -1;
  }
  // This machine's own record, and the computer's side of a joined record, known from the start.
  for (int32_t i = 0; i < S.memberCount; ++i) {
    const MemberEntry& m = SessionRoomInfo.members[i];
    // Skips unused places and members on other machines, whose records must come by packet.
    if (!InPlay(i) || (i != S.ownMember && HasMachine(i))) continue;
    SeatRecord& r = SessionSeats[i];
    r.member = static_cast<int16_t>(i);
    r.master = m.master;
    r.experience = m.experience;
    r.money = m.money;
    r.games = m.games;
    r.wins = m.wins;
    if (i == S.ownMember) {
      OwnNickname(r.nickname);
    } else {
      // The computer's side goes with the host's nickname.
      ComputerSideNickname(r.nickname);
      S.ready[i] = 1;
    }
  }
  if (S.hosted) {
    S.map = {-1, -1, 0, -1};
    if (S.server) {
      // The choice may be random, so the server alone makes it and the clients wait for its block.
      S.map.map = static_cast<int16_t>(ChooseHostedMap());
      S.map.stage = static_cast<int16_t>(S.map.map + kFreeStageBase);
    }
  } else {
    S.map = {JoinedGameRecord->stage, JoinedGameRecord->map, 0, -1};
    // An unknown map counts as none, and the session fails at the bar's end unless the server
    // names one.
    if (!KnownMap(S.map.map)) S.map.map = -1;
  }
  // Set once all the rest is laid out; packets are taken from here on.
  S.open = true;
  return 1;
}

// Changes where this machine's packets go and whether the loop rejoins or reopens; serverMember
// and IsNetServer stay as they are.
void SetSessionServer(int isServer) {
  std::lock_guard g(S.mutex);
  S.server = isServer != 0;
}

// Makes the receive procedures refuse packets, while the transport, pictures and file are left to
// EndOnlineSession.
void CloseSessionRecords() {
  std::lock_guard g(S.mutex);
  S.open = false;
  S.greetings.clear();
}

// Gives 0 without a room record, 1 when the game can start, and -1 after a failure, which
// EndOnlineSession has then already cleaned up after.
int StartOnlineSession() {
  if (!OpenSessionRecords()) return 0;
  ResetNetGameEnd();
  Stage.LoadMasters(0);
  if (!LoadMatchPictures()) {
    EndOnlineSession();
    return -1;
  }
  // Seats, queue and buffers are prepared before connecting, as packets may arrive from the first
  // join on.
  UnbindAllSeats();
  ClearNetQueue();
  InitNetBuffers();
  OwnSeat = MemberSeat[S.ownMember];
  IsNetServer.store(S.server ? 1 : 0);
  RefreshSeatCopies();
  // Drawn once before the connect tries, which may take a while.
  if (!SessionWithoutScreen) {
    std::lock_guard g(S.mutex);
    RedrawPanels();
    S.redraw = false;
    BackSurface.blit(0, 0, &Pics.panel, 0, 0, 800, 600);
    FullRedraw = 1;
    PresentFrame(nullptr, 0);
  }
  for (;;) {
    int ok = 0;
    // For a client each of these 9 tries holds up to 10 joins, so as many as 90 fail before the
    // player is asked; a retry starts all of them over.
    for (int32_t t = 0; t < kConnectTries && !ok; ++t) {
      ok = ConnectOnce();
      if (!ok) WaitMs(300);
    }
    if (ok) break;
    if (!plat::ask_retry_cancel("Warnning", "Unable to Connect Server.\n Retry Connection?")) {
      EndOnlineSession();
      return -1;
    }
  }
  {
    std::lock_guard g(S.mutex);
    S.connected = true;
    S.redraw = true;
  }
  if (RunMatchScreen() != 1) {
    EndOnlineSession();
    return -1;
  }
  // The game that follows takes its map from the session.
  GameState.map = S.map.map;
  SessionTarget = S.map.target;
  SessionServerMember = S.serverMember;
  // The pictures go, but the transport and S.open stay, because the game's messages keep coming in
  // through the session's receive procedures.
  FreeMatchPictures();
  GameResult = GameResultRecord{};
  GameResult.room = static_cast<int16_t>(SessionRoomInfo.room);
  GameResult.ownMember = static_cast<uint8_t>(S.ownMember);
  GameResultKept = 1;
  return 1;
}

void EndOnlineSession() {
  // The transport stops and the session closes before the queue and buffers are freed, because the
  // receive procedures hand messages to the game layer. This also runs when the start failed
  // before the buffers were made.
  BNet.Shutdown();
  {
    std::lock_guard g(S.mutex);
    S.open = false;
    S.connected = false;
    S.greetings.clear();
  }
  ClearNetQueue();
  FreeNetBuffers();
  IsNetServer.store(0);
  FreeMatchPictures();
  // The match screen's map panel loaded the stage's board map; a match that failed leaves it to
  // nobody else (a game that was played freed it at its end).
  FreeStageBuffers();
  DeleteSessionFile();
}
