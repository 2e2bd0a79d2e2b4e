// The lobby's middle and chat panels: the join checks in their order, the join button pressed where
// it is drawn, the new-game page's settings, the trade dialog's outcomes (sold, bought, refused with
// and without a slot, equipment), chat lines by kind (who sees them, their colours, the posts they
// make) and quick phrases sent once per press. Requests are caught at the client's send hook;
// the service's answers are handed to the lobby's handlers as the client would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "board/text_fields.h"
#include "board/turn/board_chat.h"
#include "foundation/input_poll.h"
#include "foundation/screen_fixture.h"
#include "netplay/lobby/chat_panel.h"
#include "netplay/lobby/lobby_data.h"
#include "netplay/lobby/lobby_handlers.h"
#include "netplay/lobby/lobby_input.h"
#include "netplay/lobby/lobby_resources.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/lobby/room_panel.h"
#include "netplay/lobby/top_panel.h"
#include "netplay/lobby/trade_dialog.h"
#include "netplay/service/service_client.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "tools/picset_writer.h"

namespace {

// A request as sent: its type and payload.
struct Sent {
  int32_t type;
  std::vector<uint8_t> payload;
  // Gives 0 when the payload ends before the field is complete, so a short request fails a check
  // for another number rather than reading past the end.
  int32_t I32(size_t at) const {
    int32_t v = 0;
    if (at + 4 <= payload.size()) std::memcpy(&v, payload.data() + at, 4);
    return v;
  }
  int16_t I16(size_t at) const {
    int16_t v = 0;
    if (at + 2 <= payload.size()) std::memcpy(&v, payload.data() + at, 2);
    return v;
  }
};
std::vector<Sent> Requests;
// Needs at least the eight bytes of the type and value words, as the payload is taken from byte 8
// on.
int CatchRequest(const uint8_t* bytes, int32_t size) {
  Sent s{};
  std::memcpy(&s.type, bytes, 4);
  s.payload.assign(bytes + 8, bytes + size);
  Requests.push_back(s);
  return 1;
}

// Guards Posts, because a post can be made by the chat poster while the test's own thread is
// running.
std::mutex PostsLock;
std::vector<ChatPost> Posts;
int CatchPost(const ChatPost& p) {
  std::lock_guard<std::mutex> g(PostsLock);
  Posts.push_back(p);
  return 1;
}

int ConfirmAnswer = 1;
int Confirms = 0;
int Confirm(const char (*)[32], int32_t) {
  ++Confirms;
  return ConfirmAnswer;
}

constexpr uint16_t kJoinColour = 0x03E0;  // the join button's pixels (green)

// "csnet\CButton" with the join button (44) an opaque 80 x 18 box; "csnet\CServer" with small
// frames; the item icons 1-pixel frames, so a held thing has a picture.
void WriteSets(const std::string& dir) {
  picset::PicsetWriter button(0, 32);
  // The set must reach past frame 44, the join button. Only that frame is green and of full size,
  // so a green pixel on the panel can come from no other button.
  for (int i = 0; i < 104; ++i) {
    A_SURFACE px;
    const bool join = i == 44;
    px.create(join ? 80 : 2, join ? 18 : 2, 32);
    // On a 16-bit panel with five bits a colour, full green is 31 shifted up by 5, which is
    // 0x03E0, the value of kJoinColour.
    px.fill_rect(0, 0, px.width, px.height, join ? 0xFF00FF00 : 0xFF202020);
    ASSERT_TRUE(button.add(px)) << button.error();
  }
  ASSERT_TRUE(button.write(dir + "/csnet/CButton")) << button.error();
  for (const char* name : {"csnet/CServer", "csnet/weap", "csnet/CFellow"}) {
    picset::PicsetWriter w(0, 32);
    for (int i = 0; i < 530; ++i) {
      A_SURFACE px;
      px.create(1, 1, 32);
      px.fill_rect(0, 0, 1, 1, 0xFF808080);
      ASSERT_TRUE(w.add(px)) << w.error();
    }
    ASSERT_TRUE(w.write(dir + "/" + name)) << w.error();
  }
}

// The record is zeroed and the copy stops one byte short of the field, so the name always ends
// with a zero.
GeneralRecord General(int32_t portrait, const char* name, int32_t level) {
  GeneralRecord g{};
  g.portrait = portrait;
  g.weapon = -1;
  g.level = level;
  std::strncpy(g.name, name, sizeof g.name - 1);
  return g;
}

// Makes a room that does not refuse by itself: experience from 0 to 100000 and up to eight
// generals. A test then narrows just the limit it is about. The member ids are set to -1, since 0
// would read as an id.
RoomEntry Room(int16_t number, uint8_t players) {
  RoomEntry e;
  std::memset(&e, 0, sizeof e);
  e.room = number;
  e.players = players;
  e.lowestExperience = 0;
  e.highestExperience = 100000;
  e.mostGenerals = 8;
  std::strcpy(e.host, "Host");
  e.hostLevel = 3;
  for (int32_t& m : e.memberIds) m = -1;
  return e;
}

// Runs the panels against a real screen, drawn pictures and global records, with all three hooks
// caught: requests, questions and chat posts.
class LobbyRoomsChat : public screentest::ScreenTest {
 protected:
  // The order matters: the screen comes first, then the data directory, then the picture files,
  // and only after that can the sets be loaded. The hooks go in last, once the lists they fill are
  // empty.
  void SetUp() override {
    ScreenTest::SetUp();
    const std::string dir = lrtest::scratch_dir(std::string("lobby_rooms_chat_") +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir);
    WriteSets(dir);
    // The names use a backslash although the files were written with forward slashes; the loader
    // has to find them all the same.
    ASSERT_EQ(LobbyRes.button.load_pic("csnet\\CButton"), 1);
    ASSERT_EQ(LobbyRes.server.load_pic("csnet\\CServer"), 1);
    ASSERT_EQ(LobbyRes.weapon.open_pic_cache("csnet\\weap", 40, 0), 1);
    ASSERT_EQ(LobbyRes.fellow.open_pic_cache("csnet\\CFellow", 40, 0), 1);
    for (int p = 0; p < kLobbyPanels; ++p) {
      // The panels have 16 bits a pixel, which is why the drawing test reads two bytes for each.
      LobbyRes.panels[p].create(kLobbyPanelPlaces[p].width, kLobbyPanelPlaces[p].height, 16);
      LobbyRes.panels[p].clear();
    }
    ResetLobbyRecords();
    LobbyRoomSettings = RoomSettings{};
    DragState = DragStateData{};
    OwnAccount = AccountRecord{};
    OwnAccount.userId = 7;
    std::strcpy(OwnAccount.nickname, "Me");
    OwnAccount.experience = 1000;  // level 5
    OwnAccount.money = 1000;
    for (GeneralRecord& g : OwnAccount.generals) g = General(-1, "", 0);
    // Six generals are the fewest a join accepts, and their level 2 is below the user's 5, so the
    // account can join a room as it stands.
    for (int i = 0; i < 6; ++i) OwnAccount.generals[i] = General(i + 1, ("G" + std::to_string(i)).c_str(), 2);
    for (int i = 0; i < 20; ++i) OwnAccount.weapons[i] = OwnAccount.methods[i] = OwnAccount.blueprints[i] = -1;
    for (int16_t& t : OwnAccount.traps) t = -1;
    for (StallSlot& s : OwnAccount.stall) s = {-1, -1};
    SetClientIdentity(7, "Me", 0);
    Requests.clear();
    Posts.clear();
    Confirms = 0;
    ConfirmAnswer = 1;
    SetLobbySendHook(CatchRequest);
    SetLobbyConfirmHook(Confirm);
    SetChatPostHook(CatchPost);
    InputState.LeftButton = 0;
  }
  // The poster is stopped first, because it could otherwise still call a hook that is being taken
  // away.
  void TearDown() override {
    StopChatPoster();
    SetLobbySendHook(nullptr);
    SetLobbyConfirmHook(nullptr);
    SetChatPostHook(nullptr);
    for (auto& p : LobbyRes.panels) p.free();
    LobbyRes.button.free();
    LobbyRes.server.free();
    LobbyRes.weapon.free();
    LobbyRes.fellow.free();
    ScreenTest::TearDown();
  }
  // A reply handed to the lobby as the client would.
  static void Reply(int32_t entry, const std::vector<uint8_t>& data, int32_t a, int32_t b) {
    // Entries used here are 4 for a chat line, 21 for an item traded, 22 for a general traded, 23
    // for equipment and 26 for the opened room; a and b are the two numbers that come with the
    // reply.
    LobbyHandlerTable[entry](data.data(), int32_t(data.size()), a, b);
  }
  // The four bytes of a slot on the wire: the kind, then the id or place, each 16 bits.
  static std::vector<uint8_t> Slot(int16_t kind, int16_t id) {
    WireWriter w;
    w.i16(kind);
    w.i16(id);
    return w.data();
  }
  // Returns the text numbers of the open message box and closes it, so a message is reported once
  // and cannot leak into the next row. A closed box gives an empty list.
  std::vector<int32_t> MessageTexts() {
    std::vector<int32_t> out;
    if (!LobbyMessageBox.open) return out;
    for (int i = 0; i < LobbyMessageBox.lineCount; ++i) out.push_back(LobbyMessageBox.texts[i]);
    LobbyMessageBox.open = 0;
    return out;
  }
};

// ---- Join checks -----------------------------------------------------------------------------------

TEST_F(LobbyRoomsChat, JoinChecksRefuseInTheirOrder) {
  // One set of circumstances and the refusal it must give. Several rows break more than one rule
  // at a time, and only the first broken rule in the order of the checks may answer.
  struct Row {
    const char* what;
    int strongGeneral;  // a marked general above the user's level
    int inRoom;
    int weapons;
    int marked;
    uint8_t limit;
    uint32_t lowest, highest;
    std::vector<int32_t> refusal;  // empty: passes
  };
  const std::vector<Row> rows = {
      {"everything in order", 0, 0, 3, 7, 8, 0, 100000, {}},
      {"exactly 6 marked and exactly 10 weapons", 0, 0, 10, 6, 8, 0, 100000, {}},
      {"a marked general above the user's level", 1, 0, 0, 7, 8, 0, 100000, {87, 108, 109}},
      {"already in a room", 0, 1, 0, 7, 8, 0, 100000, {87, 95}},
      {"11 weapons, none marked", 0, 0, 11, 7, 8, 0, 100000, {87, 102, 103}},
      {"more marked generals than the room's limit", 0, 0, 0, 7, 6, 0, 100000, {87, 88, 89}},
      {"fewer than 6 marked", 0, 0, 0, 5, 8, 0, 100000, {87, 105, 106}},
      {"experience below the room's lowest", 0, 0, 0, 7, 8, 1001, 100000, {87, 90}},
      {"experience above the room's highest", 0, 0, 0, 7, 8, 0, 999, {87, 91}},
      // Order: the general's level before the room, the room before the weapons, and so on.
      {"strong general and in a room", 1, 1, 11, 5, 2, 5000, 10, {87, 108, 109}},
      {"in a room with 11 weapons", 0, 1, 11, 5, 2, 5000, 10, {87, 95}},
      {"11 weapons and over the limit", 0, 0, 11, 9, 8, 5000, 10, {87, 102, 103}},
      {"over the limit and experience out of range", 0, 0, 0, 9, 8, 5000, 10, {87, 88, 89}},
      {"too few and experience out of range", 0, 0, 0, 3, 8, 5000, 10, {87, 105, 106}},
      {"both experience bounds above", 0, 0, 0, 6, 8, 5000, 10, {87, 90}},
  };
  for (const Row& row : rows) {
    // Works on a copy, so levels and weapons set for one row are gone in the next.
    AccountRecord own = OwnAccount;
    uint8_t marks[MARK_TABLE_SIZE];
    std::memset(marks, 1, sizeof marks);
    for (int i = 0; i < 24; ++i) own.generals[i] = i < 10 ? General(i + 1, "", 2) : General(-1, "", 0);
    // Marks the first generals only: with 7, slots 0 to 6 are marked. No row marks more than nine,
    // so slot 9 is free for the unmarked strong general.
    for (int i = 0; i < 24; ++i) marks[MARK_GENERALS + i] = i < row.marked;
    // An unmarked general of any level and unmarked weapons count as the rules say.
    own.generals[9].level = 40;
    // Level 40 is far above the user's 5, but the check looks at marked generals only, so no row
    // may be refused because of this one.
    marks[MARK_GENERALS + 9] = 0;
    // The user is level 5, so 6 is the lowest level that must be refused.
    if (row.strongGeneral) own.generals[0].level = 6;
    for (int i = 0; i < 20; ++i) {
      own.weapons[i] = i < row.weapons ? int16_t(i) : int16_t(-1);
      // The weapons are all unmarked and still count towards the limit of ten, unlike the
      // generals, which count only when marked.
      marks[MARK_WEAPONS + i] = 0;
    }
    RoomEntry room = Room(4, 2);
    room.mostGenerals = row.limit;
    // The user has 1000, so a lowest of 1001 and a highest of 999 each miss by one. With 5000 and
    // 10 both bounds refuse, and the lowest answers first with text 90.
    room.lowestExperience = row.lowest;
    room.highestExperience = row.highest;
    int32_t texts[3] = {};
    // The function fills up to three text numbers and returns how many; 0 means the join may go
    // on.
    const int32_t n = CheckRoomJoin(own, marks, room, row.inRoom, texts);
    EXPECT_EQ(std::vector<int32_t>(texts, texts + n), row.refusal) << row.what;
  }
}

// A press on the join button of each row, where the button is drawn: the room of 2 players at
// x 479, of 3 at 568, of 4 at 657. The old places (89 pixels to the left for 3 and 4) join nothing.
TEST_F(LobbyRoomsChat, TheJoinButtonIsPressedWhereItIsDrawn) {
  for (int i = 0; i < 6; ++i) OwnAccount.generals[i].level = 1;
  RoomList.count = ROOM_ENTRIES;
  RoomList.firstRow = 0;
  RoomList.entries[0] = Room(11, 2);
  RoomList.entries[1] = Room(12, 3);
  RoomList.entries[2] = Room(13, 4);
  MiddlePanelTab = MIDDLE_TAB_ROOMS;
  // Draws once so that the button's pixels can be compared with the place where a press counts.
  DrawLobbyMiddlePanel();
  const A_SURFACE& panel = LobbyRes.panels[kMiddlePanel];
  // Takes screen coordinates: the panel's corner is at 270, 190, and each pixel is two bytes wide.
  auto colour = [&](int x, int y) {
    uint16_t v;
    std::memcpy(&v, panel.rows[y - 190] + (x - 270) * 2, 2);
    return v;
  };
  struct Row {
    int16_t room;
    int32_t players, row;
    int32_t drawnX;
  };
  for (const Row& r : {Row{11, 2, 0, 479}, Row{12, 3, 1, 568}, Row{13, 4, 2, 657}}) {
    const int32_t y = 244 + 20 * r.row;
    EXPECT_EQ(JoinButtonX(r.players), r.drawnX);
    EXPECT_EQ(colour(r.drawnX + 2, y + 2), kJoinColour) << "room " << r.room << " drawn there";
    // Three pixels to the left there must be no green, so the button begins at drawnX and does not
    // merely cover it.
    EXPECT_NE(colour(r.drawnX - 3, y + 2), kJoinColour) << "room " << r.room << " starts there";
    // The place the button was once looked for: nothing for rooms of 3 and 4.
    const int32_t oldX = 390 + 89 * std::max(r.players - 2, 1);
    // For a room of two both points are x 484, so both presses join. For three players they are
    // 484 and 573, for four 573 and 662, and only the second may send.
    for (int32_t x : {oldX + 5, r.drawnX + 5}) {
      Requests.clear();
      InputState.CursorX = x;
      InputState.CursorY = y + 5;
      InputState.LeftButton = 2;
      // Presenting the panel also handles the mouse, so the press has to be set before this call;
      // it is released afterwards to keep the next round a press of its own.
      PresentLobbyMiddlePanel(1);
      InputState.LeftButton = 0;
      const bool joins = x == r.drawnX + 5;
      ASSERT_EQ(Requests.size(), joins ? 1u : 0u) << "room " << r.room << " pressed at " << x;
      if (joins) {
        EXPECT_EQ(Requests[0].type, 2080);
        // The user id takes the first four bytes, the room number the next two, and the whole mark
        // table follows.
        EXPECT_EQ(Requests[0].I16(4), r.room);
        EXPECT_EQ(Requests[0].payload.size(), 4u + 2 + MARK_TABLE_SIZE);
      }
    }
  }
  // The user's own room: the button asks to leave it (request 19, flag 1), not to join.
  InRoom = 1;
  InRoomNumber = 12;
  Requests.clear();
  InputState.CursorX = 570;
  // The row of room 12 starts at 244 + 20, so this point is five pixels down inside its button,
  // which begins at x 568.
  InputState.CursorY = 269;
  InputState.LeftButton = 2;
  PresentLobbyMiddlePanel(1);
  ASSERT_EQ(Requests.size(), 1u);
  EXPECT_EQ(Requests[0].type, 19);
  EXPECT_EQ(Requests[0].payload.at(4), 1);
  // A refused check asks nothing and sends nothing: the message box shows the refusal.
  InRoom = 0;
  // This general is marked and now stands above the user's level 5. The left button still holds
  // the press set above, so presenting the panel presses the button of room 11.
  OwnAccount.generals[0].level = 9;
  Requests.clear();
  Confirms = 0;
  InputState.CursorX = 480;
  InputState.CursorY = 249;
  PresentLobbyMiddlePanel(1);
  EXPECT_EQ(Requests.size(), 0u);
  // The check comes before the question: a join that cannot succeed must not ask the user to
  // confirm it.
  EXPECT_EQ(Confirms, 0);
  EXPECT_EQ(MessageTexts(), (std::vector<int32_t>{87, 108, 109}));
}

TEST_F(LobbyRoomsChat, CreatingAndClosingTheOwnRoom) {
  LobbyRoomSettings.settingB = 1;
  std::strcpy(LobbyRoomSettings.text, "come in");
  // A value other than 0 belongs to one slot at a time, so choosing 3 for slot 1 sets slot 0 back
  // to 0. Only 0 may repeat.
  ChooseSettingC(0, 3);
  ChooseSettingC(1, 3);  // the second slot takes 3 and the first gives it up
  EXPECT_EQ(LobbyRoomSettings.settingsC[0], 0);
  EXPECT_EQ(LobbyRoomSettings.settingsC[1], 3);
  ChooseSettingC(2, 0);
  ChooseSettingC(3, 0);  // two slots may both hold 0
  EXPECT_EQ(LobbyRoomSettings.settingsC[2], 0);
  PressCreateButton();
  ASSERT_EQ(Requests.size(), 1u);
  EXPECT_EQ(Requests[0].type, 7);
  ASSERT_EQ(Requests[0].payload.size(), size_t(ROOM_SETTINGS_SIZE));
  EXPECT_EQ(Requests[0].I32(0), 7);
  // Byte 5 is settingB and bytes 6 to 9 are the four settingsC, so byte 7 is the 3 chosen for slot
  // 1. The text begins at byte 10.
  EXPECT_EQ(Requests[0].payload[5], 1);
  EXPECT_EQ(Requests[0].payload[7], 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Requests[0].payload.data() + 10)), "come in");
  // The service says the room is open: the next press closes it instead of opening another.
  Reply(26, {}, 1, 0);
  PressCreateButton();
  ASSERT_EQ(Requests.size(), 2u);
  // The same request type leaves a room and closes the own one; the flag byte after the user id
  // tells them apart, 0 here and 1 for leaving.
  EXPECT_EQ(Requests[1].type, 19);
  EXPECT_EQ(Requests[1].payload.at(4), 0);
}

// ---- Trade dialog ----------------------------------------------------------------------------------

TEST_F(LobbyRoomsChat, TradeOutcomes) {
  constexpr int32_t kRefused = TRADE_REFUSED;
  // One drag from pick-up to the service's answer. An empty request means the drop must be stopped
  // before anything is sent, and entry -1 that there is no answer to hand in.
  struct Row {
    const char* what;
    int32_t mode;
    std::function<void()> hold;  // what is picked up, and the account before
    int32_t x, y;                // where it is dropped
    int answer;                  // the box's answer
    std::vector<int32_t> request;  // type, then the request's numbers after the user id
    int32_t entry, a, b;           // the service's reply (entry -1: none)
    std::vector<uint8_t> data;
    std::function<void()> after;   // the account afterwards
    std::vector<int32_t> message;
  };
  const std::vector<Row> rows = {
      {"an own weapon sold on the middle panel", TRADE_OWN_THING,
       [] { OwnAccount.weapons[2] = 9; DragState = {}; SelectLobbyItem(0, 2, 1); DragState.price = 40; },
       400, 250, 1, {2072, 0, 2}, 21, 2, 40, Slot(0, 9),
       [] { EXPECT_EQ(OwnAccount.weapons[2], -1); EXPECT_EQ(OwnAccount.money, 1040u); }, {}},
      {"a sale the service refuses: the weapon is back in its slot", TRADE_OWN_THING,
       [] { OwnAccount.weapons[2] = 9; SelectLobbyItem(0, 2, 1); },
       400, 250, 1, {2072, 0, 2}, 21, 2, kRefused, Slot(0, 9),
       [] { EXPECT_EQ(OwnAccount.weapons[2], 9); EXPECT_EQ(OwnAccount.money, 1000u); }, {37, 96}},
      {"a sale cancelled in the box", TRADE_OWN_THING,
       [] { OwnAccount.weapons[2] = 9; SelectLobbyItem(0, 2, 1); },
       400, 250, 0, {}, -1, 0, 0, {}, [] { EXPECT_EQ(OwnAccount.weapons[2], 9); }, {}},
      {"an own weapon dropped on the left panel", TRADE_OWN_THING,
       [] { OwnAccount.weapons[2] = 9; SelectLobbyItem(0, 2, 1); },
       100, 300, 1, {}, -1, 0, 0, {}, [] { EXPECT_EQ(OwnAccount.weapons[2], 9); }, {}},
      {"a general sold", TRADE_OWN_THING,
       [] { SelectLobbyItem(4, 3, 1); DragState.price = 300; },
       500, 300, 1, {2072, 4, 3}, 22, 3, 300, {},
       [] { EXPECT_EQ(OwnAccount.generals[3].portrait, -1); EXPECT_EQ(OwnAccount.money, 1300u); }, {}},
      {"a shop weapon bought on the top panel", TRADE_SHOP_ITEM,
       [] { DragState = {GetItemPicture(0, 3), 0, 3, 3, 100}; },
       400, 100, 1, {2071, 0, 3}, 21, 0, -100, Slot(0, 3),
       [] { EXPECT_EQ(OwnAccount.weapons[0], 3); EXPECT_EQ(OwnAccount.money, 900u); }, {}},
      {"a purchase refused without a slot", TRADE_SHOP_ITEM,
       [] { DragState = {GetItemPicture(0, 3), 0, 3, 3, 100}; },
       400, 100, 1, {2071, 0, 3}, 21, -1, kRefused, Slot(0, 3),
       [] { EXPECT_EQ(OwnAccount.weapons[0], -1); EXPECT_EQ(OwnAccount.money, 1000u); }, {37, 97}},
      {"no free weapon slot: nothing asked", TRADE_SHOP_ITEM,
       [] { for (int16_t& w : OwnAccount.weapons) w = 1; DragState = {GetItemPicture(0, 3), 0, 3, 3, 100}; },
       400, 100, 1, {}, -1, 0, 0, {}, [] { EXPECT_EQ(OwnAccount.money, 1000u); }, {82}},
      {"too little money", TRADE_SHOP_ITEM,
       [] { DragState = {GetItemPicture(0, 3), 0, 3, 3, 5000}; },
       400, 100, 1, {}, -1, 0, 0, {}, [] { EXPECT_EQ(OwnAccount.weapons[0], -1); }, {80}},
      {"a shop item dropped on the middle panel", TRADE_SHOP_ITEM,
       [] { DragState = {GetItemPicture(0, 3), 0, 3, 3, 100}; },
       400, 250, 1, {}, -1, 0, 0, {}, [] { EXPECT_EQ(OwnAccount.weapons[0], -1); }, {}},
      {"a general on sale bought on the left panel", TRADE_GENERAL_ON_SALE,
       [] {
         // The sale list's entry 5 holds portrait 30. The request names the entry, 5, and not the
         // portrait, while the drag also carries the portrait for its picture and the price of
         // 300.
         GeneralsOnSale.entries[5].general = General(30, "Sale", 1);
         GeneralsOnSale.entries[5].price = 300;
         DragState = {GetItemPicture(4, 30), 4, 5, 30, 300};
       },
       100, 300, 1, {2071, 4, 5}, 22, 6, -300, {},
       [] { EXPECT_EQ(OwnAccount.generals[6].portrait, 30); EXPECT_EQ(SelectedGeneral, 6); EXPECT_EQ(OwnAccount.money, 700u); },
       {}},
      {"a weapon put on the selected general", TRADE_OWN_THING,
       [] { OwnAccount.weapons[0] = 6; SelectedGeneral = 1; SelectLobbyItem(0, 0, 1); },
       220, 560, 1, {23, 0x00000000, 0x00010005}, 23, 1, 5, Slot(0, 0),
       [] { EXPECT_EQ(OwnAccount.generals[1].weapon, 6); EXPECT_EQ(OwnAccount.weapons[0], -1); }, {}},
      {"a general's weapon taken off on the top panel", TRADE_OWN_THING,
       [] { OwnAccount.generals[1].weapon = 6; OwnAccount.weapons[0] = 2; SelectLobbyItem(5, 1, 0); },
       400, 100, 1, {23, 0x00010005, 0x00010000}, 23, 1, 0, Slot(5, 1),
       [] { EXPECT_EQ(OwnAccount.weapons[1], 6); EXPECT_EQ(OwnAccount.generals[1].weapon, -1); }, {}},
      {"no free slot for a general's weapon", TRADE_OWN_THING,
       [] { OwnAccount.generals[1].weapon = 6; for (int16_t& w : OwnAccount.weapons) w = 1; SelectLobbyItem(5, 1, 0); },
       400, 100, 1, {}, -1, 0, 0, {}, [] { EXPECT_EQ(OwnAccount.generals[1].weapon, 6); }, {82}},
  };
  // The rows change money, weapons and generals, so each one starts again from this copy.
  const AccountRecord start = OwnAccount;
  for (const Row& row : rows) {
    OwnAccount = start;
    SelectedGeneral = -1;
    Requests.clear();
    // Closes a box left open, since MessageTexts would otherwise report it for this row.
    LobbyMessageBox.open = 0;
    ConfirmAnswer = row.answer;
    {
      // The pick-up changes the shared records under the lobby's lock. The braces release it
      // before TradeDrop, because one thread cannot take a std::mutex twice.
      std::lock_guard<std::mutex> hold(LobbyLock);
      row.hold();
    }
    TradeDrop(row.mode, row.x, row.y);
    // Holds for every outcome, also for a cancelled box or a drop in the wrong place: the pointer
    // must not keep carrying the thing.
    EXPECT_EQ(DragState.icon, LobbyIcon{}) << row.what << ": the picture is dropped";
    if (row.request.empty()) {
      EXPECT_EQ(Requests.size(), 0u) << row.what;
    } else {
      ASSERT_EQ(Requests.size(), 1u) << row.what;
      EXPECT_EQ(Requests[0].type, row.request[0]) << row.what;
      // The equipment request holds two places, each a kind and a slot of 16 bits. Read as one
      // little-endian number, 0x00010005 is kind 5, slot 1: the weapon of general 1. From
      // 0x00000000 to there moves weapon slot 0 onto that general.
      for (size_t k = 1; k < row.request.size(); ++k)
        EXPECT_EQ(Requests[0].I32(4 * k), row.request[k]) << row.what << " number " << k;
    }
    if (row.entry >= 0) {
      std::vector<uint8_t> data = row.data;
      // A general's reply carries the full record. It is written here and not in the table,
      // because the sale list's entry is filled only when the row's hold runs. Slot 3 means the
      // sold general, otherwise it is the bought one.
      if (row.entry == 22) {
        WireWriter w;
        WriteGeneral(w, row.a == 3 ? start.generals[3] : GeneralsOnSale.entries[5].general);
        data = w.data();
      }
      // In a trade reply b is the change of money, so 40 turns 1000 into 1040 and -100 into 900,
      // unless it is kRefused. a is the slot, or -1 when a refused purchase never had one.
      Reply(row.entry, data, row.a, row.b);
    }
    // Only the reply settles a trade, so the account is checked after it. A refused sale must show
    // the weapon back in slot 2 and the money unchanged.
    row.after();
    EXPECT_EQ(MessageTexts(), row.message) << row.what;
  }
}

// ---- Chat ------------------------------------------------------------------------------------------

TEST_F(LobbyRoomsChat, ChatKindsWhoSeesThemAndTheirColours) {
  // Tab 0 shows everyone except ignored senders, who are hidden even with kind 3. Tab 1 hides a
  // stranger's line of kind 0, but lets through a friend's line and a stranger's line of kind 3.
  std::strcpy(FriendList.entries[0].nickname, "Pal");
  FriendList.count = 1;
  std::strcpy(IgnoreList.nicknames[0], "Pest");
  IgnoreList.count = 1;
  struct Row {
    const char* sender;
    uint8_t kind;
    int32_t tab;
    bool shown;
    int32_t colour;
  };
  // A name that fills all ten bytes of the sender field. It is on no friend list, yet its line
  // shows on tab 1 and has a colour of its own.
  const char admin[11] = {'\xA8', '\x74', '\xB2', '\xCE', '\xBA', '\xDE', '\xB2', '\x7A', '\xAD', '\xFB', 0};
  const std::vector<Row> rows = {
      {"Anyone", 0, 0, true, 0x3547},   {"Anyone", 1, 0, true, 0x02EC},  {"Anyone", 2, 0, true, 0x2D99},
      {"Anyone", 3, 0, true, 0x4631},   {"Anyone", 0, 1, false, 0},      {"Pal", 0, 1, true, 0x3547},
      {"Anyone", 3, 1, true, 0x4631},   {"Pest", 0, 0, false, 0},        {"Pest", 3, 0, false, 0},
      {admin, 0, 1, true, 0x7D08},      {"Anyone", 9, 0, true, 0x4631},
  };
  for (const Row& r : rows) {
    LobbyChatList = LobbyChatListData{};
    ChatPanelTab = r.tab;
    ChatEntry e{};
    // The sender field has ten bytes and needs no terminator when the name fills it, so at most
    // ten are copied into the zeroed entry.
    std::memcpy(e.sender, r.sender, strnlen(r.sender, 10));
    std::strcpy(e.text, "hello");
    e.kind = r.kind;
    WireWriter w;
    WriteChatEntry(w, e);
    Reply(4, w.data(), 1, 0);
    ASSERT_EQ(LobbyChatList.count, r.shown ? 1 : 0) << r.sender << " kind " << int(r.kind) << " tab " << r.tab;
    if (r.shown) {
      // The colour comes from the stored kind alone. The line of the special sender arrives with
      // kind 0 but must not get 0x3547, so its kind is replaced when the line is stored. The
      // unknown kind 9 gets the same colour as kind 3.
      EXPECT_EQ(ChatLineColour(LobbyChatList.kinds[0]), r.colour) << r.sender << " kind " << int(r.kind);
    }
  }
  // The notice's kind (5) has its own colour when the notice timer shows it.
  EXPECT_EQ(ChatLineColour(5), 0x79A8);
}

TEST_F(LobbyRoomsChat, SentLinesByKindShowOnceAndPostToTheirAddressees) {
  for (int i = 0; i < 3; ++i) std::strcpy(FriendList.entries[i].nickname, ("Friend" + std::to_string(i)).c_str());
  FriendList.count = 3;
  std::strcpy(LobbyChatAddressee, "Bob");
  struct Row {
    uint8_t kind;
    std::vector<std::string> addressees;
  };
  // Kind 1 goes to each friend in list order and leaves the chosen addressee out; the other kinds
  // go to Bob alone.
  for (const Row& r : {Row{0, {"Bob"}}, Row{2, {"Bob"}}, Row{3, {"Bob"}},
                       Row{1, {"Friend0", "Friend1", "Friend2"}}}) {
    LobbyChatList = LobbyChatListData{};
    Posts.clear();
    LobbyChatKind = r.kind;
    SendChatLine("good evening");
    // Waits until the poster is done, up to five seconds, because the posts to several friends
    // need not be made when SendChatLine returns.
    ASSERT_EQ(WaitChatPoster(5000), 1);
    // Three posts to friends still make one line in the own list; the line is added for the
    // message, not for each addressee.
    EXPECT_EQ(LobbyChatList.count, 1) << "kind " << int(r.kind) << ": one line shown here";
    EXPECT_EQ(LobbyChatList.kinds[0], r.kind);
    // The name is padded to ten characters and " > " follows, so the text always begins at byte
    // 13: 13 + 12 gives the 25 compared.
    EXPECT_EQ(std::string(LobbyChatList.lines[0], 25), "Me         > good evening");
    std::lock_guard<std::mutex> g(PostsLock);
    ASSERT_EQ(Posts.size(), r.addressees.size()) << "kind " << int(r.kind);
    for (size_t i = 0; i < Posts.size(); ++i) {
      EXPECT_EQ(std::string(Posts[i].addressee, strnlen(Posts[i].addressee, 10)), r.addressees[i]);
      EXPECT_EQ(Posts[i].kind, r.kind);
      EXPECT_STREQ(Posts[i].text, "good evening");
    }
  }
  // An empty line shows and sends nothing.
  Posts.clear();
  LobbyChatList = LobbyChatListData{};
  LobbyChatKind = 0;
  // An empty line must stop before both the list and the post, so neither count may move.
  SendChatLine("");
  EXPECT_EQ(LobbyChatList.count, 0);
  EXPECT_EQ(Posts.size(), 0u);
}

TEST_F(LobbyRoomsChat, ALongLineIsCutAtACharacterBoundary) {
  // 39 single bytes, then a two-byte character across bytes 40 and 41: the line keeps 39 bytes.
  std::string text(39, 'a');
  text += "\xA4\x40";
  text += "tail";
  LobbyChatKind = 0;
  SendChatLine(text.c_str());
  // There is no wait here: the test relies on a line of kind 0 being posted by the time
  // SendChatLine returns.
  ASSERT_EQ(Posts.size(), 1u);
  // A plain cut at 40 bytes would keep the first half of the character, so the whole character is
  // dropped, and the tail after it too.
  EXPECT_EQ(strnlen(Posts[0].text, 40), 39u);
  EXPECT_EQ(std::string(LobbyChatList.lines[0] + 13), std::string(39, 'a'));
  // A sender of ten bytes fills its field; the separator follows at once.
  std::strcpy(OwnAccount.nickname, "");
  // Copies ten bytes without a terminator, the longest name the sender field can hold. The line
  // then has no padding: 10 + 3 + 1 gives the 14 bytes compared.
  std::memcpy(OwnAccount.nickname, "TenLetters", 10);
  SendChatLine("x");
  EXPECT_EQ(std::string(LobbyChatList.lines[1], 14), "TenLetters > x");
}

TEST_F(LobbyRoomsChat, QuickPhrasesGoOncePerPress) {
  char saved[12][16];
  // The phrases are global and changed below, so they are kept here and put back at the end.
  std::memcpy(saved, QuickPhrases, sizeof saved);
  std::strcpy(QuickPhrases[4], "well played");
  LobbyChatKind = 0;
  plat::reset_input_state();
  // One frame polls the keys and then presents the panel. Both are needed in this order, as the
  // panel acts on what the poll has just found.
  auto frames = [](int n) {
    for (int i = 0; i < n; ++i) {
      PollLobbyInput();
      PresentLobbyChatPanel(1);
    }
  };
  // Lets the lobby see the keys released first, so that the following press counts as a change.
  frames(2);
  // F5 held for many frames: one line.
  plat::input_key(plat::key::F1 + 4, true);
  frames(30);
  // Thirty frames with the key down make one post: the phrase is tied to the key going down, not
  // to its being down.
  EXPECT_EQ(Posts.size(), 1u);
  // Released, then pressed again: a second line.
  plat::input_key(plat::key::F1 + 4, false);
  // The release has to be polled before the next press; without these frames the key would seem to
  // have been held throughout.
  frames(3);
  plat::input_key(plat::key::F1 + 4, true);
  frames(10);
  plat::input_key(plat::key::F1 + 4, false);
  frames(3);
  ASSERT_EQ(Posts.size(), 2u);
  // F5 is four keys after F1, so it sends the phrase at index 4.
  EXPECT_STREQ(Posts[1].text, "well played");
  EXPECT_EQ(LobbyChatList.count, 2);
  // A key that is not a function key sends nothing.
  plat::input_key('A', true);
  frames(3);
  plat::input_key('A', false);
  frames(2);
  EXPECT_EQ(Posts.size(), 2u);
  std::memcpy(QuickPhrases, saved, sizeof saved);
}

TEST_F(LobbyRoomsChat, AConfirmedChatLineIsSentOnceAndAPhraseOnlyFillsTheLine) {
  ResetTextEntry();
  LobbyChatKind = 0;
  // The carriage return at the end marks the line as confirmed; it is taken off before the text is
  // posted.
  std::strcpy(TextEntryFields[0].text, "hi all\r");
  PresentLobbyChatPanel(1);
  // The second frame finds the field already emptied, so the same line is not sent twice.
  PresentLobbyChatPanel(1);
  ASSERT_EQ(Posts.size(), 1u);
  EXPECT_STREQ(Posts[0].text, "hi all");
  EXPECT_STREQ(TextEntryFields[0].text, "");
}

}  // namespace
