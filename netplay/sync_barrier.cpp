// Sync barriers and remote waits: the numbered meeting points of every machine, the waits of the
// machines that follow a remote decision, and the replay of remote actions by the board loop.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "a_lib/a_util.h"
#include "board/board_text.h"
#include "board/board_globals.h"
#include "board/computer/computer_player.h"
#include "board/game_state.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/popup_links.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "netplay/b_net.h"
#include "netplay/net_digest.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"
#include "netplay/net_messages.h"
#include "platform/platform.h"
#include "board/program.h"
#include "board/cards/method_effects.h"
#include "board/cards/method_use.h"
#include "board/turn/board_chat.h"
#include "board/turn/dice.h"

int32_t SyncAck[SYNC_POINTS][NET_SEATS];
int32_t PassCounter[SYNC_POINTS];
int32_t RemoteAckArrived[SYNC_POINTS];

namespace {

// Per point and seat, the highest pass counter announced beyond this machine's own (-1 none).
int32_t AheadAck[SYNC_POINTS][NET_SEATS];

// A meeting at the point ended (passed or abandoned): the announcements already made for the next.
void StartNextMeeting(int32_t point) {
  RemoteAckArrived[point] = 0;
  std::memset(SyncAck[point], 0, sizeof SyncAck[point]);
  ++PassCounter[point];
  for (int s = 0; s < NET_SEATS; ++s) {
    if (AheadAck[point][s] >= PassCounter[point]) {
      SyncAck[point][s] = 1;
      RemoteAckArrived[point] = 1;
    }
    if (AheadAck[point][s] <= PassCounter[point]) AheadAck[point][s] = -1;
  }
}

constexpr uint32_t kBarrierLimitMs = 30000;
constexpr uint32_t kQuietLimitMs = 10000;
constexpr uint32_t kReannounceMs = 3000;
// The meeting after a game's end (MeetAtGameEnd); no other meeting uses the point.
constexpr int32_t kGameEndPoint = 90;
// A remote result may follow a player's whole decision (90 s at the slowest speed) and the screens
// around it; past this the machine waited on counts as gone.
constexpr uint32_t kRemoteWaitLimitMs = 180000;

// Network time-outs follow the wall clock, also on the headless backend's virtual clock.
uint32_t NetNow() { return static_cast<uint32_t>(plat::real_ms()); }

void IdleFrame() {
  plat::sleep_ms(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Present() { PresentFrame(PopupLinks.cursorPictures, CursorFrame); }

// The decision a hand-over would give the computer has arrived: nothing is left to hand over.
void ForgetTakeoverOf(int32_t master) {
  int32_t expected = master;
  TurnedToAiMaster.compare_exchange_strong(expected, -1);
}

void Announce(int32_t point) {
  SyncAck[point][OwnSeat & 3] = 1;
  const int32_t words[3] = {OwnSeat, point, PassCounter[point]};
  SendNetMessage3(103, &words[0], 4, &words[1], 4, &words[2], 4);
}

void Abandon(int32_t point) {
  StartNextMeeting(point);
  a_log("[net] sync point %d abandoned (counter now %d)", point, PassCounter[point]);
}

// The barrier's box: frame 0, 1 or 2 of "interface\popwin" by the text's length, 24 bytes a line.
void DrawBarrierBox(int32_t length) {
  const int32_t frame = length <= 24 ? 0 : length <= 47 ? 1 : 2;
  const int32_t y = length <= 24 ? 227 : length <= 47 ? 219 : 211;
  const int32_t tx = length <= 24 ? 35 + (24 - length) * 4 : 35;
  RedrawFrame(&BoardPopwin, frame, 284, y);
  Writer.RedrawMessageLineWrapped(&PopupMessage, 284 + tx, y + 27, &PopupStyle, 24, 18);
}

int32_t PopupLength() { return static_cast<int32_t>(strnlen(PopupMessage.full, sizeof PopupMessage.full)); }

void PollForWait() {
  if (TextEntryActive())
    PollMouse();
  else
    PollInput();
}

}  // namespace

void NoteSyncAnnouncement(int32_t seat, int32_t point, int32_t counter) {
  if (point < 0 || point >= SYNC_POINTS || seat < 0 || seat >= NET_SEATS) return;
  if (counter < PassCounter[point]) return;  // left over from an earlier meeting at the point
  RemoteAckArrived[point] = 1;
  SyncAck[point][seat] = 1;
  if (counter > PassCounter[point] && counter > AheadAck[point][seat]) AheadAck[point][seat] = counter;
}

void ClearSyncPoints() {
  std::memset(AheadAck, 0xFF, sizeof AheadAck);
  std::memset(SyncAck, 0, sizeof SyncAck);
  std::memset(PassCounter, 0, sizeof PassCounter);
  std::memset(RemoteAckArrived, 0, sizeof RemoteAckArrived);
}

int IsSyncPointPassed(int32_t point) {
  if (point < 0 || point >= SYNC_POINTS) return 0;
  PumpNetMessages();
  for (int s = 0; s < NET_SEATS; ++s)
    if (NetSeats[s].inUse && !SyncAck[point][s]) return 0;
  if (!RemoteAckArrived[point]) return 0;
  StartNextMeeting(point);
  return 1;
}

int SyncBarrier(int32_t point, int32_t line) {
  if (!NetGameFlag || point < 0 || point >= SYNC_POINTS) return 0;
  if (NetRecorder) {
    NetRecorder("SyncBarrier", point, -1);
    return 1;
  }
  const uint32_t start = NetNow();
  if (NetTraceOn()) a_log("[trace] sync point %d (pass %d)", point, PassCounter[point]);
  WriteRawTables(point, PassCounter[point]);
  Announce(point);
  int passed = IsSyncPointPassed(point);
  if (!passed) {
    const bool popup = line != -1;
    if (popup) {
      char text[128];
      TextReader.FetchMessage(text, sizeof text, "msg\\net.msg", line);
      BuildMessageLine(&PopupMessage, text);
      PopupStyle = MessageStyle;
    }
    const int32_t cursor = CursorVisible;
    FullRedraw = 1;
    ClearDirtyRects();
    CursorVisible = 0;
    ResetInput();
    int32_t handOvers = ServerHandOvers;
    uint32_t announced = start;
    for (;;) {
      if (IsSyncPointPassed(point)) {
        passed = 1;
        break;
      }
      if (handOvers != ServerHandOvers || NetNow() - announced > kReannounceMs) {
        // The announcement may have died with a server that was lost, or reached a new server
        // before every client had joined it: it is sent again after a hand-over and every few
        // seconds (the others ignore a repeat for a meeting they have passed).
        handOvers = ServerHandOvers;
        announced = NetNow();
        Announce(point);
      }
      if (NetNow() - start > kBarrierLimitMs) {
        Abandon(point);
        char text[128];
        TextReader.FetchMessage(text, sizeof text, "msg\\net.msg", 14);
        AddChatLine(OwnSeat, text, 0);
        break;
      }
      PollInput();
      if (CheckNetLink()) break;
      PopupLinks.redrawBoardScreen();
      if (popup) DrawBarrierBox(PopupLength());
      UpdateNetChat();
      Present();
      IdleFrame();
    }
    FullRedraw = 1;
    CursorVisible = cursor;
  }
  if (passed && NetTraceOn()) a_log("[trace] sync point %d passed", point);
  plat::sleep_ms(20);
  return passed;
}

int MeetAtGameEnd() {
  if (!NetGameFlag) return 0;
  if (NetRecorder) {
    NetRecorder("MeetAtGameEnd", kGameEndPoint, -1);
    return 1;
  }
  if (!BNet.IsRunning()) return 0;
  const uint32_t start = NetNow();
  uint32_t announced = start;
  Announce(kGameEndPoint);
  ResetInput();
  for (;;) {
    if (IsSyncPointPassed(kGameEndPoint)) {
      a_log("[net] every machine reached the end of the game");
      return 1;
    }
    // The game is over here: a lost link is no server to replace.
    if (!BNet.IsRunning()) {
      a_log("[net] the link closed after the game's end");
      return 0;
    }
    if (NetNow() - start > kBarrierLimitMs) {
      Abandon(kGameEndPoint);
      return 0;
    }
    if (NetNow() - announced > kReannounceMs) {
      announced = NetNow();
      Announce(kGameEndPoint);
    }
    PollInput();
    PopupLinks.redrawBoardScreen();
    UpdateNetChat();
    Present();
    IdleFrame();
  }
}

int SyncBarrierQuiet(int32_t point) {
  if (!NetGameFlag || point < 0 || point >= SYNC_POINTS) return 0;
  if (NetRecorder) {
    NetRecorder("SyncBarrierQuiet", point, -1);
    return 1;
  }
  const uint32_t start = NetNow();
  Announce(point);
  if (IsSyncPointPassed(point)) return 1;
  ResetInput();
  int passed = 0;
  for (;;) {
    if (IsSyncPointPassed(point)) {
      passed = 1;
      break;
    }
    PollInput();
    if (CheckNetLink()) break;
    if (NetNow() - start > kQuietLimitMs) {
      Abandon(point);
      break;
    }
    IdleFrame();
  }
  plat::sleep_ms(10);
  return passed;
}

uint32_t RemoteWaitLimitMs() {
  const char* v = std::getenv("LR_NET_WAIT_LIMIT");
  const long ms = v && *v ? std::strtol(v, nullptr, 10) : 0;
  return ms > 0 ? static_cast<uint32_t>(ms) : kRemoteWaitLimitMs;
}

int GiveUpRemoteWait(int32_t type) {
  if (!IsNetServer.load()) {
    // Only the server sends results: it counts as lost, and the link check elects a new one.
    a_log("[net] no message %d from the server in %u s: its link counts as lost", type, RemoteWaitLimitMs() / 1000);
    BNet.Shutdown();
    return 1;
  }
  int32_t seat = -1;
  for (int s = 0; s < NET_SEATS; ++s)
    if (s != OwnSeat && NetSeats[s].inUse && NetSeats[s].master == CurrentMaster) seat = s;
  if (seat < 0) {
    a_log("[net] message %d never came and no player decides now: the wait ends", type);
    return 0;
  }
  // The deciding player is dropped as if his link had broken; his master passes to the computer.
  a_log("[net] seat %d sent no message %d in %u s: it leaves the game", seat, type, RemoteWaitLimitMs() / 1000);
  ApplyPlayerLeft(seat, 1);
  return 1;
}

int WaitForRemoteAction(int32_t redrawBoard, int32_t allowTakeover, int32_t type, int32_t fromMaster) {
  if (NetRecorder) return NetRecorder("WaitForRemoteAction", allowTakeover, -1);
  const int32_t length = PopupLength();
  const PopupBox box = MessageBoxFor(length);
  A_SURFACE background;
  const bool copy = !redrawBoard && BackSurface.width > 0;
  if (copy) {
    CreateSurface(&background, BackSurface.width, BackSurface.height);
    background.blit(0, 0, &BackSurface, 0, 0, BackSurface.width, BackSurface.height);
  }
  ResetInput();
  FullRedraw = 1;
  ClearDirtyRects();
  CursorVisible = 0;
  int result = 0;
  uint32_t start = NetNow();
  for (;;) {
    PollForWait();
    if (CheckNetLink()) break;
    // A result that arrived wins over a hand-over: the others took it as well (a hand-over settles
    // the messages first), so it is not decided again.
    if (TakeNetResult(type, fromMaster >= 0 ? SeatDecidingFor(fromMaster) : -1)) {
      ForgetTakeoverOf(CurrentMaster);
      break;
    }
    const int32_t dropped = TurnedToAiMaster.load();
    if (dropped != -1) {
      TurnedToAiMaster.store(-1);
      if (dropped == CurrentMaster && allowTakeover) {
        result = 1;
        break;
      }
    }
    if (NetNow() - start > RemoteWaitLimitMs()) {
      if (!GiveUpRemoteWait(type)) break;
      start = NetNow();  // the new server's (or the computer's) result gets a whole wait again
      if (IsNetServer.load() && !allowTakeover && TurnedToAiMaster.load() == CurrentMaster) {
        a_log("[net] message %d: this wait cannot hand the decision over, it ends", type);
        break;
      }
    }
    if (copy)
      RedrawSurface(&background, 0, 0);
    else
      PopupLinks.redrawBoardScreen();
    UpdateNetChat();
    if (length > 0) {
      RedrawFrame(&BoardPopwin, box.frame, box.x, box.y);
      Writer.RedrawMessageLineWrapped(&PopupMessage, box.x + box.text_x, box.y + box.text_y, &PopupStyle,
                                      length <= 24 ? 24 : 36, 18);
    }
    Present();
    IdleFrame();
  }
  if (copy) FreeSurface(&background);
  FullRedraw = 1;
  CursorVisible = 1;
  return result;
}

int WaitForRemoteCityVisit(int32_t city) {
  if (NetRecorder) {
    NetRecorder("WaitForRemoteCityVisit", city, -1);
    return 0;
  }
  const int32_t length = PopupLength();
  const PopupBox box = MessageBoxFor(length);
  ResetInput();
  FullRedraw = 1;
  ClearDirtyRects();
  CursorVisible = 0;
  int takeover = 0;
  uint32_t start = NetNow();
  for (;;) {
    PollForWait();
    if (CheckNetLink()) break;
    if (TakeCityVisit()) {
      ForgetTakeoverOf(CurrentMaster);
      Cities.LoadCityBuildingPictures(city);
      break;
    }
    // The visiting master's machine left: the server's machine makes his visit by computer and
    // sends it; every other machine goes on waiting for it from there.
    const int32_t dropped = TurnedToAiMaster.load();
    if (dropped != -1 && dropped == CurrentMaster) {
      TurnedToAiMaster.store(-1);
      if (DecidesByComputerHere(CurrentMaster)) {
        takeover = 1;
        break;
      }
    }
    if (NetNow() - start > RemoteWaitLimitMs()) {
      if (!GiveUpRemoteWait(104)) break;
      start = NetNow();
    }
    PopupLinks.redrawBoardScreen();
    UpdateNetChat();
    if (length > 0) {
      RedrawFrame(&BoardPopwin, box.frame, box.x, box.y);
      Writer.RedrawMessageLineWrapped(&PopupMessage, box.x + box.text_x, box.y + box.text_y, &PopupStyle, 36, 18);
    }
    Present();
    IdleFrame();
  }
  FullRedraw = 1;
  CursorVisible = 1;
  return takeover;
}

// ---- Replay of remote actions ----------------------------------------------------------------------

namespace {

const char* MasterName(int32_t m) { return IsMasterIndex(m) ? MasterRecords[m].name : ""; }
const char* CardName(int32_t card) { return card >= 0 && card < METHOD_COUNT ? MethodRecords[card].name : ""; }

void MethodPopup(const char* file, int32_t line, const char* a1, const char* a2, const char* a3, int32_t fast) {
  BuildMessageFromLine(file, line, a1, a2, a3);
  ShowMessagePopup(fast, 0);
}

void ReplayMethodUsed() {
  const int32_t user = CurrentMaster, card = MethodUseState.card;
  if (!IsMasterIndex(user) || card < 0 || card >= METHOD_COUNT) return;
  MethodPopup("msg\\ai.msg", 0, MasterName(user), CardName(card), nullptr, 1);
  PlayMethodSound(card);
  if (SelectedMethodSlot >= 0 && SelectedMethodSlot < METHOD_SLOTS) Masters.RemoveMethodAt(user, SelectedMethodSlot);
  if (card == 0) {
    MethodUseState.skipWalk = 1;
    MasterRecords[user].walkTarget = -1;
  }
  if (card == 1) GameState.extraTurn = 1;
  switch (MethodRecords[card].targetKind) {
    case -1:
      MethodResultNoTarget();
      break;
    case 0:
      MethodPopup("msg\\method.msg", 4, nullptr, nullptr, nullptr, 0);
      RedrawBoardFor();
      PayMethodCost(card, MethodUseState.userGeneral, -1, 0);
      TurnPhase = 2;
      MasterRecords[user].walkTarget = MethodUseState.targetCell;
      break;
    case 1:
      MethodPopup("msg\\method.msg", 1, MasterName(MethodUseState.targetMaster), nullptr, nullptr, 0);
      if (card == 14) MethodPopup("msg\\method.msg", 4, nullptr, nullptr, nullptr, 0);
      MethodResultRivalMaster();
      break;
    case 2:
      MethodPopup("msg\\method.msg", 1, MasterName(MethodUseState.targetMaster), nullptr, nullptr, 0);
      MethodResultAnyMaster();
      break;
    case 3:
      MethodPopup("msg\\method.msg", 3, nullptr, nullptr, nullptr, 0);
      MethodResultRivalCity();
      break;
    case 4:
      MethodPopup("msg\\method.msg", 3, nullptr, nullptr, nullptr, 0);
      MethodResultOwnCity();
      break;
    case 5:
      ShowMethodGenerals(user);
      MethodResultGeneral();
      break;
    default:
      break;
  }
  Masters.PackMethods(user);
  PanelRedrawFlag = 1;
  ResetMethodTargets();
}

void ReplayMethodFailed() {
  const int32_t user = CurrentMaster, card = MethodUseState.card;
  if (!IsMasterIndex(user) || card < 0 || card >= METHOD_COUNT) return;
  MethodPopup("msg\\ai.msg", 0, MasterName(user), CardName(card), nullptr, 1);
  if (SelectedMethodSlot >= 0 && SelectedMethodSlot < METHOD_SLOTS) Masters.RemoveMethodAt(user, SelectedMethodSlot);
  FinishMethodUse(MethodUseState.targetMaster);
  Masters.PackMethods(user);
  ResetMethodTargets();
  PanelRedrawFlag = 1;
}

void ReplayProtectionQuestion() {
  const int32_t protection = MethodUseState.value2;
  const int32_t protector = MethodUseState.value1;
  const bool automatic = DecidesByComputerHere(protector);
  MethodPopup("msg\\method.msg", protection == 35 ? 50 : 51, CardName(protection), CardName(MethodUseState.card),
              MasterName(protector), automatic ? 1 : 0);
  if (automatic) {
    // A human on automatic play: the computer answers for him on his machine.
    NetAnswer = protection == 35 ? ComputerChoice.AiProtectAgainstMasterMethod(protector, MethodUseState.card)
                                 : ComputerChoice.AiProtectAgainstCityMethod(protector, MethodUseState.card);
  } else {
    StartDecisionTimer(2, 5, 5);
    NetAnswer = AskYesNo(0, 1);
  }
  CursorVisible = 0;
  FullRedraw = 1;
  DecisionTimeUp = 0;
  const int32_t answer = NetAnswer ? 1 : 0;
  SendNetMessage(903, &answer, 4);
}

}  // namespace

void ReplayRemoteAction() {
  // The next remote action stays queued until this one has been acted out whole.
  struct Replaying {
    Replaying() { RemoteActionReplaying = 1; }
    ~Replaying() { RemoteActionReplaying = 0; }
  } replaying;
  const int32_t kind = RemoteActionKind.exchange(-1);
  switch (kind) {
    case 0:
      ReplayDiceRoll();
      break;
    case 1:
      ReplayMethodUsed();
      break;
    case 2:
      ReplayMethodFailed();
      break;
    case 3:
      ReplayProtectionQuestion();
      break;
    case 4:
      ShowMethodFailure();
      ResetMethodTargets();
      break;
    case 5:
      SyncBarrier(14, -1);
      break;
    default:
      break;
  }
}
