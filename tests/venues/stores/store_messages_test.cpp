// The stores' message groups through the network layer's one checked entry: a result from the
// deciding machine is applied to the visitor and ends the wait; a no-change ends it too; a chat
// line reaches the board's chat; every short, long or out-of-range message is dropped unread.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "board/turn/board_chat.h"
#include "board/board_globals.h"
#include "board/game_state.h"
#include "foundation/record_tables.h"
#include "netplay/net_fixture.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"
#include "netplay/net_messages.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "venues/stores/item_stores.h"
#include "venues/stores/weapon_store.h"

namespace {

using Bytes = std::vector<char>;

using lrtest::NetPacket;

// Sends the payload's own bytes, so T must be a plain struct or number without pointers. Seat 2 is
// the default sender because it decides for the visitor in these tests.
template <typename T>
Bytes Packet(int32_t type, const T& payload, int32_t seat = 2) {
  return NetPacket(type, seat, &payload, sizeof payload);
}

// Sets up a client at seat 1 that waits for seat 2's decisions, with empty item lists, so anything
// found in a record afterwards came from a delivered message.
class StoreMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder named after the running test keeps the files of different tests apart.
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir_);
    plat::set_write_dir(dir_);
    lrtest::StartThreeSeatNetGame();
    // The role and seat are set after the game has started, since they replace what the start set
    // up; the seat copies are refreshed once these values are final.
    HostFlag = 0;  // this machine is seat 1, a client
    RegisterVenueMessages();
    OwnSeat = 1;
    OwnMaster = 1;
    IsNetServer.store(0);
    RefreshSeatCopies();
    for (MasterRecord& m : MasterRecords) {
      m = MasterRecord{};
      m.defined = 1;
      // A cleared record holds 0 in its slots, and 0 is a valid item id, so every list must be set
      // to -1 to be empty.
      for (int32_t& v : m.weapons) v = -1;
      for (int32_t& v : m.traps) v = -1;
      for (int32_t& v : m.methods) v = -1;
      for (int32_t& v : m.warMethods) v = -1;
      for (int32_t& v : m.blueprints) v = -1;
    }
    for (GeneralRecord& g : GeneralRecords) g.weapon = -1;
    WeaponStore.visitor = TrapStore.visitor = MethodStore.visitor = BlueprintStore.visitor = kVisitor;
  }
  void TearDown() override {
    NetGameFlag = 0;
    FreeNetBuffers();
  }
  // Dispatches one packet and then pumps, so an accepted message has taken effect on return. The
  // result comes from the dispatch alone; a test that must see every drop compares
  // NetDroppedCount.
  bool Deliver(const Bytes& packet) {
    const int ok = DispatchNetMessage(-1, packet.data(), static_cast<int32_t>(packet.size()));
    PumpNetMessages();
    return ok == 1;
  }
  static constexpr int kVisitor = 2;
  std::string dir_;
};

TEST_F(StoreMessagesTest, ResultsAreAppliedToTheVisitorAndEndTheWait) {
  WeaponStoreResult w{};
  w.cash = 777;
  for (int32_t& s : w.slots) s = -1;
  for (int32_t& g : w.weapons) g = -1;
  w.slots[0] = 41;
  w.weapons[100] = 3;
  // A weapon result may change just the visitor's own generals, so general 100 must belong to him
  // before the visit is opened.
  GeneralRecords[100].owner = kVisitor;
  // A visit is opened by its message group. Group 31 takes its result as type 3103, which is 31 *
  // 100 + 3, and the other stores follow the same pattern.
  OpenNetVisit(31, kVisitor);
  ASSERT_TRUE(Deliver(Packet(3103, w)));
  EXPECT_EQ(Masters.GetCash(kVisitor), 777);
  EXPECT_EQ(MasterRecords[kVisitor].weapons[0], 41);
  EXPECT_EQ(GeneralRecords[100].weapon, 3);
  // Taking the result shows that the wait has ended, apart from the records having changed.
  EXPECT_EQ(TakeNetResult(3103), 1);
  TrapStoreResult t{};
  t.cash = 5;
  for (int32_t& s : t.traps) s = -1;
  // The trap sits in slot 2 behind two empty ones and must arrive in slot 0.
  t.traps[2] = 23;
  OpenNetVisit(35, kVisitor);
  ASSERT_TRUE(Deliver(Packet(3503, t)));
  EXPECT_EQ(MasterRecords[kVisitor].traps[0], 23);  // received lists are packed
  EXPECT_EQ(TakeNetResult(3503), 1);
  MethodStoreResult m{};
  m.cash = 6;
  for (int i = 0; i < METHOD_SLOTS; ++i) m.methods[i] = m.warMethods[i] = -1;
  m.methods[0] = 39;
  m.warMethods[0] = 38;
  OpenNetVisit(34, kVisitor);
  ASSERT_TRUE(Deliver(Packet(3403, m)));
  EXPECT_EQ(MasterRecords[kVisitor].warMethods[0], 38);
  EXPECT_EQ(TakeNetResult(3403), 1);
  BlueprintStoreResult b{};
  b.cash = 7;
  for (int32_t& s : b.blueprints) s = -1;
  // The last slot holds the highest valid blueprint, so this covers the end of the list, the top
  // of the range and the packing at once.
  b.blueprints[19] = 46;
  OpenNetVisit(36, kVisitor);
  ASSERT_TRUE(Deliver(Packet(3603, b)));
  EXPECT_EQ(MasterRecords[kVisitor].blueprints[0], 46);
  EXPECT_EQ(Masters.GetCash(kVisitor), 7);
  EXPECT_EQ(TakeNetResult(3603), 1);
}

TEST_F(StoreMessagesTest, NoChangeEndsTheWaitAndChatReachesTheBoard) {
  for (int32_t group : {31, 34, 35, 36}) {
    SCOPED_TRACE(group);
    const int32_t one = 1;
    OpenNetVisit(group, kVisitor);
    ASSERT_TRUE(Deliver(Packet(group * 100 + 2, one)));
    // The notice arrives as type 3102, but the waiting side looks for 3103, so a no-change has to
    // release the wait under the result's number.
    EXPECT_EQ(TakeNetResult(group * 100 + 3), 1);
  }
  EXPECT_EQ(WeaponStore.leaveFlag, 1);
  char text[64] = "hello";
  ASSERT_TRUE(Deliver(NetPacket(3101, 2, text, 64)));
  const ChatLogRecord log = CopyChatLog();
  bool found = false;
  for (const auto& line : log.lines) found = found || std::strstr(line.text, "hello") != nullptr;
  EXPECT_TRUE(found);
}

TEST_F(StoreMessagesTest, HostileStoreMessagesAreDroppedAndChangeNothing) {
  // The starting results hold valid values, with no cash and empty lists. Each case copies one and
  // spoils a single thing.
  WeaponStoreResult w{};
  for (int32_t& s : w.slots) s = -1;
  for (int32_t& g : w.weapons) g = -1;
  MethodStoreResult m{};
  for (int i = 0; i < METHOD_SLOTS; ++i) m.methods[i] = m.warMethods[i] = -1;
  const int32_t two = 2;
  // All eight bytes are letters, so a reader that looked for the end of the text would run past
  // the payload.
  const char unterminated[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  struct Case {
    const char* name;
    // Each packet is built when its case runs. The lambdas refer to the locals above, so the table
    // must not outlive this test.
    std::function<Bytes()> packet;
  } cases[] = {
      {"3103 one byte short", [&] { return NetPacket(3103, 2, &w, sizeof w - 1); }},
      {"3103 slot weapon 42", [&] { auto x = w; x.slots[3] = 42; return Packet(3103, x); }},
      {"3103 general weapon -2", [&] { auto x = w; x.weapons[174] = -2; return Packet(3103, x); }},
      {"3103 negative cash", [&] { auto x = w; x.cash = -1; return Packet(3103, x); }},
      {"3403 war card 39", [&] { auto x = m; x.warMethods[9] = 39; return Packet(3403, x); }},
      {"3403 too long", [&] { Bytes b(sizeof m + 4, 0); return NetPacket(3403, 2, b.data(), b.size()); }},
      {"3503 empty", [&] { return NetPacket(3503, 2, "", 0); }},
      {"3602 value 2", [&] { return Packet(3602, two); }},
      {"3101 unterminated chat", [&] { return NetPacket(3101, 2, unterminated, sizeof unterminated); }},
      {"3104 not a type", [&] { return Packet(3104, two); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A byte copy of the whole table catches a change to any master, not just to the visitor.
    std::vector<char> before(reinterpret_cast<char*>(MasterRecords),
                             reinterpret_cast<char*>(MasterRecords) + sizeof MasterRecords);
    EXPECT_FALSE(Deliver(c.packet()));
    EXPECT_EQ(std::memcmp(before.data(), MasterRecords, sizeof MasterRecords), 0);
    // A dropped message must not end a wait either, so no store may have a result ready.
    for (int32_t type : {3103, 3403, 3503, 3603}) EXPECT_EQ(NetResultWaiting(type), 0);
  }
}

// A result speaks for the seat that decides the visitor, while his visit is open, once; and it
// changes only what the visit set up (here: his own generals' weapons).
TEST_F(StoreMessagesTest, AResultFromAnotherSeatOrOutsideItsVisitIsDropped) {
  WeaponStoreResult w{};
  w.cash = 999999;
  for (int32_t& s : w.slots) s = -1;
  for (int32_t& g : w.weapons) g = -1;
  GeneralRecords[10].owner = 0;
  GeneralRecords[10].weapon = 5;
  GeneralRecords[11].owner = kVisitor;
  // Repeats the weapon the rival's general already has, so this entry asks for no change; in the
  // stripped copy, -1 would take it away.
  w.weapons[10] = 5;
  const int32_t one = 1;
  auto stripped = w;
  stripped.weapons[10] = -1;  // a rival's general loses his weapon
  auto own = w;
  own.weapons[11] = 7;
  struct Case {
    const char* name;
    bool open;
    Bytes packet;
  } cases[] = {
      {"3103 outside a visit", false, Packet(3103, own)},
      {"3102 outside a visit", false, Packet(3102, one)},
      {"3103 from seat 0, which does not decide the visitor", true, Packet(3103, own, 0)},
      {"3102 from seat 0", true, Packet(3102, one, 0)},
      {"3103 taking a rival's general's weapon", true, Packet(3103, stripped)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Closes the visit left by the previous case, so the cases marked as outside a visit really
    // run without one.
    CloseNetVisit(31);
    if (c.open) OpenNetVisit(31, kVisitor);
    const int32_t dropped = NetDroppedCount();
    // The return value is ignored on purpose: what counts is that the message is dropped exactly
    // once, at whichever step that happens.
    Deliver(c.packet);
    EXPECT_EQ(NetDroppedCount(), dropped + 1);
    EXPECT_EQ(NetResultWaiting(3103), 0);
    // The setup left the cash at 0 and the result carries 999999, so even a partly applied message
    // would show here.
    EXPECT_EQ(Masters.GetCash(kVisitor), 0);
    EXPECT_EQ(GeneralRecords[10].weapon, 5);
  }
  // The visit's own result is taken once; a second copy finds the visit closed.
  CloseNetVisit(31);
  OpenNetVisit(31, kVisitor);
  EXPECT_TRUE(Deliver(Packet(3103, own)));
  EXPECT_EQ(TakeNetResult(3103), 1);
  EXPECT_EQ(GeneralRecords[11].weapon, 7);
  const int32_t dropped = NetDroppedCount();
  // These are the same bytes that were accepted a moment ago; the only difference is that the
  // visit has had its result.
  Deliver(Packet(3103, own));
  EXPECT_EQ(NetDroppedCount(), dropped + 1);
  EXPECT_EQ(NetResultWaiting(3103), 0);
}

}  // namespace
