// The battle choice frame, run with the duel's choice screens over the built game's pictures: a
// table over who decides (this machine's player, this machine's computer, another machine), a game on
// one machine or a network game, and how the decision ends (OK, Cancel, the countdown, the remote
// message, a drop, the end of the game): the side's committed fighter, the message sent (once, or not
// at all) and the time the screen took on the virtual clock. A frame with a general held at the
// pointer is kept as a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "A_NET/a_net_pure_tcp_server.h"
#include "a_lib/a_pic.h"
#include "battles/battle_records.h"
#include "battles/duel/duel_choice.h"
#include "battles/screens/choice_frame.h"
#include "board/board_globals.h"
#include "board/computer/computer_player.h"
#include "board/game_state.h"
#include "board/map/board_pictures.h"
#include "board/map/map_view.h"
#include "board/program.h"
#include "battle_board_fixture.h"
#include "board/screens/screens.h"
#include "board/turn/battle_entries.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/stage_data.h"
#include "foundation/textwriter.h"
#include "netplay/b_net.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"

namespace {

constexpr int kAttacker = 0, kOwner = 1;  // the human and his rival
constexpr int32_t kDelay = 600;

// What the poll hook does at a moment of the screen's virtual time.
enum class Event { None, RemotePick, Drop, GameEnds };
Event HookEvent = Event::None;
uint32_t HookAt = 0, HookOpened = 0;
int32_t HookPick = -1, HookMaster = -1;
bool HookDone = false;
void Hook() {
  if (HookDone || HookEvent == Event::None || GameClock() - HookOpened < HookAt) return;
  HookDone = true;
  if (HookEvent == Event::RemotePick) PostNetResultValue(MSG_BATTLE_PICK, HookPick, &NetChoice);
  if (HookEvent == Event::Drop) MasterRecords[HookMaster].controller = CONTROL_COMPUTER;
  if (HookEvent == Event::GameEnds) GameOverFlag = 1;
}

class ChoiceFrameTest : public battletest::BattleBoardTest {
 protected:
  void SetUp() override {
    SetUpBoard("interface/sfselect");
    if (IsSkipped() || HasFatalFailure()) return;
    PopupDelay = kDelay;
    // The owner's city has a garrison of two of his party.
    CityRecords[city_].owner = kOwner;
    for (int32_t& g : CityRecords[city_].garrison) g = -1;
    for (int i = 0; i < 2; ++i) CityRecords[city_].garrison[i] = MasterRecords[kOwner].party[i];
    for (int i = 0; i < 2; ++i) GeneralRecords[MasterRecords[kOwner].party[i]].owner = kOwner;
    DuelSide[0] = DuelSideRecord{0, kAttacker, -1, city_, {}, {}, {}};
    DuelSide[1] = DuelSideRecord{0, kOwner, -1, city_, {}, {}, {}};
    SetKeepAliveHook(Hook);
    res_ = std::make_unique<DuelChoiceResources>();
  }
  void TearDown() override {
    res_.reset();
    LeaveNetworkGame();
    BattleBoardTest::TearDown();
  }
  // A network game of three seats with a live link; this machine is seat `own`. What it sends is
  // noted instead.
  void EnterNetworkGame(int own) {
    NetGameFlag = 1;
    HostFlag = 1;
    DecisionSpeed = 2;
    InitNetBuffers();
    ClearSyncPoints();
    ClearNetQueue();
    ClearNetMailbox();
    UnbindAllSeats();
    for (int s = 0; s < NET_SEATS; ++s) {
      NetSeats[s] = NetSeat{};
      NetSeats[s].inUse = s < 3;
      NetSeats[s].isServer = s == 0;
      NetSeats[s].master = s;
      NetSeats[s].speedChoice = 2;
    }
    OwnSeat = own;
    OwnMaster = own;
    IsNetServer.store(own == 0 ? 1 : 0);
    RefreshSeatCopies();
    Sent.clear();
    NetRecorder = [](const char* service, int32_t a, int32_t) -> int32_t {
      if (std::strncmp(service, "SendNetMessage", 14) == 0) Sent.push_back(a);
      return 0;
    };
    BridgePair pairs[4];
    const uint32_t loopback = a_inet_addr("127.0.0.1");
    for (int i = 0; i < 4; ++i) pairs[i] = {static_cast<int32_t>(loopback), BridgeConnectionNumber(i, 0)};
    BNet.ReadBridgeConfig(pairs, 0, 0);
    ASSERT_EQ(BNet.BridgeConnect(0, loopback, 0, NetServerReceive, 1000000, 1024000), 1);
    linked_ = true;
  }
  void LeaveNetworkGame() {
    if (linked_) BNet.Shutdown();
    linked_ = false;
    NetRecorder = nullptr;
    if (NetGameFlag) FreeNetBuffers();
    NetGameFlag = GameOverFlag = 0;
    DecisionTimeUp = 0;
    WalkByTimedOut = 0;
    OwnMaster = -1;
  }
  static int SentOf(int32_t type) { return static_cast<int>(std::count(Sent.begin(), Sent.end(), type)); }

  static inline std::vector<int32_t> Sent;
  std::unique_ptr<DuelChoiceResources> res_;
  bool linked_ = false;
};

struct Row {
  const char* name;
  int side;           // 0 the attacker's screen, 1 the owner's
  int network;        // 0 one machine; else this machine's seat + 1
  int32_t controller; // the decider's controller word on this machine
  std::string script; // the player's mouse
  Event event;
  uint32_t at;        // when the event happens
  int timeUp;         // the countdown has run out
  int32_t result;
  int fighter;        // expected fighter: -1 none, 0.. the pool entry, 100 the computer's pick
  int sent;           // times the 106 went out
  uint32_t minMs, maxMs;
  bool noParty = false;  // the attacker has nobody to send: the computer finds no fighter
};

TEST_F(ChoiceFrameTest, StateMachineTable) {
  const std::string okHeld = Click(400, 160) + Click(170, 160) + Click(510, 555);  // a general, the panel, OK
  const std::string cancel = Click(620, 555);
  const std::string okUnready = Click(510, 555) + cancel;
  const Row rows[] = {
      {"one machine: player OK", 0, 0, CONTROL_LOCAL, okHeld, Event::None, 0, 0, 1, 0, 0, 0, 5000},
      {"one machine: player cancels", 0, 0, CONTROL_LOCAL, cancel, Event::None, 0, 0, 0, -1, 0, 0, 3000},
      {"one machine: OK while unready does nothing", 0, 0, CONTROL_LOCAL, okUnready, Event::None, 0, 0, 0, -1, 0, 0, 4000},
      {"one machine: the computer's pick is shown", 0, 0, CONTROL_COMPUTER, "", Event::None, 0, 0, 1, 100, 0, kDelay, kDelay + 200},
      {"one machine: the computer finds nobody and gives up", 0, 0, CONTROL_COMPUTER, "", Event::None, 0, 0, 0, -1, 0, kDelay,
       kDelay + 200, true},
      {"network: player OK", 0, 1, CONTROL_LOCAL, okHeld, Event::None, 0, 0, 1, 0, 1, 0, 5000},
      {"network: player cancels", 0, 1, CONTROL_LOCAL, cancel, Event::None, 0, 0, 0, -1, 1, 0, 3000},
      {"network: attacker's time runs out", 0, 1, CONTROL_LOCAL, "", Event::None, 0, 1, 0, -1, 1, kDelay / 2, kDelay / 2 + 200},
      {"network: owner's time runs out", 1, 2, CONTROL_LOCAL, "", Event::None, 0, 1, 1, 0, 1, kDelay / 2, kDelay / 2 + 200},
      {"network: the game ends", 0, 1, CONTROL_LOCAL, "", Event::GameEnds, 500, 0, 0, -1, 1, 500, 800},
      {"network: remote pick arrives", 0, 3, CONTROL_REMOTE, "", Event::RemotePick, 1000, 0, 1, 0, 0, 1000 + kDelay / 2, 1000 + kDelay / 2 + 300},
      {"network: remote player drops (attacker)", 0, 3, CONTROL_REMOTE, "", Event::Drop, 800, 0, 0, -1, 0, 800 + kDelay / 2, 800 + kDelay / 2 + 300},
      {"network: remote player drops (owner)", 1, 3, CONTROL_REMOTE, "", Event::Drop, 800, 0, 1, 0, 0, 800 + kDelay / 2, 800 + kDelay / 2 + 300},
      {"network: the server's computer", 0, 1, CONTROL_COMPUTER, "", Event::None, 0, 0, 1, 100, 1, kDelay / 2, kDelay / 2 + 200},
      {"network: another machine's computer", 0, 2, CONTROL_COMPUTER, "", Event::RemotePick, 700, 0, 1, 0, 0, 700 + kDelay / 2, 700 + kDelay / 2 + 300},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.network) EnterNetworkGame(r.network - 1);
    const int decider = r.side == 0 ? kAttacker : kOwner;
    MasterRecords[kAttacker].controller = MasterRecords[kOwner].controller = CONTROL_REMOTE;
    if (!r.network) MasterRecords[decider == kAttacker ? kOwner : kAttacker].controller = CONTROL_COMPUTER;
    MasterRecords[decider].controller = r.controller;
    // A strong, healthy party, so that the computer fights.
    for (int32_t g : MasterRecords[kAttacker].party)
      if (g >= 0) Generals.SetHp(g, Generals.GetMaxHp(g, 1), 1);
    int32_t party[PARTY_SLOTS];
    std::memcpy(party, MasterRecords[kAttacker].party, sizeof party);
    if (r.noParty) std::fill(std::begin(MasterRecords[kAttacker].party), std::end(MasterRecords[kAttacker].party), -1);
    int32_t pool[7];
    DuelChoicePool(decider, city_, r.side, pool);
    int32_t computerPick = -1;
    if (r.fighter == 100) Computer.ChooseDuelGeneralAi(kAttacker, 0, &computerPick);
    DuelSide[0].fighter = DuelSide[1].fighter = -1;
    HookEvent = r.event;
    HookAt = r.at;
    HookPick = pool[0];
    HookMaster = decider;
    HookDone = false;
    DecisionTimeUp = r.timeUp;
    WalkByTimedOut = 0;
    Script(r.script);
    HookOpened = GameClock();
    const uint32_t t0 = GameClock();
    const int32_t result = r.side == 0 ? ChooseDuelGeneral(*res_, kAttacker, city_)
                                       : ChooseDuelDefenderGeneral(*res_, kAttacker, city_);
    const uint32_t took = GameClock() - t0;
    EXPECT_EQ(result, r.result);
    const int32_t want = r.fighter == 100 ? computerPick : r.fighter < 0 ? -1 : pool[r.fighter];
    EXPECT_EQ(DuelSide[r.side].fighter, want);
    EXPECT_EQ(SentOf(MSG_BATTLE_PICK), r.sent);
    EXPECT_GE(took, r.minMs);
    EXPECT_LE(took, r.maxMs);
    if (r.timeUp) { EXPECT_EQ(WalkByTimedOut, 1); }
    std::memcpy(MasterRecords[kAttacker].party, party, sizeof party);
    LeaveNetworkGame();
  }
}

TEST_F(ChoiceFrameTest, AGeneralHeldAtThePointer) {
  MasterRecords[kAttacker].controller = CONTROL_LOCAL;
  MasterRecords[kOwner].controller = CONTROL_COMPUTER;
  // Pick the second general of the list, carry him towards the panel, take a picture, right-click
  // him back, then place the first and leave with OK.
  Script(Click(400, 220) + "+300 move 220 200\n+300 move 240 210\n+200 shot choice_held.tga\n"
         "+200 down right\n+100 up right\n+200 shot choice_returned.tga\n" +
         Click(400, 160) + Click(170, 160) + "+300 shot choice_placed.tga\n" +
         "+200 move 530 204\n+400 shot choice_hover.tga\n" + Click(510, 555));
  EXPECT_EQ(ChooseDuelGeneral(*res_, kAttacker, city_), 1);
  int32_t pool[7];
  DuelChoicePool(kAttacker, city_, 0, pool);
  EXPECT_EQ(DuelSide[0].fighter, pool[0]);
  const std::string held = lrtest::read_file(dir_ + "/choice_held.tga");
  EXPECT_NE(held, lrtest::read_file(dir_ + "/choice_returned.tga"));
  EXPECT_NE(held, lrtest::read_file(dir_ + "/choice_placed.tga"));
  // The skill card of the general under the pointer.
  EXPECT_NE(lrtest::read_file(dir_ + "/choice_hover.tga"), lrtest::read_file(dir_ + "/choice_placed.tga"));
}

// A general carried across OK and dropped on the panel: OK is there whole afterwards, as before the
// pick-up (the carried picture's moves had painted the background over it).
TEST_F(ChoiceFrameTest, OkIsWholeAfterAGeneralWasCarriedOverItAndDropped) {
  MasterRecords[kAttacker].controller = CONTROL_LOCAL;
  MasterRecords[kOwner].controller = CONTROL_COMPUTER;
  Script("+300 move 700 300\n+300 shot choice_before.tga\n" + Click(400, 160) +
         "+100 move 470 545\n+100 move 520 560\n+100 move 580 548\n+100 move 300 400\n" + Click(170, 160) +
         "+100 move 700 300\n+400 shot choice_dropped.tga\n" + Click(510, 555));
  EXPECT_EQ(ChooseDuelGeneral(*res_, kAttacker, city_), 1) << "OK still works";
  const A_PIC_FRAME* ok = SetFrame(&res_->screen, CHOICE_OK_FRAME);
  ASSERT_NE(ok, nullptr);
  const std::string before = Box(Frame("choice_before.tga"), CHOICE_OK_X, CHOICE_OK_Y, ok->width, ok->height);
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(Box(Frame("choice_dropped.tga"), CHOICE_OK_X, CHOICE_OK_Y, ok->width, ok->height), before);
}

}  // namespace
